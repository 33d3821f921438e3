// The program's library search (see system_libraries_win.h). Two guards,
// each enough alone where it works: the process-wide search is set to the
// system folder, and the loader hook of the delay imports loads each
// delay-bound library by its full path in the system folder, which holds on
// systems without the process-wide setting too.
#include <windows.h>

#include <delayimp.h>

#include "app/system_libraries_win.h"

#include <string.h>

namespace {

// LOAD_LIBRARY_SEARCH_SYSTEM32, which the headers of an older target lack.
DWORD const SEARCH_SYSTEM_FOLDER = 0x00000800;
unsigned int const PATH_BUFFER = 261;

// Loads a delay-bound library from the system folder by its full path; its
// own dependencies are then looked for beside it first. No heap: the crash
// report may bind its library late in a damaged process.
FARPROC WINAPI loadFromSystemFolder(unsigned notice, PDelayLoadInfo info) {
    if (notice != dliNotePreLoadLibrary || !info || !info->szDll)
        return nullptr;
    char path[PATH_BUFFER];
    UINT n = GetSystemDirectoryA(path, sizeof path);
    size_t name = strlen(info->szDll);
    if (n == 0 || n + 1 + name >= sizeof path)
        return nullptr;
    path[n] = '\\';
    memcpy(path + n + 1, info->szDll, name + 1);
    HMODULE library = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return reinterpret_cast<FARPROC>(library);
}

} // namespace

// The delay imports' loader asks this hook before it loads a library.
PfnDliHook __pfnDliNotifyHook2 = loadFromSystemFolder;

void restrictLibrarySearch() {
    typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    SetDefaultDllDirectoriesFn setSearch =
        kernel ? reinterpret_cast<SetDefaultDllDirectoriesFn>(
                     reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
               : nullptr;
    if (setSearch && setSearch(SEARCH_SYSTEM_FOLDER))
        return;
    // Without the setting (an unpatched older system) the current folder at
    // least goes; the delay imports come from the system folder regardless.
    SetDllDirectoryA("");
}

string systemFolder() {
    char folder[PATH_BUFFER];
    UINT n = GetSystemDirectoryA(folder, sizeof folder);
    if (n == 0 || n >= sizeof folder)
        return string();
    return string(folder, n);
}
