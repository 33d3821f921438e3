// The program's entry run as a process (usage, refusals, the self-update
// steps, a request on standard input), the hand-over to a child, and the
// data and sessions folders in the prefix's user profile. (A whole update,
// whose copy step installs only a signed program, runs end to end in
// tools/httpcheck.)
#include <windows.h>

#include <tlhelp32.h>

#include "app/connect_request.h"
#include "app/data_folder.h"
#include "app/hand_over.h"
#include "app/request.h"
#include "app/sessions_folder.h"
#include "common/test_support_win.h"
#include "link/handover_record.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using wintest::AppDataValue;
using wintest::inheritableFile;
using wintest::readFile;
using wintest::tempFolder;

std::string programPath() {
    return wintest::windowsPath(TOLVEX_BINARY_DIR "/tolvex.exe");
}

void writeFile(std::string const& path, std::string const& text) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD wrote = 0;
    WriteFile(h, text.data(), text.size(), &wrote, nullptr);
    CloseHandle(h);
}

char const* const CONNECT_CLASS = "dalmarth_connect";

// Closes every connect window of the process.
void closeConnectWindows(DWORD processId) {
    for (HWND w = FindWindowA(CONNECT_CLASS, nullptr); w;
         w = FindWindowExA(nullptr, w, CONNECT_CLASS, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == processId)
            PostMessageA(w, WM_CLOSE, 0, 0);
    }
}

// The processes that this one started and that still run.
std::set<DWORD> childProcesses() {
    std::set<DWORD> children;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return children;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ParentProcessID == GetCurrentProcessId())
            children.insert(entry.th32ProcessID);
    CloseHandle(snapshot);
    return children;
}

// A normal start opens the connect window and lives until it is closed:
// close it once it is there, and wait for the process to end.
DWORD waitClosingConnectWindow(DWORD processId, HANDLE process) {
    for (int i = 0; i < 600; ++i) {
        if (WaitForSingleObject(process, 100) == WAIT_OBJECT_0)
            return WAIT_OBJECT_0;
        closeConnectWindows(processId);
    }
    return WAIT_TIMEOUT;
}

struct ProcessRun {
    DWORD code = 0xffffffff;
    std::string out, err;
};

// Runs the program with the wide command line; input, when given, is what
// its standard input holds before the pipe closes.
ProcessRun runProgram(std::string const& program, std::wstring commandLine,
                      std::string const* input = nullptr) {
    std::string folder = tempFolder("run");
    std::string outName = folder + "\\out.txt", errName = folder + "\\err.txt";
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = inheritableFile(outName);
    startup.hStdError = inheritableFile(errName);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 20);
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    startup.hStdInput = readEnd;
    std::wstring wideProgram(program.begin(), program.end());
    PROCESS_INFORMATION child;
    ProcessRun run;
    BOOL started = CreateProcessW(wideProgram.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0,
                                  nullptr, nullptr, &startup, &child);
    CloseHandle(readEnd);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (!started) {
        CloseHandle(writeEnd);
        ADD_FAILURE() << "could not start " << program;
        return run;
    }
    if (input) {
        DWORD wrote = 0;
        WriteFile(writeEnd, input->data(), input->size(), &wrote, nullptr);
    }
    CloseHandle(writeEnd);
    EXPECT_EQ(WAIT_OBJECT_0, waitClosingConnectWindow(child.dwProcessId, child.hProcess));
    GetExitCodeProcess(child.hProcess, &run.code);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    run.out = readFile(outName);
    run.err = readFile(errName);
    return run;
}

bool has(std::string const& text, char const* part) {
    return text.find(part) != std::string::npos;
}

