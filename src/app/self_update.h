// The two steps of a self-update, chosen by a command line that begins with
// a backslash: "\c <target>" copies this program over the target and starts
// it with "\d <own path>"; "\d <path>" deletes the file that started it.
#pragma once

// Copies this program file over the target and starts the target. A target
// whose copy failed part-way is not started.
void runUpdateCopy(char const* target);

// Deletes the file, retrying while it is still in use.
void runUpdateCleanUp(char const* path);
