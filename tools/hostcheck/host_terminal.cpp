// The test host's terminal cases (see host_terminal.h). Every step reports
// what it saw as a log line; e2e.sh matches them with the device's log.
#include <windows.h>

#include "host_terminal.h"
#include "host_terminal_bench.h"

#include "app/terminal_target.h"
#include "app/terminal_widget.h"
#include "app/terminal_window.h"
#include "base/stream.h"
#include "common/check_runner.h"
#include "objwincheck/window_probe.h"
#include "data/map_registry.h"
#include "data/object_map.h"
#include "host_services.h"
#include "uik/mdi.h"
#include "uik/settings_manager.h"
#include "uik/timer.h"
#include "widgets/message_box.h"
#include "widgets/window_manager.h"
#include "widget_gui.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

namespace {

TerminalHost g_host;
char const* g_shots = nullptr;
DWORD g_waitFrom = 0;
// Put on the clipboard before a copy, so the copy's arrival shows.
char const CLIPBOARD_MARK[] = "(nothing copied)";
int const PANE_WIDTH = 640, PANE_HEIGHT = 400;
int const SMALLER_WIDTH = 480, SMALLER_HEIGHT = 300;

bool waited(DWORD ms) {
    return GetTickCount() - g_waitFrom >= ms;
}

void startWait() {
    g_waitFrom = GetTickCount();
}

IWindow* activePane() {
    return g_host.workspace->getActivePane();
}

// The terminal widget of a pane: its one tab stop.
IWindow* terminalOf(IWindow* pane) {
    vector<IWindow*> all;
    if (pane)
        collect(pane, all);
    for (IWindow* window : all)
        if (window != pane && window->hasTabStop())
            return window;
    return nullptr;
}

void typeText(IWindow* pane, std::string const& text) {
    IWindow* terminal = terminalOf(pane);
    if (!terminal) {
        finishCheck(1, "failed: no terminal in the window");
        return;
    }
    SetForegroundWindow(g_host.top);
    terminal->requestFocus();
    for (char c : text)
        PostMessageA(terminal->getHandle(), WM_CHAR, static_cast<unsigned char>(c), 1);
    startWait();
}

// The menu's keys, posted once its modal loop runs.
HWND g_menuOwner = nullptr;
int g_menuDowns = 0;

void CALLBACK pressMenuKeys(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    for (int i = 0; i < g_menuDowns; ++i) {
        PostMessageA(g_menuOwner, WM_KEYDOWN, VK_DOWN, 1);
        PostMessageA(g_menuOwner, WM_KEYUP, VK_DOWN, 0xC0000001);
    }
    PostMessageA(g_menuOwner, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(g_menuOwner, WM_KEYUP, VK_RETURN, 0xC0000001);
}

// Copy Screen (2 downs) or Copy All (3 downs) from the terminal's menu.
void copyFromMenu(IWindow* pane, int downs) {
    IWindow* terminal = terminalOf(pane);
    if (!terminal) {
        finishCheck(1, "failed: no terminal in the window");
        return;
    }
    wgui::putClipboard(CLIPBOARD_MARK);
    SetForegroundWindow(g_host.top);
    Rect r = terminal->getBounds();
    LPARAM at = MAKELPARAM(r.left + 20, r.top + 20);
    g_menuOwner = terminal->getHandle();
    g_menuDowns = downs;
    SetTimer(nullptr, 0, 200, pressMenuKeys);
    PostMessageA(g_menuOwner, WM_RBUTTONDOWN, MK_RBUTTON, at);
    PostMessageA(g_menuOwner, WM_RBUTTONUP, 0, at);
    startWait();
}

bool copied() {
    return wgui::clipboardText() != CLIPBOARD_MARK;
}

// Logs the copied text one line a time under the label.
void reportCopy(char const* label) {
    std::string text = wgui::clipboardText();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find("\r\n", start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (!line.empty())
            logStream << label << ": " << line.c_str() << endl;
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
}

// Logs the rows of the copied screen that hold text, each with its number
// counted from 1, so that where the first output starts shows.
void reportRows(char const* label) {
    std::string text = wgui::clipboardText();
    size_t start = 0;
    for (int row = 1; start <= text.size(); ++row) {
        size_t end = text.find("\r\n", start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (!line.empty())
            logStream << label << " row " << row << ": " << line.c_str() << endl;
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
}

void reportTitles() {
    logStream << "windows open " << g_host.workspace->getPaneCount() << endl;
    for (unsigned int i = 0; i < g_host.workspace->getPaneCount(); ++i)
        logStream << "window " << g_host.workspace->getPane(i)->getText() << endl;
}

void open(kx::message const& params) {
    openTerminal(params);
    startWait();
}

void screenshot(char const* name) {
    if (!g_shots)
        return;
    std::string path = std::string(g_shots) + "/" + name;
    if (!wgui::saveClientPNG(g_host.top, path))
        logStream << "screenshot " << name << " not saved" << endl;
}

// Whether the pixels from `from`, `reach` steps of (dx, dy), show a frame
// line: anything but the window colour of the empty cells.
bool lineWithin(HWND w, Point from, int dx, int dy, int reach) {
    COLORREF empty = GetSysColor(COLOR_WINDOW);
    for (int i = 0; i < reach; ++i)
        if (wgui::pixelAt(w, Point(from.x + i * dx, from.y + i * dy)) != empty)
            return true;
    return false;
}

// The device frames the whole screen at the size last sent: each edge of
// the frame must show inside the part of the terminal that can be seen (its
// bounds within the window that holds it, left of the scroll bar), one cell
// from that edge. A grid of more rows or columns than fit would put the
// last row or column under the window's edge or the scroll bar.
void reportFrameEdges(IWindow* pane) {
    IWindow* terminal = terminalOf(pane);
    IWindow* bar = terminal ? terminal->getChild(nullptr) : nullptr;
    TerminalWidget* widget = terminal ? static_cast<TerminalWidget*>(terminal) : nullptr;
    if (!bar || widget->getColumns() < 1 || widget->getRows() < 1) {
        finishCheck(1, "failed: no terminal with a scroll bar");
        return;
    }
    HWND w = terminal->getHandle();
    RECT client;
    GetClientRect(w, &client);
    Rect seen = terminal->getBounds();
    seen.right = std::min<int>(std::min<int>(seen.right, bar->getBounds().left), client.right);
    seen.bottom = std::min<int>(seen.bottom, client.bottom);
    int columns = widget->getColumns(), rows = widget->getRows();
    int cw = (bar->getBounds().left - terminal->getBounds().left) / columns;
    int ch = terminal->getBounds().height() / rows;
    Point middle(seen.left + columns / 2 * cw + cw / 2, seen.top + rows / 2 * ch + ch / 2);
    std::string missing;
    if (!lineWithin(w, Point(seen.left, middle.y), 1, 0, cw))
        missing += " left";
    if (!lineWithin(w, Point(seen.right - 1, middle.y), -1, 0, cw))
        missing += " right";
    if (!lineWithin(w, Point(middle.x, seen.top), 0, 1, ch))
        missing += " top";
    // Below the last row lies what is left of the height.
    int rest = seen.height() - seen.height() / ch * ch;
    if (!lineWithin(w, Point(middle.x, seen.bottom - 1), 0, -1, rest + ch))
        missing += " bottom";
    if (missing.empty())
        logStream << "frame edges: all seen" << endl;
    else
        logStream << "frame edges not seen:" << missing.c_str() << endl;
}

IWindow* g_first = nullptr;
IWindow* g_second = nullptr;

void runConsole() {
    runSteps({
        {always, [] { open(kx::message()); }},
        // The first screen as the window opened it.
        {[] { return activePane() && waited(1000); },
         [] {
             g_first = activePane();
             copyFromMenu(g_first, 2);
         }},
        {copied,
         [] {
             reportRows("first screen");
             screenshot("terminal-first.png");
             g_first->setBounds(nullptr, Rect(0, 0, PANE_WIDTH, PANE_HEIGHT), 0);
             reportTitles();
             // A fresh prompt at the new width first.
             typeText(g_first, "\rhello\r");
         }},
        {[] { return waited(800); }, [] { copyFromMenu(g_first, 3); }},
        {copied,
         [] {
             reportCopy("all");
             typeText(g_first, "colors\rlines\r");
         }},
        {[] { return waited(800); }, [] { copyFromMenu(g_first, 3); }},
        {copied,
         [] {
             reportCopy("screens");
             screenshot("terminal-screens.png");
             typeText(g_first, "full\r");
         }},
        {[] { return waited(800); },
         [] {
             g_first->setBounds(nullptr, Rect(0, 0, SMALLER_WIDTH, SMALLER_HEIGHT), 0);
             startWait();
         }},
        {[] { return waited(800); }, [] { copyFromMenu(g_first, 2); }},
        {copied,
         [] {
             reportCopy("full");
             reportFrameEdges(g_first);
             screenshot("terminal-fullscreen.png");
             typeText(g_first, "q");
         }},
        {[] { return waited(800); }, [] { copyFromMenu(g_first, 2); }},
        {copied,
         [] {
             reportCopy("after q");
             open(kx::message());
         }},
        {[] { return g_host.workspace->getPaneCount() == 2 && waited(1000); },
         [] {
             g_second = activePane();
             typeText(g_second, "exit\r");
         }},
        {[] { return waited(1000); },
         [] {
             reportTitles();
             typeText(g_first, std::string(1, '\x04'));
         }},
        {[] { return g_host.workspace->getPaneCount() == 1 || waited(3000); },
         [] {
             reportTitles();
             startWait();
         }},
        // Time for the end message to reach the device.
        {[] { return waited(500); }, [] {}},
    });
}

// The program's error boxes carry its own caption.
char const ERROR_BOX_TITLE[] = "Dalmarth Tolvex Error";

void runRefused() {
    installMessageBoxes();
    runSteps({
        {always, [] { open(kx::message()); }},
        {[] { return messageBox(string(ERROR_BOX_TITLE)) != nullptr || waited(5000); },
         [] {
             HWND box = messageBox(string(ERROR_BOX_TITLE));
             if (!box) {
                 finishCheck(1, "failed: no error box");
                 return;
             }
             logStream << "error box: " << boxMessage(box).c_str() << endl;
             pressBoxButton(box, "OK");
             startWait();
         }},
        {[] { return g_host.workspace->getPaneCount() == 0 || waited(3000); },
         [] { reportTitles(); }},
    });
}

unsigned int ipv4(unsigned a, unsigned b, unsigned c, unsigned d) {
    return a | (b << 8) | (c << 16) | (d << 24);
}

void runSsh() {
    runSteps({
        {always,
         [] {
             kx::message params;
             params.setU32(termkey::KIND, TERMINAL_SSH);
             params.setString(termkey::USER, string("admin"));
             params.setU32(termkey::IPV4, ipv4(10, 0, 0, 2));
             open(params);
         }},
        {[] { return activePane() && waited(1000); },
         [] {
             reportTitles();
             if (g_host.saveSession())
                 logStream << "session saved" << endl;
         }},
    });
}

void runReopen() {
    runSteps({
        {[] { return g_host.workspace->getPaneCount() > 0 || waited(9000); }, [] { startWait(); }},
        {[] { return waited(1000); }, [] { reportTitles(); }},
    });
}

unsigned int const INTERFACES[] = {20, 0, 0xFFFFFFFFu, 0xFFFFFFFFu};
unsigned int const INSTANCES[] = {109, 1, 0xFFFFFFFFu, 0xFFFFFFFFu};

bool loaded(unsigned int const* path) {
    vector<unsigned int> ids;
    if (ObjectMap* map = getObjectMap(path))
        map->getIDs(ids);
    return !ids.empty();
}

bool listsLoaded() {
    return (loaded(INTERFACES) && loaded(INSTANCES)) || waited(5000);
}

// A Telnet window to fe80::1 with the scope 3 as a number (no interface has
// that name), then one waiting for its saved target, restored with an
// interface's name as the scope; then an instance's window by its number.
void runV6() {
    if (!loadServices()) {
        finishCheck(1, "failed: the services were not read");
        return;
    }
    for (unsigned int const* path : {INTERFACES, INSTANCES})
        if (ObjectMap* map = getObjectMap(path))
            map->open(true);
    startWait();
    runSteps({
        {listsLoaded,
         [] {
             kx::message params;
             params.setU32(termkey::KIND, TERMINAL_TELNET);
             IP6Address target;
             target.bytes[0] = 0xfe;
             target.bytes[1] = 0x80;
             target.bytes[15] = 1;
             params.setAddr6(termkey::IPV6, target);
             params.setU32(termkey::SCOPE, 3);
             open(params);
         }},
        {[] { return activePane() && waited(1000); },
         [] {
             kx::message params;
             params.setU32(termkey::KIND, TERMINAL_TELNET);
             open(params);
         }},
        {[] { return g_host.workspace->getPaneCount() == 2; },
         [] {
             IPersistent* saved = getPersistent(activePane());
             if (!saved) {
                 finishCheck(1, "failed: the terminal window keeps no settings");
                 return;
             }
             unsigned int id = 0xFFFFFFFFu;
             IMessage* record = getSettings(0xFFFFFFFFu, &id, 0);
             record->set("addr", string("fe80::1%ether2"));
             saved->restore(record);
             getSettingsManager()->removeSettings(id);
             // An instance's window, titled with its name from the
             // device's list.
             kx::message params;
             params.setU32(termkey::KIND, TERMINAL_INSTANCE);
             params.setU32(termkey::NUMBER, 2);
             open(params);
         }},
        {[] { return waited(1000); }, [] { reportTitles(); }},
    });
}

// The measurement runs its own message loop: it starts once the steps'
// runner is done, from a timer of its own.
bool g_measuring = false;

void measureInActivePane(IBase*) {
    if (g_measuring)
        return;
    g_measuring = true;
    IWindow* terminal = terminalOf(activePane());
    if (!terminal) {
        finishCheck(1, "failed: no terminal in the window");
        return;
    }
    SetForegroundWindow(g_host.top);
    terminal->requestFocus();
    measureTerminalEcho(terminal);
}

void runBench() {
    runSteps(
        {
            {always, [] { open(kx::message()); }},
            {[] { return activePane() && waited(1000); },
             [] {
                 activePane()->setBounds(nullptr, Rect(0, 0, PANE_WIDTH, PANE_HEIGHT), 0);
                 startWait();
             }},
            {[] { return waited(500); }, [] {}},
        },
        [] { addTimer(1, new Call(measureInActivePane), nullptr, false); });
}

} // namespace

bool isTerminalCase(char const* name) {
    return !strncmp(name, "terminal", 8);
}

bool takeTerminalOption(int argc, char** argv, int& i) {
    if (!strcmp(argv[i], "--term-shots") && i + 1 < argc) {
        g_shots = argv[++i];
        return true;
    }
    return false;
}

void runTerminalCase(TerminalHost const& host) {
    g_host = host;
    registerTerminalProvider();
    char const* name = checkCase();
    bool reopen = !strcmp(name, "terminal_reopen");
    initWindowManager(host.windowHost, reopen ? getSettings(0, nullptr, 0) : nullptr);
    if (!strcmp(name, "terminal"))
        runConsole();
    else if (!strcmp(name, "terminal_refused"))
        runRefused();
    else if (!strcmp(name, "terminal_ssh"))
        runSsh();
    else if (!strcmp(name, "terminal_reopen"))
        runReopen();
    else if (!strcmp(name, "terminal_v6"))
        runV6();
    else if (!strcmp(name, "terminal_bench"))
        runBench();
    else
        finishCheck(2, "unknown terminal case");
}
