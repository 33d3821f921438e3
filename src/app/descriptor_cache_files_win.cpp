// The descriptor cache's file-system services on Windows (see
// descriptor_cache_files.h). Dates are read in UTC.
#include <windows.h>

#include "app/descriptor_cache_files.h"

namespace {

// SYSTEMTIME's fields are widened to unsigned int. wMonth already runs from 1 to 12, so nothing is
// shifted.
CacheDate dateOf(SYSTEMTIME const& time) {
    return CacheDate{time.wYear, time.wMonth, time.wDay};
}

} // namespace

// Windows takes the program's backslash paths as they are.
string nativePath(string const& path) {
    return path;
}

// INVALID_FILE_ATTRIBUTES stands for a path that is absent or cannot be read. Otherwise the
// directory bit decides.
bool isFolder(string const& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool fileExists(string const& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A folder that already exists returns true before CreateDirectoryA is called. CreateDirectoryA
// makes only the last level.
bool makeFolder(string const& path) {
    return isFolder(path) || CreateDirectoryA(path.c_str(), nullptr);
}

bool deleteFile(string const& path) {
    return DeleteFileA(path.c_str()) != 0;
}

// The file is opened with read and write sharing, so a file that another handle holds can still be
// dated. The handle is closed on every path after it opens.
bool lastWriteDate(string const& path, CacheDate& date) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    FILETIME written;
    SYSTEMTIME time;
    // FILETIME is UTC, so the converted SYSTEMTIME is too. On failure the date is left untouched.
    bool ok =
        GetFileTime(file, nullptr, nullptr, &written) && FileTimeToSystemTime(&written, &time);
    CloseHandle(file);
    if (ok)
        date = dateOf(time);
    return ok;
}

CacheDate currentDate() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    return dateOf(now);
}
