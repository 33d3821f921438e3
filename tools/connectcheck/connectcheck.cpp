// connectcheck: runs the real program's connect window against a device and
// reports how the attempt ended, for the connect sequence's end-to-end
// tests. The program gets a data folder of its own (the prefix's "AppData"
// value points into a fresh folder while it runs, then is put back).
//
//   connectcheck PROGRAM ADDRESS LOGIN PASSWORD [--legacy-mode]
//                [--open-in-new-window] [--until TEXT]... [--shot PATH]
//                [--agent AGENT AGENT_PASSWORD]
//
// Plainly the program starts as "tolvex ADDRESS LOGIN PASSWORD" and
// connects by itself. With --legacy-mode or --open-in-new-window the
// request reaches the program through its standard input with automatic
// connecting off (which would hide Open In New Window); once the connect
// window shows, Legacy Mode is switched on from its Tools menu when asked,
// and Enter presses Connect. --open-in-new-window starts the program with
// that check box ticked in its saved settings. The run waits until the
// program's log holds every TEXT (default "ERROR: "), then prints "connect window: shown" when the
// window is still on screen, "other windows: N" for the program's other visible top-level windows,
// and the program's log line by line after "tolvex: ". The program's own children (a session handed
// over) are ended too. Exit code 0 when every TEXT was seen, 1 otherwise.
// With --agent the data folder's address list holds a saved device at AGENT
// (the same login, AGENT_PASSWORD) and the program starts as "tolvex --pelux
// AGENT ...", so the target is connected through that Pelux agent.
#include <windows.h>

#include <tlhelp32.h>

#include "app/connect_request.h"
#include "app/connect_settings.h"
#include "app/data_folder.h"
#include "app/request.h"
#include "link/address_book_file.h"
#include "base/message.h"
#include "common/test_support_win.h"
#include "uik/settings_manager.h"
#include "widget_gui.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

using wintest::AppDataValue;
using wintest::readFile;
using wintest::tempFolder;

char const* const kConnectClass = "dalmarth_connect";
unsigned int const kLegacyModeItem = 1006;
DWORD const kWaitMs = 60000;
DWORD const kSettleMs = 500;

struct Options {
    std::string program, address, login, password;
    // Every one must appear; "ERROR: " when none is given.
    std::vector<std::string> until;
    bool legacyMode = false;
    bool openInNew = false;
    std::string shot;
    // The Pelux agent and its password (--agent).
    std::string agent, agentPassword;
    // The request comes on standard input and Enter connects.
    bool pressEnter() const { return legacyMode || openInNew; }
};

bool parse(int argc, char** argv, Options& o) {
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--legacy-mode")
            o.legacyMode = true;
        else if (a == "--open-in-new-window")
            o.openInNew = true;
        else if (a == "--shot" && i + 1 < argc)
            o.shot = argv[++i];
        else if (a == "--agent" && i + 2 < argc)
            o.agent = argv[i + 1], o.agentPassword = argv[i + 2], i += 2;
        else if (a == "--until" && i + 1 < argc)
            o.until.push_back(argv[++i]);
        else if (positional == 0 && ++positional)
            o.program = a;
        else if (positional == 1 && ++positional)
            o.address = a;
        else if (positional == 2 && ++positional)
            o.login = a;
        else if (positional == 3 && ++positional)
            o.password = a;
        else
            return false;
    }
    if (o.until.empty())
        o.until.push_back("ERROR: ");
    return positional == 4;
}

bool start(Options const& o, std::string const& logName, PROCESS_INFORMATION& child) {
    std::string agent = o.agent.empty() ? std::string() : "--pelux \"" + o.agent + "\" ";
    std::string line = o.pressEnter() ? std::string("tolvex -")
                                      : "tolvex " + agent + "\"" + o.address + "\" \"" + o.login +
                                            "\" \"" + o.password + "\"";
    HANDLE writeEnd = nullptr;
    bool started = wintest::startPiped(o.program, line, logName, child, writeEnd, 1 << 16);
    if (started && o.pressEnter()) {
        kx::message request;
        request.setString(req::REQ_CONNECT_TO, o.address.c_str());
        request.setString(req::REQ_LOGIN, o.login.c_str());
        request.setString(req::REQ_PASSWORD, o.password.c_str());
        request.setBool(req::REQ_NO_AUTOCONNECT, true);
        if (!o.agent.empty()) {
            kx::message agent;
            agent.setString(req::REQ_CONNECT_TO, o.agent.c_str());
            request.setMessage(req::REQ_PELUX_AGENT, agent);
        }
        std::string record = wintest::requestRecord(request);
        DWORD wrote = 0;
        WriteFile(writeEnd, record.data(), record.size(), &wrote, nullptr);
    }
    if (writeEnd)
        CloseHandle(writeEnd);
    return started;
}

struct WindowCount {
    DWORD process;
    HWND connect;
    int others;
};

BOOL CALLBACK countWindow(HWND w, LPARAM data) {
    WindowCount* count = reinterpret_cast<WindowCount*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner != count->process || !IsWindowVisible(w))
        return TRUE;
    char name[64] = "";
    GetClassNameA(w, name, sizeof name);
    if (strcmp(name, kConnectClass) == 0)
        count->connect = w;
    else
        ++count->others;
    return TRUE;
}

