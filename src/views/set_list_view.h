// The value list view: a field holding a list of values, one editor row per
// element with a small pair of buttons to remove it or add one after it;
// an empty list shows a box that a click or a keystroke turns into the
// first element. The view reaches the list through an accessor and makes
// each element's editor through the slot's item view factory. A maximum of
// 0 makes the list read-only (no buttons, no adding or removing).
#pragma once

#include "base/string.h"
#include "uik/event.h"

class IAccessor;
class IConvertor;
class IView;

class IItemViewFactory : public virtual IBase {
public:
    // A new view editing one element in a scratch buffer.
    virtual IView* createItemView(void* element) = 0;
    // A field-shaped buffer the factory owns; the list fills it when it
    // publishes its value.
    virtual void* valueBuffer() = 0;
};

// minCount 0xFFFFFFFF: no minimum. maxCount 0: no maximum, read-only.
// optionalState (may be null): the state byte of an optional list (1 the
// object's own list); defaultConvertor shows the default when it is 2.
IView* setListView(string const& name, void* data, IAccessor* accessor, IItemViewFactory* factory,
                   unsigned int minCount, unsigned int maxCount, bool hideWhenEmpty,
                   unsigned char* optionalState, IConvertor* defaultConvertor);

unsigned int const NO_MINIMUM = 0xFFFFFFFFu;
// Missing elements up to the minimum are added as empty editors, at most
// this many at a time: a larger bound from a descriptor leaves the field
// invalid instead of flooding the form.
unsigned int const MAX_PADDING_EDITORS = 100;
