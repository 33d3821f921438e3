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
// information, in the system folder for the copy step and the started
// program's own folder otherwise, never the inherited current folder.
// checkedFile, when not null, is an open handle (a Windows HANDLE) of the
// checked program file that the copy step reads; it and a handle of this
// process (which the copy step waits for) are the only handles the new
// process inherits, and their values reach it in its environment. Logs "ERROR: failed to start
// updated version" and answers false when the process cannot be started.
bool startUpdateStep(char const* file, char mode, string const& path, void* checkedFile);

// This program's own path (at most 260 characters); empty, and logged as
// "ERROR: could get path to myself", when it cannot be had.
string ownProgramPath();

// Installs the handed checked program file over the target and starts the
// target. The handed file is checked again first (a disk file, signed by
// the publisher that signed this program's own file, of this program's
// version; nothing in the environment names that publisher). The copy goes
// to a new file beside the target that then replaces it, so a copy or swap
// that fails leaves the target whole; the copy stays held against writes,
// deletion and renames until it is moved through that hold; the swap waits while the old program
// runs (it may be asking a question), and when other copies still hold the target the user is told
// which and may try again. A failure is told in a message box, and the old program starts again.
void runUpdateCopy(char const* target);

// Deletes the file, retrying while it is still in use.
void runUpdateCleanUp(char const* path);