TEST(ProgramEntry, UsageAndRefusedArguments) {
    ProcessRun help = runProgram(programPath(), L"tolvex --help");
    EXPECT_EQ(0u, help.code);
    EXPECT_TRUE(has(help.out, "usage: tolvex [--pelux <pelux>] "
                              "[<connect-to> [<login> [<password> [<session>]]]]"))
        << help.out;
    EXPECT_TRUE(help.err.empty()) << help.err;

    ProcessRun five = runProgram(programPath(), L"tolvex a b c d e");
    EXPECT_EQ(1u, five.code);
    EXPECT_TRUE(has(five.err, "unknown argument - e")) << five.err;
    EXPECT_FALSE(has(five.out, "unknown argument"));

    // 600 two-byte characters: 1200 bytes in UTF-8, refused whole.
    ProcessRun tooLong = runProgram(programPath(), L"tolvex " + std::wstring(600, L'\u00e9'));
    EXPECT_EQ(1u, tooLong.code);
    EXPECT_TRUE(has(tooLong.err, "argument too long")) << tooLong.err;
}

TEST(ProgramEntry, RequestFromStandardInput) {
    kx::message request;
    request.setString(req::REQ_CONNECT_TO, "10.9.8.7");
    request.setString(req::REQ_PASSWORD, "pw-secret");
    std::string good = wintest::requestRecord(request);
    std::string truncated = good.substr(0, good.size() - 3);
    std::string empty;
    kx::message handed(request);
    kx::message connection;
    connection.setString(kx::string_id(0x20000001), "10.9.8.7");
    handed.setMessage(req::REQ_CONNECTION, connection);
    std::string withConnection = wintest::requestRecord(handed);
    struct {
        std::string const* input;
        char const* line;
        char const* start; // which start follows
        DWORD code;
    } const cases[] = {
        {&good, "10.9.8.7", "ConnectWindow", 0},
        {&truncated, "read trimmed msg", "ConnectWindow", 0},
        {&empty, "bad read len", "ConnectWindow", 0},
        // A session with no descriptors to load ends at once.
        {&withConnection, "10.9.8.7", "Could not start plugins", 1},
    };
    for (auto const& c : cases) {
        ProcessRun run = runProgram(programPath(), L"tolvex -", c.input);
        EXPECT_EQ(c.code, run.code);
        EXPECT_TRUE(has(run.out, "recvd:")) << run.out;
        EXPECT_TRUE(has(run.out, c.line)) << run.out;
        EXPECT_FALSE(has(run.out, "pw-secret")) << run.out;
        EXPECT_TRUE(has(run.out, c.start)) << run.out;
        // A handed-over session never shows the connect window.
        EXPECT_EQ(std::string(c.start) == "ConnectWindow", has(run.out, "ConnectWindow"))
            << run.out;
    }
}

// A parent restarting after a lost connection: the child's connect window
// shows its notice instead of connecting.
TEST(ProgramEntry, ReconnectNoticeWaitsInsteadOfConnecting) {
    kx::message request;
    request.setString(req::REQ_CONNECT_TO, "10.3.3.3");
    request.setString(req::REQ_LOGIN, "admin");
    request.setString(req::REQ_PASSWORD, "x");
    request.setBool(req::REQ_RECONNECT_NOTICE, true);
    request.setU32(req::REQ_POS_X, 150);
    request.setU32(req::REQ_POS_Y, 120);
    std::string record = wintest::requestRecord(request);
    std::string folder = tempFolder("notice");
    std::string outName = folder + "\\out.txt";
    PROCESS_INFORMATION child;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(wintest::startPiped(programPath(), "tolvex -", outName, child, writeEnd));
    DWORD wrote = 0;
    WriteFile(writeEnd, record.data(), record.size(), &wrote, nullptr);
    CloseHandle(writeEnd);

    HWND shown = nullptr;
    for (int i = 0; i < 300 && !shown; ++i) {
        for (HWND w = FindWindowA(CONNECT_CLASS, nullptr); w && !shown;
             w = FindWindowExA(nullptr, w, CONNECT_CLASS, nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == child.dwProcessId && IsWindowVisible(w))
                shown = w;
        }
        if (!shown)
            Sleep(100);
    }
    ASSERT_NE(nullptr, shown);
    Sleep(1500); // past the automatic connect's 100 ms
    EXPECT_EQ(WAIT_OBJECT_0, waitClosingConnectWindow(child.dwProcessId, child.hProcess));
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    std::string out = readFile(outName);
    EXPECT_FALSE(has(out, "ConnectWindow::onConnect")) << out; // the notice waits
}

