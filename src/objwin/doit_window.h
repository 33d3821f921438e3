// The doit window: a form over a one-shot command's record, a button that
// runs the command (after an optional question) and "Cancel". While the
// command runs both buttons are disabled and an optional progress text shows
// in a status bar. It closes when the command succeeds; on a failure (the
// owner has shown the error) it stays open with the user's values and its
// buttons enabled again.
#pragma once

#include "objwin/object_pane.h"

// The window, through its pane face (count 0; it holds itself until its MDI
// frame, cast 1, is destroyed). The record's owner performs the command on
// commit. Empty progressText: no status bar; empty question: none asked.
IObjectPane* createDoitWindow(IObject* object, string const& buttonText, int paneFlags,
                              string const& progressText, string const& question);
