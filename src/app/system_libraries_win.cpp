// The program's library search (see system_libraries_win.h). Two guards,
// each enough alone where it works: the process-wide search is set to the
// system folder, and the loader hook of the delay imports loads each
// delay-bound library by its full path in the system folder, which holds on
// systems without the process-wide setting too. The hook never lets the
// helper fall back to a load by bare name: where the full path fails, the
// program ends with an error naming the library.
#include <windows.h>

#include <delayimp.h>

#include "app/system_libraries_win.h"

#include "base/stream.h"
#include "base/system_library_win.h"

namespace {

// LOAD_LIBRARY_SEARCH_SYSTEM32, which the headers of an older target lack.
DWORD const SEARCH_SYSTEM_FOLDER = 0x00000800;
unsigned int const PATH_BUFFER = 261;

// A library or function the program needs is missing from the system: the
// program cannot go on, and says why instead of failing at a null call.
[[noreturn]] void failBind(PDelayLoadInfo info, unsigned int code) {
    char const* library = info && info->szDll ? info->szDll : "?";
    errorStream << "ERROR: could not bind system library " << library;
    if (code == ERROR_PROC_NOT_FOUND && info && info->dlp.fImportByName && info->dlp.szProcName)
        errorStream << " function " << info->dlp.szProcName;
    errorStream << ": error " << static_cast<unsigned int>(info ? info->dwLastError : 0) << endl;
    errorStream.flush();
    ExitProcess(code);
}

// Loads a delay-bound library from the system folder by its full path, and
// answers every notice that would otherwise make the delay-import helper
// load a library by its bare name (which searches beside the program): a
// library missing from the system folder ends the program with an error.
FARPROC WINAPI bindFromSystemFolder(unsigned notice, PDelayLoadInfo info) {
    switch (notice) {
    case dliNotePreLoadLibrary:
    case dliFailLoadLib: {
        HMODULE library = info ? loadSystemLibrary(info->szDll) : nullptr;
        if (!library) {
            if (info)
                info->dwLastError = GetLastError();
            failBind(info, ERROR_MOD_NOT_FOUND);
        }
        return reinterpret_cast<FARPROC>(library);
    }
    case dliFailGetProc:
        failBind(info, ERROR_PROC_NOT_FOUND);
    default:
        return nullptr;
    }
}

} // namespace

// The delay imports' loader asks this hook before it loads a library, and
// when loading a library or finding a function failed.
PfnDliHook __pfnDliNotifyHook2 = bindFromSystemFolder;
PfnDliHook __pfnDliFailureHook2 = bindFromSystemFolder;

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
