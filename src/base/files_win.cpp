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

string makeTempFileBeside(string const& target) {
    unsigned int cut = 0;
    for (unsigned int i = 0; i < target.length(); ++i)
        if (target[i] == '/' || target[i] == '\\')
            cut = i + 1;
    string folder = cut ? target.substr(0, cut) : string(".");
    char name[MAX_PATH];
    if (folder.length() >= MAX_PATH - 14 || GetTempFileNameA(folder.c_str(), "tlvx", 0, name) == 0)
        return string();
    return name;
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