WindowCount windowsOf(DWORD process) {
    WindowCount count = {process, nullptr, 0};
    EnumWindows(countWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Waits for the process's connect window to show; null when it does not.
HWND waitForConnectWindow(PROCESS_INFORMATION const& child) {
    for (DWORD waited = 0; waited < kWaitMs; waited += 100) {
        HWND w = windowsOf(child.dwProcessId).connect;
        if (w)
            return w;
        if (WaitForSingleObject(child.hProcess, 100) == WAIT_OBJECT_0)
            return nullptr;
    }
    return nullptr;
}

// The saved settings of a fresh data folder, with Open In New Window ticked.
void tickOpenInNewWindow() {
    Reference<IMessage> record = getSettings(0, nullptr, 0x4000);
    writeSettingsFlag(record, "openinnew", true);
    getSettingsManager()->saveSettings(getDataFolder() + "\\settings.cfg.zef");
}

// The default address list of a fresh data folder, holding the agent.
bool saveAgentRecord(Options const& o) {
    kx::message record;
    record.setString(book::ADDRESS, o.agent.c_str());
    record.setString(book::LOGIN, o.login.c_str());
    record.setString(book::PASSWORD, o.agentPassword.c_str());
    record.setBool(book::KEEP_PASSWORD, true);
    sealEntryPassword(record);
    vector<kx::message> entries;
    entries.push_back(record);
    return writeFileSafely(getDataFolder() + "\\Addresses.cdb",
                           bookBytes(entries, string(), nullptr));
}

// Legacy Mode on from the Tools menu when asked, then Enter presses Connect.
void connectByEnter(HWND window, bool legacyMode) {
    Sleep(300);
    // Enter goes to the default button, which the form's focus sets.
    SetForegroundWindow(window);
    Sleep(300);
    if (legacyMode)
        PostMessageA(window, WM_COMMAND, kLegacyModeItem, 0);
    PostMessageA(window, WM_KEYDOWN, VK_RETURN, 0x001C0001);
}

bool allSaid(std::string const& logName, std::vector<std::string> const& texts) {
    std::string log = readFile(logName);
    for (std::string const& text : texts)
        if (log.find(text) == std::string::npos)
            return false;
    return true;
}

bool waitForTexts(PROCESS_INFORMATION const& child, std::string const& logName,
                  std::vector<std::string> const& texts) {
    for (DWORD waited = 0; waited < kWaitMs; waited += 100) {
        if (allSaid(logName, texts))
            return true;
        if (WaitForSingleObject(child.hProcess, 100) == WAIT_OBJECT_0)
            return allSaid(logName, texts);
    }
    return false;
}

void closeProgram(PROCESS_INFORMATION const& child) {
    for (int i = 0; i < 100; ++i) {
        WindowCount count = windowsOf(child.dwProcessId);
        if (count.connect)
            PostMessageA(count.connect, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(child.hProcess, 100) == WAIT_OBJECT_0)
            return;
    }
    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, 5000);
}

// The window as it shows on screen, above any other.
void saveWindow(HWND window, std::string const& path) {
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Sleep(300);
    RECT r;
    GetWindowRect(window, &r);
    if (!wgui::saveScreenPNG(Rect(r.left, r.top, r.right, r.bottom), path))
        printf("screenshot not saved: %s\n", path.c_str());
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Ends the processes the program started (a child that took its session
// over), by their ids.
void endChildrenOf(DWORD parent) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID != parent)
            continue;
        HANDLE child = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (!child)
            continue;
        if (WaitForSingleObject(child, 2000) == WAIT_TIMEOUT)
            TerminateProcess(child, 1);
        CloseHandle(child);
    }
    CloseHandle(snapshot);
}

void printLog(std::string const& text) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        printf("tolvex: %s\n", line.c_str());
        at = end + 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        printf("usage: connectcheck PROGRAM ADDRESS LOGIN PASSWORD [--legacy-mode] "
               "[--open-in-new-window] [--until TEXT]... [--shot PATH] "
               "[--agent AGENT AGENT_PASSWORD]\n");
        return 2;
    }
    std::string folder = tempFolder("connect");
    std::string logName = folder + "\\tolvex.log";
    bool seen = false;
    {
        AppDataValue appData(folder.c_str());
        if (o.openInNew)
            tickOpenInNewWindow();
        if (!o.agent.empty() && !saveAgentRecord(o)) {
            printf("could not save the agent's record\n");
            return 1;
        }
        PROCESS_INFORMATION child;
        if (!start(o, logName, child)) {
            printf("could not start %s\n", o.program.c_str());
            return 1;
        }
        HWND window = waitForConnectWindow(child);
        if (window && o.pressEnter())
            connectByEnter(window, o.legacyMode);
        seen = window && waitForTexts(child, logName, o.until);
        Sleep(kSettleMs);
        WindowCount count = windowsOf(child.dwProcessId);
        if (count.connect)
            printf("connect window: shown\n");
        if (count.connect && !o.shot.empty())
            saveWindow(count.connect, o.shot);
        printf("other windows: %d\n", count.others);
        endChildrenOf(child.dwProcessId);
        closeProgram(child);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
    }
    printLog(readFile(logName));
    fflush(stdout);
    if (!seen)
        for (std::string const& text : o.until)
            printf("waited for: %s\n", text.c_str());
    return seen ? 0 : 1;
}
