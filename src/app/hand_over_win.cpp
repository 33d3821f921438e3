// The child-process hand-over (see hand_over.h). The record itself is read
// and written by the link's hand-over, so both senders speak one format.
#include <windows.h>

#include "app/hand_over.h"

#include "base/child_process_win.h"
#include "base/stream.h"
#include "link/handover.h"

namespace {

HANDLE inheritableCopy(HANDLE h) {
    HANDLE copy = nullptr;
    if (!h || h == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

void closeWhenSet(HANDLE h) {
    if (h)
        CloseHandle(h);
}

bool spawnThisProgram(kx::message const& request) {
    return spawnChild(request);
}

ChildSpawner g_spawner = spawnThisProgram;

} // namespace

bool spawnChild(kx::message const& request, char const* program) {
    char path[261];
    DWORD n = program ? (DWORD)lstrlenA(lstrcpynA(path, program, sizeof path))
                      : GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path - 1) {
        logStream << "ERROR: could get path to myself" << endl;
        return false;
    }
    SECURITY_ATTRIBUTES inherit = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        logStream << "ERROR: CreatePipe failed" << endl;
        return false;
    }
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    startup.dwFlags |= STARTF_USESTDHANDLES;
    startup.hStdInput = readEnd;
    startup.hStdOutput = inheritableCopy(GetStdHandle(STD_OUTPUT_HANDLE));
    startup.hStdError = inheritableCopy(GetStdHandle(STD_ERROR_HANDLE));
    char commandLine[] = "tolvex -";
    PROCESS_INFORMATION child;
    ZeroMemory(&child, sizeof child);
    // The child inherits its standard handles and nothing else.
    HANDLE const standard[] = {startup.hStdInput, startup.hStdOutput, startup.hStdError};
    bool started = startChildProcess(path, commandLine, startup, standard, 3, 0, child);
    // Only the child keeps the read end: a child that ends unread then
    // breaks the pipe instead of leaving the writer blocked.
    CloseHandle(readEnd);
    closeWhenSet(startup.hStdOutput);
    closeWhenSet(startup.hStdError);
    if (!started) {
        logStream << "ERROR: could not start process" << endl;
        CloseHandle(writeEnd);
        return false;
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    bool whole = writeRequestToPipe(writeEnd, request);
    CloseHandle(writeEnd);
    return whole;
}

bool spawnSessionChild(kx::message const& request) {
    return g_spawner(request);
}

void setChildSpawner(ChildSpawner spawner) {
    g_spawner = spawner ? spawner : spawnThisProgram;
}

kx::message readHandOver() {
    kx::message request;
    readHandedOverRequest(request);
    return request;
}
