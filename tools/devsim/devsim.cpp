// The simulated device: a loopback-only TCP server that speaks the device's
// side of the link (chunk stream, secure login in either proof form,
// encrypted frames, identity and capability requests, keep-alives) through
// devsim::DeviceSession, one session per connection, with its services: a
// table (and tables of containers) when asked for, and always a settings
// object, a long-running command, a query, a set-up wizard, a one-shot
// command and the traffic monitor's live query. Switches make it stay
// silent, refuse every proof, close mid-session or corrupt a frame. With
// --control it also listens on a second loopback port for control lines
// (control_input.h) through which a test changes the device's objects at a
// moment of its choosing. With --state FILE it serves the objects of a
// device-state file. Each line of its log on standard output begins with
// the connection's number.
#include "devsim/core/announcement_service.h"
#include "devsim/core/control_input.h"
#include "devsim/core/device_session.h"
#include "devsim/core/descriptor_files.h"
#include "devsim/core/file_table_service.h"
#include "devsim/core/device_info_service.h"
#include "devsim/core/discovery_neighbour.h"
#include "devsim/core/file_service.h"
#include "devsim/core/file_transfer_service.h"
#include "devsim/core/glarix_service.h"
#include "devsim/core/history_service.h"
#include "devsim/core/legacy_device.h"
#include "devsim/core/mac_responder.h"
#include "devsim/core/model_services.h"
#include "devsim/core/nested_settings_service.h"
#include "devsim/core/page_objects.h"
#include "devsim/core/pelux_agent.h"
#include "devsim/core/state_service.h"
#include "devsim/core/table_service.h"
#include "devsim/core/terminal_service.h"
#include "link/system_random.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One accepted TCP connection. number is the accept count that prefixes its log lines.
struct Client {
    int fd;
    unsigned int number;
    std::unique_ptr<devsim::DeviceSession> session;
    // Session output that the socket has not accepted yet, in stream order.
    std::vector<unsigned char> pending;
    // The session's table, when the device has one, and the other services
    // the ticks and control lines change (the session owns them).
    devsim::ControlTargets targets;
    // Bytes of the stream sent so far, and whether the reset they lead to
    // is due (--reset-after).
    unsigned long long sent;
    bool resetDue;
};

// A connection to the control port: bytes up to the next line end.
struct ControlClient {
    // The socket of one control connection.
    int fd;
    // Received bytes not yet ended by a newline.
    std::string partial;
};

