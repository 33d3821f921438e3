// linkcheck: a console program that connects to a device, logs in over the
// secure session and prints the outcome and the identity the login read,
// for end-to-end tests of the link.
//
//   linkcheck [--port N] [--idle SECONDS] [--handover [--stay SECONDS]] [--crash]
//             [--fetch NAME [--via-message] [--gz] [--sink memory|file|gzip]
//              [--out PATH]] HOST USER PASSWORD
//   linkcheck [options] --mac MAC USER PASSWORD   (over the MAC-layer transport)
//   linkcheck [options] --legacy HOST USER PASSWORD (the legacy secure layer and
//             its challenge login in place of the secure session)
//   linkcheck -      (the child of --handover: takes the session over)
//
// With --stay the parent runs on for that long after handing the session
// over, so a test can see that the link's end follows the child's.
//
// --fetch fetches a file after the login, on channel 2 or (--via-message)
// from the device's file service, into the sink, and prints "fetched N
// bytes" or "fetch failed: TEXT (code C)".
//
// Exit code 0 after a login (and what the options asked for), 1 otherwise.
#include <winsock2.h>
#include <windows.h>

#include "app/startup.h"
#include "base/keys.h"
#include "base/stream.h"
#include "crypto/md5.h"
#include "data/login_info.h"
#include "link/connection.h"
#include "link/file_fetcher.h"
#include "link/handler.h"
#include "link/handover.h"
#include "link/legacy_proxy.h"
#include "link/looper.h"
#include "uik/app.h"
#include "uik/timer.h"

#include "common/login_options.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Every run ends within this time, whatever the device does.
unsigned int const WATCHDOG_MS = 90000;
unsigned int const REQUEST_TIMEOUT_MS = 5000;

struct Options {
    unsigned int idleSeconds = 0;
    unsigned int staySeconds = 0;
    bool handover = false;
    bool crash = false;
    bool child = false;
    char const* fetch = nullptr;
    bool viaMessage = false;
    bool gz = false;
    char const* sink = "memory";
    char const* out = nullptr;
    bool mac = false;
    bool legacy = false;
};

Options g_options;
LoginOptions g_login;
bool g_finished = false;

void finish(int code, string const& line) {
    if (g_finished)
        return;
    g_finished = true;
    logStream << line << endl;
    PostQuitMessage(code);
}

void printIdentity(char const* who) {
    logStream << who << "boardName=<" << boardName << "> boardArch=<" << boardArch
              << "> boardFamily=<" << boardFamily << "> daughter=<" << daughter
              << "> policy=" << getLogin()->getPolicy() << " caps=" << blCaps << endl;
}

void onWatchdog(IBase*) {
    finish(1, "failed: no outcome in time");
}

void onStillUp(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    unsigned int code = 0;
    if (isError(reply, &code, nullptr)) {
        finish(1, "failed: request after idling gave error " + toString(code));
        return;
    }
    finish(0, "still up after " + toString(g_options.idleSeconds) + " s idle");
}

void onIdleOver(IBase*) {
    kx::message noop;
    getGlobalHandler()->request(kx::CMD_NOOP, 1u, noop, new Call(onStillUp), REQUEST_TIMEOUT_MS);
}

void onStayOver(IBase*) {
    finish(0, "parent leaves");
}

// Kept out of line, as is afterLogin, so that the crash report's backtrace
// names both (the end-to-end case looks for them).
[[gnu::noinline]] void crashNow() {
    logStream << "crashing on purpose" << endl;
    *static_cast<int volatile*>(nullptr) = 1;
}

Reference<IFileFetcher> g_fetcher;
Reference<IFetchSink> g_sink;

void onFetchStep(IBase*) {
    if (!g_fetcher || !g_fetcher->isDone())
        return;
    Reference<IFileFetcher> fetcher(g_fetcher);
    fetcher->detach();
    g_fetcher = nullptr;
    if (fetcher->hasError()) {
        finish(1, "fetch failed: " + fetcher->getError() + " (code " +
                      toString(static_cast<int>(fetcher->getErrorCode())) + ")");
        return;
    }
    finish(0, "fetched " + toString(g_sink->size()) + " bytes");
}

// The largest file the check fetches: it knows no announced size, and far
// more than any descriptor or list it is pointed at.
unsigned int const CHECK_FETCH_LIMIT = 256 * 1024 * 1024;

