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
// a rename on one volume; empty when none could be made there.
string makeTempFileBeside(string const& target);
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
