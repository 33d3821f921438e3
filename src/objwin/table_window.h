// The table window: the workspace window in which a device table opens. It
// holds one table pane, or a tab strip with one pane per tab, and offers
// every table-pane operation (passed to its current pane: the only one, or
// the pane of the last tab added) plus its tabs. It keeps its panes'
// settings with its own window record: a single pane writes into that
// record itself; a tabbed window gives each pane a record of its own and
// keeps their ids under "panes" and the selected tab under "active".
#pragma once

#include "objwin/table_pane.h"

class ITableWindow : public ITablePane {
public:
    enum { ID = 1010 };

    // A new tab with a new editable pane, which becomes the current pane.
    virtual void addTab(string const& title) = 0;
    // Adds a page (answering cast(1) with its window) to the tab strip; only
    // in a tabbed window.
    virtual void addTabPage(string const& title, IBase* page) = 0;
    // The current pane, or null (a tabbed window before its first tab).
    virtual ITablePane* getPane() = 0;
};

// A new window (count 0) titled so. A tabbed window has no pane until its
// first addTab; the pane operations need one. cast(1) gives the window.
ITableWindow* createTableWindow(string const& title, bool tabbed);

inline ITableWindow* asTableWindow(IBase* base) {
    return base ? static_cast<ITableWindow*>(base->cast(ITableWindow::ID)) : nullptr;
}
