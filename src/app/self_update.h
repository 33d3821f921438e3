// The two steps of a self-update, chosen by a command line that begins with
// a backslash: "\c <target>" copies this program over the target and starts
// it with "\d <own path>"; "\d <path>" deletes the file that started it.
#pragma once

#include "base/string.h"

// Starts the program file in an update mode ('c' or 'd') on the path, with
// the command line "tolvex \<mode> <path>", this process's startup
// information and no handles passed on; logs "ERROR: failed to start
// updated version" and answers false when it cannot. The updater starts a
// checked download this way, and each step the next.
bool startUpdateStep(char const* file, char mode, string const& path);

// This program's own path (at most 260 characters); empty, and logged as
// "ERROR: could get path to myself", when it cannot be had.
string ownProgramPath();

// Copies this program file over the target and starts the target. A target
// whose copy failed part-way is not started.
void runUpdateCopy(char const* target);

// Deletes the file, retrying while it is still in use.
void runUpdateCleanUp(char const* path);
