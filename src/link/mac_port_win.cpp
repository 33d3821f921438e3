// The MAC transport's Windows port (see mac_connection.h): a UDP socket
// whose read notices arrive as WM_APP + 1 on a hidden window, broadcasts to
// port 20561, and the adapter list of the IP helper (adapter_list_win.cpp).
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "base/stream.h"
#include "link/adapter_list.h"
#include "link/mac_connection.h"
#include "link/mac_header.h"
#include "link/shared_socket_win.h"
#include "uik/window.h"

#include <string.h>

namespace {

// The window message WSAAsyncSelect posts for this socket; the hidden window turns it into a call
// to onSocketEvent.
unsigned int const SOCKET_NOTICE = WM_APP + 1;

class WinsockMacPort : public IMacPort {
public:
    // Winsock is started before any socket call, and the hidden window must exist before watch can
    // route notices to it.
    WinsockMacPort() : m_owner(nullptr), m_socket(INVALID_SOCKET) {
        WSADATA data;
        WSAStartup(MAKEWORD(1, 1), &data);
        m_window = createNullWindow(SOCKET_NOTICE,
                                    createMemberListener(this, &WinsockMacPort::onSocketEvent));
    }

    ~WinsockMacPort() override {
        close();
        if (m_window)
            m_window->destroy();
    }

    void setOwner(IMacPortOwner* owner) override { m_owner = owner; }

    bool queryAdapters(vector<MacAdapterInfo>& adapters) override {
        return queryIPv4Adapters(adapters);
    }

    // Any previous socket is closed first. Binding a zeroed sockaddr_in means any local address
    // and an ephemeral port. A failure after socket() returns with the socket kept but unwatched,
    // so isOpen reports true while no notices come.
    void open() override {
        close();
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        if (m_socket == INVALID_SOCKET)
            return;
        BOOL yes = TRUE;
        if (setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char const*>(&yes),
                       sizeof yes) != 0) {
            logStream << "could not make socket broadcast" << endl;
            return;
        }
        sockaddr_in any;
        memset(&any, 0, sizeof any);
        any.sin_family = AF_INET;
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
            logStream << "could not bind socket" << endl;
            return;
        }
        watch(true);
    }

    // Notices are turned off before closesocket, so the owner gets none for a closed handle.
    void close() override {
        if (m_socket == INVALID_SOCKET)
            return;
        watch(false);
        closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }

    // The handle is dropped without closesocket and the window is destroyed, so this port posts no
    // more notices. Later watch calls do nothing without a window.
    void forget() override {
        if (m_socket != INVALID_SOCKET)
            watch(false);
        m_socket = INVALID_SOCKET;
        if (m_window)
            m_window->destroy();
        m_window = nullptr;
    }

    bool isOpen() override { return m_socket != INVALID_SOCKET; }

    // address is already in network order and is used as is; only the port is converted with
    // htons.
    int sendTo(unsigned int address, unsigned char const* data, unsigned int length) override {
        sockaddr_in to;
        memset(&to, 0, sizeof to);
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<u_short>(MAC_PORT));
        to.sin_addr.s_addr = address;
        return sendto(m_socket, reinterpret_cast<char const*>(data), static_cast<int>(length), 0,
                      reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

    // WSAAsyncSelect leaves the socket non-blocking. With nothing waiting, recvfrom fails, and the
    // -1 ends the caller's read loop. The sender's address is not used.
    int receive(unsigned char* buffer, unsigned int size) override {
        sockaddr_in from;
        int fromLength = sizeof from;
        int n = recvfrom(m_socket, reinterpret_cast<char*>(buffer), static_cast<int>(size), 0,
                         reinterpret_cast<sockaddr*>(&from), &fromLength);
        return n == SOCKET_ERROR ? -1 : n;
    }

    unsigned long long handle() override { return static_cast<unsigned long long>(m_socket); }

    // The socket comes from the description through takeDescribedSocket and is watched like one
    // made by open.
    void adopt(kx::message const& description) override {
        close();
        m_socket = takeDescribedSocket(description);
        watch(true);
    }

private:
    // Turning off passes no window and no events, which cancels the socket's notices.
    void watch(bool on) {
        if (m_socket == INVALID_SOCKET || !m_window)
            return;
        WSAAsyncSelect(m_socket, on ? reinterpret_cast<HWND>(m_window->getHandle()) : nullptr,
                       on ? SOCKET_NOTICE : 0, on ? FD_READ : 0);
    }

    // Notices after close, or before an owner is set, are dropped. The error part of lParam is
    // passed on, and it is 0 when data waits.
    void onSocketEvent(IBase* event) {
        if (m_socket == INVALID_SOCKET || !m_owner)
            return;
        LParam notice = asMsgEvent(event)->getLParam();
        m_owner->onSocketNotice(WSAGETSELECTERROR(notice));
    }

    Reference<IWindow> m_window;
    IMacPortOwner* m_owner;
    SOCKET m_socket;
};

} // namespace

// The caller holds the returned port.
IMacPort* createPlatformMacPort() {
    return new WinsockMacPort;
}