void usage() {
    fprintf(stderr,
            "usage: devsim [--port N] [--user NAME] [--password TEXT] [--proof mschap|verifier]\n"
            "              [--silent] [--refuse] [--close-after FRAMES] [--corrupt-frame N]\n"
            "              [--reset-after BYTES]\n"
            "              [--board-name T] [--arch T] [--family T] [--board T]\n"
            "              [--daughterboard T] [--manual T] [--policy N] [--caps N]\n"
            "              [--default-config] [--system-note TEXT] [--once]\n"
            "              [--require-version T]\n"
            "              [--table-objects N] [--table-path A.B] [--table-batch N]\n"
            "              [--table-context] [--table-ordered] [--table-credit]\n"
            "              [--table-refuse-writes] [--table-refuse-load]\n"
            "              [--table-notify-batch N]\n"
            "              [--table-churn N] [--table-churn-spread] [--table-container S:N]\n"
            "              [--table-measure]\n"
            "              [--table-hostile repeat|stale|endless] [--table-tick MS]\n"
            "              [--table-dynamic N] [--table-deny add|set|remove|move]\n"
            "              [--settings-read-only] [--action-polls N] [--action-close-at-poll N]\n"
            "              [--query-results N] [--query-rounds N] [--setup-fail-step N]\n"
            "              [--doit-fail] [--doit-delay MS] [--doit-path A.B] [--setup-plain-end]\n"
            "              [--query-list-error N] [--control] [--pages N] [--state FILE]\n"
            "              [--files DIR] [--files-truncate BYTES] [--files-error CODE]\n"
            "              [--files-refuse-open 0|1] [--files-fail-piece N]\n"
            "              [--files-silent-piece N]\n"
            "              [--file-table DIR] [--file-table-hostile]\n"
            "              [--descriptors DIR [--descriptors-corrupt-list]\n"
            "               [--descriptors-damaged-gzip] [--descriptors-bad-descriptor]\n"
            "               [--descriptors-bad-version] [--descriptors-bad-name]]\n"
            "              [--terminal-password TEXT]\n"
            "              [--mac MAC [--mac-drop N] [--mac-duplicate N]]\n"
            "              [--legacy [--legacy-split-handshake] [--legacy-corrupt-frame N]\n"
            "               [--legacy-bare-login]]\n"
            "              [--pelux on|older|failed|disabled|no-settings]\n"
            "       devsim --discovery [--discovery-mac MAC] [--discovery-identity T]\n"
            "              [--discovery-ovik] [--discovery-loopback] [--discovery-repeat N]\n"
            "              [--discovery-unsolicited MS]\n"
            "              [--discovery-malformed overrun|trailing1|trailing2|trailing3|mac5|\n"
            "               mac7|oversize|all]...\n"
            "Listens on the loopback addresses only; port 0 picks a free port. With --mac\n"
            "it also answers the MAC-layer transport on UDP port 20561 of every address.\n"
            "With --table-objects each object also has nested settings at 30.6 (by STD_ID).\n"
            "--control listens on a second loopback port for lines: rename ID NAME,\n"
            "remove ID, disable ID yes|no, nested ID VALUE, end-action, activate ID,\n"
            "stray PATH ID (the state object on routes the program cannot take).\n"
            "--pages N offers N page objects at 30.7 (STD_INACTIVE), page 1 active.\n"
            "--state FILE serves the objects of a device-state file at their paths.\n"
            "--descriptors DIR serves the folder's descriptor set with its file list.\n"
            "Windows of the descriptor set (tests/fixtures/descriptors/model) and what serves\n"
            "them (tools/devsim/demo_device.sh starts the device with all of them):\n"
            "  its tables and forms          --state SET/state.jg (SET: the set's folder)\n"
            "  \"Device Table\" (rows at 31.1) --table-path 31.1 --table-objects N\n"
            "  \"Files\" (the file list at 72) --file-table DIR (uploads land in DIR)\n"
            "  commands, queries, set-up, terminals, traffic monitor, dashboard: always\n"
            "--files DIR serves no window: it fetches the folder's files by name and takes\n"
            "uploads into it, without the file list the \"Files\" window shows.\n"
            "--legacy makes it a legacy device: the legacy secure layer on channel 5 and\n"
            "no answer to the secure session's first challenge. Its login reply holds the\n"
            "policy and identity of the secure login's; --legacy-bare-login leaves them out.\n"
            "--pelux makes it a Pelux agent with four neighbours (pelux_agent.h).\n"
            "--reset-after BYTES sends that many bytes of a connection's stream, then resets\n"
            "it (RST), as a link cut at that point does.\n"
            "--discovery only answers neighbour discovery on UDP port 5678 of every address;\n"
            "with --discovery-loopback on the loopback broadcast, answering 127.0.0.1 only.\n");
}

// A number of 0 prints the line without a prefix; device-wide lines use it. Flushing after each
// line lets a test reading the pipe see it at once.
void say(unsigned int number, std::string const& line) {
    if (number)
        printf("[%u] %s\n", number, line.c_str());
    else
        printf("%s\n", line.c_str());
    fflush(stdout);
}

// Base 0 lets strtoul read decimal, 0x hexadecimal and leading-zero octal. An empty string,
// trailing characters, a range error or a value above max all fail.
bool parseNumber(char const* text, unsigned long max, unsigned long& value) {
    char* end = nullptr;
    errno = 0;
    value = strtoul(text, &end, 0);
    return text[0] && *end == 0 && errno == 0 && value <= max;
}

// Listens on one loopback address; -1 when that family is not available.
int listenOn(int family, unsigned int& port) {
    // port is both input and output. With 0 the kernel picks a free port, and getsockname writes
    // the chosen one back so the IPv6 listener can bind the same number.
    int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_storage address;
    memset(&address, 0, sizeof address);
    socklen_t length;
    if (family == AF_INET) {
        sockaddr_in* a = reinterpret_cast<sockaddr_in*>(&address);
        a->sin_family = AF_INET;
        a->sin_port = htons(static_cast<uint16_t>(port));
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof *a;
    } else {
        // With IPv6-only set, the IPv6 socket cannot claim the IPv4 side of the port that the
        // AF_INET listener already holds.
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
        sockaddr_in6* a = reinterpret_cast<sockaddr_in6*>(&address);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(static_cast<uint16_t>(port));
        a->sin6_addr = in6addr_loopback;
        length = sizeof *a;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                   : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    // The listener is non-blocking, so an accept that finds nothing after poll reported readiness
    // returns an error instead of stalling the loop.
    fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
}

// Reads --mac MAC, --mac-drop N and --mac-duplicate N out of the arguments.
bool takeMacOptions(std::vector<std::string>& args, devsim::MacConfig& config, bool& wanted) {
    // Every argument that is not one of the three options is copied to rest in order, and rest
    // replaces args only on success. On a failure args is left as it was.
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string const& option = args[i];
        if (option != "--mac" && option != "--mac-drop" && option != "--mac-duplicate") {
            rest.push_back(option);
            continue;
        }
        // Each option needs a value; a missing value, an unparsable MAC or a count above 1000000
        // fails the whole parse.
        if (i + 1 >= args.size())
            return false;
        std::string value = args[++i];
        unsigned long number = 0;
        if (option == "--mac") {
            if (!devsim::parseMacText(value, config.mac))
                return false;
            wanted = true;
        } else if (!parseNumber(value.c_str(), 1000000, number)) {
            return false;
        } else if (option == "--mac-drop") {
            config.dropEvery = static_cast<unsigned int>(number);
        } else {
            config.duplicateEvery = static_cast<unsigned int>(number);
        }
    }
    args.swap(rest);
    return true;
}

