// The hand-over of a session to a child process (see handover.h). The socket
// is shared with the child for its process id (WSADuplicateSocketA); the
// child prefers that over the inherited socket number, which stays in the
// description beside it. The parent's own handle would keep the device's
// session alive after the child closed the link, so the parent closes it as
// soon as the child has taken the connection, or has ended.
#include <winsock2.h>
#include <windows.h>

#include "link/handover.h"

#include "base/stream.h"
#include "link/connection.h"
#include "link/legacy_proxy.h"
#include "link/looper.h"
#include "link/session_proxy.h"
#include "uik/timer.h"

#include <stdint.h>

namespace {

// A request larger than this is not one the program wrote.
unsigned int const MAX_REQUEST = 16u << 20;
// How often the parent looks whether the child has taken the connection.
unsigned int const TAKEN_POLL_MS = 50;

// Holds the parent's handle of a handed-over socket until the child has
// signalled that it took the connection, or has ended, and then closes it.
class SocketRelease : public EventListener {
public:
    SocketRelease(SOCKET socket, HANDLE taken, HANDLE child)
        : m_socket(socket), m_taken(taken), m_child(child) {}

    ~SocketRelease() override { closeAll(); }

    void onEvent(IBase*) override {
        HANDLE waits[2] = {m_child, m_taken};
        DWORD count = m_taken ? 2 : 1;
        if (WaitForMultipleObjects(count, waits, FALSE, 0) == WAIT_TIMEOUT)
            return;
        closeAll();
        removeTimer(this, nullptr);
    }

private:
    void closeAll() {
        if (m_socket != INVALID_SOCKET)
            closesocket(m_socket);
        m_socket = INVALID_SOCKET;
        if (m_taken)
            CloseHandle(m_taken);
        m_taken = nullptr;
        if (m_child)
            CloseHandle(m_child);
        m_child = nullptr;
    }

    SOCKET m_socket;
    HANDLE m_taken;
    HANDLE m_child;
};

// An event for the child to signal, and its handle in the child; null when
// the event could not be made or given to the child.
HANDLE makeTakenSignal(HANDLE child, unsigned long long& childHandle) {
    HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE inChild = nullptr;
    if (taken && DuplicateHandle(GetCurrentProcess(), taken, child, &inChild, EVENT_MODIFY_STATE,
                                 FALSE, 0)) {
        childHandle = reinterpret_cast<uintptr_t>(inChild);
        return taken;
    }
    logStream << "WARNING: no signal for the child err=" << (unsigned int)GetLastError() << endl;
    if (taken)
        CloseHandle(taken);
    return nullptr;
}

// Tells the parent that this process holds the connection now.
void signalTaken(kx::message& request) {
    if (!request.hasValue(handover::SESSION_TAKEN_SIGNAL))
        return;
    HANDLE taken =
        reinterpret_cast<HANDLE>(uintptr_t(request.getU64(handover::SESSION_TAKEN_SIGNAL)));
    request.removeValue(handover::SESSION_TAKEN_SIGNAL);
    SetEvent(taken);
    CloseHandle(taken);
}

bool writeAll(HANDLE pipe, void const* bytes, unsigned int n) {
    char const* p = static_cast<char const*>(bytes);
    while (n > 0) {
        DWORD written = 0;
        if (!WriteFile(pipe, p, n, &written, nullptr) || written == 0)
            return false;
        p += written;
        n -= written;
    }
    return true;
}

bool readAll(HANDLE pipe, void* bytes, unsigned int n) {
    char* p = static_cast<char*>(bytes);
    while (n > 0) {
        DWORD got = 0;
        if (!ReadFile(pipe, p, n, &got, nullptr) || got == 0)
            return false;
        p += got;
        n -= got;
    }
    return true;
}

string programPath(char const* program) {
    if (program)
        return program;
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    return string(path, n < sizeof path ? n : 0);
}

// The description with the socket shared for the child.
kx::message describeFor(Connection* connection, DWORD childId) {
    kx::message description = connection->describe();
    SOCKET s = static_cast<SOCKET>(description.getU64(conn::CONN_SOCKET, 0));
    WSAPROTOCOL_INFOA info;
    if (WSADuplicateSocketA(s, childId, &info) == 0) {
        unsigned char const* bytes = reinterpret_cast<unsigned char const*>(&info);
        description.setRaw(conn::CONN_SHARED_SOCKET,
                           vector<unsigned char>(bytes, bytes + sizeof info));
    } else {
        logStream << "WARNING: socket not shared with the child err=" << WSAGetLastError() << endl;
    }
    return description;
}

} // namespace

