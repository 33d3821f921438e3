// The two steps of a self-update, chosen by a command line that begins with
// a backslash: "\c <target>" installs the checked program file over the
// target and starts it with "\d <own path>"; "\d <path>" deletes the file
// that started it.
//
// The copy never reads the new program by its path: between the updater's
// check and the copy another process could put other bytes there. The
// updater hands the copy step the very handle its check read through (held
// with read sharing only, so nothing could change the file meanwhile), and
// the copy reads that handle.
#pragma once

#include "base/string.h"

// Starts the program file in an update mode ('c' or 'd') on the path, with
// the command line "tolvex \<mode> <path>" and this process's startup
// information. checkedFile, when not null, is an open handle (a Windows
// HANDLE) of the checked program file that the copy step reads: it is the
// only handle the new process inherits, and its value reaches the new
// process in its environment. Logs "ERROR: failed to start updated version"
// and answers false when the process cannot be started.
bool startUpdateStep(char const* file, char mode, string const& path, void* checkedFile);

// This program's own path (at most 260 characters); empty, and logged as
// "ERROR: could get path to myself", when it cannot be had.
string ownProgramPath();

// Installs the handed checked program file over the target and starts the
// target. The copy goes to a new file beside the target that then replaces
// it, so a copy or swap that fails leaves the target whole; the user is
// then told in a message box, and the old program starts again.
void runUpdateCopy(char const* target);

// Deletes the file, retrying while it is still in use.
void runUpdateCleanUp(char const* path);