// A sink of the kind asked for; null (with the reason said) when its file
// cannot be made.
Reference<IFetchSink> makeSink() {
    string kind = g_options.sink;
    if (kind == "memory")
        return Reference<IFetchSink>(createMemorySink(CHECK_FETCH_LIMIT));
    Reference<IFetchSink> sink(kind == "gzip" ? createGzipFileSink(CHECK_FETCH_LIMIT)
                                              : createFileSink(CHECK_FETCH_LIMIT));
    if (!g_options.out || !sink->open(g_options.out)) {
        finish(1, "failed: could not make the output file");
        return Reference<IFetchSink>();
    }
    return sink;
}

void startFetch() {
    g_sink = makeSink();
    if (!g_sink)
        return;
    g_fetcher =
        g_options.viaMessage ? createMessageFileFetcher() : createFileFetcher(getConnection());
    logStream << "fetching " << g_options.fetch << endl;
    g_fetcher->start(g_sink, g_options.fetch, g_options.gz, new Call(onFetchStep));
}

[[gnu::noinline]] void afterLogin() {
    if (g_options.fetch) {
        startFetch();
        return;
    }
    if (g_options.crash) {
        crashNow();
        return;
    }
    if (g_options.handover) {
        kx::message request;
        if (!handOverSession(nullptr, request)) {
            finish(1, "failed: could not hand the session over");
            return;
        }
        if (g_options.staySeconds) {
            logStream << "handed over; staying " << g_options.staySeconds << " s" << endl;
            addTimer(g_options.staySeconds * 1000, new Call(onStayOver), nullptr, false);
            return;
        }
        finish(0, "handed over");
        return;
    }
    if (g_options.idleSeconds) {
        logStream << "idling " << g_options.idleSeconds << " s" << endl;
        addTimer(g_options.idleSeconds * 1000, new Call(onIdleOver), nullptr, false);
        return;
    }
    finish(0, "done");
}

void onLogin(IBase* event) {
    LoginEvent* outcome = asLoginEvent(event);
    if (outcome->ok()) {
        logStream << "login ok" << endl;
        printIdentity("identity: ");
        afterLogin();
        return;
    }
    if (outcome->timedOut())
        finish(1, "failed: the device did not answer the first challenge");
    else
        finish(1, "failed: wrong username or password");
}

// The legacy challenge login: command 4 to [13, 4] gives a challenge; the
// answer is 0 followed by MD5(0, password, challenge).
kx::raw_id const LEGACY_CHALLENGE(0x30000009);
kx::raw_id const LEGACY_RESPONSE(0x3000000a);
kx::string_id const LEGACY_LOGIN_NAME(0x20000001);
unsigned int const LEGACY_CHALLENGE_COMMAND = 4;
unsigned int const LEGACY_RESPONSE_COMMAND = 1;

void onLegacyIdentity(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    if (isError(reply, nullptr, nullptr)) {
        finish(1, "failed: the identity request gave an error");
        return;
    }
    logStream << "identity: boardName=<" << reply.getString(identity::NAME) << ">" << endl;
    afterLogin();
}

void onLegacyLoginReply(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    string text;
    if (isError(reply, nullptr, &text)) {
        finish(1, "failed: " + text);
        return;
    }
    logStream << "legacy login ok" << endl;
    kx::message ask;
    getGlobalHandler()->request(identity::IDENTITY_COMMAND, identity::IDENTITY_PATH, ask,
                                new Call(onLegacyIdentity), REQUEST_TIMEOUT_MS);
}

void onLegacyChallenge(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    if (isError(reply, nullptr, nullptr) || !reply.hasValue(LEGACY_CHALLENGE)) {
        finish(1, "failed: could not start authentication");
        return;
    }
    vector<unsigned char> challenge = reply.getRaw(LEGACY_CHALLENGE);
    Md5 md5;
    unsigned char zero = 0;
    md5.update(&zero, 1);
    md5.update(reinterpret_cast<unsigned char const*>(g_login.password), strlen(g_login.password));
    md5.update(challenge.data(), challenge.size());
    string digest = md5.finish();
    vector<unsigned char> response(1, 0);
    unsigned char const* d = reinterpret_cast<unsigned char const*>(digest.c_str());
    response.insert(response.end(), d, d + digest.length());
    kx::message login;
    login.setString(LEGACY_LOGIN_NAME, g_login.user);
    login.setRaw(LEGACY_CHALLENGE, challenge);
    login.setRaw(LEGACY_RESPONSE, response);
    getGlobalHandler()->request(LEGACY_RESPONSE_COMMAND, identity::IDENTITY_PATH, login,
                                new Call(onLegacyLoginReply), REQUEST_TIMEOUT_MS);
}

