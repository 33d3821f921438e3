// A field of a form under its slot's own condition, wherever the form places
// it (at its top level, in a grid, a group or a deck): none when the
// condition hides it, read-only when the form is or the slot's "makero"
// condition does not hold.
#pragma once

class IObjectPane;
class IView;
class Slot;
class Views;

// The view to place, or null.
IView* conditionedView(Slot* slot, IObjectPane* pane, void* record, bool readOnly, Views& views);
// The same for a slot that adds its own rows.
void addConditionedView(Slot* slot, IObjectPane* pane, void* record, bool readOnly, Views& views);
