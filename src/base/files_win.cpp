// Temporary files and folder listings (see files.h).
#include <windows.h>

#include "base/files.h"

#include <io.h>

string makeTempFileName() {
    char folder[MAX_PATH];
    DWORD n = GetTempPathA(sizeof folder, folder);
    if (n == 0 || n >= sizeof folder)
        return string();
    char name[MAX_PATH];
    if (GetTempFileNameA(folder, "tlvx", 0, name) == 0)
        return string();
    return name;
}

char const* const CURRENT_FOLDER = ".\\";

// Others may read and write the file beside the hold, as a save's own
// stream does, but not delete or rename it.
DWORD const HOLD_SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE;

NewFileResult makeHeldNewFile(string const& path, FileHold& hold) {
    if (path.length() >= MAX_PATH)
        return NEW_FILE_FAILED;
    HANDLE made = CreateFileA(path.c_str(), GENERIC_READ, HOLD_SHARING, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? NEW_FILE_NAME_TAKEN
                                                                           : NEW_FILE_FAILED;
    }
    hold = reinterpret_cast<intptr_t>(made);
    return NEW_FILE_MADE;
}

FileHold holdFile(string const& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, HOLD_SHARING, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? NO_FILE_HOLD : reinterpret_cast<intptr_t>(h);
}

void releaseFileHold(FileHold hold) {
    if (hold != NO_FILE_HOLD)
        CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(hold)));
}

// The system refuses to delete a file that an open handle does not share
// for deletion: that is every hold, and every stream a save writes through,
// also over a network share.
bool removeUnheldFile(string const& path) {
    return DeleteFileA(path.c_str()) != 0;
}

unsigned int currentProcessId() {
    return GetCurrentProcessId();
}

unsigned long long clockNoise() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    unsigned long long time =
        (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return time ^ (static_cast<unsigned long long>(counter.QuadPart) << 17);
}

bool flushToDisk(FILE* file) {
    if (fflush(file) != 0)
        return false;
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
}

bool listFolder(string const& folder, vector<string>& names) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    do {
        string name(entry.cFileName);
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return true;
}

// A held temporary file cannot move: the hold goes first, and comes back
// when the move fails, with the move's error kept for the caller.
bool replaceFile(string const& from, string const& to) {
    bool held = releaseTempFile(from);
    if (MoveFileExA(from.c_str(), to.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
        return true;
    DWORD error = GetLastError();
    if (held)
        holdTempFile(from);
    SetLastError(error);
    return false;
}
