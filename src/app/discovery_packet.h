// The neighbour discovery datagram: the 4-byte request discovery sends and
// the announcements devices send on UDP port 5678 (a 4-byte header, then
// fields of big-endian type, big-endian length and value, back to back),
// and the neighbour-table row an announcement becomes. Portable, so the
// parser is tested and fuzzed natively; the sockets are discovery_win's.
#pragma once

#include "base/address.h"
#include "base/message.h"

unsigned short const DISCOVERY_PORT = 5678;

class DiscoveryPacket {
public:
    static unsigned int const CAPACITY = 1024;
    static unsigned int const FIELD_TYPES = 14;
    static unsigned int const HEADER_SIZE = 4;
    static unsigned int const FIELD_HEADER_SIZE = 4;

    DiscoveryPacket();

    // The request: 4 zero bytes.
    void makeRequest();
    // Takes a received datagram; false when it does not fit the buffer.
    bool assign(unsigned char const* bytes, unsigned int count);

    // Indexes the fields of data[0, length): true when they end exactly at
    // the end (a bare 4-byte header has none). A later field of a type
    // replaces an earlier one; types above 13 are skipped.
    bool parse();

    // The value of the last field of the type, or false when there is none.
    bool field(unsigned int type, unsigned char const** value, unsigned int* size) const;

    unsigned char data[CAPACITY];
    int length;
    // The header of the last field of each type 0 to 13, or null.
    unsigned char const* fields[FIELD_TYPES];
};

// The neighbour table's keys (the object's own fields).
namespace neighbour {
kx::raw_id const MAC(0x30000001);
kx::addr6_id const ADDRESS(0x18000002);
kx::string_id const IDENTITY(0x20000003);
kx::string_id const VERSION(0x20000004);
kx::string_id const BOARD(0x20000005);
kx::bool_id const OVIK(0x00000006);
kx::u32_id const INTERFACE(0x08000007);
kx::u32_id const TYPE(0x08000008);
kx::u32_id const UPTIME(0x08000009);
} // namespace neighbour

// The announcement's fields used by discovery.
namespace announce {
unsigned int const MAC = 1;
unsigned int const IDENTITY = 5;
unsigned int const VERSION = 7;
unsigned int const UPTIME = 10;
unsigned int const BOARD = 12;
unsigned int const OVIK = 13;
} // namespace announce

// The row of a parsed announcement from source (IPv4 in the mapped form)
// with the source's scope id; false when it carries no 6-byte MAC field,
// and the datagram is then dropped.
bool buildNeighbourRow(DiscoveryPacket const& packet, IP6Address const& source, unsigned int scope,
                       kx::message& row);

// The row's identity within the table: the MAC and the source address.
bool sameNeighbour(kx::message const& a, kx::message const& b);
