// updatecheck: a console program that makes the updater handler, subscribes
// to it and prints every status it is told, for the end-to-end tests of the
// updater against the test server (e2e.sh).
//
//   updatecheck [--server NAME] [--publisher NAME] [--upgrade-early]
//               [--upgrade] [--leave] [--clean-up]
//   updatecheck --copy-step RUNNER FILE TARGET
//   updatecheck --tamper-copy RUNNER FILE TARGET
//   updatecheck --answer-box
//   updatecheck --close-program PATH
//
// --upgrade-early sends the upgrade command right after subscribing;
// --upgrade sends it once the look-up has ended (whether a newer version
// exists, or a failure); --leave unsubscribes at the download's first
// progress text. The program ends when the updater has said nothing for a moment,
// printing how many of the updater's temporary files ("tlx*.tmp") remain;
// --clean-up then deletes those that were not there at its start (a file
// the updater started stays, as the new program deletes it itself). A
// hidden main window says when it is asked to close. The publisher is
// taken from the UTF-16 command line as UTF-8, as the setting holds it.
// --copy-step does what the updater does with a checked file, alone: holds
// FILE and starts RUNNER in its copy mode over TARGET, handing it the hold,
// then ends (the copy step goes on by itself). --tamper-copy does the same
// while it holds TARGET open (so the swap waits), then, once the copy step's
// copy beside TARGET is whole, tries to write, delete and replace that copy,
// saying what each try did, before it lets TARGET go. --answer-box waits
// for the copy step's message box, prints its text and presses OK.
// --close-program closes the
// connect window of the program started from PATH (as an install ends) and
// waits for it to end.
#include <windows.h>

#include "app/self_update.h"
#include "app/startup.h"
#include "app/updater.h"
#include "app/updater_win.h"
#include "base/stream.h"
#include "link/handler.h"
#include "link/local_handler.h"
#include "uik/app.h"
#include "uik/timer.h"
#include "uik/window.h"

#include "common/login_options.h"

#include <shellapi.h>
#include <string.h>

#include <algorithm>

namespace {

unsigned int const WATCHDOG_MS = 60000;
unsigned int const QUIET_MS = 1500;
unsigned int const UPDATER_PATH[] = {0, UPDATER_ID, PATH_END};

bool g_upgradeLate = false;
bool g_cleanUp = false;
vector<string> g_tempFilesBefore;
bool g_leaveDuringDownload = false;
Reference<EventListener> g_notices;
Reference<Handler> g_client;
Reference<EventListener> g_end;

// The paths of the updater's temporary files.
vector<string> tempFiles() {
    vector<string> paths;
    char folderPath[MAX_PATH];
    GetTempPathA(sizeof folderPath, folderPath);
    string folder = folderPath;
    string pattern = folder + "tlx*.tmp";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return paths;
    do
        paths.push_back(folder + found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return paths;
}

// Deletes the temporary files that are new since the start, waiting a
// while for a program started from one of them to end.
void cleanUp() {
    for (string const& path : tempFiles()) {
        bool old = std::find(g_tempFilesBefore.begin(), g_tempFilesBefore.end(), path) !=
                   g_tempFilesBefore.end();
        for (int tries = 0; !old && !DeleteFileA(path.c_str()) && tries < 50; ++tries)
            Sleep(100);
    }
}

void end(IBase*) {
    logStream << "temporary files: " << tempFiles().size() << endl;
    if (g_cleanUp)
        cleanUp();
    PostQuitMessage(0);
}

// Ends the program once the updater has been quiet for a moment.
void rearmEnd() {
    removeTimer(g_end, nullptr);
    addTimer(QUIET_MS, g_end, nullptr, false);
}

void onReply(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    unsigned int code = 0;
    string text;
    if (isError(reply, &code, &text))
        logStream << "upgrade reply: error " << text << endl;
    else
        logStream << "upgrade reply: ok" << endl;
    rearmEnd();
}

void upgrade() {
    logStream << "upgrade" << endl;
    kx::message command;
    g_client->request(updater::CMD_UPGRADE, UPDATER_PATH, command, new Call(onReply), 0);
}

void onNotice(IBase* event) {
    kx::message notice = asMessageEvent(event)->getMessage();
    for (auto const& record : notice.getMessageArray(kx::STD_OBJS)) {
        kx::message object(record);
        string status = object.getString(updater::STATUS);
        logStream << "status: " << status;
        if (object.getBool(updater::NEWER))
            logStream << " [newer]";
        string log = object.getString(updater::CHANGE_LOG);
        if (!log.empty())
            logStream << " [log: " << log << "]";
        logStream << endl;
        bool lookedUp = status == "There are no new versions" ||
                        status.substr(0, 25) == "There is a new version - " ||
                        status.substr(0, 8) == "failed: ";
        if (g_leaveDuringDownload && status.substr(0, 12) == "Downloaded 0") {
            g_leaveDuringDownload = false;
            logStream << "leaving with temporary files: " << tempFiles().size() << endl;
            kx::message leave;
            g_client->unsubscribe(g_notices, UPDATER_PATH, leave);
        }
        if (g_upgradeLate && lookedUp) {
            g_upgradeLate = false;
            upgrade();
        }
    }
    rearmEnd();
}

void onMainWindowClose(IBase*) {
    logStream << "main window: WM_CLOSE" << endl;
    rearmEnd();
}

// Command-line argument i in UTF-8; empty when it cannot be had.
string utf8Argument(int i) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    string text;
    char bytes[1024];
    int n = arguments && i < count ? WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, bytes,
                                                         sizeof bytes, nullptr, nullptr)
                                   : 0;
    if (n > 1)
        text = string(bytes, static_cast<unsigned int>(n - 1));
    LocalFree(arguments);
    return text;
}

} // namespace

