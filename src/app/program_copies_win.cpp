// The running copies of a program file (see program_copies_win.h): every
// process whose image is the file, by the system's process list, with the
// title of a window it shows so that the user knows which one it is.
#include <windows.h>

#include <tlhelp32.h>

#include "app/program_copies_win.h"

#include <stdio.h>

namespace {

unsigned int const PATH_BUFFER = 1024;
unsigned int const TITLE_BUFFER = 256;

// The image path of a process; empty when it cannot be read.
string imageOf(DWORD process) {
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (!h)
        return string();
    char path[PATH_BUFFER];
    DWORD n = sizeof path;
    bool read = QueryFullProcessImageNameA(h, 0, path, &n) != FALSE;
    CloseHandle(h);
    return read ? string(path, n) : string();
}

string fullPath(string const& path) {
    char full[PATH_BUFFER];
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return n > 0 && n < sizeof full ? string(full, n) : path;
}

struct WindowSearch {
    DWORD process;
    string title;
};

// Keeps the title of the process's first visible, titled top-level window.
BOOL CALLBACK findTitledWindow(HWND window, LPARAM search) {
    WindowSearch* found = reinterpret_cast<WindowSearch*>(search);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char title[TITLE_BUFFER];
    if (owner != found->process || !IsWindowVisible(window) ||
        GetWindowTextA(window, title, sizeof title) <= 0)
        return TRUE;
    found->title = title;
    return FALSE;
}

string windowTitleOf(DWORD process) {
    WindowSearch search{process, string()};
    EnumWindows(findTitledWindow, reinterpret_cast<LPARAM>(&search));
    return search.title;
}

} // namespace

vector<ProgramCopy> findProgramCopies(string const& path) {
    vector<ProgramCopy> copies;
    string wanted = fullPath(path);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return copies;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        DWORD process = entry.th32ProcessID;
        if (process == GetCurrentProcessId())
            continue;
        string image = imageOf(process);
        if (!image.empty() && lstrcmpiA(fullPath(image).c_str(), wanted.c_str()) == 0)
            copies.push_back(ProgramCopy{process, windowTitleOf(process)});
    }
    CloseHandle(snapshot);
    return copies;
}

string programCopiesText(vector<ProgramCopy> const& copies) {
    if (copies.empty())
        return "The update cannot replace the program: another program holds its file. "
               "Close that program, then choose Retry. Cancel keeps the program as it was.";
    string text = "The update cannot replace the program while these copies of it run:\n\n";
    for (ProgramCopy const& copy : copies) {
        char process[32];
        snprintf(process, sizeof process, "process %u", copy.process);
        text += process;
        text += copy.window.empty() ? string(" (no window)") : ": " + copy.window;
        text += "\n";
    }
    text += "\nClose them, then choose Retry. Cancel keeps the program as it was.";
    return text;
}
