// The focus-moving helpers that windows use without the message loop's
// keyboard navigation: focus the first tab stop of a container.
#pragma once

class IWindow;

// Gives the focus to the first shown and enabled descendant of the
// container that is a tab stop; nothing when none is.
void focusFirstChild(IWindow* container);
// Requests the focus for the window when it is acceptable (a tab stop, or
// with tabStopsOnly false any window whose dialog code is not static); an
// edit field then gets its whole text selected. Answers whether it was
// acceptable.
bool tryFocus(IWindow* window, bool tabStopsOnly);