// Holds the file and starts its copy step; 0 once it has started.
int startCopyStep(char const* runner, char const* file, char const* target) {
    HANDLE held = holdProgramFile(file);
    if (held == INVALID_HANDLE_VALUE) {
        logStream << "cannot hold " << file << endl;
        return 1;
    }
    bool started = startUpdateStep(runner, 'c', target, held);
    CloseHandle(held);
    logStream << (started ? "copy step started" : "copy step not started") << endl;
    return started ? 0 : 1;
}

// The copy step's file beside target ("tlvx*.tmp" in its folder) once it
// holds size bytes; empty when none does within a while.
string wholeCopyBeside(string const& target, DWORD size) {
    unsigned int cut = 0;
    for (unsigned int i = 0; i < target.length(); ++i)
        if (target[i] == '\\' || target[i] == '/')
            cut = i + 1;
    string folder = target.substr(0, cut);
    for (int tries = 0; tries < 300; ++tries) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + "tlvx*.tmp").c_str(), &found);
        bool whole = search != INVALID_HANDLE_VALUE && found.nFileSizeLow == size;
        if (search != INVALID_HANDLE_VALUE)
            FindClose(search);
        if (whole)
            return folder + found.cFileName;
        Sleep(100);
    }
    return string();
}

// What a try did; a refusal carries the system's error code.
string outcome(bool done) {
    if (done)
        return "done";
    char code[32];
    wsprintfA(code, "refused (%lu)", GetLastError());
    return code;
}

