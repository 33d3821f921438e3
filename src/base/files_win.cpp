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

namespace {

// How many names a new temporary file tries before it gives up.
unsigned int const TEMP_TRIES = 1000;
unsigned int g_tempCount = 0;

} // namespace

string makeTempFileBeside(string const& target) {
    unsigned int cut = 0;
    for (unsigned int i = 0; i < target.length(); ++i)
        if (target[i] == '/' || target[i] == '\\')
            cut = i + 1;
    string folder = cut ? target.substr(0, cut) : string(".\\");
    for (unsigned int tries = 0; tries < TEMP_TRIES; ++tries) {
        string name = folder + tempFileNameOf(currentProcessId(), g_tempCount++);
        if (name.length() >= MAX_PATH)
            return string();
        HANDLE made = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (made != INVALID_HANDLE_VALUE) {
            CloseHandle(made);
            return name;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return string();
    }
    return string();
}

unsigned int currentProcessId() {
    return GetCurrentProcessId();
}

// A process that cannot be opened for want of rights runs all the same.
bool processRunning(unsigned int processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    bool running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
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

bool replaceFile(string const& from, string const& to) {
    return MoveFileExA(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED |
                           MOVEFILE_WRITE_THROUGH) != 0;
}