// Reads --legacy, --legacy-split-handshake, --legacy-corrupt-frame N and
// --legacy-bare-login out of the arguments.
bool takeLegacyOptions(std::vector<std::string>& args, devsim::LegacyConfig& config, bool& wanted) {
    // The flag options take no value. Only --legacy-corrupt-frame consumes the following argument
    // as a number.
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string const& option = args[i];
        unsigned long number = 0;
        if (option == "--legacy") {
            wanted = true;
        } else if (option == "--legacy-split-handshake") {
            config.splitHandshake = true;
        } else if (option == "--legacy-bare-login") {
            config.bareLogin = true;
        } else if (option == "--legacy-corrupt-frame") {
            if (i + 1 >= args.size() || !parseNumber(args[++i].c_str(), 1000000, number))
                return false;
            config.corruptFrame = static_cast<unsigned int>(number);
        } else {
            rest.push_back(option);
        }
    }
    args.swap(rest);
    return true;
}

// The UDP socket of the MAC-layer transport on every address.
int listenForMac() {
    // Binds UDP port 20561 on all IPv4 addresses; broadcast is enabled so answers can go to
    // broadcast peers.
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes);
    sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(20561);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The MAC responder with the socket it answers through.
struct MacSide {
    // The responder's state is driven from the main loop: read on readable, tick on every pass.
    int fd = -1;
    std::unique_ptr<devsim::MacResponder> responder;
    sockaddr_in peer{};
    bool hasPeer = false;
    std::chrono::steady_clock::time_point lastTick = std::chrono::steady_clock::now();

    // Every datagram goes to the last peer that drew an answer, and the responder's log is then
    // printed under the device-wide prefix.
    void send(devsim::Datagrams const& out) {
        for (auto const& d : out)
            sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr const*>(&peer),
                   sizeof peer);
        for (std::string const& line : responder->takeLog())
            say(0, "[mac] " + line);
    }
    void read() {
        unsigned char buffer[2048];
        // Drains the non-blocking socket until recvfrom fails, normally with EAGAIN, so all queued
        // datagrams are handled in one pass.
        for (;;) {
            sockaddr_in from;
            socklen_t length = sizeof from;
            ssize_t n =
                recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (n < 0)
                return;
            devsim::Datagrams out;
            responder->receive(buffer, static_cast<unsigned int>(n), out);
            // Only a sender that drew an answer becomes the peer for later resends; silent traffic
            // does not redirect them.
            if (!out.empty()) {
                peer = from;
                hasPeer = true;
            }
            send(out);
        }
    }
    // Resends every 100 ms.
    void tick() {
        // Called on every loop pass, but it acts at most every 100 ms. Nothing is sent before any
        // peer is known.
        auto now = std::chrono::steady_clock::now();
        if (now - lastTick < std::chrono::milliseconds(100))
            return;
        lastTick = now;
        devsim::Datagrams out;
        responder->tick(out);
        if (hasPeer)
            send(out);
    }
};

