// The query window: a device query's parameters in a form over a live table
// of its results, with a status bar under the table. A query whose request
// has parameters gets "Start" (or "Get"), "Stop" and "Close" beside the
// form; one without starts as soon as the window is made.
#pragma once

#include "objwin/action_window.h"

class IObjectQuery;
class ITablePane;

// The window, through its pane face (count 0; it holds itself until its MDI
// frame, cast 1, is destroyed). paneFlags is the parameter form's layout;
// closeWhenDone closes the window when the query stops running (and drops
// "Close"); followLastRow keeps the newest result in view; single makes a
// one-shot query: "Get" and no "Stop".
IObjectPane* createQueryWindow(IObjectQuery* query, int paneFlags, bool closeWhenDone,
                               bool followLastRow, bool single);
