// The copy step's own check of the program file it is handed. The updater
// checked that file before it started the copy step, but the copy step
// takes a bare handle number from its environment: a stale number, a pipe
// or another file must never be installed. So the copy step checks it
// again, through that handle: a file on disk, which nobody can change while
// it is read, carrying a valid signature of the publisher that signed the
// copy step's own file, and this program's own version (the copy step is
// the new program installing itself).
#pragma once

#include <windows.h>

#include "base/string.h"

// Whether the handed handle is the checked program file (logging why not).
// On success *pin holds the file open for reading with read sharing only,
// so that nothing can write, delete or rename it until the caller closes it
// after the copy.
bool checkHandedProgramFile(HANDLE handed, HANDLE* pin);
