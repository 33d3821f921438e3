// The arithmetic of the two column panes. The grid pane gives all its
// children cells of one size, the size of the largest child, filled row by
// row in a set number of columns. Grid rows are separate row panes whose
// columns line up across a group: the group's first row, the master, gives
// every row one width per column, the widest minimum of that column in the
// group.
#pragma once

#include "uik/pane_child.h"

struct GridLayout {
    GridLayout(int hgap, int vgap, bool compact)
        : hgap(hgap), vgap(vgap), compact(compact), columns(1) {}

    Point computeSize(PaneChildren const& children, int width, int height) const;
    int getBaseline(PaneChildren const& children, int height) const;
    void layout(PaneChildren const& children, Rect const& client) const;

    int hgap;
    int vgap;
    // Children are measured at width 0 instead of the cell width.
    bool compact;
    int columns;

private:
    int columnCount() const { return columns > 0 ? columns : 1; }
    int rowCount(unsigned int children) const;
};

// One row of a group; the master's group measuring is shareGridColumns.
struct GridRowLayout {
    GridRowLayout(int gap, bool ownWidths) : gap(gap), ownWidths(ownWidths) {}

    // The width of the i-th child's minimum size; 0 without that child.
    int getColumnMinimum(PaneChildren const& children, int i) const;
    // Grows the widths with zeros to hold column i.
    void setColumnWidth(int i, int width);
    // Measures with the widths the master last handed in.
    Point computeSize(PaneChildren const& children, int width, int height) const;
    int getBaseline(PaneChildren const& children, int height) const;
    // Moves each child at once (no bounds context).
    void layout(PaneChildren const& children, Rect const& client) const;

    int gap;
    // Each column its own width; else one width for all.
    bool ownWidths;
    vector<int> columnWidths;
};

// The master's first step of measuring: for each of its columns, the widest
// minimum of that column in the master and its rows goes to all of them.
// Row is anything with getColumnMinimum(int) and setColumnWidth(int, int).
template <class Row, class Rows> void shareGridColumns(Row* master, Rows const& rows, int columns) {
    for (int i = 0; i < columns; ++i) {
        int widest = master->getColumnMinimum(i);
        for (unsigned int r = 0; r < rows.size(); ++r)
            widest = maxInt(widest, rows[r]->getColumnMinimum(i));
        master->setColumnWidth(i, widest);
        for (unsigned int r = 0; r < rows.size(); ++r)
            rows[r]->setColumnWidth(i, widest);
    }
}