// Only "\\c" or "\\d", one blank and a path make a step: a file name that
// begins with a backslash and a c or d is an argument, and the program file
// is neither copied over another file nor deleted.
TEST(ProgramEntry, OnlyTheExactModeWordsAreUpdateSteps) {
    std::string folder = tempFolder("mode-words");
    std::string program = folder + "\\tolvex.exe";
    ASSERT_TRUE(CopyFileA(programPath().c_str(), program.c_str(), FALSE));
    char current[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof current, current);
    std::string cut = std::string(current) + "\\nfig.cdb";
    ProcessRun file = runProgram(program, L"tolvex \\config.cdb");
    EXPECT_EQ(0u, file.code);
    EXPECT_TRUE(has(file.out, "ConnectWindow")) << file.out;
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(cut.c_str())) << "no copy";
    DeleteFileA(cut.c_str());
    Sleep(500);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(program.c_str())) << "not deleted";
    for (wchar_t const* word : {L"\\c", L"\\d"}) {
        ProcessRun refused = runProgram(program, std::wstring(L"tolvex ") + word);
        EXPECT_EQ(1u, refused.code);
        EXPECT_TRUE(has(refused.err, "unknown argument - \\")) << refused.err;
        EXPECT_FALSE(has(refused.out, "ConnectWindow")) << refused.out;
    }
}

TEST(ProgramEntry, CleanUpStartsNormallyWithoutArguments) {
    std::string folder = tempFolder("cleanup");
    std::string old = folder + "\\gone.exe";
    writeFile(old, "x");
    ProcessRun run =
        runProgram(programPath(), L"tolvex \\d " + std::wstring(old.begin(), old.end()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(old.c_str()));
    EXPECT_TRUE(has(run.out, "ConnectWindow")) << run.out;
    // All that follows "\d " is the path: "--help" is no argument, the
    // missing file is logged and the normal start runs.
    run = runProgram(programPath(),
                     L"tolvex \\d " + std::wstring(old.begin(), old.end()) + L" --help");
    EXPECT_TRUE(has(run.out, "error=2")) << run.out;
    EXPECT_FALSE(has(run.out, "usage:")) << run.out;
    EXPECT_TRUE(has(run.out, "ConnectWindow")) << run.out;
}

// The test's standard output and error go to a file while it lives.
class OutputToFile {
public:
    explicit OutputToFile(std::string const& path)
        : m_out(GetStdHandle(STD_OUTPUT_HANDLE)), m_err(GetStdHandle(STD_ERROR_HANDLE)),
          m_file(inheritableFile(path)) {
        SetStdHandle(STD_OUTPUT_HANDLE, m_file);
        SetStdHandle(STD_ERROR_HANDLE, m_file);
    }
    ~OutputToFile() {
        SetStdHandle(STD_OUTPUT_HANDLE, m_out);
        SetStdHandle(STD_ERROR_HANDLE, m_err);
        CloseHandle(m_file);
    }

private:
    HANDLE m_out, m_err, m_file;
};

std::string waitForLine(std::string const& path, char const* line) {
    std::string text;
    for (int i = 0; i < 300 && !has(text = readFile(path), line); ++i)
        Sleep(100);
    return text;
}

TEST(HandOver, ChildGetsTheRequestAndLogsWhereTheParentDoes) {
    std::string log = tempFolder("spawn") + "\\child.txt";
    kx::message request;
    request.setString(req::REQ_CONNECT_TO, "192.0.2.44");
    request.setString(req::REQ_LOGIN, "operator");
    request.setRaw(kx::raw_id(0x300003fe), vector<unsigned char>(300, 7));
    std::set<DWORD> before = childProcesses();
    {
        OutputToFile redirect(log);
        ASSERT_TRUE(spawnChild(request, programPath().c_str()));
    }
    // The child: not another program of the same test run, whose windows
    // are not this test's to close.
    std::set<DWORD> children = childProcesses();
    for (DWORD earlier : before)
        children.erase(earlier);
    ASSERT_EQ(1u, children.size());
    DWORD childId = *children.begin();
    HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, childId);
    ASSERT_NE(nullptr, child);
    // The child opens its connect window; closing it ends the child.
    std::string text = waitForLine(log, "recvd:");
    for (int i = 0; i < 300 && !has(text = readFile(log), "ConnectWindow::destroyed"); ++i) {
        closeConnectWindows(childId);
        Sleep(100);
    }
    EXPECT_TRUE(has(text, "ConnectWindow::destroyed")) << text;
    EXPECT_TRUE(has(text, "192.0.2.44")) << text;
    EXPECT_TRUE(has(text, "operator")) << text;
    EXPECT_FALSE(has(text, "read")) << text; // no read error
    // Nothing of it stays behind (a box left up would keep it running).
    bool ended = WaitForSingleObject(child, 30000) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(child, 99);
    CloseHandle(child);
    EXPECT_TRUE(ended) << "the child stayed after its connect window closed: " << readFile(log);
}

