// Loading one of Windows' own libraries from the system folder by its full
// path, never by its bare name: the plain search looks beside the program
// (the temporary folder, for the update's copy step) before the system
// folder on systems that cannot limit it.
#pragma once

#include <windows.h>

// The library of that name from the system folder, loaded by its full path
// (its own dependencies are then looked for beside it first); null, with
// the system's error code, when it cannot be loaded there. No heap: the
// delay imports' loader hook calls it at any first call.
HMODULE loadSystemLibrary(char const* name);
