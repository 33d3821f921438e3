// The rules of the main window's session files that need no window: the
// ".zef" extension, the name the top bar shows, the folder the file dialogs
// open in, and the zoom as steps above the monitor's DPI, as the session
// file keeps it.
#pragma once

#include "base/string.h"

// The text without a final ".zef" (any case) when it is longer than the
// extension; otherwise unchanged.
string stripSessionExtension(string const& path);
// The part after the last '/' or '\', with every '%' turned back into the
// ':' of a device address.
string sessionDisplayName(string const& sessionPath);
// Where the file dialogs start: the path's folder, or the data folder's
// "sessions" when the path names no folder.
string sessionDialogFolder(string const& sessionPath, string const& dataFolder);
// The zoom steps from the monitor's step (base) to the current DPI: positive
// above, negative below.
int zoomStepsFrom(int base, int current);
// The DPI n zoom steps away from dpi.
int zoomBySteps(int dpi, int steps);
