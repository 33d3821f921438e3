// The updater's hold on a downloaded program file, which its tests reach
// too: a Windows handle, so apart from the portable updater.h.
#pragma once

#include <windows.h>

#include "base/string.h"

// Opens a downloaded program file for reading with read sharing only, so
// that while the handle is open nobody can write, delete or rename the
// file, yet it can be started. INVALID_HANDLE_VALUE when it cannot be
// opened.
HANDLE holdProgramFile(string const& path);
