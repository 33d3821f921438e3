// The datagrams of the MAC-layer transport: UDP broadcasts to port 20561,
// each a 22-byte header and, for data, up to 1450 bytes of the chunk stream.
//   0 version (1)   1 type (0 probe, 1 data, 2 acknowledgement)
//   2 source MAC    8 destination MAC
//   14 session id, low 16 bits, little-endian
//   16 0x0F 0x90 (not checked on receipt)
//   18 sequence, big-endian: a data packet's stream offset; an
//      acknowledgement's next expected offset; 0 for a probe
#pragma once

unsigned int const MAC_PORT = 20561;
unsigned int const MAC_HEADER_LENGTH = 22;
unsigned int const MAC_MAX_PAYLOAD = 1450;
unsigned int const MAC_DATAGRAM_MAX = MAC_HEADER_LENGTH + MAC_MAX_PAYLOAD;
unsigned char const MAC_VERSION = 1;
unsigned char const MAC_PROBE = 0;
unsigned char const MAC_DATA = 1;
unsigned char const MAC_ACK = 2;

struct MacHeader {
    unsigned char version;
    unsigned char type;
    unsigned char source[6];
    unsigned char destination[6];
    // The low 16 bits only.
    unsigned int session;
    unsigned int sequence;
};

// Fills the 22 header bytes.
void writeMacHeader(unsigned char* out, unsigned char type, unsigned char const* source,
                    unsigned char const* destination, unsigned int session, unsigned int sequence);
// False when the datagram is shorter than a header.
bool readMacHeader(unsigned char const* datagram, unsigned int length, MacHeader& header);
// A datagram of this link: version 1, from the device, to the adapter in use,
// of the session (its low 16 bits).
bool isOurDatagram(MacHeader const& header, unsigned char const* deviceMac,
                   unsigned char const* adapterMac, unsigned int session);
