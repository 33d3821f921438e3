// progcheck: drives the real program (tolvex.exe) from outside, as a user
// would, for the end-to-end tests of the whole road: it starts the program
// with its output in a log file and a data folder of its own, finds its
// windows by class and title, posts keys and clicks to them, and saves
// screenshots of what they show.
//
//   progcheck --program PATH --log PATH [--appdata DIR] [--shots DIR]
//             [--timeout SECONDS] [--hand-over HOST:PORT,USER,PASSWORD [--legacy]]
//             STEP... [-- PROGRAM-ARGUMENTS...]
//
// With --hand-over progcheck is the program's parent: it logs in to the
// device, fetches the file list and hands the session to "PROGRAM -", as
// Open In New Window does (hand_over_parent.h); with --legacy over the
// legacy secure layer.
//
// Steps, run in order; the first that fails ends the run with code 1:
//   type:ADDRESS,LOGIN,PASSWORD  types into the connect window's first three
//                         fields (Tab between them)
//   enter                 Enter in the connect window
//   connect-command:ID    the connect window's menu command ID, posted as
//                         choosing the item posts it (1006: Legacy Mode)
//   connect-shot:NAME     screenshot of the connect window
//   main:PATTERN          waits for the main window; its title must match
//                         PATTERN, where '*' stands for any text
//   main-shot:NAME        screenshot of the main window
//   open:ROW:TITLE:NAME   clicks the launcher's row (from 0) and waits for a
//                         window titled TITLE, then a screenshot of it; with
//                         an empty TITLE ("open:ROW::") only clicks
//   window:TITLE          waits for a window titled TITLE in the main window
//   said:TEXT             waits for the program's log to hold TEXT
//   no-main               the program shows no main window (checked after a
//                         short wait)
//   exit                  Session > Exit in the main window
//   disconnect            Session > Disconnect in the main window
//   close-main            closes the main window as its title bar's close
//                         button does
//   maximize              maximizes the main window as its title bar's
//                         button does
//   close                 closes the connect window
//   ends:CODE             waits for the program to end with that exit code
//                         and no crash report in its log
//   keys:KEY,...          keys (TAB, SPACE, RETURN, ESCAPE) to the window
//                         with the focus in the connect window
//   follow                the process the program started (a restart after a
//                         lost connection or a Disconnect) becomes the one
//                         the later steps drive; its output goes to the same
//                         log
//   follow-any:MS         the same when the program starts a process within
//                         MS milliseconds; otherwise it stays the one driven
//   await:PATH            waits for the file to exist (the test's signal
//                         that the device is back)
//   tree                  prints the child windows of the connect and main
//                         windows (class, text, rectangle)
//   wait:MS               lets time pass
//   term-type:TITLE:TEXT  clicks into the terminal of the window titled
//                         TITLE and types TEXT into it ("\r" presses Enter,
//                         "^D" is the character Ctrl+D gives)
//   term-copy:TITLE:ENTRY:LABEL  chooses "Copy Screen" (ENTRY screen) or
//                         "Copy All" (all) from that terminal's menu and
//                         prints each copied line as "LABEL: line"
//   shot:TITLE:NAME       screenshot of the window titled TITLE
//   form-enter:TITLE      Enter in the focused field of the form titled
//                         TITLE (its default button)
//   box:CAPTION:NAME      waits for the program's box with that caption,
//                         saves a screenshot of it and presses Enter in it
//   gone:TITLE            waits until no window is titled TITLE
//   no-window:TITLE       no window of the program is titled TITLE now
//   changes:MS:TITLE;...  each window titled so in the main window (the
//                         dashboard's applets, "Time:" and the like) shows
//                         other pixels MS milliseconds later than now
//   raise:TITLE           clicks the caption of the window titled TITLE in
//                         the workspace, which brings it to the front
//   above:UPPER;LOWER...  the window titled UPPER lies above the one titled
//                         LOWER in the workspace's stacking order, and so
//                         on down a longer list
//   drop:PATH;PATH...     drops the files on the main window's workspace
//                         as another program would: an OLE drag of a
//                         file-drop list from progcheck, released there
//   drop-wide:PATH;...    the same with a list of wide paths, as the
//                         system's file windows give it; %XX in a path is
//                         a byte of its UTF-8 (a name beyond ASCII)
//   drop-ansi:PATH;...    the same paths in the ANSI code page, as the
//                         system's ANSI file dialog hands them over ('?' for
//                         each character the code page lacks)
//
// What it does is printed line by line; at the end it prints the program's
// log between "--- program log" and "--- end".
#include <windows.h>
#include <tlhelp32.h>

#include "app/file_drop_list.h"
#include "app/main_window_private.h"
#include "app/startup.h"
#include "common/test_support_win.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/ole_private_win.h"
#include "hand_over_parent.h"
#include "widget_gui.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

