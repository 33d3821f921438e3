// The header-list view: a header above a list of rows, each a caption and a
// field, shown read-only until the header's button (its title band) is
// pressed; then the list switches into editing, the focus moves on into it
// and the form lays out again. The form places the header as a wide row of
// its field pane when the view is made, so the view itself makes no widget.
#pragma once

#include "base/string.h"
#include "views/view.h"

class IFieldPane;
class IWindow;

class HeaderListView : public IView {
public:
    // Adds a row of the view, captioned by the view's own label; read-only
    // until the list is editing. The list holds the view.
    virtual void addRow(IView* view) = 0;
    virtual unsigned int rowCount() = 0;
    // Whether the header's button switched the list into editing.
    virtual bool isEditing() = 0;
    // The header (the row the form placed).
    virtual IWindow* getHeader() = 0;
    // Enables or greys the list window.
    virtual void setListEnabled(bool enabled) = 0;
};

// Places the header with its list after the form's last row.
HeaderListView* createHeaderListView(IFieldPane* form, string const& title);
