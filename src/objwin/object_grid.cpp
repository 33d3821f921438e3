// The object grid (see object_grid.h). Each cell keeps its own view group
// over the grid's object, so the grid validates, saves and reloads cell by
// cell and reports the first failure it met. The cells follow the object's
// changes through the grid, a view of the form's own group, never on their
// own: so they have updated before the form's record conditions show the
// edits a record holds back (a cell that updated after them showed the
// device's value in place of the user's). The grid's window (the frame,
// or the grid pane without a title) is its caption, which makes it one
// whole row of the form; visibility nests like every view's.
#include "objwin/object_grid.h"

#include "data/object.h"
#include "views/view_group.h"
#include "objwin/condition_group.h"
#include "objwin/view_placement.h"
#include "uik/panes.h"
#include "widgets/field_pane.h"
#include "widgets/framed_pane.h"

namespace {

int const GRID_HGAP = 12;
int const GRID_VGAP = 6;

struct Cell {
    Reference<ViewGroup> group;
    Reference<IFieldPane> fieldPane;
};

class Grid : public ObjectGrid {
public:
    Grid(IObject* object, string const& title, unsigned int columns)
        : m_title(title), m_currentCell(0), m_visibleCount(1) {
        if (columns == 0)
            columns = 1;
        m_grid = createGridPane(GRID_HGAP, GRID_VGAP, false);
        m_grid->setColumns(static_cast<int>(columns));
        for (unsigned int i = 0; i < columns; ++i) {
            Cell cell;
            cell.group = createViewGroup(object, nullptr);
            cell.fieldPane = createFieldPane(false);
            cell.fieldPane->setInsets(Insets());
            m_grid->add(cell.fieldPane);
            m_cells.push_back(cell);
        }
    }

    IWindow* createLabel() override {
        if (m_title.empty())
            return m_grid;
        if (!m_frame) {
            m_frame = createFramedPane(m_title);
            m_frame->setCenter(m_grid);
        }
        return m_frame;
    }
    IWindow* createWidget(IWindow*) override { return nullptr; }

    void reload() override {
        for (Cell& cell : m_cells)
            cell.group->update();
    }
    // Each cell's unchanged fields follow the object, whatever the others
    // hold.
    void update() override { reload(); }
    void save() override {
        for (Cell& cell : m_cells)
            cell.group->save();
    }
    bool isChanged() override {
        for (Cell& cell : m_cells)
            if (cell.group->isChanged())
                return true;
        return false;
    }
    void enable() override {}
    void disable() override {}
    bool isActive() override { return true; }

    void show() override {
        if (++m_visibleCount == 1)
            outerWindow()->setVisible(true);
    }
    void hide() override {
        if (--m_visibleCount == 0)
            outerWindow()->setVisible(false);
    }

    bool isValid() override {
        for (Cell& cell : m_cells)
            if (!cell.group->validate(m_errorTitle, m_errorText))
                return false;
        return true;
    }
    void explainError(string& title, string& text) override {
        title = m_errorTitle;
        text = m_errorText;
    }
    bool resolve(EventListener* done) override {
        for (Cell& cell : m_cells)
            if (cell.group->waitForResolve(done))
                return true;
        return false;
    }
    void cancelResolve() override {}

    void nextCell() override { m_currentCell = (m_currentCell + 1) % m_cells.size(); }

    void addView(IView* view, string const& caption) override {
        Reference<IView> hold(view);
        if (!view)
            return;
        Cell& cell = m_cells[m_currentCell];
        cell.group->add(nullptr, view);
        placeView(cell.fieldPane, view, caption);
    }
    void addView(IView* view, ConditionGroup* condition, string const& caption) override {
        Reference<IView> hold(view);
        addView(view, caption);
        if (view && condition)
            condition->addView(view);
    }

private:
    IWindow* outerWindow() {
        if (m_frame)
            return m_frame;
        return m_grid;
    }

    string m_title;
    // The windows before the cells: the cells' field panes go first, while
    // the grid pane that holds them still lives.
    Reference<IFramedPane> m_frame;
    Reference<IGridPane> m_grid;
    vector<Cell> m_cells;
    unsigned int m_currentCell;
    string m_errorTitle;
    string m_errorText;
    int m_visibleCount;
};

} // namespace

ObjectGrid* createObjectGrid(IObject* object, string const& title, unsigned int columns) {
    return new Grid(object, title, columns);
}
