// The self-update steps (see self_update.h). A file still held by the
// process that is ending answers with a sharing violation (error 32), or
// for a program still running with access denied (error 5): those tries are
// repeated after a short pause, for at most half a minute.
#include <windows.h>

#include "app/self_update.h"

#include "base/child_process_win.h"
#include "base/files.h"
#include "base/stream.h"

#include <stdlib.h>

namespace {

DWORD const BUSY_PAUSE_MS = 100;
DWORD const BUSY_LIMIT_MS = 30000;
// Carries the value of the handed checked file's handle to the copy step.
char const* const CHECKED_FILE_VARIABLE = "TOLVEX_CHECKED_FILE";
char const* const NOT_INSTALLED_TEXT =
    "The update could not be installed. The program in use stays as it was.";

// Keeps a busy retry loop going: false once the limit has passed.
bool pauseWhileBusy(DWORD started) {
    if (GetTickCount() - started >= BUSY_LIMIT_MS)
        return false;
    Sleep(BUSY_PAUSE_MS);
    return true;
}

// Copies the whole file from its start; false on any failed or short read
// or write.
bool copyAll(HANDLE from, HANDLE to) {
    // The check read through the same handle and left it at its end.
    SetFilePointer(from, 0, nullptr, FILE_BEGIN);
    char piece[4096];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(from, piece, sizeof piece, &got, nullptr))
            return false;
        if (got == 0)
            return true;
        DWORD wrote = 0;
        if (!WriteFile(to, piece, got, &wrote, nullptr) || wrote != got)
            return false;
    }
}

// The checked file's bytes in a new file beside the target, on the disk;
// its name, or empty (and no file left) when that fails.
string copyBeside(HANDLE checked, char const* target) {
    string beside = makeTempFileBeside(target);
    if (beside.empty())
        return beside;
    HANDLE copy = CreateFileA(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    bool whole = copy != INVALID_HANDLE_VALUE && copyAll(checked, copy) && FlushFileBuffers(copy);
    if (copy != INVALID_HANDLE_VALUE)
        whole = CloseHandle(copy) && whole;
    if (whole)
        return beside;
    DeleteFileA(beside.c_str());
    return string();
}

// Moves the copy over the target, waiting while the old program ends.
bool swapIn(string const& beside, char const* target) {
    DWORD started = GetTickCount();
    while (!replaceFile(beside, target)) {
        DWORD error = GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) ||
            !pauseWhileBusy(started)) {
            DeleteFileA(beside.c_str());
            return false;
        }
    }
    return true;
}

// The checked file's handle that the updater handed over, once: the
// variable goes, so that nothing started later sees it.
HANDLE takeCheckedFile() {
    char value[32];
    DWORD n = GetEnvironmentVariableA(CHECKED_FILE_VARIABLE, value, sizeof value);
    SetEnvironmentVariableA(CHECKED_FILE_VARIABLE, nullptr);
    if (n == 0 || n >= sizeof value)
        return INVALID_HANDLE_VALUE;
    char* end = nullptr;
    unsigned long long number = strtoull(value, &end, 10);
    if (end == value || *end != 0)
        return INVALID_HANDLE_VALUE;
    return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(number));
}

// Installs the checked file over the target; false, with the target whole,
// when it could not.
bool installChecked(char const* target) {
    HANDLE checked = takeCheckedFile();
    if (checked == INVALID_HANDLE_VALUE) {
        logStream << "ERROR: no checked program file handed over" << endl;
        return false;
    }
    string beside = copyBeside(checked, target);
    CloseHandle(checked);
    if (beside.empty() || !swapIn(beside, target)) {
        logStream << "ERROR: could not overwrite executable" << endl;
        return false;
    }
    return true;
}

} // namespace

bool startUpdateStep(char const* file, char mode, string const& path, void* checkedFile) {
    string line = string("tolvex \\") + mode + " " + path;
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    HANDLE handed = static_cast<HANDLE>(checkedFile);
    if (handed) {
        char value[32];
        wsprintfA(value, "%lu", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(handed)));
        SetEnvironmentVariableA(CHECKED_FILE_VARIABLE, value);
    }
    PROCESS_INFORMATION child;
    ZeroMemory(&child, sizeof child);
    bool started = startChildProcess(file, line.data(), startup, &handed, handed ? 1 : 0, 0, child);
    SetEnvironmentVariableA(CHECKED_FILE_VARIABLE, nullptr);
    if (!started) {
        logStream << "ERROR: failed to start updated version" << endl;
        return false;
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return true;
}

string ownProgramPath() {
    char own[261];
    DWORD n = GetModuleFileNameA(nullptr, own, sizeof own);
    if (n == 0 || n >= sizeof own) {
        logStream << "ERROR: could get path to myself" << endl;
        return string();
    }
    return string(own, n);
}

void runUpdateCopy(char const* target) {
    string own = ownProgramPath();
    if (own.empty())
        return;
    if (!installChecked(target)) {
        logStream.flush();
        MessageBoxA(nullptr, NOT_INSTALLED_TEXT, "Tolvex", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    }
    // The old program or the new: either way it deletes this file.
    startUpdateStep(target, 'd', own, nullptr);
}

void runUpdateCleanUp(char const* path) {
    DWORD started = GetTickCount();
    while (!DeleteFileA(path)) {
        DWORD error = GetLastError();
        logStream << "error=" << (unsigned int)error << endl;
        if (error != ERROR_SHARING_VIOLATION || !pauseWhileBusy(started))
            return;
    }
}
