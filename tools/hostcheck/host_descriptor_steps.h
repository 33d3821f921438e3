// The descriptor harness's step script: a short text of steps separated by
// ';' that drives the windows a container opened, the way a user would,
// each step waiting until what it needs is on screen:
//
//   open [TITLE]        opens the container of that title (default: the
//                       one named on the command line) as the launcher does
//   edit FIELD=TEXT     types the text into the form field of that title
//                       (a choice without an edit: its first letter)
//   pick FIELD=TEXT     types the first letter of the choice into the field's
//                       edit and waits until it shows the choice
//   editat N=TEXT       types the text into the Nth shown edit (from 0)
//   expectat N=TEXT     waits until the Nth shown edit shows the text
//   expect FIELD=TEXT   waits until the field shows the text
//   show FIELD          logs "field FIELD shows TEXT"
//   title TEXT          waits until the active window has that title
//   readonly FIELD      logs "field FIELD read-only shows TEXT" (or
//                       "editable" for an edit or a choice)
//   press TEXT          clicks the enabled button with that text ("#N": the
//                       button with id N, for icon buttons)
//   tab TITLE           chooses the tab of that title in the active window
//   button TEXT         waits until an enabled button with that text shows
//   answer TITLE=BUTTON clicks the button of the shown box of that title
//   rows N              waits until the active window's table has N rows,
//                       then logs "table rows N" with the count it has
//   openrow ROW         double-clicks the row (by position)
//   opencell ROW=COL    double-clicks the row's cell in the owner column COL
//                       (from 0; -1: right of the last column)
//   select ROW[,ROW]    selects the rows (by position) of that table
//   menu TEXT           chooses the entry of the first selected row's menu
//                       ("ENTRY>INNER": INNER in the entry's submenu)
//   order               logs "table order " and the rows' first cells
//   selected            logs "table selected " and the rows' first cells of
//                       the selected keys it shows, then " of N" (N: every
//                       key the selection holds)
//   columns             logs "table columns " and the shown columns' titles
//   closeall            closes every window of the workspace
//   key NAME            presses Enter, Tab, Escape, F5, Insert, Delete, Up or Down in
//                       the focused window
//   device LINE         sends the line to the device's control port
//                       (hostcheck --control N), as a change made there
//   wait N              lets N ticks of 100 ms pass
//   close               closes the active window
//   panes N             waits until the workspace holds N windows
//   save                saves the open windows into the settings file
//   size W=H            gives the active window that size, near the top left
//   shot NAME           saves the host window as NAME.png in the folder of
//                       screenshots
//
// Each step logs "step: " and its text once it has run, so a failing run
// shows where it stopped.
#pragma once

#include "objwincheck/window_probe.h"

#include <string>
#include <vector>

class IMDIWorkspace;
struct HWND__;
class IWindowProducer;

// What the steps act through.
struct StepTargets {
    IMDIWorkspace* workspace;
    // The producer of the titled container's window (null: the named one);
    // null when there is none.
    IWindowProducer* (*producer)(char const* title);
    // Saves the session into the settings file.
    bool (*save)();
    // The folder screenshots go to (null: none are taken) and the window
    // they show.
    char const* shots;
    HWND__* top;
};

// The steps of the script; false with the reason for a step it does not
// understand.
bool parseDescriptorSteps(std::string const& script, StepTargets const& targets,
                          std::vector<CheckStep>& out, std::string& error);
