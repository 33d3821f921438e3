// The sessions folder: where session files live, remembered in the data
// folder's "sessionpath" when moved; and the dialogs that pick a session
// file or a new folder.
#pragma once

#include "app/sessions_folder_move.h"
#include "base/string.h"

struct HWND__;

// The first line of a small text file (at most maxBytes read), trimmed;
// empty when it cannot be read.
string readFirstLine(string const& file, unsigned int maxBytes);

// The sessions folder at start and the problem to tell the user, if any
// (see sessionsFolderAtStart). The folder is empty when there is no data
// folder.
SessionsFolderChange startSessionsFolder();

// Moves the session files of from into to and records to in "sessionpath"
// (written whole to a temporary file, put on the disk and renamed over it);
// see relocateSessions. No file is written over.
SessionsFolderChange moveSessionFiles(string const& from, string const& to);

// Names the sessions folder to the address book, which lists its sessions
// anew for the Session box.
void announceSessionsFolder(string const& folder);

// The folder browser, starting at the current folder; empty when cancelled.
string browseSessionsFolder(HWND__* owner, string const& current);

// The open dialog on the file of the named session; the Session box's new
// text, or empty when cancelled ("GetOpenFileName failed" is logged).
string browseSessionFile(HWND__* owner, string const& folder, string const& name,
                         string const& address);
