// The hand-over of a session to a child process (see handover.h). The socket
// is shared with the child for its process id (WSADuplicateSocketA); the
// child prefers that over the inherited socket number, which stays in the
// description beside it. The parent's own handle would keep the device's
// session alive after the child closed the link, so the parent closes it as
// soon as the child has taken the connection, or has ended.
#include <winsock2.h>
#include <windows.h>

#include "link/handover.h"
#include "link/handover_record.h"

#include "base/child_process_win.h"
#include "base/stream.h"
#include "link/connection.h"
#include "link/legacy_proxy.h"
#include "link/looper.h"
#include "link/session_proxy.h"
#include "uik/timer.h"

#include <stddef.h>
#include <stdint.h>

namespace {

// The hand-over's raw parts on both word sizes: the shared socket's protocol
// record goes as its bytes, and the socket and the event handle travel as
// 64-bit numbers, which hold a handle of either width.
static_assert(sizeof(WSAPROTOCOL_INFOA) == 372 && offsetof(WSAPROTOCOL_INFOA, szProtocol) == 116,
              "the shared socket's protocol record");
static_assert(sizeof(HANDLE) == sizeof(void*) && sizeof(SOCKET) == sizeof(void*) &&
                  sizeof(void*) <= sizeof(unsigned long long),
              "handles travel as 64-bit numbers");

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

// A pipe end as the record's source or sink. A write end closed by the other
// side reads as the end of the input.
class PipeEnd : public RecordSource, public RecordSink {
public:
    explicit PipeEnd(HANDLE pipe) : m_pipe(pipe) {}

    int read(void* bytes, unsigned int n, unsigned int& error) override {
        DWORD got = 0;
        if (ReadFile(m_pipe, bytes, n, &got, nullptr))
            return (int)got;
        error = GetLastError();
        return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : -1;
    }

    int write(void const* bytes, unsigned int n, unsigned int& error) override {
        DWORD wrote = 0;
        if (WriteFile(m_pipe, bytes, n, &wrote, nullptr))
            return (int)wrote;
        error = GetLastError();
        return -1;
    }

private:
    HANDLE m_pipe;
};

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

bool handOverSession(char const* program, kx::message const& request, bool keepLooper) {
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
    // Its standard handles are all the child inherits: the session's
    // socket reaches it duplicated for it alone, and no other live socket
    // or pipe of this process goes along.
    HANDLE const standard[] = {startup.hStdInput, startup.hStdOutput, startup.hStdError};
    bool started = startChildProcess(nullptr, commandLine.data(), startup, standard, 3, 0, child);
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
    bool ok = writeRequestToPipe(writeEnd, handed);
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
    if (!keepLooper)
        releaseLooper();
    releaseConnection();
    return true;
}

bool readHandedOverRequest(kx::message& request) {
    PipeEnd in(GetStdHandle(STD_INPUT_HANDLE));
    return readHandOverRecord(in, request);
}

bool writeRequestToPipe(void* pipe, kx::message const& request) {
    PipeEnd out(pipe);
    return writeHandOverRecord(out, request);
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
