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

NewFileResult makeNewFile(string const& path) {
    if (path.length() >= MAX_PATH)
        return NEW_FILE_FAILED;
    HANDLE made = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? NEW_FILE_NAME_TAKEN
                                                                           : NEW_FILE_FAILED;
    }
    CloseHandle(made);
    return NEW_FILE_MADE;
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