// Reads the arguments that the other option readers left, so any option not known here is an
// error.
bool readOptions(int argc, char** argv, devsim::DeviceConfig& config, unsigned int& port,
                 bool& once, devsim::AnnouncementConfig& announce) {
    // Starts with an empty password so that only --password sets one.
    config.password = "";
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        bool hasValue = i + 1 < argc;
        char const* value = hasValue ? argv[i + 1] : "";
        unsigned long number = 0;
        if (option == "--silent") {
            config.silent = true;
            continue;
        }
        if (option == "--refuse") {
            config.refuseAll = true;
            continue;
        }
        if (option == "--default-config") {
            config.identity.defaultConfiguration = true;
            announce = devsim::withDefaultConfiguration(announce);
            continue;
        }
        if (option == "--once") {
            once = true;
            continue;
        }
        // Every option past the four flags takes a value. One at the end of the arguments is
        // reported and parsing stops.
        if (!hasValue) {
            fprintf(stderr, "devsim: %s needs a value\n", option.c_str());
            return false;
        }
        // The value is consumed even for an unknown option, so the error message can show it. A
        // value that fails its parse or choice falls through to the same bad-option error, and
        // --reset-after with 0 is refused too.
        ++i;
        if (option == "--port" && parseNumber(value, 65535, number))
            port = static_cast<unsigned int>(number);
        else if (option == "--user")
            config.user = value;
        else if (option == "--password")
            config.password = value;
        else if (option == "--proof" && std::string(value) == "mschap")
            config.form = devsim::PROOF_MSCHAP;
        else if (option == "--proof" && std::string(value) == "verifier")
            config.form = devsim::PROOF_VERIFIER;
        else if (option == "--close-after" && parseNumber(value, 1000000, number))
            config.closeAfterFrames = static_cast<unsigned int>(number);
        else if (option == "--reset-after" && parseNumber(value, 0xFFFFFFFFul, number) && number)
            config.resetAfterBytes = static_cast<unsigned int>(number);
        else if (option == "--corrupt-frame" && parseNumber(value, 1000000, number))
            config.corruptFrame = static_cast<unsigned int>(number);
        else if (option == "--system-note")
            announce.systemNote = value;
        else if (option == "--board-name")
            config.identity.boardName = value;
        else if (option == "--arch")
            config.identity.boardArch = value;
        else if (option == "--family")
            config.identity.boardFamily = value;
        else if (option == "--board")
            config.identity.board = value;
        else if (option == "--daughterboard")
            config.identity.daughterboard = value;
        else if (option == "--manual")
            config.identity.manual = value;
        else if (option == "--require-version")
            config.identity.requiredVersion = value;
        else if (option == "--policy" && parseNumber(value, 0xFFFFFFFFul, number))
            config.identity.policy = static_cast<unsigned int>(number);
        else if (option == "--caps" && parseNumber(value, 0xFFFFFFFFul, number))
            config.identity.capabilities = static_cast<unsigned int>(number);
        else {
            fprintf(stderr, "devsim: bad option %s %s\n", option.c_str(), value);
            return false;
        }
    }
    return true;
}

// How much of the pending output may still go before a due reset.
size_t sendable(Client const& client, unsigned int resetAfter) {
    // Caps the send at the bytes left before the reset point. With a reset at 1000, 900 sent and
    // 300 pending, only 100 may go. Without --reset-after everything pending may go.
    size_t n = client.pending.size();
    if (resetAfter && resetAfter - client.sent < n)
        n = static_cast<size_t>(resetAfter - client.sent);
    return n;
}

// Hands the session's log and output on; false when the client is done.
bool service(Client& client, unsigned int resetAfter) {
    // Log lines are printed first, then the session's new output is queued behind anything still
    // pending.
    for (string const& line : client.session->takeLog())
        say(client.number, line.c_str());
    vector<unsigned char> out = client.session->takeOutput();
    client.pending.insert(client.pending.end(), out.begin(), out.end());
    // Sends until nothing sendable is left or the socket is full. A full socket (EAGAIN) keeps the
    // rest queued for POLLOUT, while any other error or a zero-byte send ends the client.
    while (size_t wanted = sendable(client, resetAfter)) {
        ssize_t n = send(client.fd, client.pending.data(), wanted, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0)
            return false;
        client.sent += static_cast<unsigned long long>(n);
        client.pending.erase(client.pending.begin(), client.pending.begin() + n);
    }
    // Reaching the reset point marks the client for a reset and ends it, even if the session would
    // carry on.
    if (resetAfter && client.sent >= resetAfter) {
        client.resetDue = true;
        return false;
    }
    // A session that wants to close stays open until its queued output has been written.
    return !(client.session->wantsClose() && client.pending.empty());
}

