// What the end-to-end window checks share: telling the simulated device of
// a change made on the device itself (its control port), and looking at
// and answering the program's own message boxes and windows the way a user
// would see and press them.
#pragma once

#include "base/geometry.h"
#include "base/string.h"
#include "base/vector.h"

#include <functional>
#include <string>
#include <vector>

class IWindow;
class Table;
class ToolbarButton;
struct HWND__;

// A plain top-level window of the class at the bounds whose one child fills
// its client area: the host of a check's windows (not yet created).
IWindow* createHostWindow(char const* className, Rect const& bounds);

// A case as steps: each runs when the previous one has run and its own
// condition holds, checked every CHECK_STEP_MS. When all have run, onDone
// is called, or without one the case ends as done.
struct CheckStep {
    std::function<bool()> ready;
    std::function<void()> run;
};
unsigned int const CHECK_STEP_MS = 100;
void runSteps(std::vector<CheckStep> const& steps, std::function<void()> onDone = nullptr);
// The condition of a step that runs at once.
bool always();

// The device's control port (devsim --control); 0 until set.
void setControlPort(unsigned int port);
// Sends the line to the device's control port; ends the check on failure.
void tellDevice(std::string const& line);
// Takes "--control N" for a check program's option table.
bool takeControlOption(int argc, char** argv, int& i);

// The shown message box with the title, or null.
HWND__* messageBox(string const& title);
// The box's message (its texts other than the buttons').
std::string boxMessage(HWND__* box);
// Clicks the box's button with the text; false when it has none.
bool pressBoxButton(HWND__* box, char const* text);

// Appends the window and every window under it, depth first.
void collect(IWindow* window, vector<IWindow*>& out);
// The window as a toolbar button; null when it is none.
ToolbarButton* buttonOf(IWindow* window);
// Whether the window is on screen: it and its lightweight parents are
// visible up to a window of its own, which Windows shows.
bool shownOnScreen(IWindow* window);

// The y, in the table's own window, of the middle of the row's main line
// (a click there hits the row as a user's would).
int rowClickY(Table* table, unsigned int row);

// The first window under the root (the root included) that answers the id.
IWindow* findChildWith(IWindow* root, unsigned int id);
// Whether the toolbar button with the id is shown and enabled under root.
bool buttonShown(IWindow* root, int id);
bool buttonEnabled(IWindow* root, int id);
// The text edit with the index among those under the root (the root
// included), in order, counting only those on screen when shownOnly; null
// when there is none.
IWindow* editAt(IWindow* root, unsigned int index, bool shownOnly);
// Whether the edit is there and shows the text.
bool editShows(IWindow* edit, char const* text);
// Replaces the edit's text by typing, as a user would; false when there is
// no edit.
bool typeInto(IWindow* edit, char const* text);
