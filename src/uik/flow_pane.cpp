// The flow pane window over its arithmetic.
#include "uik/flow_layout.h"
#include "uik/pane_window.h"
#include "uik/panes.h"

namespace {

class FlowPane : public IFlowPane {
public:
    FlowPane(int gap, bool leftAligned, bool centerVertically)
        : m_layout(gap, leftAligned, centerVertically) {}

    void realize(IWindow* parent) override { createLightweight(parent); }
    void* cast(unsigned int id) override {
        return id == IFlowPane::ID ? static_cast<IFlowPane*>(this) : IWindow::cast(id);
    }
    void setInsets(Insets const& insets) override { m_layout.insets = insets; }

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
    FlowLayout m_layout;
};

} // namespace

IFlowPane* createFlowPane(int gap, bool leftAligned, bool centerVertically) {
    return new FlowPane(gap, leftAligned, centerVertically);
}
