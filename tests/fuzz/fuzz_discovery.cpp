// Feeds arbitrary datagrams to the discovery parser and the row build. An
// accepted datagram's fields lie inside it, each field pointer is the
// header of a field of its own type, and a row has a 6-byte MAC, the
// source address and a type that says IPv4 or IPv6. The first two bytes
// pick the source: IPv4 or link-local IPv6.
#include "app/discovery_packet.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1)
        return 0;
    bool fromV6 = data[0] & 1;
    ++data;
    --size;
    DiscoveryPacket packet;
    if (!packet.assign(data, static_cast<unsigned int>(size))) {
        if (size <= DiscoveryPacket::CAPACITY)
            __builtin_trap();
        return 0;
    }
    if (!packet.parse())
        return 0;
    unsigned char const* end = packet.data + packet.length;
    for (unsigned int type = 0; type < DiscoveryPacket::FIELD_TYPES; ++type) {
        unsigned char const* value;
        unsigned int length;
        if (!packet.field(type, &value, &length))
            continue;
        unsigned char const* header = packet.fields[type];
        if (header < packet.data + 4 ||
            static_cast<unsigned int>((header[0] << 8) | header[1]) != type)
            __builtin_trap();
        if (value + length > end)
            __builtin_trap();
    }
    IP6Address source;
    if (fromV6) {
        source.bytes[0] = 0xfe;
        source.bytes[1] = 0x80;
        source.bytes[15] = 1;
    } else {
        source = IP6Address(0x0100000au);
    }
    kx::message row;
    if (!buildNeighbourRow(packet, source, 5, row))
        return 0;
    if (row.getRaw(neighbour::MAC).size() != 6 || !(row.getAddr6(neighbour::ADDRESS) == source))
        __builtin_trap();
    if (row.getU32(neighbour::TYPE, 9) != (fromV6 ? 1u : 0u))
        __builtin_trap();
    return 0;
}
