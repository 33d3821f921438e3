// progcheck as a parent process: logs in to the device, fetches its file
// list "list" and hands the live session to "tolvex -" as Open In New Window
// does: the request carries the connection (the socket shared for the
// child), the session proxy's keys, the list's bytes and the login. Over
// the legacy secure layer it logs in with the challenge and fetches on the
// link's file channel, as the connect window does there.
#include <winsock2.h>
#include <windows.h>

#include "hand_over_parent.h"

#include "app/connect_sequence.h"
#include "app/request.h"
#include "app/session_start.h"
#include "base/stream.h"
#include "crypto/md5.h"
#include "data/login_info.h"
#include "link/connection.h"
#include "app/descriptor_cache.h"
#include "link/fetch_sink.h"
#include "link/file_fetcher.h"
#include "link/handler.h"
#include "link/handover.h"
#include "link/legacy_proxy.h"
#include "link/looper.h"
#include "link/session_proxy.h"
#include "uik/timer.h"
#include "widget_gui.h"

#include "common/login_options.h"

#include <stdint.h>

namespace {

string g_user, g_password;
bool g_legacy = false;
kx::message g_identity;
int g_state = 0; // 0 waiting, 1 done, -1 failed
std::string g_failure;

void failWith(std::string const& text) {
    g_state = -1;
    g_failure = text;
}

void onLogin(IBase* event) {
    if (asLoginEvent(event)->ok())
        g_state = 1;
    else
        failWith("the login failed");
}

// The legacy challenge login: command 4 to [13, 4] gives a challenge, the
// answer is 0 and MD5(0, password, challenge); the identity reply follows.
kx::raw_id const LEGACY_CHALLENGE(0x30000009);
kx::raw_id const LEGACY_RESPONSE(0x3000000a);
unsigned int const LEGACY_CHALLENGE_COMMAND = 4;
unsigned int const LEGACY_RESPONSE_COMMAND = 1;

void onLegacyIdentity(IBase* event) {
    g_identity = asMessageEvent(event)->getMessage();
    if (isError(g_identity, nullptr, nullptr))
        failWith("the legacy identity request failed");
    else
        g_state = 1;
}

void onLegacyLogin(IBase* event) {
    if (isError(asMessageEvent(event)->getMessage(), nullptr, nullptr)) {
        failWith("the legacy login failed");
        return;
    }
    kx::message ask;
    getGlobalHandler()->request(identity::IDENTITY_COMMAND, identity::IDENTITY_PATH, ask,
                                new Call(onLegacyIdentity), 10000);
}

void onLegacyChallenge(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    if (isError(reply, nullptr, nullptr) || !reply.hasValue(LEGACY_CHALLENGE)) {
        failWith("no legacy challenge");
        return;
    }
    vector<unsigned char> challenge = reply.getRaw(LEGACY_CHALLENGE);
    Md5 md5;
    unsigned char zero = 0;
    md5.update(&zero, 1);
    md5.update(reinterpret_cast<unsigned char const*>(g_password.c_str()), g_password.size());
    md5.update(challenge.data(), challenge.size());
    string digest = md5.finish();
    vector<unsigned char> response(1, 0);
    unsigned char const* d = reinterpret_cast<unsigned char const*>(digest.c_str());
    response.insert(response.end(), d, d + digest.length());
    kx::message login;
    login.setString(kx::string_id(0x20000001), g_user);
    login.setRaw(LEGACY_CHALLENGE, challenge);
    login.setRaw(LEGACY_RESPONSE, response);
    getGlobalHandler()->request(LEGACY_RESPONSE_COMMAND, identity::IDENTITY_PATH, login,
                                new Call(onLegacyLogin), 10000);
}

void startLegacyLogin(IBase*) {
    installLegacyProxy();
    kx::message ask;
    getGlobalHandler()->request(LEGACY_CHALLENGE_COMMAND, identity::IDENTITY_PATH, ask,
                                new Call(onLegacyChallenge), 10000);
}

void onConnection(IBase* event) {
    ConnectionEvent* state = asConnectionEvent(event);
    if (state->getState() == CONNECTION_UP) {
        if (g_legacy)
            addTimer(0, new Call(startLegacyLogin), nullptr, false);
        else
            getLogin()->login(g_user, g_password, new Call(onLogin));
    } else if (g_state == 0) {
        failWith("connection: " + std::string(state->getText().c_str()));
    }
}

// Runs the loop until the step is done or failed.
bool waitStep(char const* what, int limitMs) {
    g_state = 0;
    if (!wgui::pump([] { return g_state != 0; }, limitMs))
        failWith(std::string(what) + ": no outcome in time");
    return g_state == 1;
}

Reference<IFileFetcher> g_fetcher;

void onFetchStep(IBase*) {
    if (!g_fetcher->isDone())
        return;
    if (g_fetcher->hasError())
        failWith("list: " + std::string(g_fetcher->getError().c_str()));
    else
        g_state = 1;
}

} // namespace