namespace {

char const* const CONNECT_CLASS = "dalmarth_connect";
char const* const MAIN_CLASS = "dalmarth_main";
// The crash report's first line names the exception "at address: ".
char const* const CRASH_REPORT_MARK = "EXCEPTION at address: ";

struct Options {
    std::string program, log, appData, shots, handOver;
    bool legacy = false;
    unsigned int timeoutMs = 60000;
    std::vector<std::string> steps;
    std::vector<std::string> arguments;
};

Options g_options;
PROCESS_INFORMATION g_child;

void say(std::string const& line) {
    printf("%s\n", line.c_str());
    fflush(stdout);
}

std::string programLog() {
    return wintest::readFile(g_options.log);
}

bool running() {
    return WaitForSingleObject(g_child.hProcess, 0) == WAIT_TIMEOUT;
}

// Waits (running the check every 100 ms) until the check holds.
template <class Check> bool waitFor(Check check, unsigned int limitMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (check())
            return true;
        if (GetTickCount() - start > limitMs)
            return false;
        Sleep(100);
    }
}

std::string windowText(HWND w) {
    char text[512];
    int n = GetWindowTextA(w, text, sizeof text);
    return std::string(text, n > 0 ? n : 0);
}

bool ownedByChild(HWND w) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    return owner == g_child.dwProcessId;
}

// The child's shown top-level window of the class; null when none.
HWND topWindow(char const* className) {
    for (HWND w = FindWindowA(className, nullptr); w;
         w = FindWindowExA(nullptr, w, className, nullptr)) {
        if (ownedByChild(w) && IsWindowVisible(w))
            return w;
    }
    return nullptr;
}

// '*' matches any run of characters.
bool matches(char const* pattern, char const* text) {
    if (*pattern == 0)
        return *text == 0;
    if (*pattern == '*')
        return matches(pattern + 1, text) || (*text && matches(pattern, text + 1));
    return *pattern == *text && matches(pattern + 1, text + 1);
}

struct Search {
    std::string title;
    HWND found;
};

BOOL CALLBACK findTitled(HWND w, LPARAM data) {
    Search* search = reinterpret_cast<Search*>(data);
    if (IsWindowVisible(w) && windowText(w) == search->title) {
        search->found = w;
        return FALSE;
    }
    return TRUE;
}

// A shown window of the child titled so: a top-level one or one inside the
// main window (the workspace's windows).
HWND titledWindow(std::string const& title) {
    Search search = {title, nullptr};
    if (HWND main = topWindow(MAIN_CLASS))
        EnumChildWindows(main, findTitled, reinterpret_cast<LPARAM>(&search));
    if (!search.found) {
        for (HWND w = FindWindowA(nullptr, title.c_str()); w && !search.found;
             w = FindWindowExA(nullptr, w, nullptr, title.c_str()))
            if (ownedByChild(w) && IsWindowVisible(w))
                search.found = w;
    }
    return search.found;
}

// The window that has the keyboard focus in the child's GUI thread.
HWND focusedWindow(HWND top) {
    GUITHREADINFO info;
    ZeroMemory(&info, sizeof info);
    info.cbSize = sizeof info;
    DWORD thread = GetWindowThreadProcessId(top, nullptr);
    if (!GetGUIThreadInfo(thread, &info))
        return nullptr;
    return info.hwndFocus;
}

void postKey(HWND target, int vk) {
    wgui::postKey(target, vk);
    wgui::postKeyUp(target, vk);
}

bool bringForward(HWND w) {
    SetForegroundWindow(w);
    SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return waitFor([&] { return focusedWindow(w) != nullptr; }, 3000);
}

bool saveShot(HWND w, std::string const& name) {
    // Above other programs' windows on a shared display while it is taken.
    HWND top = GetAncestor(w, GA_ROOT);
    SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Sleep(500);
    RECT r;
    GetWindowRect(w, &r);
    // What lies off the screen would show black.
    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    IntersectRect(&r, &r, &screen);
    std::string path = g_options.shots + "\\" + name;
    bool ok = wgui::saveScreenPNG(Rect(r.left, r.top, r.right, r.bottom), path);
    SetWindowPos(top, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    say(ok ? "saved " + name : "could not save " + name);
    return ok;
}

std::vector<std::string> split(std::string const& text, char separator, unsigned int most) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() + 1 < most) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos)
            break;
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

HWND connectWindow() {
    HWND w = nullptr;
    waitFor([&] { return (w = topWindow(CONNECT_CLASS)) != nullptr; }, g_options.timeoutMs);
    if (!w)
        say("no connect window");
    return w;
}

