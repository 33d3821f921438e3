// The TCP transport: name resolution on a worker thread, a non-blocking
// socket driven by window-message notices (WM_APP + 1 on two hidden
// windows), output that waits for FD_WRITE when the socket does not take it,
// the description and attach of the hand-over, and the connection factories.
//
// The notices are chosen once, when the link comes up: every change of them
// is a round trip to the system (under Wine, to its server), and asking for
// FD_WRITE on a socket with room posts a notice at once. Output goes out
// straight from send(); FD_WRITE comes again only after a send that would
// have blocked, which is exactly when the rest of the output may go.
//
// A send that finds the link broken does not report it there: the caller of
// send() (a login step, a window starting up) is on the stack, and the
// closed report lets its owners end the session and destroy windows. The
// socket is closed at once; the report follows from the message loop, as a
// notice of the socket's own.
//
// A reset says "connection was reset" however it arrives: as the error of a
// notice, from a read, or behind an end of stream whose notice came without
// an error.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "base/stream.h"
#include "link/connection.h"
#include "link/crash_handler.h"
#include "link/mac_connection.h"
#include "link/shared_socket_win.h"
#include "uik/window.h"

#include <stdio.h>

namespace {

unsigned int const SOCKET_NOTICE = WM_APP + 1;
unsigned int const DEFAULT_PORT = 8291;
// One receive takes up to this much: a load batch of tens of kilobytes then
// comes in a few reads (each a round of notices and system calls) instead of
// one read per 4 KiB.
unsigned int const READ_SIZE = 0x10000;
long const NOTICES_UP = FD_READ | FD_WRITE | FD_CLOSE;
char const* const PEER_CLOSED_TEXT = "peer closed connection";

bool isReset(int error) {
    return error == WSAECONNRESET || error == WSAECONNABORTED;
}

// What a failed read or send of the socket means for the link.
string brokenLinkText(int error) {
    return isReset(error) ? Connection::socketErrorText(WSAECONNRESET) : string(PEER_CLOSED_TEXT);
}

// What the resolver thread needs: it touches nothing of the connection.
struct Resolution {
    HWND window;
    string host;
    unsigned int port;
};

DWORD WINAPI resolverThread(void* argument) {
    Resolution* job = static_cast<Resolution*>(argument);
    char port[20];
    snprintf(port, sizeof port, "%u", job->port);
    addrinfo hints;
    ZeroMemory(&hints, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    if (getaddrinfo(job->host.c_str(), port, &hints, &list) != 0)
        list = nullptr;
    if (!PostMessageA(job->window, SOCKET_NOTICE, 0, reinterpret_cast<LPARAM>(list)) && list)
        freeaddrinfo(list);
    delete job;
    return 0;
}

void startWinsock() {
    WSADATA data;
    WSAStartup(MAKEWORD(1, 1), &data);
}

class TcpConnection : public Connection {
public:
    TcpConnection()
        : m_socket(INVALID_SOCKET), m_connecting(true), m_closing(false), m_port(DEFAULT_PORT) {
        m_socketWindow = createNullWindow(
            SOCKET_NOTICE, createMemberListener(this, &TcpConnection::onSocketEvent));
        m_resolverWindow =
            createNullWindow(SOCKET_NOTICE, createMemberListener(this, &TcpConnection::onResolved));
    }

    ~TcpConnection() override {
        // The socket stays open: close has closed it, or a child process
        // has taken it over.
        dropWindows();
    }

    string getAddress() override { return m_host; }
    unsigned int getPort() override { return m_port; }

    void connect(string const& address, unsigned int port) override {
        m_host = address;
        if (port != 0)
            m_port = port;
        m_closing = false;
        beginLink();
        startWinsock();
        if (!m_resolverWindow)
            return;
        // The thread's reference travels with the posted result.
        addRef();
        Resolution* job = new Resolution{windowHandle(m_resolverWindow), m_host, m_port};
        HANDLE thread = CreateThread(nullptr, 0, resolverThread, job, 0, nullptr);
        if (!thread) {
            delete job;
            release();
            setState(CONNECTION_CLOSED, "could not resolve " + m_host);
            return;
        }
        CloseHandle(thread);
    }

    void close(bool wait, string const& reason) override {
        m_closing = true;
        m_lostReason = string();
        if (wait && !outputBuffer().empty())
            return;
        Reference<Connection> self(this);
        closeSocket();
        setState(CONNECTION_CLOSED, reason);
    }

    kx::message describe() override {
        kx::message description;
        description.setString(conn::CONN_ADDRESS, m_host);
        description.setU32(conn::CONN_PORT, m_port);
        description.setU64(conn::CONN_SOCKET, static_cast<unsigned long long>(m_socket));
        description.setBool(conn::CONN_IS_MAC, false);
        return description;
    }

    void send(unsigned int channel, unsigned char const* data, unsigned int length) override {
        if (m_socket == INVALID_SOCKET || m_closing || !m_lostReason.empty())
            return;
        bool wasEmpty = outputBuffer().empty();
        sendFramed(channel, data, length);
        // With output already waiting, the socket had no room: FD_WRITE
        // sends it all when room comes.
        if (wasEmpty && !m_connecting)
            flush();
    }

    void handOver(char const** pairs, bool detach) override {
        static char file[8];
        static char port[8];
        snprintf(file, sizeof file, "%d", static_cast<int>(m_socket));
        snprintf(port, sizeof port, "%d", static_cast<int>(m_port));
        pairs[0] = "rfile";
        pairs[1] = file;
        pairs[2] = "rport";
        pairs[3] = port;
        if (!detach)
            return;
        watch(0);
        forgetCrashReportSocket(m_socket);
        dropWindows();
    }

    void attach(kx::message const& description) override {
        m_host = description.getString(conn::CONN_ADDRESS);
        m_port = description.getU32(conn::CONN_PORT, 0);
        m_closing = false;
        beginLink();
        startWinsock();
        m_socket = takeDescribedSocket(description);
        setCrashReportSocket(m_socket);
        m_connecting = false;
        // The first FD_WRITE sends what was queued before the attach.
        watch(NOTICES_UP);
    }

private:
    static HWND windowHandle(IWindow* window) {
        return reinterpret_cast<HWND>(window->getHandle());
    }

    void watch(long events) {
        if (m_socket == INVALID_SOCKET || !m_socketWindow)
            return;
        WSAAsyncSelect(m_socket, events ? windowHandle(m_socketWindow) : nullptr,
                       events ? SOCKET_NOTICE : 0, events);
    }

    void dropWindows() {
        if (m_socketWindow)
            m_socketWindow->destroy();
        if (m_resolverWindow)
            m_resolverWindow->destroy();
        m_socketWindow = nullptr;
        m_resolverWindow = nullptr;
    }

    void onResolved(IBase* event) {
        addrinfo* list = reinterpret_cast<addrinfo*>(asMsgEvent(event)->getLParam());
        if (refCount() == 1) {
            // Everybody else let go while the name was looked up.
            if (list)
                freeaddrinfo(list);
            release();
            return;
        }
        release();
        if (!list) {
            setState(CONNECTION_CLOSED, "could not resolve " + m_host);
            return;
        }
        m_socket = socket(list->ai_family, list->ai_socktype, list->ai_protocol);
        if (m_socket == INVALID_SOCKET) {
            int error = WSAGetLastError();
            logStream << "couldn't make a socket" << endl;
            freeaddrinfo(list);
            // The owner waits for an outcome: it gets one.
            setState(CONNECTION_CLOSED, socketErrorText(error));
            return;
        }
        u_long nonBlocking = 1;
        ioctlsocket(m_socket, FIONBIO, &nonBlocking);
        watch(FD_CONNECT);
        int result = ::connect(m_socket, list->ai_addr, static_cast<int>(list->ai_addrlen));
        freeaddrinfo(list);
        if (result == SOCKET_ERROR) {
            int error = WSAGetLastError();
            if (error != WSAEWOULDBLOCK) {
                closesocket(m_socket);
                m_socket = INVALID_SOCKET;
                setState(CONNECTION_CLOSED, socketErrorText(error));
            }
        }
    }

    void onSocketEvent(IBase* event) {
        // Listeners told from here may let the connection go.
        Reference<Connection> self(this);
        // The notice closeFromLoop posted (the socket is closed by then).
        if (!m_lostReason.empty()) {
            string reason(m_lostReason);
            close(false, reason);
            return;
        }
        if (m_socket == INVALID_SOCKET)
            return;
        LParam notice = asMsgEvent(event)->getLParam();
        int error = WSAGETSELECTERROR(notice);
        int events = WSAGETSELECTEVENT(notice);
        if (error != 0) {
            close(false, isReset(error) ? brokenLinkText(error) : socketErrorText(error));
            return;
        }
        if (events & FD_CONNECT) {
            setCrashReportSocket(m_socket);
            m_connecting = false;
            // The first FD_WRITE sends what was queued while connecting.
            watch(NOTICES_UP);
            setState(CONNECTION_UP, string());
            return;
        }
        if (events & FD_CLOSE) {
            close(false, endOfStreamText());
            return;
        }
        if (events & FD_READ)
            readSocket();
        if ((events & FD_WRITE) && m_socket != INVALID_SOCKET)
            flush();
    }

    // Appends what the socket holds to the input and gives recv's result;
    // on an error or an end the input is left as it was.
    int receive() {
        vector<unsigned char>& input = inputBuffer();
        unsigned int old = input.size();
        input.resize(old + READ_SIZE);
        int n = recv(m_socket, reinterpret_cast<char*>(input.data() + old),
                     static_cast<int>(READ_SIZE), 0);
        input.resize(old + (n > 0 ? static_cast<unsigned int>(n) : 0));
        return n;
    }

    void readSocket() {
        int n = receive();
        if (n == SOCKET_ERROR) {
            int error = WSAGetLastError();
            if (error == WSAEWOULDBLOCK)
                return;
            logStream << "error while reading err=" << error << endl;
            if (isReset(error))
                close(false, brokenLinkText(error));
            return;
        }
        if (n == 0) {
            // The peer shut its side (or reset it): nothing more will come.
            close(false, streamEndText());
            return;
        }
        demux();
    }

    void flush() {
        vector<unsigned char>& output = outputBuffer();
        // What left is dropped once at the end: dropping it after each
        // partial send moved all the rest every time.
        unsigned int sent = 0;
        while (sent < output.size()) {
            int n = ::send(m_socket, reinterpret_cast<char const*>(output.data() + sent),
                           static_cast<int>(output.size() - sent), 0);
            if (n == SOCKET_ERROR) {
                int error = WSAGetLastError();
                if (error == WSAEWOULDBLOCK)
                    break;
                output.clear();
                logStream << "ERROR: while sending err=" << error << endl;
                closeFromLoop(brokenLinkText(error));
                return;
            }
            sent += static_cast<unsigned int>(n);
        }
        output.erase(output.begin(), output.begin() + sent);
        if (output.empty() && m_closing)
            close(false, string());
    }

    // The link broke inside a send: the socket goes now (a connection let
    // go before the report would otherwise keep it open for good), and the
    // report with the reason follows from the message loop.
    void closeFromLoop(string const& reason) {
        closeSocket();
        m_lostReason = reason;
        // Without a window to post to, a late report beats none.
        if (!m_socketWindow || !PostMessageA(windowHandle(m_socketWindow), SOCKET_NOTICE, 0, 0))
            close(false, reason);
    }

    void closeSocket() {
        if (m_socket == INVALID_SOCKET)
            return;
        watch(0);
        closesocket(m_socket);
        forgetCrashReportSocket(m_socket);
        m_socket = INVALID_SOCKET;
    }

    // The stream has ended with no error told. Some socket layers (Wine's)
    // report a reset so, as a plain end: a send of no bytes, which a peer's
    // orderly close allows, then meets the reset.
    string streamEndText() {
        if (::send(m_socket, "", 0, 0) == SOCKET_ERROR && isReset(WSAGetLastError()))
            return brokenLinkText(WSAECONNRESET);
        return string(PEER_CLOSED_TEXT);
    }

    // An end of stream whose notice carries no error: what a read finds
    // tells a reset from a close. Bytes still waiting are taken first.
    string endOfStreamText() {
        for (;;) {
            int n = receive();
            if (n == SOCKET_ERROR) {
                int error = WSAGetLastError();
                return error == WSAEWOULDBLOCK ? streamEndText() : brokenLinkText(error);
            }
            if (n == 0)
                return streamEndText();
            demux();
            if (m_socket == INVALID_SOCKET)
                return string(PEER_CLOSED_TEXT);
        }
    }

    Reference<IWindow> m_socketWindow;
    Reference<IWindow> m_resolverWindow;
    SOCKET m_socket;
    bool m_connecting;
    bool m_closing;
    // Set by a send that found the link broken, until the close runs.
    string m_lostReason;
    string m_host;
    unsigned int m_port;
};

} // namespace

Connection* createConnection(bool mac) {
    Connection* connection = mac ? createMacConnection(createPlatformMacPort())
                                 : static_cast<Connection*>(new TcpConnection);
    setCurrentConnection(connection);
    return connection;
}

Connection* createConnection(kx::message const& description) {
    bool mac = description.getBool(conn::CONN_IS_MAC, false);
    Connection* connection = mac ? createMacConnection(createPlatformMacPort())
                                 : static_cast<Connection*>(new TcpConnection);
    setCurrentConnection(connection);
    connection->attach(description);
    return connection;
}
