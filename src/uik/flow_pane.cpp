// The flow pane window over its arithmetic.
#include "uik/flow_layout.h"
#include "uik/pane_window.h"
#include "uik/panes.h"

namespace {

class FlowPane : public LayoutPane<IFlowPane, FlowLayout> {
public:
    FlowPane(int gap, bool leftAligned, bool centerVertically)
        : LayoutPane(gap, leftAligned, centerVertically) {}

    // Only the flow pane ID answers with this interface; every other ID falls through to
    // IWindow::cast.
    void* cast(unsigned int id) override {
        return id == IFlowPane::ID ? static_cast<IFlowPane*>(this) : IWindow::cast(id);
    }
    // Only the stored insets change here; nothing is measured or laid out again by this call.
    void setInsets(Insets const& insets) override { m_layout.insets = insets; }
};

} // namespace

IFlowPane* createFlowPane(int gap, bool leftAligned, bool centerVertically) {
    return new FlowPane(gap, leftAligned, centerVertically);
}
