// Neighbour discovery: the in-process handler 3 that finds devices on the
// local segments. While a window is subscribed it cycles: sockets open for
// 2.4 s around one 4-byte request (IPv4 broadcast, one connected socket per
// adapter broadcast address, IPv6 all-nodes multicast), then 30 to 33 s
// with every socket closed. Each announcement heard becomes or replaces the
// row of its (MAC, source address); rows go only on a refresh.
//
// Socket failures go to the log; one reaches the user as well: while the
// IPv4 port cannot be bound (another program holds it), every load page of
// the table carries a status text that says so, and the subscribers are
// told to load again whenever that changes. Malformed datagrams are dropped
// without a word. Everything runs on the main thread: socket
// readiness arrives as message 0x8001 on two null windows.
//
// With TOLVEX_DISCOVERY_LOOPBACK set (the tests and the demo set it) discovery
// keeps to the loopback interface: it listens on 127.0.0.1, asks by the
// loopback broadcast 127.255.255.255 and leaves IPv6 out, so that nothing
// it sends leaves the machine.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "app/discovery.h"
#include "app/discovery_packet.h"
#include "app/program_steps.h"
#include "base/stream.h"
#include "link/adapter_list.h"
#include "link/address_book.h"
#include "link/handler.h"
#include "link/local_handler.h"
#include "uik/timer.h"
#include "uik/window.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

char const* const LOOPBACK_VARIABLE = "TOLVEX_DISCOVERY_LOOPBACK";
// 127.255.255.255, host order.
unsigned int const LOOPBACK_BROADCAST = 0x7FFFFFFFu;

// Set, not empty and not "0".
bool loopbackOnly() {
    char const* value = getenv(LOOPBACK_VARIABLE);
    return value && *value && strcmp(value, "0") != 0;
}

unsigned int const SOCKET_NOTICE = 0x8001;
unsigned int const NO_TIMER = 0xFFFFFFFFu;
unsigned int const LISTEN_MS = 2400;
unsigned int const RESCAN_MS = 30000;
unsigned int const RESCAN_SPREAD_MS = 3000;
unsigned int const BIND_RETRY_MS = 500;
unsigned int const NO_ROW = 0xFFFFFFFFu;

void logSocketError(char const* operation) {
    logStream << operation << ": " << WSAGetLastError() << endl;
}

// What the user is told while the listening port cannot be bound.
string bindFailureText(int error) {
    string port = toString(static_cast<unsigned int>(DISCOVERY_PORT));
    if (error == WSAEADDRINUSE)
        return "another program holds UDP port " + port + ": no neighbours can be found";
    return "cannot listen on UDP port " + port + " (error " +
           toString(static_cast<unsigned int>(error)) + "): no neighbours can be found";
}

void closeSocket(SOCKET& s) {
    if (s == INVALID_SOCKET)
        return;
    closesocket(s);
    s = INVALID_SOCKET;
}

bool makeNonBlocking(SOCKET s) {
    u_long on = 1;
    return ioctlsocket(s, FIONBIO, &on) == 0;
}

bool enableBroadcast(SOCKET s) {
    BOOL on = TRUE;
    return setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char const*>(&on), sizeof on) ==
           0;
}

sockaddr_in ipv4Address(unsigned int networkOrder) {
    sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(DISCOVERY_PORT);
    address.sin_addr.s_addr = networkOrder;
    return address;
}

sockaddr_in6 ipv6Address(unsigned char const* bytes) {
    sockaddr_in6 address;
    memset(&address, 0, sizeof address);
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(DISCOVERY_PORT);
    if (bytes)
        memcpy(&address.sin6_addr, bytes, 16);
    return address;
}

