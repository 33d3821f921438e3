// The self-update steps (see self_update.h). A file still held by the
// process that is ending answers with a sharing violation (error 32): those
// tries are repeated after a short pause, for at most half a minute.
#include <windows.h>

#include "app/self_update.h"

#include "base/stream.h"

namespace {

DWORD const BUSY_PAUSE_MS = 100;
DWORD const BUSY_LIMIT_MS = 30000;

// Keeps a busy retry loop going: false once the limit has passed.
bool pauseWhileBusy(DWORD started) {
    if (GetTickCount() - started >= BUSY_LIMIT_MS)
        return false;
    Sleep(BUSY_PAUSE_MS);
    return true;
}

HANDLE createTarget(char const* target, HANDLE own) {
    DWORD started = GetTickCount();
    for (;;) {
        HANDLE h =
            CreateFileA(target, 0x1201bf, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, own);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION ||
            !pauseWhileBusy(started))
            return h;
    }
}

// Copies the whole file; false on any failed or short read or write.
bool copyAll(HANDLE from, HANDLE to) {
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

// Copies this program over the target; false when the target was damaged.
bool copyOver(char const* own, char const* target) {
    HANDLE self = CreateFileA(own, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (self == INVALID_HANDLE_VALUE) {
        logStream << "ERROR: could not open myself" << endl;
        return true;
    }
    HANDLE copy = createTarget(target, self);
    if (copy == INVALID_HANDLE_VALUE) {
        logStream << "ERROR: could not overwrite executable" << endl;
        CloseHandle(self);
        return true; // the target was never opened: it is still whole
    }
    bool whole = copyAll(self, copy);
    whole = CloseHandle(copy) && whole;
    CloseHandle(self);
    if (!whole)
        logStream << "ERROR: could not overwrite executable" << endl;
    return whole;
}

} // namespace

bool startUpdateStep(char const* file, char mode, string const& path) {
    string line = string("tolvex \\") + mode + " " + path;
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    PROCESS_INFORMATION child;
    ZeroMemory(&child, sizeof child);
    if (!CreateProcessA(file, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &child)) {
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
    if (!own.empty() && copyOver(own.c_str(), target))
        startUpdateStep(target, 'd', own);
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