// A close that sends RST instead of FIN.
void resetConnection(int fd) {
    // A linger time of zero makes the following close() discard unsent data and send RST.
    linger now = {1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
}

int const DELAY_TICK_MS = 20;
int const SERVICE_TICK_MS = 100;

// Every piece of a file transfer allocates and frees buffers of tens of
// kilobytes. By default the C library gives the top of the heap back to the
// system whenever more than 128 KiB lie free there, and maps blocks from
// 128 KiB on by themselves. Whether a piece's buffers end at the top depends
// on everything else the device allocated: with a few log lines fewer, each
// download piece shrank and grew the heap again, and every shrink flushes the
// address space on all processors, which took more than half of the
// device's time. Freed memory is kept for the next piece, so the transfer
// benchmark measures the program and not the device's heap layout.
void keepFreedMemory() {
    // Trim only with more than 64 MiB free at the top, and map only blocks of 16 MiB or more on
    // their own.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
}

// Carries out a control line on every logged-in session.
void applyControlLine(std::string const& line, std::vector<Client>& clients) {
    // Sessions still logging in are skipped. With none logged in, the line is logged once without
    // being carried out.
    bool heard = false;
    for (Client& c : clients) {
        if (!c.session->loggedIn())
            continue;
        heard = true;
        say(c.number, devsim::applyControl(line, c.targets));
    }
    if (!heard)
        say(0, "control line without a session: " + line);
}

// Accepts control connections and carries out the lines they send.
void readControl(int listener, std::vector<pollfd> const& watch, size_t at,
                 std::vector<ControlClient>& controls, std::vector<Client>& clients) {
    // The control listener's entry is watch[at], and the connections' entries follow it in order.
    for (size_t i = 0; i < controls.size();) {
        ControlClient& control = controls[i];
        bool open = true;
        if (watch[at + 1 + i].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[512];
            ssize_t n = recv(control.fd, buffer, sizeof buffer, 0);
            if (n > 0)
                control.partial.append(buffer, static_cast<size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                open = false;
        }
        size_t end;
        // Handles every complete line already buffered, with an optional carriage return before
        // the newline; a partial tail waits for more bytes.
        while ((end = control.partial.find('\n')) != std::string::npos) {
            std::string line = control.partial.substr(0, end);
            control.partial.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            applyControlLine(line, clients);
        }
        // A line without its end is cut off at a bound rather than kept.
        if (control.partial.size() > 4096)
            open = false;
        if (open) {
            ++i;
            continue;
        }
        close(control.fd);
        controls.erase(controls.begin() + static_cast<long>(i));
    }
    // A connection accepted here gets no watch entry until the next pass, so it is appended after
    // the loop over existing connections.
    if (watch[at].revents & POLLIN) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0)
            controls.push_back(ControlClient{fd, std::string()});
    }
}

