// The field pane: the form layout of the application, a column of rows each
// holding a label with its field (and optionally a small trailing child
// such as a unit or a button), or one wide child spanning both columns. All
// labels share one label column; a scrollable pane shows a vertical scroll
// bar and scrolls by whole rows when its rows do not fit, and keeps the
// focused field in view. It answers cast ids 103 (itself) and 109
// (IFieldTable).
#pragma once

#include "uik/window.h"

class IFieldPane : public IWindow {
public:
    enum { ID = 103 };
    virtual void setInsets(Insets const& insets) = 0;
    // computeSize answers at least the offered size (on by default).
    virtual void setFill(bool fill) = 0;
    // Inserts the row right after the row holding `after` as field or
    // trailing child; at the end when after is null or in no row. The
    // windows become children; label may be SameLabel.
    virtual void insertAfter(IWindow* label, IWindow* field, IWindow* third, IWindow* after) = 0;
    virtual void insertWideAfter(IWindow* wide, IWindow* after) = 0;
    // Inserts the row at the place of the row holding `before`.
    virtual void insertBefore(IWindow* label, IWindow* field, IWindow* third, IWindow* before) = 0;
    virtual void insertWideBefore(IWindow* wide, IWindow* before) = 0;
    // The first row with that field shows the label (no child is added).
    virtual void setLabel(IWindow* field, IWindow* label) = 0;
    // The field of the row before the first row with that field, or null.
    virtual IWindow* getPreviousField(IWindow* field) = 0;
};

// The label of a row that is an alternative to the row before it: when that
// row is hidden, its label shows in this row. Never a window.
IWindow* const SameLabel = reinterpret_cast<IWindow*>(16);

// scrollable: the pane owns a vertical scroll bar.
IFieldPane* createFieldPane(bool scrollable);
