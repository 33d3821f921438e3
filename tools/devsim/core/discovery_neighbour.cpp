// The announcements and options of the simulated neighbour (see
// discovery_neighbour.h).
#include "devsim/core/discovery_neighbour.h"

#include "devsim/core/mac_responder.h"

#include <stdlib.h>

namespace devsim {

namespace {

// Appends one field as a 2-byte big-endian type, a 2-byte big-endian length, then the value bytes.
// For example, type 5 with "devsim" gives 00 05 00 06 followed by the six characters. Only the low
// 16 bits of the length reach the length bytes, but all length bytes of the value are appended.
void addField(DiscoveryDatagram& d, unsigned int type, unsigned char const* value,
              unsigned int length) {
    d.push_back(static_cast<unsigned char>(type >> 8));
    d.push_back(static_cast<unsigned char>(type));
    d.push_back(static_cast<unsigned char>(length >> 8));
    d.push_back(static_cast<unsigned char>(length));
    d.insert(d.end(), value, value + length);
}

// The text goes in without a terminator, and its length comes from the string's size.
void addText(DiscoveryDatagram& d, unsigned int type, std::string const& text) {
    addField(d, type, reinterpret_cast<unsigned char const*>(text.data()),
             static_cast<unsigned int>(text.size()));
}

// Four zero bytes begin every announcement, ahead of its first field.
DiscoveryDatagram header() {
    return DiscoveryDatagram(4, 0);
}

// The option values accepted by --discovery-malformed. They are indexed by DiscoveryMalformed
// value, so their order must follow the enum.
char const* const MALFORMED_NAMES[MALFORMED_KINDS] = {
    "overrun", "trailing1", "trailing2", "trailing3", "mac5", "mac7", "oversize"};

// Accepts only decimal text that strtoul reads to its end and that is at most limit. Empty text, a
// leftover like "12x" and values over the limit all return false, and value is then left
// unchanged.
bool parseCount(std::string const& text, unsigned long limit, unsigned int& value) {
    char* end = nullptr;
    unsigned long n = strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end || n > limit)
        return false;
    value = static_cast<unsigned int>(n);
    return true;
}

} // namespace

// The fields go in the order MAC, identity, version, uptime, board, then field 13 if set. The
// uptime is little-endian inside a field whose type and length are big-endian: 3600 (0x0E10) gives
// the value bytes 10 0E 00 00.
DiscoveryDatagram DiscoveryNeighbour::announcement(unsigned int uptime) const {
    DiscoveryDatagram d = header();
    addField(d, 1, m_config.mac, 6);
    addText(d, 5, m_config.identity);
    addText(d, 7, m_config.version);
    unsigned char up[4] = {
        static_cast<unsigned char>(uptime), static_cast<unsigned char>(uptime >> 8),
        static_cast<unsigned char>(uptime >> 16), static_cast<unsigned char>(uptime >> 24)};
    addField(d, 10, up, 4);
    addText(d, 12, m_config.board);
    // Field 13 carries no bytes, so its presence alone marks the switch. The pointer is passed,
    // but nothing is copied from it.
    if (m_config.ovik)
        addField(d, 13, up, 0);
    return d;
}

DiscoveryDatagram DiscoveryNeighbour::malformed(DiscoveryMalformed kind) {
    // The MAC a malformed announcement of this kind would be listed under,
    // with a seventh byte for the MAC field that is one too long.
    unsigned char const mac[7] = {
        0x02, 0xba, 0xd0, 0x00, 0x00, static_cast<unsigned char>(kind + 1), 0x77};
    DiscoveryDatagram d = header();
    // MAC_5 takes the first five bytes, MAC_7 takes all seven including the trailing 0x77, and
    // every other kind takes six.
    addField(d, 1, mac, kind == MALFORMED_MAC_5 ? 5 : kind == MALFORMED_MAC_7 ? 7 : 6);
    addText(d, 5, "malformed");
    switch (kind) {
    case MALFORMED_OVERRUN:
        addText(d, 7, "runs past the end");
        // The version text is 17 bytes. Dropping the last three leaves its length claiming 17
        // while only 14 bytes follow.
        d.resize(d.size() - 3);
        break;
    case MALFORMED_TRAILING_1:
    case MALFORMED_TRAILING_2:
    case MALFORMED_TRAILING_3:
        // One, two or three zero bytes follow the last field. That is too few to form a 4-byte
        // field header.
        d.insert(d.end(), static_cast<size_t>(kind - MALFORMED_TRAILING_1 + 1), 0);
        break;
    case MALFORMED_OVERSIZE:
        // Well formed but for its size: 1100 bytes, a long board name last.
        addText(d, 12, std::string(1100 - d.size() - 4, 'x'));
        break;
    // MAC_5 and MAC_7 are malformed only in the MAC field built above.
    default:
        break;
    }
    return d;
}

// Malformed datagrams come in configured order, and a kind listed twice is sent twice. m_sent
// keeps growing across calls, so with uptime 3600 and repeat 2 the first answer carries 3600 and
// 3601, and the next carries 3602 and 3603.
std::vector<DiscoveryDatagram> DiscoveryNeighbour::answer() {
    std::vector<DiscoveryDatagram> out;
    for (DiscoveryMalformed kind : m_config.malformed)
        out.push_back(malformed(kind));
    for (unsigned int i = 0; i < m_config.repeat; ++i)
        out.push_back(announcement(m_config.uptime + m_sent++));
    return out;
}

// Arguments that are not discovery options are kept in order and swapped into args only on
// success. On failure args is untouched, though config may already hold earlier values.
bool takeDiscoveryOptions(std::vector<std::string>& args, DiscoveryConfig& config, bool& wanted,
                          std::string& error) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string const& option = args[i];
        if (option == "--discovery") {
            wanted = true;
            continue;
        }
        if (option == "--discovery-ovik") {
            config.ovik = true;
            continue;
        }
        if (option == "--discovery-loopback") {
            config.loopback = true;
            continue;
        }
        // Any other argument starting with "--discovery-" takes the next argument as its value,
        // even an unknown one, which then fails below.
        if (option.compare(0, 12, "--discovery-") != 0) {
            rest.push_back(option);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = option + " needs a value";
            return false;
        }
        std::string value = args[++i];
        bool good = true;
        if (option == "--discovery-mac") {
            good = parseMacText(value, config.mac);
        } else if (option == "--discovery-identity") {
            config.identity = value;
        } else if (option == "--discovery-repeat") {
            // The repeat must be from 1 to 100.
            good = parseCount(value, 100, config.repeat) && config.repeat > 0;
        } else if (option == "--discovery-unsolicited") {
            // From 0 to 600000 milliseconds, where 0 means no unsolicited announcements.
            good = parseCount(value, 600000, config.unsolicitedMs);
        } else if (option == "--discovery-malformed") {
            good = false;
            // "all" matches every name, so it appends all seven kinds in enum order. A single name
            // appends one kind, and giving the option again appends more.
            for (int kind = 0; kind < MALFORMED_KINDS; ++kind) {
                if (value != MALFORMED_NAMES[kind] && value != "all")
                    continue;
                config.malformed.push_back(static_cast<DiscoveryMalformed>(kind));
                good = true;
            }
        } else {
            good = false;
        }
        if (!good) {
            error = "bad " + option + " " + value;
            return false;
        }
    }
    args.swap(rest);
    return true;
}

} // namespace devsim
