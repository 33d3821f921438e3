// Session names and the files they stand for: "<none>" is no file, "<own>"
// the file named after the device address, any other name a file in the
// sessions folder unless it carries its own folder.
#pragma once

#include "base/string.h"
#include "link/group_list.h" // NO_SESSION, OWN_SESSION_NAME, isSessionFileName

// The session file for a name: empty for "<none>"; bytes a file name cannot
// hold become "." and ":" becomes "%" (a leading drive keeps its colon).
string sessionFilePath(string const& folder, string const& name, string const& ownName);

// What the Session box shows for a browsed file: the path below the sessions
// folder when it lies there, without a ".zef" ending in any case.
string browsedSessionName(string const& path, string const& folder);
