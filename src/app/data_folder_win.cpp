// The data folder: the user's application-data folder from the registry, or
// the Windows folder + "\AppData" when that is missing, then the maker's and
// the program's folders inside it (see data_folder.h).
#include <windows.h>

#include "app/data_folder.h"

#include "base/stream.h"

namespace {

char const* const SHELL_FOLDERS =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

string registryAppData() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SHELL_FOLDERS, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return string();
    char value[512];
    DWORD size = sizeof value;
    DWORD type = 0;
    LONG r =
        RegQueryValueExA(key, "AppData", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0)
        return string();
    return string(value, strnlen(value, size));
}

bool exists(string const& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void makeWhenMissing(string const& path) {
    if (!exists(path))
        CreateDirectoryA(path.c_str(), nullptr);
}

// The application-data folder, made when it is the fallback; empty when
// that cannot be made.
string appDataFolder() {
    string path = registryAppData();
    if (!path.empty())
        return path;
    char windows[512];
    UINT n = GetWindowsDirectoryA(windows, sizeof windows);
    path = string(windows, n < sizeof windows ? n : 0) + "\\AppData";
    if (!exists(path) && !CreateDirectoryA(path.c_str(), nullptr)) {
        logStream << "couldn't make directory " << path << endl;
        return string();
    }
    return path;
}

string underDataFolder(char const* name) {
    string folder = getDataFolder();
    return folder.empty() ? folder : folder + name;
}

} // namespace

string getDataFolder() {
    string appData = appDataFolder();
    if (appData.empty())
        return appData;
    string maker = appData + "\\Quillane";
    makeWhenMissing(maker);
    string program = maker + "\\Tolvex";
    makeWhenMissing(program);
    return program;
}

string getPathFileName() {
    return underDataFolder("\\path");
}

string getSessionPathFileName() {
    return underDataFolder("\\sessionpath");
}