HWND mainWindow() {
    HWND w = nullptr;
    waitFor([&] { return (w = topWindow(MAIN_CLASS)) != nullptr || !running(); },
            g_options.timeoutMs);
    if (!w)
        say("no main window");
    return w;
}

bool typeFields(std::string const& values) {
    HWND w = connectWindow();
    if (!w || !bringForward(w))
        return false;
    std::vector<std::string> fields = split(values, ',', 3);
    for (unsigned int i = 0; i < fields.size(); ++i) {
        // Another test's window on the shared display may have taken the
        // foreground, and with it this window's focus: bring it back.
        HWND field = focusedWindow(w);
        if (!field && bringForward(w))
            field = focusedWindow(w);
        if (!field) {
            say("no field has the focus");
            return false;
        }
        for (char c : fields[i])
            wgui::postChar(field, c);
        if (i + 1 < fields.size())
            postKey(field, VK_TAB);
        Sleep(300);
    }
    say("typed " + values);
    return true;
}

bool pressEnter() {
    HWND w = connectWindow();
    if (!w)
        return false;
    HWND field = focusedWindow(w);
    if (!field && bringForward(w))
        field = focusedWindow(w);
    postKey(field ? field : w, VK_RETURN);
    say("pressed Enter");
    return true;
}

bool waitMain(std::string const& pattern) {
    HWND w = mainWindow();
    if (!w)
        return false;
    // The title follows the login: wait for it to match.
    std::string title;
    bool ok = waitFor([&] { return matches(pattern.c_str(), (title = windowText(w)).c_str()); },
                      g_options.timeoutMs);
    say("title: " + title);
    if (!ok)
        say("the title does not match " + pattern);
    return ok;
}

bool printTree();

// The launcher: the main window's child at its left edge that reaches from
// near its top to near its bottom.
HWND launcherOf(HWND main) {
    RECT client;
    GetClientRect(main, &client);
    HWND best = nullptr;
    int bestHeight = 0;
    for (HWND c = GetWindow(main, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(c, &r);
        POINT corner = {r.left, r.top};
        ScreenToClient(main, &corner);
        int height = r.bottom - r.top;
        if (IsWindowVisible(c) && corner.x <= 2 && height > client.bottom / 2 &&
            height > bestHeight && r.right - r.left < client.right / 2) {
            best = c;
            bestHeight = height;
        }
    }
    return best;
}

// The height of one launcher row as the launcher works it out: the text
// height or 1.2 em, whichever is larger, and 0.3 em.
int launcherRowHeight() {
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, getDefaultGUIFont()->getHandle());
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(screen, "Ag", 2, &extent);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    int em12 = emsToPixels(1.2f), em03 = emsToPixels(0.3f);
    return (extent.cy > em12 ? extent.cy : em12) + em03;
}

bool openFromLauncher(std::string const& argument) {
    std::vector<std::string> parts = split(argument, ':', 3);
    if (parts.size() != 3) {
        say("open needs ROW:TITLE:NAME");
        return false;
    }
    HWND main = mainWindow();
    HWND launcher = main ? launcherOf(main) : nullptr;
    if (!launcher) {
        say("no launcher");
        return false;
    }
    int row = atoi(parts[0].c_str());
    int y = 2 + row * launcherRowHeight() + launcherRowHeight() / 2;
    bringForward(main);
    wgui::postMouse(launcher, WM_MOUSEMOVE, Point(20, y));
    Sleep(200);
    wgui::postClick(launcher, Point(20, y));
    if (parts[1].empty()) {
        say("clicked launcher row " + parts[0]);
        return true;
    }
    HWND opened = nullptr;
    waitFor([&] { return (opened = titledWindow(parts[1])) != nullptr; }, 15000);
    if (!opened) {
        say("launcher row " + parts[0] + " opened no window titled " + parts[1]);
        printTree();
        return false;
    }
    say("opened " + parts[1]);
    Sleep(1000); // its data arrives
    return saveShot(opened, parts[2]);
}

bool waitWindow(std::string const& title) {
    HWND w = nullptr;
    waitFor([&] { return (w = titledWindow(title)) != nullptr; }, g_options.timeoutMs);
    say(w ? "window " + title : "no window titled " + title);
    return w != nullptr;
}

// A command to the main window, posted as the user's choice posts it.
bool commandMain(UINT message, WPARAM command, std::string const& done) {
    HWND main = mainWindow();
    if (!main)
        return false;
    PostMessageA(main, message, command, 0);
    say(done);
    return true;
}

bool saidText(std::string const& text) {
    bool ok =
        waitFor([&] { return programLog().find(text) != std::string::npos; }, g_options.timeoutMs);
    say(ok ? "said: " + text : "never said: " + text);
    return ok;
}

bool noMain() {
    Sleep(2000);
    if (topWindow(MAIN_CLASS)) {
        say("a main window opened");
        return false;
    }
    say("no main window, as expected");
    return true;
}

