// The descriptor cache's file-system services on the native build (see
// descriptor_cache_files.h): backslashes in the program's paths become
// forward slashes.

#include "app/descriptor_cache_files.h"

#include <stdio.h>
#include <sys/stat.h>
#include <time.h>

namespace {

// tm_year counts years from 1900 and tm_mon counts months from 0, so they are shifted here.
// gmtime_r reads the time in UTC, so file dates and today's date are in the same zone.
CacheDate dateOf(time_t when) {
    struct tm parts;
    gmtime_r(&when, &parts);
    return CacheDate{static_cast<unsigned int>(parts.tm_year + 1900),
                     static_cast<unsigned int>(parts.tm_mon + 1),
                     static_cast<unsigned int>(parts.tm_mday)};
}

} // namespace

// Each backslash becomes a forward slash, so "cache\a.crc" opens as "cache/a.crc". Other text is
// kept unchanged.
string nativePath(string const& path) {
    string native(path);
    for (char& c : native)
        if (c == '\\')
            c = '/';
    return native;
}

bool isFolder(string const& path) {
    struct stat info;
    return stat(nativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool fileExists(string const& path) {
    struct stat info;
    return stat(nativePath(path).c_str(), &info) == 0;
}

// A folder that already exists counts as success. mkdir makes only the last level, with mode 0755
// before the umask.
bool makeFolder(string const& path) {
    return isFolder(path) || mkdir(nativePath(path).c_str(), 0755) == 0;
}

bool deleteFile(string const& path) {
    return remove(nativePath(path).c_str()) == 0;
}

// On failure the date is left untouched. st_mtime is the last write.
bool lastWriteDate(string const& path, CacheDate& date) {
    struct stat info;
    if (stat(nativePath(path).c_str(), &info) != 0)
        return false;
    date = dateOf(info.st_mtime);
    return true;
}

// Today's date is taken in UTC, the same zone as file dates.
CacheDate currentDate() {
    return dateOf(time(nullptr));
}
