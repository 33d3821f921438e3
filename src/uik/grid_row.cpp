// The grid row window: one row of a group whose columns line up. The master
// (the group's first row) holds the other rows and, each time it is
// measured, hands every row the group's column widths; the other rows
// answer with the widths they were last handed, so the master must be
// measured first.
#include "uik/grid_layout.h"
#include "uik/pane_window.h"
#include "uik/panes.h"

namespace {

class GridRow : public IGridRow {
public:
    GridRow(int gap, bool ownWidths) : m_master(nullptr), m_layout(gap, ownWidths) {}

    void realize(IWindow* parent) override { createLightweight(parent); }
    void* cast(unsigned int id) override {
        return id == IGridRow::ID ? static_cast<IGridRow*>(this) : IWindow::cast(id);
    }

    void setMaster(IGridRow* master) override {
        m_master = master;
        if (master)
            master->addRow(this);
    }
    void addRow(IGridRow* row) override {
        if (m_master)
            m_master->addRow(row);
        else
            m_rows.push_back(Reference<IGridRow>(row));
    }
    int getColumnMinimum(int i) override {
        return m_layout.getColumnMinimum(WindowChildren(this).list(), i);
    }
    void setColumnWidth(int i, int width) override { m_layout.setColumnWidth(i, width); }

    Point computeSize(int width, int height) override {
        WindowChildren children(this);
        if (!m_master)
            shareGridColumns(static_cast<IGridRow*>(this), m_rows,
                             static_cast<int>(children.list().size()));
        return m_layout.computeSize(children.list(), width, height);
    }
    int getBaseline(int height) override {
        return m_layout.getBaseline(WindowChildren(this).list(), height);
    }
    // Each child moves at once: no bounds context.
    void layout() override { m_layout.layout(WindowChildren(this).list(), getClientAreaBounds()); }

private:
    // The group's master; null in the master itself. No reference.
    IGridRow* m_master;
    GridRowLayout m_layout;
    // Master only: the other rows in registration order.
    vector<Reference<IGridRow>> m_rows;
};

} // namespace

IGridRow* createGridRow(IGridRow* master, int gap, bool ownWidths) {
    GridRow* row = new GridRow(gap, ownWidths);
    if (master)
        row->setMaster(master);
    return row;
}
