// The form pane of one object, as far as the descriptor generator's
// object-dependent value lists need it: the look-up of the view that shows a
// named slot of a given record. A view publishes its current value through
// the value face it derives from (IValue), which is all a list reads of it. The rest of the pane
// (adding views, rows, tabs, groups) is added here with the object windows.
#pragma once

#include "fields/view.h"
#include "uik/event.h"

class IObjectPane : public virtual IBase {
public:
    enum { ID = 1007 };

    // The view that shows the slot of that name for the record, or null
    // when the form has none. No reference is added.
    virtual IView* lookupView(char const* slotName, void* record) = 0;

    void* cast(unsigned int id) override { return id == ID ? this : nullptr; }
};
