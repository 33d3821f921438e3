// descbench: downloads a device's descriptor set over TCP the way the connect
// window does, for the end-to-end tests of the descriptor cache and for the
// download benchmark:
//   descbench [--port N] [--data DIR] [--load] [--plain] [--stream] HOST USER
//             PASSWORD
// After the login it runs the descriptor cache on the device's file service
// (on channel 2 with --stream, as a legacy session does)
// and prints "fetched N files, D of T bytes in S s" or "ERROR: TEXT"; with
// --load it then loads the cached descriptors and prints "loaded N services"
// or "ERROR: Could not start plugins". With --plain it fetches "list" and
// every listed file with the link's fetcher alone (no cache folder, no CRC
// files, descriptors compressed into their files) and prints "plain fetch of
// N files, B bytes in S s": the reference of the benchmark. --data makes DIR
// the user's application-data folder for the run (the cache goes below it)
// and puts the old one back at the end.
// Exit code 0 when all went well, 1 otherwise.
#include <windows.h>

#include "app/data_folder.h"
#include "app/descriptor_cache.h"
#include "app/startup.h"
#include "base/stream.h"
#include "data/login_info.h"
#include "gen/service.h"
#include "link/connection.h"
#include "link/fetch_sink.h"
#include "link/file_fetcher.h"
#include "link/looper.h"
#include "uik/app.h"
#include "uik/timer.h"

#include "common/login_options.h"

#include <stdio.h>
#include <string.h>

namespace {

unsigned int const WATCHDOG_MS = 100000;
char const* const SHELL_FOLDERS =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

struct Options {
    char const* data = nullptr;
    bool load = false;
    bool plain = false;
    bool stream = false;
};

Options g_options;
LoginOptions g_login;
bool g_finished = false;
LARGE_INTEGER g_started;

// The user's application-data folder while --data is in force.
struct AppData {
    bool changed = false;
    bool had = false;
    char old[1024] = {};

