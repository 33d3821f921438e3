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
// the random part 8 lower-case hex digits, where the prefix names the
// writer: SAVE_TEMP_PREFIX for the program's own saves (the address list,
// the update's copy), "zef" for the settings' and sessions', "tl" for
// downloads'. Each is held from its making until it is moved or removed:
// another copy of the program, on this computer or on another that shares
// the folder, removes only what nobody holds, so never a file that is being
// written. The random part keeps the names of other runs and computers
// apart (process ids repeat: under Wine every copy has the same one).
extern char const* const SAVE_TEMP_PREFIX;

// A new, empty, held file in the folder that holds target (the current
// folder when target names none), so that moving it over target is a
// rename on one volume; empty when none could be made there.
string makeTempFileBeside(string const& target);
// The same in the folder, with the prefix.
string makeTempFileIn(string const& folder, char const* prefix);
// How makeTempFileBesideWith makes a file at a name: it opens nothing that
// is there already (NEW_FILE_NAME_TAKEN then, and another name is tried),
// and keeps what it opened in the context.
enum NewFileResult { NEW_FILE_MADE, NEW_FILE_NAME_TAKEN, NEW_FILE_FAILED };
typedef NewFileResult (*NewFileMaker)(string const& path, void* context);
// A new file beside target under a fresh name of SAVE_TEMP_PREFIX, made by
// the maker and not held here: a caller that needs access of its own (and
// another sharing) has it from the file's first instant, through the handle
// that made it. Its path, or empty when none could be made.
string makeTempFileBesideWith(string const& target, NewFileMaker make, void* context);
// Lets go of the hold on a temporary file (before it is opened in a way
// that shares nothing, or moved); true when it was held. replaceFile lets
// go by itself and holds the file again when the move fails.
bool releaseTempFile(string const& path);
// Holds a temporary file again after releaseTempFile.
void holdTempFile(string const& path);
// Lets go of the hold and deletes the file.
void removeTempFile(string const& path);
// Whether a name is exactly one that makeTempFileIn makes with the prefix.
// Nothing looser: the folders cleaned are mostly the user's (a download's,
// an address list's, a session's), where "tlab.tmp", "zef1.tmp" or
// "tlvx-3-7.tmp" (older versions' patterns) may be anybody's file.
bool isOwnTempFileName(string const& name, char const* prefix);
// Removes from the folder the temporary files of the prefix (by
// isOwnTempFileName) that nobody holds: those that saves and downloads
// killed on their way left behind. How many went.
unsigned int removeStaleTempFiles(string const& folder, char const* prefix);

// The platform's side of the holds: a hold is an open handle that lets
// others read and write the file but not delete it.
typedef long long FileHold;
FileHold const NO_FILE_HOLD = -1;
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
