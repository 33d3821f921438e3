// The stack pane window over its arithmetic; a plain window (cast id 1
// only) with the default baseline.
#include "uik/pane_window.h"
#include "uik/panes.h"
#include "uik/stack_layout.h"

namespace {

class StackPane : public IWindow {
public:
    StackPane(int gap, Insets const& insets) : m_layout(gap, insets) {}

    void realize(IWindow* parent) override { createLightweight(parent); }
    Point computeSize(int width, int height) override {
        return m_layout.computeSize(WindowChildren(this).list(), width, height);
    }
    // Each child moves at once: no bounds context.
    void layout() override { m_layout.layout(WindowChildren(this).list(), getClientAreaBounds()); }

private:
    StackLayout m_layout;
};

} // namespace

IWindow* createStackPane(int gap, Insets const& insets) {
    return new StackPane(gap, insets);
}