    void set(char const* folder) {
        HKEY key;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, SHELL_FOLDERS, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return;
        DWORD size = sizeof old - 1;
        had = RegQueryValueExA(key, "AppData", nullptr, nullptr, reinterpret_cast<BYTE*>(old),
                               &size) == ERROR_SUCCESS;
        changed = RegSetValueExA(key, "AppData", 0, REG_SZ, reinterpret_cast<BYTE const*>(folder),
                                 static_cast<DWORD>(strlen(folder) + 1)) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    void restore() {
        HKEY key;
        if (!changed || RegOpenKeyExA(HKEY_CURRENT_USER, SHELL_FOLDERS, 0, KEY_ALL_ACCESS, &key) !=
                            ERROR_SUCCESS)
            return;
        if (had)
            RegSetValueExA(key, "AppData", 0, REG_SZ, reinterpret_cast<BYTE const*>(old),
                           static_cast<DWORD>(strlen(old) + 1));
        else
            RegDeleteValueA(key, "AppData");
        RegCloseKey(key);
        changed = false;
    }
};

AppData g_appData;

double secondsSinceStart() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - g_started.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

string seconds(double value) {
    char text[32];
    snprintf(text, sizeof text, "%.3f", value);
    return text;
}

void finish(int code, string const& line) {
    if (g_finished)
        return;
    g_finished = true;
    logStream << line << endl;
    g_appData.restore();
    PostQuitMessage(code);
}

// --- the cache's download --------------------------------------------------

Reference<DescriptorCache> g_cache;

void loadCache() {
    unsigned int before = serviceCount();
    if (!g_cache->load()) {
        finish(1, "ERROR: Could not start plugins");
        return;
    }
    logStream << "loaded " << serviceCount() - before << " services:";
    for (unsigned int i = before; i < serviceCount(); ++i)
        logStream << " <" << (serviceAt(i)->name() ? serviceAt(i)->name() : "") << ">";
    logStream << endl;
    finish(0, "done");
}

void onCacheStep(IBase*) {
    if (g_finished)
        return;
    if (!g_cache->error().empty()) {
        finish(1, "ERROR: " + g_cache->error());
        return;
    }
    if (g_cache->fileCount() == 0 || g_cache->next() < g_cache->fileCount())
        return;
    unsigned int fetched = 0;
    for (unsigned int i = 0; i < g_cache->fileCount(); ++i)
        fetched += g_cache->fileAt(i).current ? 0 : 1;
    logStream << "fetched " << fetched << " files, " << g_cache->doneBytes() << " of "
              << g_cache->totalBytes() << " bytes in " << seconds(secondsSinceStart()) << " s"
              << endl;
    if (g_options.load) {
        // Not inside the fetcher's call.
        addTimer(0, new Call([](IBase*) { loadCache(); }), nullptr, false);
        return;
    }
    finish(0, "done");
}

// --- the plain fetch -------------------------------------------------------

Reference<IFileFetcher> g_fetcher;
Reference<IMemorySink> g_list;
Reference<IFetchSink> g_sink;
Reference<DescriptorCache> g_rows; // only reads the list
unsigned int g_next = 0;
unsigned int g_bytes = 0;

void fetchNextPlain();

void onPlainStep(IBase*) {
    if (!g_fetcher->isDone() || g_finished)
        return;
    if (g_fetcher->hasError()) {
        finish(1, "ERROR: " + g_fetcher->getError());
        return;
    }
    if (g_sink) {
        g_bytes += g_sink->size();
        g_sink = nullptr;
        ++g_next;
    } else {
        g_bytes += g_list->size();
        vector<unsigned char> const& bytes = g_list->bytes();
        string text(reinterpret_cast<char const*>(bytes.begin()), bytes.size());
        string error = g_rows->loadList(text.c_str(), text.size());
        if (!error.empty()) {
            finish(1, "ERROR: " + error);
            return;
        }
    }
    fetchNextPlain();
}

void fetchNextPlain() {
    if (g_next >= g_rows->fileCount()) {
        logStream << "plain fetch of " << g_rows->fileCount() << " files, " << g_bytes
                  << " bytes in " << seconds(secondsSinceStart()) << " s" << endl;
        finish(0, "done");
        return;
    }
    DescriptorFile const& file = g_rows->fileAt(g_next);
    char path[MAX_PATH];
    GetTempPathA(sizeof path, path);
    g_sink = file.compressed ? createGzipFileSink(file.size) : createFileSink(file.size);
    if (!g_sink->open(string(path) + "descbench-plain.tmp")) {
        finish(1, "ERROR: could not create file");
        return;
    }
    g_fetcher->start(g_sink, file.name, file.compressed, new Call(onPlainStep));
}

// --- login -----------------------------------------------------------------

void afterLogin() {
    QueryPerformanceCounter(&g_started);
    if (g_options.plain) {
        g_fetcher = createMessageFileFetcher();
        g_rows = new DescriptorCache(nullptr);
        g_list = createMemorySink(LIST_FETCH_LIMIT);
        g_fetcher->start(g_list, "list", false, new Call(onPlainStep));
        return;
    }
    g_cache = new DescriptorCache(g_options.stream ? createFileFetcher(getConnection())
                                                   : createMessageFileFetcher());
    g_cache->start(new Call(onCacheStep));
}

void onLogin(IBase* event) {
    if (asLoginEvent(event)->ok()) {
        logStream << "login ok" << endl;
        afterLogin();
        return;
    }
    finish(1, "failed: wrong username or password");
}

void onStartLogin(IBase*) {
    getLogin()->login(g_login.user, g_login.password, new Call(onLogin));
}

void onConnectionState(IBase* event) {
    ConnectionEvent* state = asConnectionEvent(event);
    if (state->getState() == CONNECTION_UP) {
        addTimer(0, new Call(onStartLogin), nullptr, false);
        return;
    }
    finish(1, "failed: " + state->getText());
}

bool parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        char const* a = argv[i];
        if (!strcmp(a, "--data") && i + 1 < argc)
            g_options.data = argv[++i];
        else if (!strcmp(a, "--load"))
            g_options.load = true;
        else if (!strcmp(a, "--plain"))
            g_options.plain = true;
        else if (!strcmp(a, "--stream"))
            g_options.stream = true;
        else if (!g_login.take(argc, argv, i))
            return false;
    }
    return g_login.complete();
}

} // namespace

int main(int argc, char** argv) {
    if (!parse(argc, argv)) {
        logStream
            << "usage: descbench [--port N] [--data DIR] [--load] [--plain] [--stream] HOST USER "
               "PASSWORD"
            << endl;
        return 1;
    }
    if (g_options.data) {
        g_appData.set(g_options.data);
        logStream << "data folder " << getDataFolder() << endl;
    }
    startProgramServices();
    addTimer(WATCHDOG_MS, new Call([](IBase*) { finish(1, "failed: no outcome in time"); }),
             nullptr, false);
    Connection* connection = createConnection(false);
    connection->addListener(new Call(onConnectionState));
    connection->connect(g_login.host, g_login.port);
    for (;;)
        processNextMessage();
}
