// The grid pane window over its arithmetic.
#include "uik/grid_layout.h"
#include "uik/pane_window.h"
#include "uik/panes.h"

namespace {

class GridPane : public IGridPane {
public:
    GridPane(int hgap, int vgap, bool compact) : m_layout(hgap, vgap, compact) {}

    void realize(IWindow* parent) override { createLightweight(parent); }
    void* cast(unsigned int id) override {
        return id == IGridPane::ID ? static_cast<IGridPane*>(this) : IWindow::cast(id);
    }
    void setColumns(int columns) override { m_layout.columns = columns; }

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
    GridLayout m_layout;
};

} // namespace

IGridPane* createGridPane(int hgap, int vgap, bool compact) {
    return new GridPane(hgap, vgap, compact);
}
