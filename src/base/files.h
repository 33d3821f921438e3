// File services of the platform that every layer may use: a fresh temporary
// file, the entries of a folder, and moving a finished file over another.
#pragma once

#include "base/string.h"
#include "base/vector.h"

#include <stdio.h>

// The full name of a new, empty file in the system's temporary folder (name
// prefix "tlvx"); empty when none could be made.
string makeTempFileName();
// The temporary files that saves and downloads write beside their targets
// before they move them over them: "<prefix>-<process id>-<random>.tmp",
// where the prefix is "tlvx" for the program's own saves ("zef" for the
// settings', "tl" for downloads'). Each is held from its making until it is
// moved or removed: another copy of the program, on this computer or on
// another that shares the folder, removes only what nobody holds, so never a
// file that is being written. The random part keeps the names of other runs
// and computers apart (process ids repeat: under Wine every copy has the
// same one).
//
// A new, empty, held file in the folder that holds target (the current
// folder when target names none), so that moving it over target is a
// rename on one volume; empty when none could be made there.
string makeTempFileBeside(string const& target);
// The same in the folder, with the prefix.
string makeTempFileIn(string const& folder, char const* prefix);
// Lets go of the hold on a temporary file (before it is opened in a way
// that shares nothing, or moved); true when it was held. replaceFile lets
// go by itself and holds the file again when the move fails.
bool releaseTempFile(string const& path);
// Holds a temporary file again after releaseTempFile.
void holdTempFile(string const& path);
// Lets go of the hold and deletes the file.
void removeTempFile(string const& path);
// Whether a name is one of the program's temporary files, of this version
// or of an older one ("tlvx-<id>-<n>.tmp", and the system's "zefXXXX.tmp"
// and "tlXXXX.tmp").
bool isTempFileName(string const& name);
// Removes the temporary files of the folder that nobody holds: those that
// saves and downloads killed on their way left behind. How many went.
unsigned int removeStaleTempFiles(string const& folder);

// The platform's side of the holds: a hold is an open handle that lets
// others read and write the file but not delete it.
typedef long long FileHold;
FileHold const NO_FILE_HOLD = -1;
enum NewFileResult { NEW_FILE_MADE, NEW_FILE_NAME_TAKEN, NEW_FILE_FAILED };
// Makes the file, empty, where no file has the name yet, and holds it.
NewFileResult makeHeldNewFile(string const& path, FileHold& hold);
// Holds an existing file; NO_FILE_HOLD when it cannot be opened.
FileHold holdFile(string const& path);
void releaseFileHold(FileHold hold);
// Deletes the file unless something holds it open; false when it stays.
bool removeUnheldFile(string const& path);
// What a path names the current folder by: "./" or ".\".
extern char const* const CURRENT_FOLDER;
// The id of this process.
unsigned int currentProcessId();
// The clock at its finest: with the process id and a count, a seed that no
// other run or computer is likely to share.
unsigned long long clockNoise();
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