// The session's random bytes (a frame's IV above all) come from a pool of the
// system's, refilled 4 KiB at a time: one system call per sent frame was one
// in six of the device's per transfer piece.
bool pooledRandom(unsigned char* out, unsigned int n) {
    // Bytes are handed out front to back from the pool; left counts those not yet used at its end.
    static unsigned char pool[4096];
    static unsigned int left = 0;
    // A request larger than the pool goes straight to the system source.
    if (n > sizeof pool)
        return platformRandom(out, n);
    // When the rest cannot satisfy a request, the whole pool is refilled and the unused rest is
    // dropped. With 10 left and 16 asked, the pool refills, the 16 bytes come from its start, and
    // 4080 remain.
    if (n > left) {
        if (!platformRandom(pool, sizeof pool))
            return false;
        left = sizeof pool;
    }
    unsigned char* taken = pool + sizeof pool - left;
    memcpy(out, taken, n);
    // Bytes handed out are never handed out again, nor kept.
    memset(taken, 0, n);
    left -= n;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // A write to a socket the peer has closed returns an error to service() instead of killing the
    // process.
    signal(SIGPIPE, SIG_IGN);
    keepFreedMemory();
    devsim::DeviceConfig config;
    config.random = pooledRandom;
    unsigned int port = 8291;
    bool once = false;
    // Help is recognised only as the first argument.
    if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        usage();
        return 0;
    }
    // The table service takes its own options out first.
    std::vector<std::string> args(argv + 1, argv + argc);
    devsim::TableConfig table;
    bool tableWanted = false;
    bool measure = false;
    std::string tableError;
    bool controlWanted = false;
    std::vector<devsim::StatePath> state;
    // These three are taken out before the other option readers see them; --state loads its file
    // at once and stops the program if that fails. The index steps back after each erase so the
    // next argument is not skipped.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--state") {
            std::string error;
            if (i + 1 >= args.size() || !devsim::loadDeviceState(args[i + 1], state, error)) {
                fprintf(stderr, "devsim: --state: %s\n",
                        i + 1 >= args.size() ? "needs a file" : error.c_str());
                return 2;
            }
            args.erase(args.begin() + static_cast<long>(i),
                       args.begin() + static_cast<long>(i) + 2);
            --i;
        } else if (args[i] == "--table-measure") {
            measure = true, args.erase(args.begin() + static_cast<long>(i--));
        } else if (args[i] == "--control") {
            controlWanted = true, args.erase(args.begin() + static_cast<long>(i--));
        }
    }
    devsim::DiscoveryConfig discovery;
    bool discoveryWanted = false;
    // Discovery mode runs alone: once its options are read it serves only that and returns, so no
    // later option is checked.
    if (!devsim::takeDiscoveryOptions(args, discovery, discoveryWanted, tableError)) {
        fprintf(stderr, "devsim: %s\n", tableError.c_str());
        return 2;
    }
    if (discoveryWanted) // a neighbour on the local network, nothing else
        return devsim::runDiscoveryNeighbour(discovery);
    devsim::FileConfig files;
    bool filesWanted = false;
    devsim::FileTableConfig fileTable;
    bool fileTableWanted = false;
    devsim::MacConfig mac;
    bool macWanted = false;
    devsim::LegacyConfig legacy;
    bool legacyWanted = false;
    if (!takeMacOptions(args, mac, macWanted) || !takeLegacyOptions(args, legacy, legacyWanted)) {
        fprintf(stderr, "devsim: bad --mac or --legacy option\n");
        return 2;
    }
    // The readers run in a fixed order and share one error string; each removes its own options
    // from args.
    if (!devsim::takeTableOptions(args, table, tableWanted, tableError) ||
        !devsim::takeFileOptions(args, files, filesWanted, tableError) ||
        !devsim::takeFileTableOptions(args, fileTable, fileTableWanted, tableError)) {
        fprintf(stderr, "devsim: %s\n", tableError.c_str());
        return 2;
    }
    devsim::DescriptorSetConfig descriptors;
    bool descriptorsWanted = false;
    if (!devsim::takeDescriptorOptions(args, descriptors, descriptorsWanted, tableError)) {
        fprintf(stderr, "devsim: %s\n", tableError.c_str());
        return 2;
    }
    if (descriptorsWanted) {
        auto set = std::make_shared<devsim::ServedFiles>();
        // A descriptor set is served through the file service, so it cannot be combined with
        // --files, and it turns the file service on.
        if (filesWanted || !devsim::buildDescriptorSet(descriptors, *set, tableError)) {
            fprintf(stderr, "devsim: %s\n",
                    filesWanted ? "--descriptors and --files exclude each other"
                                : tableError.c_str());
            return 2;
        }
        files.served = set;
        filesWanted = true;
    }
    devsim::PeluxConfig pelux;
    bool peluxWanted = false;
    if (!devsim::takePeluxOptions(args, pelux, peluxWanted, tableError)) {
        fprintf(stderr, "devsim: %s\n", tableError.c_str());
        return 2;
    }
    devsim::TerminalConfig terminal;
    // Its result is not checked.
    devsim::takeTerminalOptions(args, terminal);
    devsim::ModelConfig models;
    if (!devsim::takeModelOptions(args, models, tableError)) {
        fprintf(stderr, "devsim: %s\n", tableError.c_str());
        return 2;
    }
    // Measuring only times table production with the table options and exits, without listening.
    if (measure) {
        devsim::ProductionFigures f = devsim::measureTableProduction(table);
        printf("produced %u objects in %u batches, %llu bytes, %.3f s\n", f.objects, f.batches,
               f.bytes, f.seconds);
        return 0;
    }
    // The leftover options are handed to readOptions as a fresh argv. Its pointers point into
    // args's strings, which stay alive in main for as long as argv is used.
    std::vector<char*> rest(1, argv[0]);
    for (std::string& a : args)
        rest.push_back(&a[0]);
    argc = static_cast<int>(rest.size());
    argv = rest.data();
    devsim::AnnouncementConfig announce;
    if (!readOptions(argc, argv, config, port, once, announce)) {
        usage();
        return 2;
    }
    // A legacy device knows only the legacy secure layer: it leaves the
    // secure session's first challenge unanswered, which is what sends the
    // program's Legacy Mode down the legacy path.
    if (legacyWanted)
        config.silent = true;
    // A verifier proof needs a salt, drawn once at start-up and shared by every session.
    if (config.form == devsim::PROOF_VERIFIER) {
        config.salt = vector<unsigned char>(16);
        platformRandom(config.salt.data(), config.salt.size());
    }
    std::vector<int> listeners;
    // IPv4 loopback is required. The IPv6 listener reuses the port IPv4 got and is dropped without
    // error when unavailable.
    int v4 = listenOn(AF_INET, port);
    if (v4 < 0) {
        fprintf(stderr, "devsim: cannot listen on 127.0.0.1 port %u: %s\n", port, strerror(errno));
        return 1;
    }
    listeners.push_back(v4);
    int v6 = listenOn(AF_INET6, port);
    if (v6 >= 0)
        listeners.push_back(v6);
    // The services every session of the device offers.
    devsim::ControlTargets added;
    // A Pelux agent's neighbours offer the device's services, not the agent.
    bool asNeighbour = false;
    std::function<void(devsim::DeviceSession&)> addServices;
    // Held in a std::function so the Pelux agent's neighbour callback can call it again;
    // asNeighbour keeps that nested call from adding another agent.
    addServices = [&](devsim::DeviceSession& session) {
        if (peluxWanted && !asNeighbour)
            session.addService(new devsim::PeluxAgent(pelux, config, [&](devsim::DeviceSession& n) {
                asNeighbour = true;
                addServices(n);
                asNeighbour = false;
            }));
        if (legacyWanted) {
            devsim::LegacyDevice* device = new devsim::LegacyDevice(legacy);
            session.addService(device);
            session.addChannelService(device);
            session.setMessageSender(device);
        }
        // Reset for each session; the accept code copies it into the new client right after this
        // call.
        added = devsim::ControlTargets();
        // First: it counts the writes on their way to the other services.
        session.addService(new devsim::HistoryService);
        // The state's paths come first: they are the device's own objects.
        added.states = devsim::addStateServices(session, state);
        if (tableWanted) {
            added.table = devsim::addTableServices(session, table);
            added.nested =
                new devsim::NestedSettingsService(devsim::NestedSettingsConfig(), added.table);
            session.addService(added.nested);
        }
        added.action = devsim::addModelServices(session, models);
        session.addService(new devsim::GlarixService);
        session.addService(new devsim::TerminalService(terminal));
        if (models.pages.pages)
            added.pages = devsim::addPageObjects(session, models.pages);
        if (filesWanted || fileTableWanted) {
            devsim::TransferConfig transfers;
            transfers.folder = fileTableWanted ? fileTable.folder : files.folder;
            transfers.refuseOpen = files.refuseOpen != 0;
            transfers.failPiece = files.failPiece;
            transfers.silentFromPiece = files.silentFromPiece;
            if (fileTableWanted)
                transfers.changed = devsim::addFileTable(session, fileTable);
            session.addService(new devsim::FileTransferService(transfers));
        }
        if (filesWanted) {
            devsim::FileService* service = new devsim::FileService(files);
            session.addService(service);
            session.addChannelService(service);
        }
        // After the others: a table at {24, 1} (the table's default path)
        // hides the identity object.
        session.addService(new devsim::DeviceInfoService);
        session.addService(new devsim::AnnouncementService(announce));
    };
    MacSide macSide;
    if (macWanted) {
        macSide.fd = listenForMac();
        if (macSide.fd < 0) {
            fprintf(stderr, "devsim: cannot listen on UDP port 20561: %s\n", strerror(errno));
            return 1;
        }
        // The responder gets the same service set-up, so its sessions offer what TCP sessions do.
        macSide.responder.reset(new devsim::MacResponder(mac, config, addServices));
        say(0, "answering the MAC transport");
    }
    int controlFd = -1;
    std::vector<ControlClient> controls;
    if (controlWanted) {
        unsigned int controlPort = 0;
        // Port 0 lets the system choose; the chosen port is logged for the test to connect to.
        controlFd = listenOn(AF_INET, controlPort);
        if (controlFd < 0) {
            fprintf(stderr, "devsim: cannot listen for control lines: %s\n", strerror(errno));
            return 1;
        }
        say(0, "control on port " + std::to_string(controlPort));
    }
    say(0, "listening on port " + std::to_string(port));

    std::vector<Client> clients;
    unsigned int accepted = 0;
    // The first table tick comes one interval after start; later ticks are scheduled from this
    // time, not from when the last tick ran.
    auto nextTick = std::chrono::steady_clock::now() + std::chrono::milliseconds(table.tickMs);
    for (;;) {
        // The poll set is rebuilt on every pass in a fixed order: listeners, clients, the MAC
        // socket, the control listener and then control connections. The code below indexes into
        // it by that order.
        std::vector<pollfd> watch;
        for (int fd : listeners)
            watch.push_back(pollfd{fd, POLLIN, 0});
        for (Client const& c : clients)
            watch.push_back(
                pollfd{c.fd, static_cast<short>(POLLIN | (c.pending.empty() ? 0 : POLLOUT)), 0});
        if (macSide.fd >= 0)
            watch.push_back(pollfd{macSide.fd, POLLIN, 0});
        // Records where the control entries start; the MAC socket, when present, sits just before
        // this index.
        size_t controlAt = watch.size();
        if (controlFd >= 0)
            watch.push_back(pollfd{controlFd, POLLIN, 0});
        for (ControlClient const& c : controls)
            watch.push_back(pollfd{c.fd, POLLIN, 0});
        // Without any periodic work, poll waits with no timeout until a socket is ready. Each
        // enabled feature can only shorten the wait.
        int timeout = macSide.fd >= 0 ? 20 : -1;
        // Held answers leave on time.
        if (models.doit.delayMs > 0 && (timeout < 0 || timeout > DELAY_TICK_MS))
            timeout = DELAY_TICK_MS;
        // The services' own time passes while a program is connected: the
        // system read-outs tell their subscribers of every second.
        if (!clients.empty() && (timeout < 0 || timeout > SERVICE_TICK_MS))
            timeout = SERVICE_TICK_MS;
        if (table.tickMs > 0) {
            long long left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 nextTick - std::chrono::steady_clock::now())
                                 .count();
            int wait = static_cast<int>(left < 0 ? 0 : left);
            // Chooses the shorter of the current timeout and the time left to the next table tick,
            // and a tick that is already due gives 0.
            timeout = timeout < 0 || wait < timeout ? wait : timeout;
        }
        if (poll(watch.data(), watch.size(), timeout) < 0) {
            // A signal interrupting poll just starts the pass again.
            if (errno == EINTR)
                continue;
            perror("devsim: poll");
            return 1;
        }
        // Client events are copied out before new clients are appended, and each new client gets a
        // 0 so this list stays aligned with clients.
        std::vector<short> events;
        for (size_t i = 0; i < clients.size(); ++i)
            events.push_back(watch[listeners.size() + i].revents);
        if (macSide.fd >= 0) {
            if (watch[controlAt - 1].revents & POLLIN)
                macSide.read();
            macSide.tick();
        }
        if (controlFd >= 0)
            readControl(controlFd, watch, controlAt, controls, clients);
        for (size_t i = 0; i < listeners.size(); ++i) {
            if (!(watch[i].revents & POLLIN))
                continue;
            // A failed accept is skipped; the listener stays in the set and is tried again on the
            // next pass.
            int fd = accept4(listeners[i], nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            // Replies go out whole at once: waiting for the program's delayed
            // acknowledgement would add its delay to every reply.
            int noDelay = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
            // New sessions start from the shared config and get the services from addServices
            // before any bytes arrive.
            Client client{fd, ++accepted, std::make_unique<devsim::DeviceSession>(config), {}, {},
                          0,  false};
            addServices(*client.session);
            client.targets = added;
            say(client.number, "connection accepted");
            clients.push_back(std::move(client));
            events.push_back(0);
        }
        // Table ticks reach only logged-in sessions that have a table.
        if (table.tickMs > 0 && std::chrono::steady_clock::now() >= nextTick) {
            nextTick += std::chrono::milliseconds(table.tickMs);
            for (Client& c : clients)
                if (c.targets.table && c.session->loggedIn())
                    c.targets.table->tick();
        }
        bool ended = false;
        // Each session ticks on every pass, whether or not its socket is ready.
        for (size_t i = 0; i < clients.size();) {
            Client& c = clients[i];
            c.session->tick();
            bool alive = true;
            if (events[i] & (POLLIN | POLLHUP | POLLERR)) {
                unsigned char buffer[65536];
                // At most 64 KiB are read per client per pass. End of stream or a hard error ends
                // the client; EAGAIN does not.
                ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
                if (n > 0)
                    c.session->receive(buffer, static_cast<unsigned int>(n));
                else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                    alive = false;
            }
            // A client whose read failed is still serviced once so its log lines are printed.
            if (alive)
                alive = service(c, config.resetAfterBytes);
            else
                service(c, config.resetAfterBytes);
            if (alive) {
                ++i;
                continue;
            }
            // Ending the session can produce final log lines and output, which the last service
            // call flushes before the socket is reset or closed.
            c.session->end();
            service(c, config.resetAfterBytes);
            if (c.resetDue) {
                resetConnection(c.fd);
                say(c.number, "connection reset after " + std::to_string(c.sent) + " bytes");
            }
            say(c.number, "connection closed");
            close(c.fd);
            clients.erase(clients.begin() + static_cast<long>(i));
            events.erase(events.begin() + static_cast<long>(i));
            ended = true;
        }
        // With --once the program exits when a connection has ended and no other connection
        // remains.
        if (once && ended && clients.empty())
            return 0;
    }
}
