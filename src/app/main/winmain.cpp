// The program's entry. A command line of the mode word "\c" or "\d" and a
// path is a step of a self-update, run before anything else is installed;
// the word alone is refused; otherwise
// the arguments (or a parent's request on standard input) become the request
// message, and either a handed-over session starts at once or the connect
// window opens. The process then lives in the toolkit's message loop.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <winsock2.h>

#include "app/command_line.h"
#include "app/data_folder.h"
#include "app/descriptor_cache.h"
#include "app/hand_over.h"
#include "app/program_steps.h"
#include "app/request.h"
#include "app/self_update.h"
#include "app/session_start.h"
#include "app/startup.h"
#include "app/system_libraries_win.h"
#include "app/update_step.h"
#include "base/stream.h"
#include "link/connection.h"
#include "link/address_book.h"
#include "uik/app.h"
#include "uik/settings_manager.h"
#include "uik/window.h"

#include <stdlib.h>
#include <string.h>

namespace {

// The argument in UTF-8, whole: an over-long one is refused by the parser,
// never cut here.
string toUtf8(wchar_t const* wide) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return string();
    vector<char> bytes(n);
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, bytes.data(), n, nullptr, nullptr);
    return string(bytes.data(), (unsigned int)(n - 1));
}

vector<wchar_t> toWide(string const& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    vector<wchar_t> wide(n > 0 ? n : 1);
    wide[0] = 0;
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), n);
    return wide;
}

class SystemHost : public CommandLineHost {
public:
    bool existingFile(string const& argument, string& full) override {
        vector<wchar_t> name = toWide(argument);
        HANDLE h = CreateFileW(name.data(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        wchar_t path[261];
        DWORD n = GetFullPathNameW(name.data(), 261, path, nullptr);
        if (n > 0 && n < 261)
            full = toUtf8(path);
        CloseHandle(h);
        return true;
    }

    kx::message readParentRequest() override { return readHandOver(); }
};

void endProcess(int code) {
    logStream.flush();
    errorStream.flush();
    exit(code);
}

// The process's arguments after the program name, parsed into the request;
// ends the process for a help option or a refused argument.
void parseArguments(kx::message& request) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    vector<string> arguments;
    for (int i = 1; wide && i < count; ++i)
        arguments.push_back(toUtf8(wide[i]));
    LocalFree(wide);
    SystemHost host;
    CommandLineResult result = parseCommandLine(arguments, request, host);
    if (result.outcome == CommandLineHelp) {
        writeUsage(logStream);
        endProcess(0);
    }
    if (result.outcome != CommandLineParsed) {
        writeRefusal(errorStream, result);
        endProcess(1);
    }
}

// The self-update steps; true when this process's work is done. The
// clean-up step empties the command line.
bool runUpdateStep(char* commandLine, bool& cleanedUp) {
    string path;
    switch (readUpdateStep(commandLine, path)) {
    case UPDATE_STEP_NONE:
        return false;
    case UPDATE_STEP_COPY:
        runUpdateCopy(path.c_str());
        return true;
    case UPDATE_STEP_CLEAN_UP:
        runUpdateCleanUp(path.c_str());
        commandLine[0] = 0;
        cleanedUp = true;
        return false;
    case UPDATE_STEP_REFUSED:
        break;
    }
    writeRefusal(errorStream, CommandLineResult{CommandLineUnknown, string(commandLine)});
    endProcess(1);
    return true;
}

// A parent's session goes on here without the connect window. Without its
// descriptors there would be no window to end the loop: the link is closed
// and the process ends.
void startParentsSession(kx::message const& request) {
    if (startSession(request, nullptr, nullptr, nullptr))
        return;
    logStream << "Could not start plugins" << endl;
    if (Connection* connection = getConnection())
        connection->close(false, string());
    releaseConnection();
    endProcess(1);
}

void startNormally(kx::message const& request) {
    if (startConnectWindow(request))
        return;
    logStream << "no connect window" << endl;
    endProcess(0);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    // Before anything loads a library: nothing beside this file (the
    // temporary folder of an update) or in the current folder is taken.
    restrictLibrarySearch();
    setInstanceHandle(instance);
    WSADATA winsock;
    WSAStartup(0x0101, &winsock);
    InitCommonControls();
    srand(GetTickCount());
    char empty[1] = "";
    if (!commandLine)
        commandLine = empty;
    bool cleanedUp = false;
    if (runUpdateStep(commandLine, cleanedUp))
        return 0;
    // The crash reporter, Winsock and the random seed for the link.
    startProgramServices();
    installWindowServices();
    kx::message request;
    // The arguments come from the UTF-16 command line: its 8-bit twin may
    // have lost characters it cannot show. After the clean-up step there
    // are none.
    if (commandLine[0] || !cleanedUp)
        parseArguments(request);
    if (request.hasValue(req::REQ_CONNECTION))
        startParentsSession(request);
    else
        startNormally(request);
    for (;;)
        processNextMessage();
}
