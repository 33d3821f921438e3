// The change relays of filtered enumerations. A filtered enumeration offers
// the values whose condition holds, and the conditions read either the
// object being edited or the value another view of the form shows; each
// relay watches one of these and turns every change it hears into one
// "all changed" enumeration event for its own listeners. A relay registers
// with its source only while it has listeners, so an enumeration nobody
// follows costs its source nothing.
#pragma once

#include "uik/notifier.h"

class IObject;
class IValue;

// Watches the object through its owner; an object without owner gives a
// relay that never fires.
Notifier* createObjectChangeRelay(IObject* object);
// Watches a field view's published value.
Notifier* createValueChangeRelay(IValue* view);