// Tries to change the copy as another process could while the swap waits.
void tamperWith(string const& copy) {
    HANDLE writer = CreateFileA(copy.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    DWORD wrote = 0;
    bool written =
        writer != INVALID_HANDLE_VALUE && WriteFile(writer, "MZ tampered", 11, &wrote, nullptr);
    DWORD error = GetLastError();
    if (writer != INVALID_HANDLE_VALUE)
        CloseHandle(writer);
    SetLastError(error);
    logStream << "copy write: " << outcome(written) << endl;
    string other = copy + ".other";
    HANDLE made = CreateFileA(other.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (made != INVALID_HANDLE_VALUE) {
        WriteFile(made, "MZ other", 8, &wrote, nullptr);
        CloseHandle(made);
    }
    logStream << "copy swap: "
              << outcome(MoveFileExA(other.c_str(), copy.c_str(), MOVEFILE_REPLACE_EXISTING) != 0)
              << endl;
    DeleteFileA(other.c_str());
    logStream << "copy rename: " << outcome(MoveFileA(copy.c_str(), other.c_str()) != 0) << endl;
    logStream << "copy delete: " << outcome(DeleteFileA(copy.c_str()) != 0) << endl;
}

// Starts the copy step with the target held open, tampers with its copy
// during the swap's wait, then lets the target go; 0 when all that ran.
int tamperCopyStep(char const* runner, char const* file, char const* target) {
    HANDLE busy =
        CreateFileA(target, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE checked =
        CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD size = checked != INVALID_HANDLE_VALUE ? GetFileSize(checked, nullptr) : 0;
    if (checked != INVALID_HANDLE_VALUE)
        CloseHandle(checked);
    if (busy == INVALID_HANDLE_VALUE || size == 0 || startCopyStep(runner, file, target) != 0)
        return 1;
    string copy = wholeCopyBeside(target, size);
    if (copy.empty()) {
        logStream << "no whole copy beside the target" << endl;
    } else {
        // The copy step has finished its copy and now waits to swap.
        Sleep(1000);
        tamperWith(copy);
    }
    CloseHandle(busy);
    logStream << "target released" << endl;
    return copy.empty() ? 1 : 0;
}

// Presses OK on the copy step's message box, once it shows; 0 when it did.
int answerBox() {
    for (int tries = 0; tries < 300; ++tries) {
        HWND box = FindWindowA("#32770", "Tolvex");
        char text[512] = "";
        // The box may be found before its text is set.
        if (box && GetDlgItemTextA(box, 0xFFFF, text, sizeof text) > 0) {
            logStream << "box: " << text << endl;
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        Sleep(100);
    }
    logStream << "no box" << endl;
    return 1;
}

// The process started from path that shows a connect window, and that
// window; 0 when there is none.
DWORD connectWindowOf(string const& path, HWND& window) {
    for (HWND w = FindWindowA("dalmarth_connect", nullptr); w;
         w = FindWindowExA(nullptr, w, "dalmarth_connect", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, owner);
        char image[MAX_PATH];
        DWORD n = sizeof image;
        bool started = process && QueryFullProcessImageNameA(process, 0, image, &n) &&
                       lstrcmpiA(image, path.c_str()) == 0;
        if (process)
            CloseHandle(process);
        if (started) {
            window = w;
            return owner;
        }
    }
    return 0;
}

// Closes the program started from path; 0 once it has ended.
int closeProgram(string const& path) {
    for (int tries = 0; tries < 300; ++tries) {
        HWND window = nullptr;
        DWORD owner = connectWindowOf(path, window);
        HANDLE process = owner ? OpenProcess(SYNCHRONIZE, FALSE, owner) : nullptr;
        if (process) {
            PostMessageA(window, WM_CLOSE, 0, 0);
            bool ended = WaitForSingleObject(process, 30000) == WAIT_OBJECT_0;
            CloseHandle(process);
            logStream << (ended ? "program closed" : "program did not end") << endl;
            return ended ? 0 : 1;
        }
        Sleep(100);
    }
    logStream << "no connect window of " << path << endl;
    return 1;
}

int main(int argc, char** argv) {
    UpdaterSettings settings;
    bool early = false;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--close-program") && i + 1 < argc)
            return closeProgram(argv[i + 1]);
        if (!strcmp(argv[i], "--copy-step") && i + 3 < argc)
            return startCopyStep(argv[i + 1], argv[i + 2], argv[i + 3]);
        if (!strcmp(argv[i], "--tamper-copy") && i + 3 < argc)
            return tamperCopyStep(argv[i + 1], argv[i + 2], argv[i + 3]);
        if (!strcmp(argv[i], "--answer-box"))
            return answerBox();
        if (!strcmp(argv[i], "--server") && i + 1 < argc)
            settings.server = argv[++i];
        else if (!strcmp(argv[i], "--publisher") && i + 1 < argc)
            settings.publisher = utf8Argument(++i);
        else if (!strcmp(argv[i], "--clean-up"))
            g_cleanUp = true;
        else if (!strcmp(argv[i], "--upgrade-early"))
            early = true;
        else if (!strcmp(argv[i], "--upgrade"))
            g_upgradeLate = true;
        else if (!strcmp(argv[i], "--leave"))
            g_leaveDuringDownload = true;
        else {
            logStream << "usage: updatecheck [--server NAME] [--publisher NAME] [--upgrade-early] "
                         "[--upgrade] [--leave] [--clean-up] | --copy-step|--tamper-copy RUNNER "
                         "FILE TARGET | --answer-box | --close-program PATH"
                      << endl;
            return 2;
        }
    }
    startProgramServices();
    g_tempFilesBefore = tempFiles();
    logStream << "temporary files before: " << g_tempFilesBefore.size() << endl;
    Reference<IWindow> mainWindow(createNullWindow(WM_CLOSE, new Call(onMainWindowClose)));
    setMainWindow(mainWindow);
    addTimer(WATCHDOG_MS, new Call([](IBase*) {
                 logStream << "no end in time" << endl;
                 PostQuitMessage(1);
             }),
             nullptr, false);
    g_end = new Call(end);
    setUpdaterSettings(settings);
    createUpdater();
    g_client = createHandler(nullptr, NO_HANDLER_ID);
    kx::message subscription;
    g_notices = new Call(onNotice);
    g_client->subscribe(g_notices, UPDATER_PATH, subscription);
    if (early)
        upgrade();
    rearmEnd();
    for (;;)
        processNextMessage();
}
