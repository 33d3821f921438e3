// Where the program takes its libraries from. It imports only Windows' own
// libraries, and those that Windows does not always take from its own folder
// are bound at their first call (the build's delay imports). A copy of the
// program run from the temporary folder or from a shared current folder
// must load none of them from there: every library it loads comes from the
// system folder.
#pragma once

#include "base/string.h"

// Limits the process's library search to the system folder (where the
// system cannot, at least drops the current folder from it). Called first
// thing at start, before anything loads a library.
void restrictLibrarySearch();

// The system folder ("C:\Windows\system32"), without a closing backslash;
// empty when the system does not say.
string systemFolder();
