// A field of a form under its slot's conditions, wherever the form places
// it (at its top level, in a grid, a group or a deck): read-only when the
// form is; a field under a "hide" condition (its own or one around it) or a
// "makero" one is built all the same and follows its conditions on the
// object's record (record_conditions.h).
#pragma once

class IObjectPane;
class IView;
class Slot;
class Views;

// The view to place, or null when the slot makes none.
IView* conditionedView(Slot* slot, IObjectPane* pane, void* record, bool readOnly, Views& views);
// The same for a slot that adds its own rows.
void addConditionedView(Slot* slot, IObjectPane* pane, void* record, bool readOnly, Views& views);
