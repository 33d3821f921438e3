// Network address values: MAC addresses, IPv4 addresses, IPv6 addresses (which
// also hold IPv4 addresses in the IPv4-mapped form) and IPv6 prefixes. Plain
// values without heap storage; each has a text form and a parser for the forms
// users type. Parsers take a pointer and a length, stop at a NUL byte, and
// change the value only when they succeed.
#pragma once

#include "base/string.h"

struct sockaddr;
class ostream;

class MACAddress {
public:
    MACAddress() : bytes() {}
    // The low 48 bits of the value, most significant byte first.
    explicit MACAddress(unsigned long long value);
    // The six bytes as a big-endian 48-bit number.
    explicit operator unsigned long long() const;

    // "AA:BB:CC:DD:EE:FF" (upper-case hex).
    string toString() const;
    // Accepts one to six groups of hex digits split by ':', '-' or '.' (one
    // kind per text): "aa:bb:cc:dd:ee:ff", "aabb.ccdd.eeff", "aabbccddeeff".
    bool parse(char const* text, unsigned int length);
    // -1, 0 or 1 by the bytes in order.
    int compare(MACAddress const& other) const;
    bool isZero() const;
    bool isBroadcast() const;

    bool operator==(MACAddress const& o) const { return compare(o) == 0; }
    bool operator!=(MACAddress const& o) const { return compare(o) != 0; }
    bool operator<(MACAddress const& o) const { return compare(o) < 0; }

    unsigned char bytes[6]; // in transmission order
};

class IPAddress {
public:
    IPAddress() : addr(0) {}
    // The address in network byte order: the first octet in the lowest byte.
    explicit IPAddress(unsigned int networkOrder) : addr(networkOrder) {}

    // "a.b.c.d".
    string toString() const;
    // Two to four dotted decimal parts without leading zeros; the last part
    // fills the lowest byte ("10.1" is 10.0.0.1).
    bool parse(char const* text, unsigned int length);

    // Adds n to the host-order value, wrapping.
    IPAddress& operator+=(unsigned int n);
    bool operator<(IPAddress const& o) const;
    bool operator==(IPAddress const& o) const { return addr == o.addr; }
    bool operator!=(IPAddress const& o) const { return addr != o.addr; }

    unsigned int hostOrder() const;
    static IPAddress fromHostOrder(unsigned int value);

    unsigned int addr; // network byte order
};

class IP6Address {
public:
    IP6Address() : bytes() {}
    // The IPv4-mapped form of an IPv4 address given in network order.
    explicit IP6Address(unsigned int ipv4NetworkOrder);
    // Family 2: the IPv4-mapped form of its IPv4 address; family 23: its 16
    // address bytes; any other family: the unspecified address. The layout read
    // is the platform socket layout (family in the first 16 bits, IPv4 address
    // at offset 4, IPv6 address at offset 8).
    explicit IP6Address(sockaddr const* address);

    // Fills a socket address for this address and the port (already in
    // network order): an IPv4 one (16 bytes) for an IPv4-mapped address, else
    // an IPv6 one (28 bytes). Returns the length used; storage must hold 28.
    unsigned int toSockaddr(sockaddr* storage, unsigned short port) const;

    bool isV4Mapped() const;
    // All zero, or the IPv4-mapped 0.0.0.0.
    bool isUnspecified() const;
    // The IPv4 address of an IPv4-mapped address, in network order.
    unsigned int v4() const;
    // Every bit after the first n becomes 0 (nothing for n >= 128).
    void clearHostBits(unsigned int n);
    // The first n bits 1, the rest 0 (n from 0 to 128).
    static IP6Address makeMask(unsigned int n);

    // Lower-case hex groups with the longest run of two or more zero groups
    // shortened to "::"; with v4Plain, an IPv4-mapped address as "a.b.c.d".
    string toString(bool v4Plain) const;
    // Hex groups split by single colons, at most one "::", an IPv4 tail only
    // together with "::". On failure the value is unchanged.
    bool parse(char const* text, unsigned int length);

    bool operator==(IP6Address const& o) const;
    bool operator!=(IP6Address const& o) const { return !(*this == o); }
    bool operator<(IP6Address const& o) const;

    unsigned char bytes[16]; // network order
};

// The address as toString(false), as one field.
ostream& operator<<(ostream& out, IP6Address const& address);

class Network6 {
public:
    Network6() : length(0) {}
    Network6(IP6Address const& a, unsigned int len) : address(a), length(len) {}

    // The address matches the network's address in the first length bits.
    bool contains(IP6Address const& a) const;
    // The other prefix is at least as long and its address is contained.
    bool contains(Network6 const& other) const;
    // length = 96 + the leading 1 bits of an IPv4 mask in network order.
    void setLengthFromMask(unsigned int ipv4MaskNetworkOrder);

    // "address/length"; the length is left out when it is 128 unless the
    // address is unspecified. With v4Plain an IPv4-mapped prefix prints as
    // "a.b.c.d/len" with len = length - 96.
    string toString(bool v4Plain) const;
    // "address" or "address/length" (decimal, at most 128). Without a length
    // the length is 128, or 0 for the unspecified address. On failure the
    // value is unchanged.
    bool parse(string const& text);

    bool operator==(Network6 const& o) const { return length == o.length && address == o.address; }

    IP6Address address;
    unsigned int length; // 0 to 128; IPv4 prefixes are 96 + their length
};
