// The file-system services the descriptor cache needs beyond plain reads and
// writes: folders, dates and deletion. Paths are the program's own, with
// backslashes between folders; the native build turns them into its own form
// (nativePath) so the cache can be tested there on real folders.
#pragma once

#include "base/string.h"

// The path in the platform's own form (the same text on Windows).
string nativePath(string const& path);
bool isFolder(string const& path);
bool fileExists(string const& path);
// Makes the folder when missing; true when it exists afterwards.
bool makeFolder(string const& path);
bool deleteFile(string const& path);
// A date as its parts in UTC.
struct CacheDate {
    unsigned int year;
    unsigned int month; // 1 to 12
    unsigned int day;   // 1 to 31
};
// The file's last-write date; false when it has none.
bool lastWriteDate(string const& path, CacheDate& date);
// Today's date.
CacheDate currentDate();