bool handOverToProgram(HandOver const& h, PROCESS_INFORMATION& child, std::string& failure) {
    g_user = h.user.c_str();
    g_password = h.password.c_str();
    g_legacy = h.legacy;
    Connection* connection = createConnection(false);
    connection->addListener(new Call(onConnection));
    connection->connect(h.host.c_str(), h.port);
    if (!waitStep("login", 30000)) {
        failure = g_failure;
        return false;
    }
    Reference<IMemorySink> list(createMemorySink(LIST_FETCH_LIMIT));
    // The fetcher the connect window would take for this link.
    g_fetcher = g_legacy ? createFileFetcher(connection) : createMessageFileFetcher();
    g_fetcher->start(list, "list", false, new Call(onFetchStep));
    bool fetched = waitStep("list", 30000);
    g_fetcher->detach();
    g_fetcher = nullptr;
    if (!fetched) {
        failure = g_failure;
        return false;
    }

    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, &inherit, 0);
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    std::string line = "\"" + h.program + "\" -";
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = readEnd;
    startup.hStdOutput = h.log;
    startup.hStdError = h.log;
    BOOL started = CreateProcessA(h.program.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &child);
    CloseHandle(readEnd);
    if (!started) {
        CloseHandle(writeEnd);
        failure = "could not start " + line;
        return false;
    }
    kx::message description = connection->describe();
    SOCKET s = static_cast<SOCKET>(description.getU64(conn::CONN_SOCKET, 0));
    WSAPROTOCOL_INFOA info;
    if (WSADuplicateSocketA(s, child.dwProcessId, &info) == 0) {
        unsigned char const* bytes = reinterpret_cast<unsigned char const*>(&info);
        description.setRaw(conn::CONN_SHARED_SOCKET,
                           vector<unsigned char>(bytes, bytes + sizeof info));
    }
    kx::message request;
    std::string address = h.host + ":" + std::to_string(h.port);
    request.setString(req::REQ_CONNECT_TO, address.c_str());
    request.setString(req::REQ_LOGIN, g_user);
    request.setString(req::REQ_PASSWORD, g_password);
    // The identity the login read, as the connect window merges it: the
    // legacy login read the identity itself, the secure one into the login
    // information and the device globals. Without the user's policy the
    // child would grant no rights.
    if (g_legacy) {
        mergeLoginReply(request, g_identity);
    } else {
        request.setString(identity::NAME, boardName);
        request.setString(identity::ARCH, boardArch);
        if (getLogin()->hasPolicy())
            request.setU32(identity::POLICY, getLogin()->getPolicy());
    }
    request.setMessage(handover::SESSION_CONNECTION, description);
    request.setMessage(handover::SESSION_PROXY_STATE, getLooper()->getProxy()->saveState());
    request.setBool(handover::SESSION_LEGACY, g_legacy);
    request.setRaw(req::REQ_DESCRIPTOR_LIST, list->bytes());
    bool written = writeRequestToPipe(writeEnd, request);
    CloseHandle(writeEnd);
    // Nothing here reads the link any more; this process's handle of the
    // socket stays open until it ends.
    char const* pairs[4];
    connection->handOver(pairs, true);
    if (!written)
        failure = "the request did not reach the program";
    return written;
}
