// The hand-over of a session to a child process (see handover.h). The socket
// is shared with the child for its process id (WSADuplicateSocketA); the
// child prefers that over the inherited socket number, which stays in the
// description beside it.
#include <winsock2.h>
#include <windows.h>

#include "link/handover.h"

#include "base/stream.h"
#include "link/connection.h"
#include "link/looper.h"
#include "link/session_proxy.h"

namespace {

// A request larger than this is not one the program wrote.
unsigned int const MAX_REQUEST = 16u << 20;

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
    handed.setMessage(handover::SESSION_CONNECTION, describeFor(connection, child.dwProcessId));
    handed.setMessage(handover::SESSION_PROXY_STATE, getLooper()->getProxy()->saveState());
    handed.setBool(handover::SESSION_LEGACY, false);
    vector<unsigned char> bytes;
    bool ok = handed.flatten(bytes);
    unsigned int length = bytes.size();
    ok = ok && writeAll(writeEnd, &length, sizeof length) &&
         writeAll(writeEnd, bytes.data(), length);
    CloseHandle(writeEnd);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    if (!ok) {
        logStream << "ERROR: could not hand the session to the child" << endl;
        return false;
    }
    // Nothing of this process may read or write the socket any more.
    char const* pairs[4];
    connection->handOver(pairs, true);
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
    if (request.getBool(handover::SESSION_LEGACY, false))
        logStream << "WARNING: the legacy secure layer is not available" << endl;
    if (request.hasValue(handover::SESSION_PROXY_STATE)) {
        kx::message state(request.getMessage(handover::SESSION_PROXY_STATE));
        request.removeValue(handover::SESSION_PROXY_STATE);
        getLooper()->getProxy()->restoreState(state);
    }
    return true;
}
