// The simulated neighbour's sockets: UDP port 5678 over IPv4 and IPv6. A
// request is answered to port 5678 of its sender (whatever port it left
// from) and by broadcast: 255.255.255.255 for IPv4, ff02::1 on the
// request's interface for IPv6. Unsolicited announcements go out by
// broadcast on every interface but the loopback one.
//
// On the loopback interface (--discovery-loopback) the neighbour sits beside
// the program, whose discovery then listens on 127.0.0.1 port 5678: it hears
// requests on the loopback broadcast address (bound to 127.255.255.255, so
// that both can hold port 5678) and sends its answers and unsolicited
// announcements from a second socket to 127.0.0.1 port 5678. No IPv6.
#include "devsim/core/discovery_neighbour.h"

#include <arpa/inet.h>
#include <errno.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace devsim {

namespace {

// Every socket listens on this port, and every answer is sent to it.
unsigned short const PORT = 5678;

void say(std::string const& line) {
    // Each log line is flushed at once, so a reader of standard output sees it before the loop
    // blocks in poll again.
    printf("0 discovery: %s\n", line.c_str());
    fflush(stdout);
}

// host and port are given in host byte order: LOOPBACK_HOST 0x7F000001 is 127.0.0.1. Port 0 lets
// the system choose the sending port.
sockaddr_storage loopbackV4(unsigned int host, unsigned short port) {
    sockaddr_storage address;
    memset(&address, 0, sizeof address);
    sockaddr_in* in = reinterpret_cast<sockaddr_in*>(&address);
    in->sin_family = AF_INET;
    in->sin_port = htons(port);
    in->sin_addr.s_addr = htonl(host);
    return address;
}

unsigned int const LOOPBACK_HOST = 0x7F000001u;
unsigned int const LOOPBACK_BROADCAST = 0x7FFFFFFFu;

// An IPv4 socket bound to the address (port included).
int openBoundV4(sockaddr_storage const& address) {
    // The socket is non-blocking, so recvfrom in readRequests returns -1 once the queue is drained
    // instead of waiting.
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes);
    if (bind(fd, reinterpret_cast<sockaddr const*>(&address), sizeof(sockaddr_in)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Binds to the wildcard address on port 5678. IPV6_V6ONLY keeps the IPv6 socket to IPv6 alone, so
// the separate IPv4 socket can hold the same port.
int openSocket(int family) {
    int fd = socket(family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_storage any;
    memset(&any, 0, sizeof any);
    socklen_t length;
    if (family == AF_INET) {
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes);
        sockaddr_in* in = reinterpret_cast<sockaddr_in*>(&any);
        in->sin_family = AF_INET;
        in->sin_port = htons(PORT);
        length = sizeof *in;
    } else {
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
        sockaddr_in6* in6 = reinterpret_cast<sockaddr_in6*>(&any);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(PORT);
        length = sizeof *in6;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&any), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string addressText(sockaddr_storage const& from) {
    // If inet_ntop fails, the text stays "?".
    char text[INET6_ADDRSTRLEN] = "?";
    if (from.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in const*>(&from)->sin_addr, text,
                  sizeof text);
    else
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6 const*>(&from)->sin6_addr, text,
                  sizeof text);
    return text;
}

void sendAll(int fd, std::vector<DiscoveryDatagram> const& datagrams, sockaddr_storage const& to) {
    // The address length follows the family. Each datagram is sent on its own, and a failed send
    // is logged while the rest still go out.
    socklen_t length = to.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    for (DiscoveryDatagram const& d : datagrams)
        if (sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr const*>(&to), length) < 0)
            say("sendto " + addressText(to) + ": " + strerror(errno));
}

sockaddr_storage broadcastV4() {
    sockaddr_storage to;
    memset(&to, 0, sizeof to);
    sockaddr_in* in = reinterpret_cast<sockaddr_in*>(&to);
    in->sin_family = AF_INET;
    in->sin_port = htons(PORT);
    in->sin_addr.s_addr = htonl(INADDR_BROADCAST);
    return to;
}

// ff02::1 is link-local, so the scope id chooses the interface it leaves on.
sockaddr_storage allNodes(unsigned int scope) {
    sockaddr_storage to;
    memset(&to, 0, sizeof to);
    sockaddr_in6* in6 = reinterpret_cast<sockaddr_in6*>(&to);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(PORT);
    inet_pton(AF_INET6, "ff02::1", &in6->sin6_addr);
    in6->sin6_scope_id = scope;
    return to;
}

// Where a loopback neighbour sends, and from which socket (-1: not one).
int g_loopbackOut = -1;

// Answers one request: to port 5678 of the sender, then by broadcast; on
// the loopback interface to 127.0.0.1 port 5678 alone.
void answer(int fd, sockaddr_storage from, DiscoveryNeighbour& neighbour) {
    if (g_loopbackOut >= 0) {
        std::vector<DiscoveryDatagram> out = neighbour.answer();
        say("request from " + addressText(from) + " port " +
            std::to_string(ntohs(reinterpret_cast<sockaddr_in*>(&from)->sin_port)));
        sendAll(g_loopbackOut, out, loopbackV4(LOOPBACK_HOST, PORT));
        say("answered 127.0.0.1 with " + std::to_string(out.size()) + " datagrams");
        return;
    }
    // The answer is built once and the same datagrams go to both destinations, so the uptime
    // advances once per request, not once per destination.
    std::vector<DiscoveryDatagram> out = neighbour.answer();
    unsigned short port;
    if (from.ss_family == AF_INET) {
        sockaddr_in* in = reinterpret_cast<sockaddr_in*>(&from);
        // The sender's port is saved for the log before it is replaced by 5678, because the reply
        // goes to the standard port.
        port = ntohs(in->sin_port);
        in->sin_port = htons(PORT);
    } else {
        sockaddr_in6* in6 = reinterpret_cast<sockaddr_in6*>(&from);
        port = ntohs(in6->sin6_port);
        in6->sin6_port = htons(PORT);
    }
    say("request from " + addressText(from) + " port " + std::to_string(port));
    sendAll(fd, out, from);
    // The broadcast leaves from the socket that heard the request. For IPv6 it stays on the
    // request's interface through its scope id.
    if (from.ss_family == AF_INET)
        sendAll(fd, out, broadcastV4());
    else
        sendAll(fd, out, allNodes(reinterpret_cast<sockaddr_in6*>(&from)->sin6_scope_id));
    say("answered " + addressText(from) + " with " + std::to_string(out.size()) + " datagrams");
}

void announceUnasked(int v4, int v6, DiscoveryNeighbour& neighbour) {
    // The announcement is built even on loopback, so unasked announcements advance the uptime just
    // as answers do.
    std::vector<DiscoveryDatagram> out = neighbour.answer();
    if (g_loopbackOut >= 0) {
        sendAll(g_loopbackOut, out, loopbackV4(LOOPBACK_HOST, PORT));
        say("announced unasked");
        return;
    }
    sendAll(v4, out, broadcastV4());
    if (v6 >= 0) {
        // The list ends with an entry whose index is 0. The interface named "lo" is skipped. If
        // the list cannot be had, no IPv6 announcement is sent, and the log line still follows.
        if (struct if_nameindex* names = if_nameindex()) {
            for (struct if_nameindex* n = names; n->if_index != 0; ++n)
                if (strcmp(n->if_name, "lo") != 0)
                    sendAll(v6, out, allNodes(n->if_index));
            if_freenameindex(names);
        }
    }
    say("announced unasked");
}

// Reads what is queued; answers the requests among it.
void readRequests(int fd, DiscoveryNeighbour& neighbour) {
    // Loops until recvfrom fails, normally because the queue is empty. Only 4-byte datagrams count
    // as requests, and anything else is read and dropped.
    for (;;) {
        unsigned char buffer[2048];
        sockaddr_storage from;
        socklen_t length = sizeof from;
        ssize_t n =
            recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0)
            return;
        if (DiscoveryNeighbour::isRequest(static_cast<unsigned int>(n)))
            answer(fd, from, neighbour);
    }
}

} // namespace