void onStartLogin(IBase*) {
    if (g_options.legacy) {
        installLegacyProxy();
        kx::message ask;
        getGlobalHandler()->request(LEGACY_CHALLENGE_COMMAND, identity::IDENTITY_PATH, ask,
                                    new Call(onLegacyChallenge), REQUEST_TIMEOUT_MS);
        return;
    }
    getLogin()->login(g_login.user, g_login.password, new Call(onLogin));
}

void onConnectionState(IBase* event) {
    ConnectionEvent* state = asConnectionEvent(event);
    if (state->getState() == CONNECTION_UP) {
        logStream << "connected" << endl;
        // The exchange starts at the next turn of the loop.
        addTimer(0, new Call(onStartLogin), nullptr, false);
        return;
    }
    finish(1, "failed: " + state->getText());
}

void onChildIdentity(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    if (isError(reply, nullptr, nullptr)) {
        finish(1, "failed: the child's request gave an error");
        return;
    }
    finish(0, "child: identity boardName=<" + reply.getString(identity::NAME) + ">");
}

int runChild() {
    kx::message request;
    if (!readHandedOverRequest(request) || !startHandedOverSession(request)) {
        logStream << "failed: the child could not take the session over" << endl;
        return 1;
    }
    logStream << "child took over the session" << endl;
    getConnection()->addListener(new Call(onConnectionState));
    kx::message ask;
    getGlobalHandler()->request(identity::IDENTITY_COMMAND, identity::IDENTITY_PATH, ask,
                                new Call(onChildIdentity), REQUEST_TIMEOUT_MS);
    return -1;
}

bool parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        char const* a = argv[i];
        if (!strcmp(a, "-") && argc == 2) {
            g_options.child = true;
            return true;
        }
        if (!strcmp(a, "--idle") && i + 1 < argc)
            g_options.idleSeconds = static_cast<unsigned int>(atoi(argv[++i]));
        else if (!strcmp(a, "--stay") && i + 1 < argc)
            g_options.staySeconds = static_cast<unsigned int>(atoi(argv[++i]));
        else if (!strcmp(a, "--handover"))
            g_options.handover = true;
        else if (!strcmp(a, "--crash"))
            g_options.crash = true;
        else if (!strcmp(a, "--mac") && i + 1 < argc && g_login.positionals == 0) {
            g_options.mac = true;
            g_login.take(argc, argv, ++i);
        } else if (!strcmp(a, "--fetch") && i + 1 < argc)
            g_options.fetch = argv[++i];
        else if (!strcmp(a, "--legacy"))
            g_options.legacy = true;
        else if (!strcmp(a, "--via-message"))
            g_options.viaMessage = true;
        else if (!strcmp(a, "--gz"))
            g_options.gz = true;
        else if (!strcmp(a, "--sink") && i + 1 < argc)
            g_options.sink = argv[++i];
        else if (!strcmp(a, "--out") && i + 1 < argc)
            g_options.out = argv[++i];
        else if (!g_login.take(argc, argv, i))
            return false;
    }
    return g_login.complete();
}

} // namespace

int main(int argc, char** argv) {
    if (!parse(argc, argv)) {
        logStream << "usage: linkcheck [--port N] [--idle SECONDS] [--handover [--stay SECONDS]] "
                     "[--crash] [--fetch NAME [--via-message] [--gz] [--sink memory|file|gzip] "
                     "[--out PATH]] HOST|--mac MAC USER PASSWORD"
                  << endl;
        return 1;
    }
    startProgramServices();
    addTimer(WATCHDOG_MS, new Call(onWatchdog), nullptr, false);
    if (g_options.child) {
        int code = runChild();
        if (code >= 0)
            return code;
    } else {
        Connection* connection = createConnection(g_options.mac);
        connection->addListener(new Call(onConnectionState));
        connection->connect(g_login.host, g_login.port);
    }
    for (;;)
        processNextMessage();
}