// ff02::1, every node on the link.
unsigned char const ALL_NODES[16] = {0xff, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

// The broadcast address of each IPv4 adapter's first prefix, in adapter
// order; 255.255.255.255 alone when there is none.
vector<unsigned int> getBroadcastAddresses() {
    vector<MacAdapterInfo> adapters;
    vector<unsigned int> addresses;
    if (loopbackOnly())
        addresses.push_back(htonl(LOOPBACK_BROADCAST));
    else if (queryIPv4Adapters(adapters))
        for (MacAdapterInfo const& adapter : adapters)
            if (adapter.hasPrefix)
                addresses.push_back(broadcastOf(adapter.address, adapter.prefixLength));
    if (addresses.empty())
        addresses.push_back(htonl(INADDR_BROADCAST));
    return addresses;
}

class Discovery : public LocalHandler {
public:
    Discovery()
        : LocalHandler(DISCOVERY_ID), m_socket(INVALID_SOCKET), m_socket6(INVALID_SOCKET),
          m_rescanTimer(NO_TIMER), m_listenTimer(NO_TIMER) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_window =
            createNullWindow(SOCKET_NOTICE, createMemberListener(this, &Discovery::onIPv4Notice));
        m_window6 =
            createNullWindow(SOCKET_NOTICE, createMemberListener(this, &Discovery::onIPv6Notice));
        m_rescanListener = createMemberListener(this, &Discovery::onRescanTimer);
        m_listenListener = createMemberListener(this, &Discovery::onListenTimer);
    }

    ~Discovery() override {
        logStream << "~Discovery" << endl;
        stop();
        for (IWindow* window : {m_window.get(), m_window6.get()})
            if (window)
                window->destroy();
        m_window = m_window6 = nullptr;
        WSACleanup();
    }

    void onFirstSubscriber() override { start(); }
    void onLastUnsubscribed() override { stop(); }

    kx::message getAll(kx::message const& request) override {
        kx::message page = LocalHandler::getAll(request);
        if (!m_bindFailure.empty() && !isError(page, nullptr, nullptr))
            page.setStringArray(book::STATUS_TEXTS, vector<string>(1, m_bindFailure));
        return page;
    }

    kx::message onCommand(unsigned int command, kx::message const& request) override {
        if (command != discovery::CMD_REFRESH)
            return LocalHandler::onCommand(command, request);
        refresh();
        return kx::message();
    }

private:
    void start() {
        logStream << " discovery started" << endl;
        if (loopbackOnly())
            logStream << "discovery kept to the loopback interface (" << LOOPBACK_VARIABLE << ")"
                      << endl;
        restart();
    }

    // A new cycle from now in place of the one running, if any: a refresh
    // may have started discovery before the first subscriber came, and a
    // second cycle beside the first would leak its socket and timers.
    void restart() {
        if (m_socket != INVALID_SOCKET) {
            cancelTimer(m_listenTimer);
            endScan(false);
        }
        cancelTimer(m_rescanTimer);
        rescan();
    }

    void stop() {
        logStream << "discovery stopped" << endl;
        closeSockets();
        cancelTimer(m_rescanTimer);
        cancelTimer(m_listenTimer);
    }

    void rescan() {
        logStream << "rescaning" << endl;
        m_rescanTimer = NO_TIMER;
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        if (m_socket == INVALID_SOCKET) {
            logSocketError("socket");
            return;
        }
        makeNonBlocking(m_socket);
        sockaddr_in any = ipv4Address(htonl(loopbackOnly() ? INADDR_LOOPBACK : INADDR_ANY));
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
            int error = WSAGetLastError();
            logSocketError("bind");
            closeSocket(m_socket);
            m_rescanTimer = addTimer(BIND_RETRY_MS, m_rescanListener, nullptr, false);
            tellBindFailure(bindFailureText(error));
            return;
        }
        tellBindFailure(string());
        enableBroadcast(m_socket);
        openAdapterSockets();
        openIPv6Socket();
        WSAAsyncSelect(m_socket, m_window->getHandle(), SOCKET_NOTICE, FD_READ);
        if (m_socket6 != INVALID_SOCKET)
            WSAAsyncSelect(m_socket6, m_window6->getHandle(), SOCKET_NOTICE, FD_READ);
        m_listenTimer = addTimer(LISTEN_MS, m_listenListener, nullptr, false);
        sendRequest();
    }

    // The subscribers load again (and so read the text) only when it changes.
    void tellBindFailure(string const& text) {
        if (text == m_bindFailure)
            return;
        m_bindFailure = text;
        notifyChanged();
    }

    void openAdapterSockets() {
        for (unsigned int broadcast : getBroadcastAddresses()) {
            SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
            if (s == INVALID_SOCKET) {
                logSocketError("socket");
                continue;
            }
            makeNonBlocking(s);
            enableBroadcast(s);
            sockaddr_in to = ipv4Address(broadcast);
            logStream << "connecting to " << IP6Address(broadcast).toString(true) << endl;
            if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
                logSocketError("connect");
                closesocket(s);
                continue;
            }
            m_adapterSockets.push_back(s);
        }
    }

    void openIPv6Socket() {
        if (loopbackOnly())
            return;
        m_socket6 = socket(AF_INET6, SOCK_DGRAM, 0);
        if (m_socket6 == INVALID_SOCKET)
            return;
        makeNonBlocking(m_socket6);
        sockaddr_in6 any = ipv6Address(nullptr);
        if (bind(m_socket6, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
            logSocketError("bind6");
            closeSocket(m_socket6);
            return;
        }
        ipv6_mreq group;
        memset(&group, 0, sizeof group);
        memcpy(&group.ipv6mr_multiaddr, ALL_NODES, 16);
        group.ipv6mr_interface = 0;
        if (setsockopt(m_socket6, IPPROTO_IPV6, IPV6_ADD_MEMBERSHIP,
                       reinterpret_cast<char const*>(&group), sizeof group) != 0) {
            logSocketError("IPV6_ADD_MEMBERSHIP");
            closeSocket(m_socket6);
        }
    }

    void sendRequest() {
        DiscoveryPacket request;
        request.makeRequest();
        char const* bytes = reinterpret_cast<char const*>(request.data);
        sockaddr_in everyone =
            ipv4Address(htonl(loopbackOnly() ? LOOPBACK_BROADCAST : INADDR_BROADCAST));
        if (sendto(m_socket, bytes, request.length, 0, reinterpret_cast<sockaddr*>(&everyone),
                   sizeof everyone) == SOCKET_ERROR)
            perror("sendto old");
        for (SOCKET s : m_adapterSockets)
            if (send(s, bytes, request.length, 0) == SOCKET_ERROR)
                logSocketError("sendto");
        if (m_socket6 == INVALID_SOCKET)
            return;
        sockaddr_in6 nodes = ipv6Address(ALL_NODES);
        if (sendto(m_socket6, bytes, request.length, 0, reinterpret_cast<sockaddr*>(&nodes),
                   sizeof nodes) == SOCKET_ERROR)
            logSocketError("sendto6");
    }

    // From the listening timer; a refresh ends the period without arming
    // the next rescan.
    void endScan(bool fromTimer) {
        m_listenTimer = NO_TIMER;
        closeSockets();
        if (fromTimer)
            m_rescanTimer =
                addTimer(RESCAN_MS + static_cast<unsigned int>(rand()) % RESCAN_SPREAD_MS,
                         m_rescanListener, nullptr, false);
    }

    void refresh() {
        if (m_socket != INVALID_SOCKET) {
            cancelTimer(m_listenTimer);
            endScan(false);
        }
        vector<unsigned int> ids;
        for (auto const& row : objects())
            ids.push_back(row.first);
        for (unsigned int id : ids)
            removeObject(id);
        restart();
    }

    void closeSockets() {
        for (SOCKET s : m_adapterSockets)
            closesocket(s);
        m_adapterSockets.clear();
        closeSocket(m_socket);
        closeSocket(m_socket6);
    }

    void cancelTimer(unsigned int& id) {
        if (id != NO_TIMER)
            removeTimerByID(id);
        id = NO_TIMER;
    }

    void onRescanTimer(IBase*) { rescan(); }
    void onListenTimer(IBase*) { endScan(true); }
    void onIPv4Notice(IBase*) { receive(m_socket); }
    void onIPv6Notice(IBase*) { receive(m_socket6); }

    // Reads what is queued on the socket (taken from its field: a notice
    // may come after the socket was closed).
    void receive(SOCKET const& s) {
        Reference<IBase> self(this);
        DiscoveryPacket packet;
        while (s != INVALID_SOCKET) {
            sockaddr_in6 from;
            memset(&from, 0, sizeof from);
            int fromLength = sizeof from;
            int n = recvfrom(s, reinterpret_cast<char*>(packet.data), DiscoveryPacket::CAPACITY, 0,
                             reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n <= 0)
                return;
            packet.length = n;
            IP6Address source(reinterpret_cast<sockaddr const*>(&from));
            if (!packet.parse())
                continue;
            kx::message row;
            // Without a 6-byte MAC (our own request, looped back, among
            // them) the pass ends; the rest waits for the next notice. The
            // row itself gives an IPv4 source scope 0.
            if (!buildNeighbourRow(packet, source, from.sin6_scope_id, row))
                return;
            unsigned int id = findRow(row);
            if (id == NO_ROW)
                addObject(row);
            else
                setObject(id, row);
        }
    }

    unsigned int findRow(kx::message const& row) {
        for (auto const& entry : objects())
            if (sameNeighbour(entry.second, row))
                return entry.first;
        return NO_ROW;
    }

    SOCKET m_socket;
    SOCKET m_socket6;
    vector<SOCKET> m_adapterSockets;
    Reference<IWindow> m_window, m_window6;
    Reference<EventListener> m_rescanListener, m_listenListener;
    unsigned int m_rescanTimer;
    unsigned int m_listenTimer;
    // Why the last bind failed; empty once one succeeded.
    string m_bindFailure;
};

Reference<Discovery> g_discovery;

} // namespace

void createDiscovery() {
    if (!g_discovery)
        g_discovery = new Discovery;
}

void releaseDiscovery() {
    g_discovery = nullptr;
}
