// httpcheck: a console program that fetches URLs one after another with one
// HttpFetch and prints what its owner and its sink heard, for the
// end-to-end tests of the HTTP downloader against a test server (e2e.sh).
//
//   httpcheck [--file|--unwritable] [--again|--restart] OUT URL...
//
// Each URL starts when the one before it has ended ("done" or a failure).
// The body goes into memory (written to OUT when it completes), or with
// --file straight into OUT; --unwritable hands the fetch a handle of OUT
// opened for reading only. --again calls get a second time, with the next
// URL, while the first transfer runs (it must be ignored). --restart waits
// until the first transfer's completion is queued, then closes it and starts
// the next URL before that completion is handled (it must not be taken for
// the new transfer's). After the last
// transfer the program waits a moment for stray reports, then exits 0.
#include <windows.h>

#include "app/http_fetch_win.h"
#include "app/startup.h"
#include "base/stream.h"
#include "uik/app.h"
#include "uik/timer.h"

#include "common/login_options.h"

#include <string.h>

namespace {

unsigned int const WATCHDOG_MS = 60000;
unsigned int const SETTLE_MS = 500;
unsigned int const COMPLETION_MESSAGE = 0x8001; // the fetch's own message

struct Options {
    bool file = false;
    bool unwritable = false;
    bool again = false;
    bool restart = false;
    char const* out = nullptr;
    char** urls = nullptr;
    int urlCount = 0;
} g_options;

HANDLE g_output = INVALID_HANDLE_VALUE;
int g_next = 0;
bool g_ended = false;

void startNext();

// Waits (without handling it) until the fetch's completion message is in
// this thread's queue.
bool completionQueued() {
    MSG msg;
    for (int i = 0; i < 500; ++i) {
        if (PeekMessageA(&msg, nullptr, COMPLETION_MESSAGE, COMPLETION_MESSAGE, PM_NOREMOVE))
            return true;
        Sleep(10);
    }
    return false;
}

// The fetch under test, with a sink that reports what reaches it.
class CheckFetch : public HttpFetch, public HttpFetchListener {
public:
    CheckFetch() : HttpFetch(this) {}

    void onStatus(string const& text, int code) override {
        logStream << "status: " << text << " (" << code << ")" << endl;
        if (code == -1 || text == "done") {
            m_failed = code == -1;
            addTimer(0, new Call([](IBase*) { startNext(); }), nullptr, false);
        }
    }

    void onData(unsigned char const* data, unsigned int count) override {
        if (m_failed)
            logStream << "piece after failure" << endl;
        if (count == 0)
            logStream << "content length: " << contentLength() << endl;
        HttpFetch::onData(data, count);
    }

    void onComplete(string body) override {
        logStream << "complete: " << body.size() << " bytes" << endl;
        if (g_options.file)
            return;
        HANDLE out = CreateFileA(g_options.out, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        if (out == INVALID_HANDLE_VALUE ||
            !WriteFile(out, body.data(), body.size(), &written, nullptr) || written != body.size())
            logStream << "could not write " << g_options.out << endl;
        if (out != INVALID_HANDLE_VALUE)
            CloseHandle(out);
    }

    void start(char const* url) {
        m_failed = false;
        get(url, g_output);
    }

private:
    bool m_failed = false;
};

CheckFetch* g_fetch = nullptr;

void end(IBase*) {
    if (g_output != INVALID_HANDLE_VALUE)
        CloseHandle(g_output);
    logStream << "end" << endl;
    PostQuitMessage(0);
}

void startNext() {
    if (g_ended)
        return;
    if (g_next >= g_options.urlCount) {
        g_ended = true;
        addTimer(SETTLE_MS, new Call(end), nullptr, false);
        return;
    }
    g_fetch->start(g_options.urls[g_next++]);
    if (g_options.again && g_next < g_options.urlCount) {
        g_options.again = false;
        logStream << "second get" << endl;
        g_fetch->start(g_options.urls[g_next++]);
    }
    if (g_options.restart && g_next < g_options.urlCount) {
        g_options.restart = false;
        logStream << (completionQueued() ? "restart" : "no completion queued") << endl;
        g_fetch->close();
        g_fetch->start(g_options.urls[g_next++]);
    }
}

bool parse(int argc, char** argv) {
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (!strcmp(argv[i], "--file"))
            g_options.file = true;
        else if (!strcmp(argv[i], "--unwritable"))
            g_options.unwritable = true;
        else if (!strcmp(argv[i], "--again"))
            g_options.again = true;
        else if (!strcmp(argv[i], "--restart"))
            g_options.restart = true;
        else
            return false;
    }
    if (argc - i < 2)
        return false;
    g_options.out = argv[i];
    g_options.urls = argv + i + 1;
    g_options.urlCount = argc - i - 1;
    return true;
}

HANDLE openOutput() {
    if (g_options.unwritable)
        return CreateFileA(g_options.out, GENERIC_READ, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (g_options.file)
        return CreateFileA(g_options.out, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    return INVALID_HANDLE_VALUE;
}

} // namespace

int main(int argc, char** argv) {
    if (!parse(argc, argv)) {
        logStream << "usage: httpcheck [--file|--unwritable] [--again|--restart] OUT URL..."
                  << endl;
        return 2;
    }
    startProgramServices();
    g_output = openOutput();
    if ((g_options.file || g_options.unwritable) && g_output == INVALID_HANDLE_VALUE) {
        logStream << "could not open " << g_options.out << endl;
        return 2;
    }
    addTimer(WATCHDOG_MS, new Call([](IBase*) {
                 logStream << "no end in time" << endl;
                 PostQuitMessage(1);
             }),
             nullptr, false);
    g_fetch = new CheckFetch();
    g_fetch->addRef();
    startNext();
    for (;;)
        processNextMessage();
}
