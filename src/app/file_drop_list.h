// The platform's file-drop list (clipboard format 15), read and written
// without the platform: a 20-byte header (the offset of the list, the drop
// point, the non-client flag, the wide-character flag), then each path with
// its NUL and one more NUL at the end. A dropped list is outside input: the
// reader never reads past the block, keeps only whole paths that fit the
// local path limit, and counts what it left out, so the caller can say so.
#pragma once

#include "base/string.h"
#include "base/vector.h"

// The header's size, and the offset of the list the writer puts there.
unsigned int const DROP_LIST_HEADER = 20;
// The clipboard format number of a file-drop list.
unsigned int const DROP_LIST_FORMAT = 15;

// Turns one wide path (UTF-16 units, no NUL) into the program's narrow
// form; false when it has none that names the same file, with path then
// empty or the nearest narrow form, which names it for the user.
typedef bool (*WidePathToNarrow)(unsigned short const* units, unsigned int count, string& path);

struct DropList {
    // Whole paths in list order, each at most LOCAL_PATH_LIMIT characters.
    vector<string> paths;
    // Paths left out: longer than the limit, or without a narrow form.
    vector<string> skipped;
    // The block is no file-drop list (too short, or its list starts
    // outside it), or its list ran into the end without its final NUL.
    bool malformed = false;
};

// Reads the paths of a block. narrow may be null: wide paths are then all
// skipped.
void readDropList(unsigned char const* bytes, unsigned int size, WidePathToNarrow narrow,
                  DropList& list);

// A block of narrow paths: the header (list at DROP_LIST_HEADER, point 0,0,
// not non-client, not wide), each non-empty path and its NUL, one more NUL.
void writeDropList(vector<string> const& paths, vector<unsigned char>& block);

// The open-file dialog's result of a multiple choice: one string is one
// file's full path; several are a folder and then file names in it, each
// joined to the folder with one backslash. Reads no further than size.
void splitOpenFileResult(char const* buffer, unsigned int size, vector<string>& paths);
