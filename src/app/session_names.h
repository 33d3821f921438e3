// Session names and the files they stand for: "<none>" is no file, "<own>"
// the file named after the device address, a full path on a drive or a
// share ("C:\folder\name", "\\server\share\name", as Browse... gives) that file, and any other name
// a file inside the sessions folder. A name can come from outside (the command line, a saved record
// of an imported list, a request handed over), and the session file is written at the session's
// end: a name that is not a full path never leads out of the sessions folder, and no name opens a
// device.
#pragma once

#include "base/string.h"
#include "link/group_list.h" // NO_SESSION, OWN_SESSION_NAME, isSessionFileName

// The file of a session name, or why the name is refused.
struct SessionFile {
    // Empty for "<none>" and for a refused name.
    string path;
    // Words for the user; empty when the name is taken.
    string refusal;
};

// The session file for a name: bytes a file name cannot hold become "." and
// ":" becomes "%" (a leading drive keeps its colon). A name that is not a
// full path (on a drive or a share) lies in the sessions folder; one that would leave it
// (a part of dots, a drive without its folder, a start at a root or a
// server) or that names a device is refused. Without a sessions folder (no
// data folder) such a name has no file, as "<none>".
SessionFile sessionFilePath(string const& folder, string const& name, string const& ownName);

// The session file a request hands over (its path, with ".zef"), as
// sessionFilePath gives it: empty or a full path (drive or share) that names no
// device. The path, or empty with the refusal.
string handedSessionFile(string const& path, string& refusal);

// What the Session box shows for a browsed file: the path below the sessions
// folder when it lies there, without a ".zef" ending in any case.
string browsedSessionName(string const& path, string const& folder);
