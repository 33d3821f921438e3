// The grid pane window over its arithmetic.
#include "uik/grid_layout.h"
#include "uik/pane_window.h"
#include "uik/panes.h"

namespace {

class GridPane : public LayoutPane<IGridPane, GridLayout> {
public:
    GridPane(int hgap, int vgap, bool compact) : LayoutPane(hgap, vgap, compact) {}

    // Only the grid pane ID answers with this interface; every other ID falls through to
    // IWindow::cast.
    void* cast(unsigned int id) override {
        return id == IGridPane::ID ? static_cast<IGridPane*>(this) : IWindow::cast(id);
    }
    // Stored as given; columnCount reads a count below 1 as one column.
    void setColumns(int columns) override { m_layout.columns = columns; }
};

} // namespace

IGridPane* createGridPane(int hgap, int vgap, bool compact) {
    return new GridPane(hgap, vgap, compact);
}
