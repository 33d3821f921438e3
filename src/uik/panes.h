// Layout panes: lightweight windows that paint nothing of their own and
// place their children inside their bounds. Every window of the application
// arranges its children by nesting them. The factories return a new pane
// with no reference taken; children are added with IWindow::add, except in
// the surrounded pane, whose position setters add them. Adding children or
// changing gaps and insets does not relay out: the caller does when done.
// Gaps and insets are pixels; callers that want them to follow the DPI pass
// emsToPixels values.
#pragma once

#include "base/geometry.h"
#include "uik/window.h"

class IFlowPane : public IWindow {
public:
    enum { ID = 100 };
    virtual void setInsets(Insets const& insets) = 0;
};

class IGridPane : public IWindow {
public:
    enum { ID = 101 };
    virtual void setColumns(int columns) = 0;
};

class ISurroundedPane : public IWindow {
public:
    enum { ID = 102 };
    virtual void setInsets(Insets const& insets) = 0;
    virtual void setGaps(int hgap, int vgap) = 0;
    // Each setter adds the window as a child and takes it for its position;
    // an earlier child of the position stays a child but is no longer
    // measured or placed. Null clears the position.
    virtual void setCenter(IWindow* window) = 0;
    virtual void setTop(IWindow* window) = 0;
    virtual void setBottom(IWindow* window) = 0;
    virtual void setLeft(IWindow* window) = 0;
    virtual void setRight(IWindow* window) = 0;
};

class IDeckPane : public IWindow {
public:
    enum { ID = 105 };
    // Shows the child at the index (hiding the one shown) and relays out the
    // top window; an index without a child shows none.
    virtual void setCurrent(int index) = 0;
};

class IGridRow : public IWindow {
public:
    enum { ID = 111 };
    // Joins the group of the master row.
    virtual void setMaster(IGridRow* master) = 0;
    // In the master: holds the row (a reference); elsewhere passed on to it.
    virtual void addRow(IGridRow* row) = 0;
    // The width of the i-th child's minimum size; 0 without that child.
    virtual int getColumnMinimum(int i) = 0;
    virtual void setColumnWidth(int i, int width) = 0;
};

// One row of visible children, a gap apart. leftAligned: extra width goes
// to the children in order; else to the last child, the rest before the
// first. centerVertically: centred in the pane's height; else on one
// baseline.
IFlowPane* createFlowPane(int gap, bool leftAligned, bool centerVertically);
// Uniform cells in a number of columns (1 at first); compact measures the
// children at width 0 instead of the cell width.
IGridPane* createGridPane(int hgap, int vgap, bool compact);
// One row of a group whose columns line up; master null makes a master.
// ownWidths: each column as wide as its widest cell in the group; else the
// row's width is shared equally.
IGridRow* createGridRow(IGridRow* master, int gap, bool ownWidths);
// A centre child with optional top, bottom, left and right children.
ISurroundedPane* createSurroundedPane(int hgap, int vgap);
// One column of children, the extra height going down the column.
IWindow* createStackPane(int gap, Insets const& insets);
// Shows one child of many; none at first.
IDeckPane* createDeckPane();
// Left, middle and right child with equally wide sides.
IWindow* createBalancedPane(int gap);
