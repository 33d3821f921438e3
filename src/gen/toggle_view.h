// The toggle view: the form field of a "toggle" slot, which cycles a window
// through its states with one button of the object window's button bar. The
// view adds one button per state label and shows only the one that leads to
// the next state; its value is the current state's index, kept in the
// window's settings under the slot's name.
#pragma once

#include "base/string.h"
#include "base/vector.h"

class IBase;
class IView;

// A new view (count 0) over the pane's button bar (its interface 3), or
// null when the pane has none (a descriptor fault, written to the log).
// firstId > 0 gives the buttons the ids firstId, firstId + 1, ..., which
// also place them among the bar's buttons; 0 lets the bar pick a distinct
// free id for each.
IView* toggleView(char const* name, IBase* pane, vector<string> const& labels,
                  unsigned int firstId = 0);
