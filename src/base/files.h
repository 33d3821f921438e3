// File services of the platform that every layer may use: a fresh temporary
// file, the entries of a folder, and moving a finished file over another.
#pragma once

#include "base/string.h"
#include "base/vector.h"

#include <stdio.h>

// The full name of a new, empty file in the system's temporary folder (name
// prefix "tlvx"); empty when none could be made.
string makeTempFileName();
// The full name of a new, empty file in the folder that holds target (the
// current folder when target names none), so that moving it over target is
// a rename on one volume; empty when none could be made there. Its name
// carries this process's id (see isStaleTempFileName).
string makeTempFileBeside(string const& target);
// The name makeTempFileBeside gives a process's n-th file.
string tempFileNameOf(unsigned int processId, unsigned int n);
// Makes the file, empty, where no file has the name yet (what
// makeTempFileBeside tries each name with).
enum NewFileResult { NEW_FILE_MADE, NEW_FILE_NAME_TAKEN, NEW_FILE_FAILED };
NewFileResult makeNewFile(string const& path);
// What a path names the current folder by: "./" or ".\".
extern char const* const CURRENT_FOLDER;
// Whether a name is one makeTempFileBeside gave a process that no longer
// runs: a save that was killed left it behind. Another running copy's file
// is never stale, nor is this process's own.
bool isStaleTempFileName(string const& name);
// Removes the stale temporary files of the folder (see isStaleTempFileName);
// how many went.
unsigned int removeStaleTempFiles(string const& folder);
// The id of this process, and whether one with the id runs (true where the
// system will not tell).
unsigned int currentProcessId();
bool processRunning(unsigned int processId);
// Appends every entry name of the folder except "." and ".."; false, with
// nothing appended, when the folder cannot be read.
bool listFolder(string const& folder, vector<string>& names);
// Hands the stream's buffered bytes to the system and has it put the
// file's bytes on the disk, so that a move over another file that follows
// is durable; false when either step fails.
bool flushToDisk(FILE* file);
// Moves the file over the target, replacing it, copying where the two lie on
// different volumes; false (both files as they were) when that fails.
bool replaceFile(string const& from, string const& to);
