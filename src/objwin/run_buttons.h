// What the action and query windows share around running their object: the
// column of run buttons, the title marked while it runs, and the start that
// validates the form first.
#pragma once

#include "objwin/object_pane.h"

class IToolbar;

enum { START_BUTTON = 0, STOP_BUTTON = 1, CLOSE_BUTTON = 2 };

// Adds the start button under startLabel, "Stop" when withStop and "Close"
// when withClose, all heard by buttons, then a hidden empty item that keeps
// the column's width; the start button is the default.
void addRunButtons(IToolbar* toolbar, EventListener* buttons, char const* startLabel, bool withStop,
                   bool withClose);

// The window's title: the name, marked while the object runs.
string runningTitle(string const& name, bool running);

// Silent validation first: true when the form is valid now and the caller
// starts at once. Otherwise background repairs get the chance to finish
// (resolved hears when they have) before the first error is shown; false.
bool startWhenValid(IObjectPane* pane, EventListener* resolved);
