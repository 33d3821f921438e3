// Values that a context-menu link carries into a device's settings item. The
// item's object is the program's one copy of what the device holds, shared
// by every form of it: written there, a carried value would show as the
// device's, go out with any later commit and outlive a Cancel. So the values
// go into a copy of the object and wait there for the form that the link
// opens, which shows them as the user's own edits: changed, sent by its OK
// or Apply, gone with its Cancel.
#pragma once

#include "base/vector.h"

class IObject;
class IObjectPane;
class IWindow;
class Slot;

// A new object (count 0) of the object's own type holding the values its
// packer carries, or null.
IObject* copyOfObject(IObject* object);
// Offers the values that the slots hold in the copy (an object of the
// target's own type, held) to the next form built over the target. One offer
// waits at a time; a new one replaces it.
void offerCarriedEdits(IObject* target, IObject* copy, vector<Slot*> const& slots);
// A form over the object has loaded its views: an offer for the object
// becomes the form's pending edits and is taken. A field whose view cannot
// show a pending edit is logged and left as the device has it. The form is
// remembered while its window lives (window: the form's own).
void takeCarriedEdits(IObject* object, IObjectPane* form, IWindow* window);
// An offer that no new form took goes to the open form over its object
// (the window of a form that is open already is brought up in place of a
// new one), and then goes.
void deliverCarriedEdits();
