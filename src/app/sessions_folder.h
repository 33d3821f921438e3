// The sessions folder: where session files live, remembered in the data
// folder's "sessionpath" when moved; and the dialogs that pick a session
// file or a new folder.
#pragma once

#include "base/string.h"
#include "base/vector.h"

struct HWND__;

// The first line of a small text file (at most maxBytes read), trimmed;
// empty when it cannot be read.
string readFirstLine(string const& file, unsigned int maxBytes);

// The sessions folder at start: "sessionpath" when it names one; otherwise
// the session files of the data folder move into its "sessions" folder,
// which becomes the sessions folder. Empty when there is no data folder.
string startSessionsFolder();

// Moves the session files of from into to, never over a file already there,
// and, once every one has moved, records to in "sessionpath" (written whole
// to a temporary file, put on the disk and renamed over it). False when a
// file stayed behind (its name added to left) or "sessionpath" could not be
// written. When a file stayed behind, those that moved go back: the
// sessions folder stays from, whole.
bool moveSessionFiles(string const& from, string const& to, vector<string>& left);

// Names the sessions folder to the address book, which lists its sessions
// anew for the Session box.
void announceSessionsFolder(string const& folder);

// The folder browser, starting at the current folder; empty when cancelled.
string browseSessionsFolder(HWND__* owner, string const& current);

// The open dialog on the file of the named session; the Session box's new
// text, or empty when cancelled ("GetOpenFileName failed" is logged).
string browseSessionFile(HWND__* owner, string const& folder, string const& name,
                         string const& address);
