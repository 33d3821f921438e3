// The per-item view: the form field of one toolbar button that a command or
// context-menu slot adds. It has no widget of its own; it lets the form's
// conditions enable and show the button like a field, counting requests so
// that nested conditions undo each other in pairs.
#pragma once

class IObject;
class IToolbar;
class IView;

// A new view (count 0) over the toolbar's button of that id; the toolbar is
// held. The enable count starts at 0, the show count at 1.
IView* buttonItemView(IToolbar* toolbar, int buttonId);

// A view that hides the command's view while the row is new (the device
// does not hold it, so a command for it would name no row) and shows it
// once the row is added; the form registers it in the row's view group.
IView* rowCommandGate(IObject* row, IView* command);

// The field width of a slot shown as a toolbar button: its label in
// characters and two for the button's frame, at least the 5 of a value.
unsigned int buttonFieldWidth(char const* label);