bool handOverSession(char const* program, kx::message const& request) {
    Connection* connection = getConnection();
    if (!connection) {
        logStream << "ERROR: no session to hand over" << endl;
        return false;
    }
    SECURITY_ATTRIBUTES inherit = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        logStream << "ERROR: no pipe for the child err=" << (unsigned int)GetLastError() << endl;
        return false;
    }
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    string commandLine = "\"" + programPath(program) + "\" -";
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = readEnd;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child;
    ZeroMemory(&child, sizeof child);
    BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &child);
    CloseHandle(readEnd);
    if (!started) {
        logStream << "ERROR: could not start " << commandLine
                  << " err=" << (unsigned int)GetLastError() << endl;
        CloseHandle(writeEnd);
        return false;
    }
    kx::message handed(request);
    kx::message description = describeFor(connection, child.dwProcessId);
    handed.setMessage(handover::SESSION_CONNECTION, description);
    ISessionProxy* proxy = getLooper()->getProxy();
    handed.setMessage(handover::SESSION_PROXY_STATE, proxy->saveState());
    handed.setBool(handover::SESSION_LEGACY, isLegacyProxy(proxy));
    unsigned long long childSignal = 0;
    HANDLE taken = makeTakenSignal(child.hProcess, childSignal);
    if (taken)
        handed.setU64(handover::SESSION_TAKEN_SIGNAL, childSignal);
    vector<unsigned char> bytes;
    bool ok = handed.flatten(bytes);
    unsigned int length = bytes.size();
    ok = ok && writeAll(writeEnd, &length, sizeof length) &&
         writeAll(writeEnd, bytes.data(), length);
    CloseHandle(writeEnd);
    CloseHandle(child.hThread);
    if (!ok) {
        logStream << "ERROR: could not hand the session to the child" << endl;
        if (taken)
            CloseHandle(taken);
        CloseHandle(child.hProcess);
        return false;
    }
    // Nothing of this process may read or write the socket any more; its
    // handle goes once the child holds the connection.
    char const* pairs[4];
    connection->handOver(pairs, true);
    SOCKET s = static_cast<SOCKET>(description.getU64(conn::CONN_SOCKET, INVALID_SOCKET));
    addTimer(TAKEN_POLL_MS, new SocketRelease(s, taken, child.hProcess), nullptr, true);
    releaseLooper();
    releaseConnection();
    return true;
}

bool readHandedOverRequest(kx::message& request) {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    unsigned int length = 0;
    if (!readAll(in, &length, sizeof length) || length == 0 || length > MAX_REQUEST) {
        logStream << "ERROR: no request on standard input" << endl;
        return false;
    }
    vector<unsigned char> bytes(length);
    if (!readAll(in, bytes.data(), length) || !request.unflatten(bytes.data(), length, 0)) {
        logStream << "ERROR: broken request on standard input" << endl;
        return false;
    }
    return true;
}

bool startHandedOverSession(kx::message& request) {
    if (!request.hasValue(handover::SESSION_CONNECTION))
        return false;
    kx::message description(request.getMessage(handover::SESSION_CONNECTION));
    request.removeValue(handover::SESSION_CONNECTION);
    if (!createConnection(description))
        return false;
    signalTaken(request);
    if (request.getBool(handover::SESSION_LEGACY, false))
        installLegacyProxy();
    if (request.hasValue(handover::SESSION_PROXY_STATE)) {
        kx::message state(request.getMessage(handover::SESSION_PROXY_STATE));
        request.removeValue(handover::SESSION_PROXY_STATE);
        getLooper()->getProxy()->restoreState(state);
    }
    return true;
}
