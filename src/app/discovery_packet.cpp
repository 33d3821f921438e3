// The discovery datagram's parser and the row an announcement becomes (see
// discovery_packet.h).
#include "app/discovery_packet.h"

#include <string.h>

namespace {

// The high byte comes first: bytes 0x01 0x02 give 258.
unsigned int readBe16(unsigned char const* at) {
    return (static_cast<unsigned int>(at[0]) << 8) | at[1];
}

// The value bytes have no terminator, so the text takes its length from size. An absent field and
// an empty field both give empty text.
string fieldText(DiscoveryPacket const& packet, unsigned int type) {
    unsigned char const* value;
    unsigned int size;
    if (!packet.field(type, &value, &size))
        return string();
    return string(reinterpret_cast<char const*>(value), size);
}

} // namespace

DiscoveryPacket::DiscoveryPacket() : data(), length(0) {
    // Null pointers mean no field, so a packet that was never parsed has no fields.
    memset(fields, 0, sizeof fields);
}

void DiscoveryPacket::makeRequest() {
    // Only the header is zeroed, since the request is those 4 bytes alone.
    memset(data, 0, HEADER_SIZE);
    length = HEADER_SIZE;
}

// A datagram over 1024 bytes leaves data and length as they were. With a count of 0, the copy is
// skipped.
bool DiscoveryPacket::assign(unsigned char const* bytes, unsigned int count) {
    if (count > CAPACITY)
        return false;
    if (count > 0)
        memcpy(data, bytes, count);
    length = static_cast<int>(count);
    return true;
}

bool DiscoveryPacket::parse() {
    // The index is cleared first, so a failed parse leaves no pointers from an earlier datagram.
    memset(fields, 0, sizeof fields);
    if (length < static_cast<int>(HEADER_SIZE) || length > static_cast<int>(CAPACITY))
        return false;
    unsigned int at = HEADER_SIZE;
    unsigned int const end = static_cast<unsigned int>(length);
    while (at < end) {
        if (end - at < FIELD_HEADER_SIZE)
            return false;
        unsigned int type = readBe16(data + at);
        unsigned int size = readBe16(data + at + 2);
        // Example with length 10: at is 4, and a size of 2 fits, since 2 is at most 10-4-4; at
        // then becomes 10, the end. A size of 3 fails. The subtraction keeps at+size from
        // overflowing.
        if (size > end - at - FIELD_HEADER_SIZE)
            return false;
        if (type < FIELD_TYPES)
            fields[type] = data + at;
        at += FIELD_HEADER_SIZE + size;
    }
    return true;
}

bool DiscoveryPacket::field(unsigned int type, unsigned char const** value,
                            unsigned int* size) const {
    if (type >= FIELD_TYPES || !fields[type])
        return false;
    *size = readBe16(fields[type] + 2);
    *value = fields[type] + FIELD_HEADER_SIZE;
    return true;
}

bool buildNeighbourRow(DiscoveryPacket const& packet, IP6Address const& source, unsigned int scope,
                       kx::message& row) {
    unsigned char const* mac;
    unsigned int macSize;
    if (!packet.field(announce::MAC, &mac, &macSize) || macSize != 6)
        return false;
    bool v4 = source.isV4Mapped();
    // The row is reset so that nothing from earlier contents carries over.
    row = kx::message();
    row.setRaw(neighbour::MAC, vector<unsigned char>(mac, mac + macSize));
    row.setAddr6(neighbour::ADDRESS, source);
    row.setU32(neighbour::INTERFACE, v4 ? 0 : scope);
    row.setString(neighbour::IDENTITY, fieldText(packet, announce::IDENTITY));
    row.setString(neighbour::VERSION, fieldText(packet, announce::VERSION));
    row.setString(neighbour::BOARD, fieldText(packet, announce::BOARD));
    unsigned char const* value;
    unsigned int size;
    // The mere presence of field 13 sets the flag, whatever its value holds.
    row.setBool(neighbour::OVIK, packet.field(announce::OVIK, &value, &size));
    row.setU32(neighbour::TYPE, v4 ? 0 : 1);
    if (packet.field(announce::UPTIME, &value, &size) && size == 4) {
        // Taken in the sender's byte order as it stands: little-endian.
        unsigned int uptime = value[0] | (value[1] << 8) | (value[2] << 16) |
                              (static_cast<unsigned int>(value[3]) << 24);
        row.setU32(neighbour::UPTIME, uptime);
    }
    return true;
}

bool sameNeighbour(kx::message const& a, kx::message const& b) {
    // Rows missing either key never match, not even each other.
    if (!a.hasValue(neighbour::MAC.key()) || !b.hasValue(neighbour::MAC.key()) ||
        !a.hasValue(neighbour::ADDRESS.key()) || !b.hasValue(neighbour::ADDRESS.key()))
        return false;
    return a.getRawRef(neighbour::MAC) == b.getRawRef(neighbour::MAC) &&
           a.getAddr6Ref(neighbour::ADDRESS) == b.getAddr6Ref(neighbour::ADDRESS);
}
