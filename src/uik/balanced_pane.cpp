// The balanced pane window over its arithmetic; a plain window (cast id 1
// only).
#include "uik/balanced_layout.h"
#include "uik/pane_window.h"
#include "uik/panes.h"

namespace {

class BalancedPane : public IWindow {
public:
    explicit BalancedPane(int gap) : m_layout(gap) {}

    void realize(IWindow* parent) override { createLightweight(parent); }
    Point computeSize(int width, int height) override {
        return m_layout.computeSize(WindowChildren(this).list(), width, height);
    }
    int getBaseline(int height) override {
        return m_layout.getBaseline(WindowChildren(this).list(), height);
    }
    void layout() override {
        if (!getChild(nullptr))
            return;
        m_layout.layout(BatchedPass(this).list(), getClientAreaBounds());
    }

private:
    BalancedLayout m_layout;
};

} // namespace

IWindow* createBalancedPane(int gap) {
    return new BalancedPane(gap);
}
