// Starting a child process that inherits exactly the handles it is given.
// Inheritance of a whole handle table would hand a child every inheritable
// handle that is live at that moment (device sockets, pipes of other
// children); a list of its own keeps each child to what it needs.
#pragma once

#include <windows.h>

// CreateProcessA with the application, command line, start-up information
// and creation flags given, the current environment, the folder given (the
// current one when null), and the
// listed handles (null and invalid ones skipped, duplicates once) as the
// only inherited ones; no handle at all is inherited when none is listed.
// The handles' own inherit flags are as before when it returns.
bool startChildProcess(char const* application, char* commandLine, STARTUPINFOA const& startup,
                       HANDLE const* handles, unsigned int count, DWORD flags,
                       PROCESS_INFORMATION& child, char const* folder = nullptr);
