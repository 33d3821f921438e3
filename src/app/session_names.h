// Session names and the files they stand for: "<none>" is no file, "<own>"
// the file named after the device address, any other name a file in the
// sessions folder unless it carries its own folder.
#pragma once

#include "base/string.h"

extern char const* const NO_SESSION;       // "<none>"
extern char const* const OWN_SESSION_NAME; // "<own>"

// The session file for a name: empty for "<none>"; bytes a file name cannot
// hold become "." and ":" becomes "%" (a leading drive keeps its colon).
string sessionFilePath(string const& folder, string const& name, string const& ownName);

// What the Session box shows for a browsed file: the path below the sessions
// folder when it lies there, without a ".zef" ending in any case.
string browsedSessionName(string const& path, string const& folder);

// A file name in a sessions folder that is a session: it ends in ".zef" in
// any case and is not the settings file.
bool isSessionFileName(string const& name);