bool closeConnect() {
    HWND w = connectWindow();
    if (!w)
        return false;
    PostMessageA(w, WM_CLOSE, 0, 0);
    say("closed the connect window");
    return true;
}

bool ends(std::string const& code) {
    if (WaitForSingleObject(g_child.hProcess, g_options.timeoutMs) != WAIT_OBJECT_0) {
        say("the program did not end");
        return false;
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(g_child.hProcess, &exitCode);
    say("ended with " + std::to_string(exitCode));
    // A crash report fails the step whatever the code: it is what names a
    // fault on the way out.
    if (programLog().find(CRASH_REPORT_MARK) != std::string::npos) {
        say("the program's log holds a crash report");
        return false;
    }
    return std::to_string(exitCode) == code;
}

BOOL CALLBACK printChild(HWND w, LPARAM) {
    char className[128] = "";
    GetClassNameA(w, className, sizeof className);
    RECT r;
    GetWindowRect(w, &r);
    char line[900];
    snprintf(line, sizeof line, "  %s \"%s\" %ld,%ld %ldx%ld%s", className, windowText(w).c_str(),
             r.left, r.top, r.right - r.left, r.bottom - r.top,
             IsWindowVisible(w) ? "" : " hidden");
    say(line);
    return TRUE;
}

bool printTree() {
    waitFor([] { return topWindow(CONNECT_CLASS) || topWindow(MAIN_CLASS); }, g_options.timeoutMs);
    for (char const* className : {CONNECT_CLASS, MAIN_CLASS}) {
        HWND top = topWindow(className);
        if (!top)
            continue;
        say(std::string(className) + " \"" + windowText(top) + "\"");
        EnumChildWindows(top, printChild, 0);
    }
    return true;
}

bool pressKeys(std::string const& names) {
    HWND w = connectWindow();
    if (!w || !bringForward(w))
        return false;
    for (std::string const& name : split(names, ',', 100)) {
        int vk = name == "TAB"      ? VK_TAB
                 : name == "SPACE"  ? VK_SPACE
                 : name == "RETURN" ? VK_RETURN
                 : name == "ESCAPE" ? VK_ESCAPE
                                    : 0;
        HWND field = focusedWindow(w);
        if (!vk || !field) {
            say(vk ? "nothing has the focus" : "unknown key " + name);
            return false;
        }
        postKey(field, vk);
        if (vk == VK_SPACE)
            wgui::postChar(field, ' ');
        Sleep(200);
    }
    say("pressed " + names);
    return true;
}

// When the process was created; zero when that cannot be read.
FILETIME createdAt(HANDLE process) {
    FILETIME created = {0, 0}, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        created = FILETIME{0, 0};
    return created;
}

// A live process that the program started: its parent id is the program's
// and it was created after the program, so that a process left by another
// run whose parent had the same (reused) id is not taken for it. Opened
// for waiting and ending; null when there is none.
HANDLE childOfProgram(DWORD& id) {
    FILETIME programStart = createdAt(g_child.hProcess);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return nullptr;
    HANDLE found = nullptr;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more && !found;
         more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID != g_child.dwProcessId ||
            entry.th32ProcessID == g_child.dwProcessId)
            continue;
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE,
                                     FALSE, entry.th32ProcessID);
        if (!process)
            continue;
        FILETIME created = createdAt(process);
        if (CompareFileTime(&created, &programStart) >= 0) {
            found = process;
            id = entry.th32ProcessID;
        } else {
            CloseHandle(process);
        }
    }
    CloseHandle(snapshot);
    return found;
}

// With optional set, a program that started no process within the time
// stays the one driven.
bool follow(bool optional, unsigned int limitMs) {
    DWORD child = 0;
    HANDLE process = nullptr;
    waitFor([&] { return (process = childOfProgram(child)) != nullptr; }, limitMs);
    if (!process) {
        say(optional ? "the program started no process: it stays the one driven"
                     : "the program started no process");
        return optional;
    }
    CloseHandle(g_child.hProcess);
    if (g_child.hThread)
        CloseHandle(g_child.hThread);
    g_child.hProcess = process;
    g_child.hThread = nullptr;
    g_child.dwProcessId = child;
    g_child.dwThreadId = 0;
    say("following the program's child process");
    return true;
}

bool awaitFile(std::string const& path) {
    bool ok = waitFor([&] { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; },
                      g_options.timeoutMs);
    say(ok ? "found " + path : "no file " + path);
    return ok;
}

// A workspace window of the main window titled so, waited for.
HWND workspaceWindow(std::string const& title) {
    HWND w = nullptr;
    waitFor([&] { return (w = titledWindow(title)) != nullptr; }, g_options.timeoutMs);
    if (!w)
        say("no window titled " + title);
    return w;
}

