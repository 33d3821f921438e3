// File services of the shell that the lower layers use: a fresh temporary
// file, and the entries of a folder.
#pragma once

#include "base/string.h"
#include "base/vector.h"

// The full name of a new, empty file in the system's temporary folder (name
// prefix "tlvx"); empty when none could be made.
string makeTempFileName();
// Appends every entry name of the folder except "." and ".."; false, with
// nothing appended, when the folder cannot be read.
bool listFolder(string const& folder, vector<string>& names);
