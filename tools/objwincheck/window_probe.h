// What the end-to-end window checks share: telling the simulated device of
// a change made on the device itself (its control port), and looking at
// and answering the program's own message boxes and windows the way a user
// would see and press them.
#pragma once

#include "base/string.h"

#include <string>

class IWindow;
struct HWND__;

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

// The first window under the root (the root included) that answers the id.
IWindow* findChildWith(IWindow* root, unsigned int id);
// Whether the toolbar button with the id is shown and enabled under root.
bool buttonShown(IWindow* root, int id);
bool buttonEnabled(IWindow* root, int id);
// The text edits under the root that are shown, in order.
void shownEdits(IWindow* root, vector<IWindow*>& out);
