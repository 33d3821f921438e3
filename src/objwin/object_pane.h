// The form pane of one object, as far as the descriptor generator's
// object-dependent value lists need it: the look-up of the view that shows a
// named slot of a given record. The form's views publish their current value
// through the value face (widgets/value_faces.h), which is all a list reads of
// them. The rest of the pane (adding views, rows, tabs, groups) is added here
// with the object windows.
#pragma once

#include "uik/event.h"
#include "widgets/value_faces.h"

class IObjectPane : public virtual IBase {
public:
    enum { ID = 1007 };

    // The view that shows the slot of that name for the record, or null
    // when the form has none. No reference is added.
    virtual IValue* lookupView(char const* slotName, void* record) = 0;

    void* cast(unsigned int id) override { return id == ID ? this : nullptr; }
};
