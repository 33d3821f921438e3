// The device's side of neighbour discovery, free of sockets: it knows a
// request (exactly 4 bytes) when it sees one and builds its announcements
// (a 4-byte header, then fields of big-endian type and length: MAC 1,
// identity 5, version 7, uptime 10 in little-endian, board 12, and 13 for a
// switch managed through its web page). Switches add malformed
// announcements, each under a MAC of its own so that a row made from one
// would show: a field that runs past the end, 1 to 3 trailing bytes, a MAC
// field of 5 or 7 bytes, and a datagram over 1024 bytes.
#pragma once

#include <string>
#include <vector>

namespace devsim {

enum DiscoveryMalformed {
    MALFORMED_OVERRUN,
    MALFORMED_TRAILING_1,
    MALFORMED_TRAILING_2,
    MALFORMED_TRAILING_3,
    MALFORMED_MAC_5,
    MALFORMED_MAC_7,
    MALFORMED_OVERSIZE,
    MALFORMED_KINDS
};

struct DiscoveryConfig {
    unsigned char mac[6] = {0x02, 0x00, 0x5e, 0x10, 0x00, 0x01};
    std::string identity = "devsim";
    std::string version = "7.14.3";
    std::string board = "sim-board";
    bool ovik = false;
    unsigned int uptime = 3600;
    // Each request is answered this many times, the uptime one higher each time.
    unsigned int repeat = 1;
    // Announces on its own every so many milliseconds (0: never).
    unsigned int unsolicitedMs = 0;
    // The malformed announcements sent before each good one.
    std::vector<DiscoveryMalformed> malformed;
    // A neighbour on the loopback interface beside the program: it hears
    // the loopback broadcast and answers 127.0.0.1 only (IPv4).
    bool loopback = false;
};

typedef std::vector<unsigned char> DiscoveryDatagram;

class DiscoveryNeighbour {
public:
    explicit DiscoveryNeighbour(DiscoveryConfig const& config) : m_config(config) {}

    static bool isRequest(unsigned int length) { return length == 4; }

    // What one answer sends: the malformed ones first, then the good one
    // (repeated as configured). Each good announcement counts the uptime up.
    std::vector<DiscoveryDatagram> answer();
    DiscoveryDatagram announcement(unsigned int uptime) const;
    static DiscoveryDatagram malformed(DiscoveryMalformed kind);

private:
    DiscoveryConfig m_config;
    unsigned int m_sent = 0;
};

// Reads the --discovery-* options out of the arguments; --discovery itself
// sets wanted. False with the error for a bad value.
bool takeDiscoveryOptions(std::vector<std::string>& args, DiscoveryConfig& config, bool& wanted,
                          std::string& error);

// Answers on UDP port 5678 (IPv4 and IPv6) until killed; logs each request
// and answer on standard output. Returns an exit code when it cannot start.
int runDiscoveryNeighbour(DiscoveryConfig const& config);

} // namespace devsim
