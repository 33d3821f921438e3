// The self-update steps (see self_update.h). A file still held by the
// process that is ending answers with a sharing violation (error 32), or
// for a program still running with access denied (error 5): those tries are
// repeated after a short pause, for as long as the old program runs and
// then for at most half a minute, after which the user is asked. However
// long that takes, the copy beside the target stays held by the copy step
// from its first byte to its move, and it is moved through that hold: what
// is installed is the file that was written from the checked one.
#include <windows.h>

#include "app/self_update.h"

#include "app/checked_file_win.h"
#include "app/held_copy_win.h"
#include "app/program_copies_win.h"
#include "app/system_libraries_win.h"

#include "base/child_process_win.h"
#include "base/stream.h"

#include <stdlib.h>

namespace {

DWORD const BUSY_PAUSE_MS = 100;
DWORD const BUSY_LIMIT_MS = 30000;
// Carries the value of the handed checked file's handle to the copy step.
char const* const CHECKED_FILE_VARIABLE = "TOLVEX_CHECKED_FILE";
// Carries the old program's process (a handle that only waits and asks its
// image) to the copy step.
char const* const OLD_PROGRAM_VARIABLE = "TOLVEX_OLD_PROGRAM";
char const* const NOT_INSTALLED_TEXT =
    "The update could not be installed. The program in use stays as it was.";

// Keeps a busy retry loop going: false once the limit has passed.
bool pauseWhileBusy(DWORD started) {
    if (GetTickCount() - started >= BUSY_LIMIT_MS)
        return false;
    Sleep(BUSY_PAUSE_MS);
    return true;
}

// Whether the old program, which started this step and then closed, still
// runs: it may wait at a question (a list left unsaved) before it ends.
bool oldProgramRuns(HANDLE oldProgram) {
    return oldProgram && WaitForSingleObject(oldProgram, 0) == WAIT_TIMEOUT;
}

// The user is told which copies still hold the program file; true to try
// again.
bool askAboutHolders(char const* target) {
    string text = programCopiesText(findProgramCopies(target));
    logStream << "program file in use" << endl;
    logStream.flush();
    return MessageBoxA(nullptr, text.c_str(), "Tolvex",
                       MB_RETRYCANCEL | MB_ICONWARNING | MB_SETFOREGROUND) == IDRETRY;
}

// Moves the held copy over the target. While the old program runs, however
// long its questions take, the wait goes on; after that a file still busy
// for a while is held by other copies, and the user, told which, may close
// them and try again. The hold ends here either way: moved, or deleted.
bool swapIn(HANDLE copy, char const* target, HANDLE oldProgram) {
    DWORD started = GetTickCount();
    HeldCopyMove move;
    while ((move = moveHeldCopy(copy, target)) != COPY_MOVED) {
        bool busy = move == COPY_BUSY;
        if (busy && oldProgramRuns(oldProgram)) {
            Sleep(BUSY_PAUSE_MS);
            started = GetTickCount();
            continue;
        }
        if (busy && pauseWhileBusy(started))
            continue;
        if (!busy || !askAboutHolders(target)) {
            dropHeldCopy(copy);
            return false;
        }
        started = GetTickCount();
    }
    // The program it now is must be startable: the write access goes.
    CloseHandle(copy);
    return true;
}

// The folder a step starts in, never the inherited current one (which may
// be any folder, and the temporary one holds the copy step's file): the
// system folder for the copy step, the installed program's own folder for
// the program it starts.
string stepFolder(char const* file, char mode) {
    if (mode == 'c')
        return systemFolder();
    char full[261];
    char* name = nullptr;
    DWORD n = GetFullPathNameA(file, sizeof full, full, &name);
    if (n == 0 || n >= sizeof full || !name || name == full)
        return systemFolder();
    // A drive's root keeps its backslash ("C:\"), a folder loses it.
    size_t cut = static_cast<size_t>(name - full);
    full[cut > 3 ? cut - 1 : cut] = 0;
    return string(full);
}

// A handle that the updater handed over, once: the variable goes, so that
// nothing started later sees it.
HANDLE takeHandle(char const* variable) {
    char value[32];
    DWORD n = GetEnvironmentVariableA(variable, value, sizeof value);
    SetEnvironmentVariableA(variable, nullptr);
    if (n == 0 || n >= sizeof value)
        return INVALID_HANDLE_VALUE;
    char* end = nullptr;
    unsigned long long number = strtoull(value, &end, 10);
    if (end == value || *end != 0)
        return INVALID_HANDLE_VALUE;
    return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(number));
}

void handHandle(char const* variable, HANDLE handle) {
    char value[32];
    wsprintfA(value, "%lu", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(handle)));
    SetEnvironmentVariableA(variable, value);
}

// The old program's process, when a handle of a process was handed; null
// otherwise (an older program hands none).
HANDLE takeOldProgram() {
    HANDLE process = takeHandle(OLD_PROGRAM_VARIABLE);
    if (process == INVALID_HANDLE_VALUE)
        return nullptr;
    return GetProcessId(process) != 0 ? process : nullptr;
}

// A handle of this process for the copy step, which waits for it to end.
HANDLE thisProgram() {
    HANDLE self = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                         SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, 0))
        return nullptr;
    return self;
}

bool installFrom(HANDLE checked, char const* target, HANDLE oldProgram) {
    HANDLE pin = INVALID_HANDLE_VALUE;
    if (!checkHandedProgramFile(checked, &pin))
        return false;
    HANDLE copy = makeHeldCopyBeside(checked, target);
    CloseHandle(pin);
    if (copy == INVALID_HANDLE_VALUE || !swapIn(copy, target, oldProgram)) {
        logStream << "ERROR: could not overwrite executable" << endl;
        return false;
    }
    return true;
}

// Installs the checked file over the target; false, with the target whole,
// when it could not. The handed handle is checked again first: what the
// updater checked is what it meant to hand, not what a number names.
bool installChecked(char const* target) {
    HANDLE checked = takeHandle(CHECKED_FILE_VARIABLE);
    HANDLE oldProgram = takeOldProgram();
    bool installed = checked != INVALID_HANDLE_VALUE && installFrom(checked, target, oldProgram);
    if (checked == INVALID_HANDLE_VALUE)
        logStream << "ERROR: no checked program file handed over" << endl;
    else
        CloseHandle(checked);
    if (oldProgram)
        CloseHandle(oldProgram);
    return installed;
}

} // namespace

bool startUpdateStep(char const* file, char mode, string const& path, void* checkedFile) {
    string line = string("tolvex \\") + mode + " " + path;
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    HANDLE handed[2] = {static_cast<HANDLE>(checkedFile), nullptr};
    if (handed[0]) {
        handed[1] = thisProgram();
        handHandle(CHECKED_FILE_VARIABLE, handed[0]);
        if (handed[1])
            handHandle(OLD_PROGRAM_VARIABLE, handed[1]);
    }
    PROCESS_INFORMATION child;
    ZeroMemory(&child, sizeof child);
    string folder = stepFolder(file, mode);
    bool started = startChildProcess(file, line.data(), startup, handed, handed[0] ? 2 : 0, 0,
                                     child, folder.empty() ? nullptr : folder.c_str());
    SetEnvironmentVariableA(CHECKED_FILE_VARIABLE, nullptr);
    SetEnvironmentVariableA(OLD_PROGRAM_VARIABLE, nullptr);
    if (handed[1])
        CloseHandle(handed[1]);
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