// A point in the middle of the window's client area: inside the content a
// workspace window shows below its caption.
Point middleOf(HWND w) {
    RECT r;
    GetClientRect(w, &r);
    return Point((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

std::string unescaped(std::string const& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'r') {
            out += '\r';
            ++i;
        } else if (text[i] == '^' && i + 1 < text.size() && text[i + 1] == 'D') {
            out += '\x04';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A click into the terminal gives it the keyboard focus; the characters go
// to the window that then has the focus in the program.
bool typeIntoTerminal(std::string const& argument) {
    std::vector<std::string> parts = split(argument, ':', 2);
    HWND main = mainWindow();
    HWND pane = parts.size() == 2 ? workspaceWindow(parts[0]) : nullptr;
    if (!main || !pane)
        return false;
    bringForward(main);
    // The first click may only make a window in the back the active one.
    wgui::postClick(pane, middleOf(pane));
    Sleep(300);
    wgui::postClick(pane, middleOf(pane));
    HWND field = nullptr;
    waitFor([&] { return (field = focusedWindow(main)) != nullptr; }, 3000);
    if (!field) {
        say("nothing has the focus");
        return false;
    }
    // Enter goes as the key, through the program's own key handling and
    // translation, as a user's would; the other characters as characters.
    for (char c : unescaped(parts[1])) {
        if (c == '\r')
            postKey(field, VK_RETURN);
        else
            wgui::postChar(field, c);
    }
    Sleep(800); // the device's echo
    say("typed into " + parts[0]);
    return true;
}

// Put on the clipboard before a copy, so the copy's arrival shows.
char const CLIPBOARD_MARK[] = "(nothing copied)";

void printCopy(std::string const& label, std::string const& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (!line.empty())
            say(label + ": " + line);
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
}

// The terminal's menu opens at a right click; its modal loop takes the
// posted keys that choose the entry.
bool copyFromTerminal(std::string const& argument) {
    std::vector<std::string> parts = split(argument, ':', 3);
    if (parts.size() != 3 || (parts[1] != "screen" && parts[1] != "all")) {
        say("term-copy needs TITLE:screen|all:LABEL");
        return false;
    }
    HWND main = mainWindow();
    HWND pane = workspaceWindow(parts[0]);
    if (!main || !pane)
        return false;
    bringForward(main);
    wgui::putClipboard(CLIPBOARD_MARK);
    Point at = middleOf(pane);
    wgui::postMouse(pane, WM_RBUTTONDOWN, at, MK_RBUTTON);
    wgui::postMouse(pane, WM_RBUTTONUP, at);
    Sleep(500);
    for (int downs = parts[1] == "all" ? 3 : 2; downs > 0; --downs)
        postKey(pane, VK_DOWN);
    postKey(pane, VK_RETURN);
    std::string text;
    if (!waitFor([&] { return (text = wgui::clipboardText()) != CLIPBOARD_MARK; }, 5000)) {
        say("nothing was copied from " + parts[0]);
        return false;
    }
    printCopy(parts[2], text);
    return true;
}

bool shotOf(std::string const& argument) {
    std::vector<std::string> parts = split(argument, ':', 2);
    HWND w = parts.size() == 2 ? workspaceWindow(parts[0]) : nullptr;
    return w && saveShot(w, parts[1]);
}

bool enterInForm(std::string const& title) {
    HWND main = mainWindow();
    HWND form = workspaceWindow(title);
    if (!main || !form)
        return false;
    bringForward(main);
    HWND field = focusedWindow(main);
    postKey(field ? field : form, VK_RETURN);
    say("pressed Enter in " + title);
    return true;
}

// The program's boxes are top windows of their own with the caption given.
bool answerBox(std::string const& argument) {
    std::vector<std::string> parts = split(argument, ':', 2);
    HWND box = nullptr;
    waitFor([&] { return (box = titledWindow(parts[0])) != nullptr; }, g_options.timeoutMs);
    if (!box) {
        say("no box titled " + parts[0]);
        return false;
    }
    say("box " + parts[0]);
    if (parts.size() == 2 && !saveShot(box, parts[1]))
        return false;
    bringForward(box);
    HWND focus = focusedWindow(box);
    postKey(focus ? focus : box, VK_RETURN);
    bool closed = waitFor([&] { return titledWindow(parts[0]) == nullptr; }, 5000);
    say(closed ? "the box closed" : "the box stayed");
    return closed;
}

bool noWindow(std::string const& title) {
    bool none = titledWindow(title) == nullptr;
    say(none ? "no window titled " + title : "a window titled " + title + " is shown");
    return none;
}

// Whether what the windows show changes within the time (a live value).
bool showsChange(std::string const& argument) {
    std::vector<std::string> parts = split(argument, ':', 2);
    std::vector<std::string> titles = split(parts.size() == 2 ? parts[1] : "", ';', 32);
    HWND main = mainWindow();
    if (!main || parts.size() != 2 || titles[0].empty()) {
        say(main ? "changes needs MS:TITLE;..." : "no main window to watch");
        return false;
    }
    std::vector<HWND> windows;
    for (std::string const& title : titles) {
        HWND w = nullptr;
        waitFor([&] { return (w = titledWindow(title)) != nullptr; }, 5000);
        if (!w) {
            say("no window titled " + title);
            printTree();
            return false;
        }
        windows.push_back(w);
    }
    // Above other programs' windows on a shared display while it is watched.
    SetWindowPos(main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    std::vector<wgui::Picture> before;
    for (HWND w : windows)
        before.push_back(wgui::captureWindow(w));
    Sleep(static_cast<DWORD>(atoi(parts[0].c_str())));
    bool all = true;
    for (unsigned int i = 0; i < windows.size(); ++i) {
        bool changed = wgui::captureWindow(windows[i]).pixels != before[i].pixels;
        say(titles[i] + (changed ? " changed" : " stayed the same"));
        all = all && changed;
    }
    SetWindowPos(main, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return all;
}

bool windowGone(std::string const& title) {
    bool gone = waitFor([&] { return titledWindow(title) == nullptr; }, g_options.timeoutMs);
    say(gone ? "no window titled " + title : "still a window titled " + title);
    return gone;
}

// The drag source of another program: the drag goes on for a few of the
// platform's questions (so the target sees it enter and move), then drops
// wherever the pointer is.
class DropWhereThePointerIs : public ole::ComObject<IDropSource> {
public:
    DropWhereThePointerIs() : ComObject(IID_IDropSource) {}
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override {
        return ++m_asked > 6 ? DRAGDROP_S_DROP : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    unsigned int m_asked = 0;
};

// The text with each %XX turned into the byte XX.
std::string percentDecoded(std::string const& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(strtoul(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::wstring wideOf(std::string const& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], n);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

std::string ansiOf(std::wstring const& wide) {
    int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(n > 0 ? static_cast<size_t>(n) : 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &ansi[0], n, nullptr, nullptr);
    ansi.resize(strlen(ansi.c_str()));
    return ansi;
}

// A file-drop list of wide paths: the header with the wide flag, each path
// and its NUL in UTF-16, one more NUL.
void writeWideDropList(std::vector<std::wstring> const& paths, vector<unsigned char>& block) {
    vector<string> none;
    writeDropList(none, block);
    block.resize(DROP_LIST_HEADER);
    block[16] = 1;
    for (std::wstring const& path : paths) {
        for (wchar_t c : path + L'\0') {
            block.push_back(static_cast<unsigned char>(c & 0xFF));
            block.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
        }
    }
    block.push_back(0);
    block.push_back(0);
}

// form: "" narrow as given, "wide" or "ansi" (see the steps above).
bool dropFiles(std::string const& paths, std::string const& form) {
    HWND main = mainWindow();
    if (!main || !bringForward(main))
        return false;
    vector<string> list;
    std::vector<std::wstring> wide;
    for (std::string const& path : split(paths, ';', 100)) {
        wide.push_back(wideOf(percentDecoded(path)));
        list.push_back(form == "ansi" ? ansiOf(wide.back()).c_str() : path.c_str());
    }
    vector<unsigned char> block;
    if (form == "wide")
        writeWideDropList(wide, block);
    else
        writeDropList(list, block);
    IDataObject* data = createDataObject(nullptr);
    setData(data, DROP_LIST_FORMAT, block.data(), block.size());
    // The middle of the client area, right of the launcher: the workspace.
    RECT r;
    GetClientRect(main, &r);
    POINT at = {r.right * 2 / 3, r.bottom / 2};
    ClientToScreen(main, &at);
    SetCursorPos(at.x, at.y);
    Sleep(200);
    DropWhereThePointerIs* source = new DropWhereThePointerIs;
    DWORD effect = DROPEFFECT_NONE;
    HRESULT result = DoDragDrop(data, source, DROPEFFECT_COPY, &effect);
    source->Release();
    data->Release();
    bool dropped = result == DRAGDROP_S_DROP && effect == DROPEFFECT_COPY;
    say(dropped ? "dropped " + paths : "the drop of " + paths + " was refused");
    // The program refuses a drop that uploads nothing: for the names beyond
    // ASCII that is the case under test, which its box then shows.
    return dropped || !form.empty();
}

bool raiseWindow(std::string const& title) {
    HWND w = workspaceWindow(title);
    HWND main = mainWindow();
    if (!w || !main) {
        say("no window titled " + title + " to raise");
        return false;
    }
    bringForward(main);
    // The caption's middle, away from its buttons.
    RECT r;
    GetClientRect(w, &r);
    wgui::postClick(w, Point(r.right / 2, GetSystemMetrics(SM_CYCAPTION) / 2));
    Sleep(500);
    say("raised " + title);
    return true;
}

// Whether the window titled upper lies above its sibling titled lower.
bool liesAbove(std::string const& upperTitle, std::string const& lowerTitle) {
    HWND upper = titledWindow(upperTitle), lower = titledWindow(lowerTitle);
    if (!upper || !lower || GetParent(upper) != GetParent(lower)) {
        say("no sibling windows titled " + upperTitle + " and " + lowerTitle);
        return false;
    }
    for (HWND w = GetWindow(upper, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == lower) {
            say(upperTitle + " lies above " + lowerTitle);
            return true;
        }
    }
    say(upperTitle + " lies below " + lowerTitle);
    return false;
}

// The titles of the workspace's windows from the topmost, for a failure.
void sayStackingOrder(HWND child) {
    std::string order;
    for (HWND w = GetWindow(child, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT)) {
        char text[256] = "";
        GetWindowTextA(w, text, sizeof text);
        order += std::string(order.empty() ? "" : "; ") + text;
    }
    say("stacking order from the top: " + order);
}

// Whether each window of the list lies above the next one.
bool stackedAbove(std::string const& argument) {
    std::vector<std::string> titles = split(argument, ';', 32);
    if (titles.size() < 2) {
        say("above needs UPPER;LOWER");
        return false;
    }
    for (unsigned int i = 0; i + 1 < titles.size(); ++i) {
        if (!liesAbove(titles[i], titles[i + 1])) {
            if (HWND w = titledWindow(titles[i]))
                sayStackingOrder(w);
            return false;
        }
    }
    return true;
}

bool runStep(std::string const& step) {
    std::vector<std::string> parts = split(step, ':', 2);
    std::string const& name = parts[0];
    std::string argument = parts.size() > 1 ? parts[1] : std::string();
    if (name == "type")
        return typeFields(argument);
    if (name == "enter")
        return pressEnter();
    if (name == "connect-command") {
        HWND w = connectWindow();
        if (w)
            PostMessageA(w, WM_COMMAND, static_cast<WPARAM>(atoi(argument.c_str())), 0);
        say(w ? "chose command " + argument + " in the connect window" : "no connect window");
        return w != nullptr;
    }
    if (name == "connect-shot") {
        HWND w = connectWindow();
        return w && saveShot(w, argument);
    }
    if (name == "main")
        return waitMain(argument);
    if (name == "main-shot") {
        HWND w = mainWindow();
        Sleep(1500); // the dashboard's first values
        return w && saveShot(w, argument);
    }
    if (name == "open")
        return openFromLauncher(argument);
    if (name == "window")
        return waitWindow(argument);
    if (name == "said")
        return saidText(argument);
    if (name == "no-main")
        return noMain();
    // The Session menu's Exit goes by its command id (a menu of another
    // process cannot be read here); the title bar's close button asks the
    // window's system menu to close it.
    if (name == "exit")
        return commandMain(WM_COMMAND, MainMenuExit, "chose Session > Exit");
    if (name == "disconnect")
        return commandMain(WM_COMMAND, MainMenuDisconnect, "chose Session > Disconnect");
    if (name == "close")
        return closeConnect();
    if (name == "close-main")
        return commandMain(WM_SYSCOMMAND, SC_CLOSE, "closed the main window");
    if (name == "maximize")
        return commandMain(WM_SYSCOMMAND, SC_MAXIMIZE, "maximized the main window");
    if (name == "ends")
        return ends(argument);
    if (name == "keys")
        return pressKeys(argument);
    if (name == "tree")
        return printTree();
    if (name == "follow")
        return follow(false, g_options.timeoutMs);
    if (name == "follow-any")
        return follow(true, static_cast<unsigned int>(atoi(argument.c_str())));
    if (name == "await")
        return awaitFile(argument);
    if (name == "term-type")
        return typeIntoTerminal(argument);
    if (name == "term-copy")
        return copyFromTerminal(argument);
    if (name == "shot")
        return shotOf(argument);
    if (name == "form-enter")
        return enterInForm(argument);
    if (name == "box")
        return answerBox(argument);
    if (name == "gone")
        return windowGone(argument);
    if (name == "no-window")
        return noWindow(argument);
    if (name == "changes")
        return showsChange(argument);
    if (name == "drop")
        return dropFiles(argument, "");
    if (name == "drop-wide")
        return dropFiles(argument, "wide");
    if (name == "drop-ansi")
        return dropFiles(argument, "ansi");
    if (name == "above")
        return stackedAbove(argument);
    if (name == "raise")
        return raiseWindow(argument);
    if (name == "wait") {
        Sleep(atoi(argument.c_str()));
        return true;
    }
    say("unknown step " + step);
    return false;
}

bool parseOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--") {
            for (++i; i < argc; ++i)
                g_options.arguments.push_back(argv[i]);
        } else if (a == "--program" && hasValue) {
            g_options.program = argv[++i];
        } else if (a == "--log" && hasValue) {
            g_options.log = argv[++i];
        } else if (a == "--appdata" && hasValue) {
            g_options.appData = argv[++i];
        } else if (a == "--shots" && hasValue) {
            g_options.shots = argv[++i];
        } else if (a == "--hand-over" && hasValue) {
            g_options.handOver = argv[++i];
        } else if (a == "--legacy") {
            g_options.legacy = true;
        } else if (a == "--timeout" && hasValue) {
            g_options.timeoutMs = atoi(argv[++i]) * 1000;
        } else if (a.compare(0, 2, "--") == 0) {
            return false;
        } else {
            g_options.steps.push_back(a);
        }
    }
    return !g_options.program.empty() && !g_options.log.empty();
}

std::string quoted(std::string const& argument) {
    return "\"" + argument + "\"";
}

HANDLE openLog() {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE log =
        CreateFileA(g_options.log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, CREATE_ALWAYS, 0, nullptr);
    if (log == INVALID_HANDLE_VALUE)
        say("could not make the log " + g_options.log);
    return log;
}

bool startProgram() {
    HANDLE log = openLog();
    if (log == INVALID_HANDLE_VALUE)
        return false;
    std::string line = quoted(g_options.program);
    for (std::string const& a : g_options.arguments)
        line += " " + quoted(a);
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = log;
    startup.hStdError = log;
    BOOL ok = CreateProcessA(g_options.program.c_str(), &line[0], nullptr, nullptr, TRUE, 0,
                             nullptr, nullptr, &startup, &g_child);
    CloseHandle(log);
    say(ok ? "started " + line : "could not start " + line);
    return ok != FALSE;
}

// HOST:PORT,USER,PASSWORD
bool handOver() {
    std::vector<std::string> parts = split(g_options.handOver, ',', 3);
    std::vector<std::string> address = split(parts[0], ':', 2);
    if (parts.size() != 3 || address.size() != 2) {
        say("--hand-over needs HOST:PORT,USER,PASSWORD");
        return false;
    }
    HANDLE log = openLog();
    if (log == INVALID_HANDLE_VALUE)
        return false;
    startProgramServices();
    HandOver h;
    h.program = g_options.program;
    h.host = address[0];
    h.port = (unsigned int)atoi(address[1].c_str());
    h.user = parts[1];
    h.password = parts[2];
    h.legacy = g_options.legacy;
    h.log = log;
    std::string failure;
    bool ok = handOverToProgram(h, g_child, failure);
    CloseHandle(log);
    say(ok ? "handed the session to " + g_options.program : "hand-over failed: " + failure);
    return ok;
}

void stopProgram() {
    if (running()) {
        say("ending the program");
        TerminateProcess(g_child.hProcess, 99);
        WaitForSingleObject(g_child.hProcess, 5000);
    }
    CloseHandle(g_child.hProcess);
    if (g_child.hThread)
        CloseHandle(g_child.hThread);
}

} // namespace

int main(int argc, char** argv) {
    if (!parseOptions(argc, argv)) {
        fprintf(stderr, "usage: progcheck --program PATH --log PATH [--appdata DIR] [--shots DIR]\n"
                        "                 [--timeout SECONDS] STEP... [-- ARGUMENTS...]\n");
        return 2;
    }
    if (g_options.shots.empty())
        g_options.shots = wgui::screenshotDir();
    OleInitialize(nullptr);
    CreateDirectoryA(g_options.shots.c_str(), nullptr);
    int code = 0;
    {
        // The per-user data folder comes from the prefix's "AppData" value:
        // set for the run (when asked) and put back afterwards.
        std::unique_ptr<wintest::AppDataValue> data;
        if (!g_options.appData.empty()) {
            CreateDirectoryA(g_options.appData.c_str(), nullptr);
            data.reset(new wintest::AppDataValue(g_options.appData.c_str()));
        }
        if (!(g_options.handOver.empty() ? startProgram() : handOver()))
            return 1;
        for (std::string const& step : g_options.steps) {
            if (!runStep(step)) {
                say("FAILED at " + step);
                code = 1;
                break;
            }
        }
        stopProgram();
    }
    say("--- program log");
    std::string log = programLog();
    fwrite(log.data(), 1, log.size(), stdout);
    say("--- end");
    return code;
}