// Opens the IPv4 (or loopback broadcast) socket first, then the loopback sending socket, then
// IPv6. Only the first two are required: without IPv6 the neighbour listens on IPv4 alone.
int runDiscoveryNeighbour(DiscoveryConfig const& config) {
    int v4 =
        config.loopback ? openBoundV4(loopbackV4(LOOPBACK_BROADCAST, PORT)) : openSocket(AF_INET);
    if (v4 < 0) {
        fprintf(stderr, "devsim: cannot listen on UDP port %u: %s\n", PORT, strerror(errno));
        return 1;
    }
    if (config.loopback) {
        g_loopbackOut = openBoundV4(loopbackV4(LOOPBACK_HOST, 0));
        if (g_loopbackOut < 0) {
            fprintf(stderr, "devsim: cannot send from 127.0.0.1: %s\n", strerror(errno));
            return 1;
        }
    }
    int v6 = config.loopback ? -1 : openSocket(AF_INET6);
    DiscoveryNeighbour neighbour(config);
    say(std::string("listening on UDP port 5678") + (v6 >= 0 ? " (IPv4 and IPv6)" : " (IPv4)"));
    // The first unsolicited announcement comes one full interval after start.
    auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(config.unsolicitedMs);
    for (;;) {
        // revents starts at 0, so after an interrupted poll neither socket is read.
        pollfd watch[2] = {{v4, POLLIN, 0}, {v6, POLLIN, 0}};
        int timeout = -1;
        if (config.unsolicitedMs) {
            long long left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 next - std::chrono::steady_clock::now())
                                 .count();
            // The wait is the time left until the next announcement, clamped to 0 when overdue.
            // Without unsolicited announcements it is -1, which waits for a request only.
            timeout = static_cast<int>(left < 0 ? 0 : left);
        }
        // When IPv6 is off, only the first entry is passed, so the -1 descriptor is never polled.
        if (poll(watch, v6 >= 0 ? 2 : 1, timeout) < 0 && errno != EINTR) {
            perror("devsim: poll");
            return 1;
        }
        if (watch[0].revents & POLLIN)
            readRequests(v4, neighbour);
        if (v6 >= 0 && (watch[1].revents & POLLIN))
            readRequests(v6, neighbour);
        if (config.unsolicitedMs && std::chrono::steady_clock::now() >= next) {
            // The deadline moves by whole intervals from the previous one, not from now, so the
            // schedule does not drift. A late loop catches up with zero timeouts.
            next += std::chrono::milliseconds(config.unsolicitedMs);
            announceUnasked(v4, v6, neighbour);
        }
    }
}

} // namespace devsim
