// The balanced pane window over its arithmetic; a plain window (cast id 1
// only).
#include "uik/balanced_layout.h"
#include "uik/pane_window.h"
#include "uik/panes.h"

namespace {

class BalancedPane : public LayoutPane<IWindow, BalancedLayout> {
public:
    explicit BalancedPane(int gap) : LayoutPane(gap) {}
};

} // namespace

IWindow* createBalancedPane(int gap) {
    return new BalancedPane(gap);
}