TEST(HandOver, ChildThatEndsWithoutReadingGivesFalse) {
    std::string log = tempFolder("spawn-big") + "\\child.txt";
    // A system program that never reads its input, and a request far larger
    // than the pipe holds: the write must fail once the child has gone.
    char system[MAX_PATH];
    GetSystemDirectoryA(system, sizeof system);
    std::string child = std::string(system) + "\\hostname.exe";
    kx::message request;
    vector<vector<unsigned char>> pieces;
    for (int i = 0; i < 64; ++i)
        pieces.push_back(vector<unsigned char>(60000, 1));
    request.setRawArray(kx::raw_array_id(0xb00003fe), pieces);
    vector<unsigned char> body;
    ASSERT_TRUE(request.flatten(body));
    bool whole;
    {
        OutputToFile redirect(log);
        whole = spawnChild(request, child.c_str());
    }
    EXPECT_FALSE(whole);
}

bool isFolder(std::string const& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string std_(string const& s) {
    return std::string(s.data(), s.size());
}

TEST(DataFolder, FromTheRegistryValueOrBelowTheWindowsFolder) {
    std::string appData = tempFolder("appdata");
    {
        AppDataValue value(appData.c_str());
        std::string expected = appData + "\\Quillane\\Tolvex";
        EXPECT_EQ(expected, std_(getDataFolder()));
        EXPECT_TRUE(isFolder(expected));
        EXPECT_EQ(expected, std_(getDataFolder()));
        EXPECT_EQ(expected + "\\sessionpath", std_(getSessionPathFileName()));
        EXPECT_EQ(expected + "\\path", std_(getPathFileName()));
    }
    {
        AppDataValue none(nullptr);
        char windows[MAX_PATH];
        GetWindowsDirectoryA(windows, sizeof windows);
        std::string expected = std::string(windows) + "\\AppData\\Quillane\\Tolvex";
        EXPECT_EQ(expected, std_(getDataFolder()));
        EXPECT_TRUE(isFolder(expected));
    }
}

TEST(SessionsFolder, FirstStartMovesOldSessionsButNotTheSettings) {
    std::string appData = tempFolder("first-start");
    AppDataValue value(appData.c_str());
    std::string data = std_(getDataFolder());
    writeFile(data + "\\old.zef", "session");
    writeFile(data + "\\settings.cfg.zef", "settings");
    DeleteFileA((data + "\\sessionpath").c_str());

    std::string sessions = data + "\\sessions";
    EXPECT_EQ(sessions, std_(startSessionsFolder().folder));
    EXPECT_EQ("session", readFile(sessions + "\\old.zef"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((data + "\\old.zef").c_str()));
    EXPECT_EQ("settings", readFile(data + "\\settings.cfg.zef"));
    EXPECT_EQ(sessions, readFile(data + "\\sessionpath"));
    // The next start takes the recorded folder as it stands.
    writeFile(data + "\\sessionpath", "  D:\\elsewhere \r\nsecond line\r\n");
    EXPECT_EQ("D:\\elsewhere", std_(startSessionsFolder().folder));
}

// Every file moved, then the record could not be written: the files go
// back to the folder the program keeps, and the failure is named.
TEST(SessionsFolder, UnwritableRecordBringsTheFilesBack) {
    std::string appData = tempFolder("no-record");
    AppDataValue value(appData.c_str());
    std::string data = std_(getDataFolder());
    writeFile(data + "\\sessionpath", "C:\\old-sessions");
    // A folder where the temporary file would go: it cannot be made.
    CreateDirectoryA((data + "\\sessionpath.tmp").c_str(), nullptr);
    std::string from = tempFolder("kept-sessions");
    writeFile(from + "\\a.zef", "mine a");
    std::string target = tempFolder("new-sessions");
    SessionsFolderChange change = moveSessionFiles(from.c_str(), target.c_str());
    EXPECT_EQ(from, std_(change.folder));
    EXPECT_NE(std::string::npos, std_(change.problem).find("could not be recorded"));
    EXPECT_EQ("mine a", readFile(from + "\\a.zef"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((target + "\\a.zef").c_str()));
    EXPECT_EQ("C:\\old-sessions", readFile(data + "\\sessionpath"));
}

// A record that is there but cannot be read (here a folder of its name) is
// neither taken for a first start nor written over.
TEST(SessionsFolder, UnreadableRecordMovesNothing) {
    std::string appData = tempFolder("unreadable-record");
    AppDataValue value(appData.c_str());
    std::string data = std_(getDataFolder());
    DeleteFileA((data + "\\sessionpath").c_str());
    CreateDirectoryA((data + "\\sessionpath").c_str(), nullptr);
    writeFile(data + "\\old.zef", "session");
    SessionsFolderChange change = startSessionsFolder();
    EXPECT_EQ(data + "\\sessions", std_(change.folder));
    EXPECT_FALSE(change.problem.empty());
    EXPECT_EQ("session", readFile(data + "\\old.zef"));
    EXPECT_TRUE(isFolder(data + "\\sessionpath"));
}

// A same-named session file in the new folder is never written over; the
// folder changes only when every file moved.
TEST(SessionsFolder, MoveNeverWritesOverASessionFile) {
    std::string appData = tempFolder("move-clash");
    AppDataValue value(appData.c_str());
    std::string data = std_(getDataFolder());
    writeFile(data + "\\sessionpath", "C:\\old-sessions");
    std::string from = tempFolder("clash-from");
    std::string to = tempFolder("clash-to");
    writeFile(from + "\\a.zef", "mine a");
    writeFile(from + "\\b.zef", "mine b");
    writeFile(from + "\\c.zef", "mine c");
    writeFile(to + "\\a.zef", "theirs a");
    writeFile(to + "\\c.zef", "theirs c");
    SessionsFolderChange change = moveSessionFiles(from.c_str(), to.c_str());
    EXPECT_EQ(from, std_(change.folder));
    EXPECT_NE(std::string::npos, std_(change.problem).find("a.zef, c.zef"));
    EXPECT_EQ("theirs a", readFile(to + "\\a.zef"));
    EXPECT_EQ("theirs c", readFile(to + "\\c.zef"));
    for (char const* name : {"a", "b", "c"})
        EXPECT_EQ(std::string("mine ") + name, readFile(from + "\\" + name + ".zef"))
            << "every session stays in the folder in use";
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((to + "\\b.zef").c_str()));
    EXPECT_EQ("C:\\old-sessions", readFile(data + "\\sessionpath")) << "the folder stays";
    DeleteFileA((to + "\\a.zef").c_str());
    DeleteFileA((to + "\\c.zef").c_str());
    change = moveSessionFiles(from.c_str(), to.c_str());
    EXPECT_EQ(to, std_(change.folder));
    EXPECT_TRUE(change.problem.empty());
    EXPECT_EQ(to, readFile(data + "\\sessionpath"));
}

} // namespace
