// The MAC transport's datagram header (see mac_header.h).
#include "link/mac_header.h"

#include <string.h>

// out needs MAC_HEADER_LENGTH bytes. Session 0x1234 becomes bytes 34 12, with higher bits dropped,
// and sequence 0x000005AA becomes 00 00 05 AA.
void writeMacHeader(unsigned char* out, unsigned char type, unsigned char const* source,
                    unsigned char const* destination, unsigned int session, unsigned int sequence) {
    out[0] = MAC_VERSION;
    out[1] = type;
    memcpy(out + 2, source, 6);
    memcpy(out + 8, destination, 6);
    out[14] = static_cast<unsigned char>(session);
    out[15] = static_cast<unsigned char>(session >> 8);
    out[16] = 0x0F;
    out[17] = 0x90;
    out[18] = static_cast<unsigned char>(sequence >> 24);
    out[19] = static_cast<unsigned char>(sequence >> 16);
    out[20] = static_cast<unsigned char>(sequence >> 8);
    out[21] = static_cast<unsigned char>(sequence);
}

// Copies the fields without checking version or type; bytes 16 and 17 are skipped.
bool readMacHeader(unsigned char const* datagram, unsigned int length, MacHeader& header) {
    if (length < MAC_HEADER_LENGTH)
        return false;
    header.version = datagram[0];
    header.type = datagram[1];
    memcpy(header.source, datagram + 2, 6);
    memcpy(header.destination, datagram + 8, 6);
    header.session = datagram[14] | (datagram[15] << 8);
    header.sequence = (static_cast<unsigned int>(datagram[18]) << 24) | (datagram[19] << 16) |
                      (datagram[20] << 8) | datagram[21];
    return true;
}

// The session is compared by its low 16 bits, since only those travel in the header.
bool isOurDatagram(MacHeader const& header, unsigned char const* deviceMac,
                   unsigned char const* adapterMac, unsigned int session) {
    return header.version == MAC_VERSION && memcmp(header.source, deviceMac, 6) == 0 &&
           memcmp(header.destination, adapterMac, 6) == 0 && header.session == (session & 0xFFFF);
}
