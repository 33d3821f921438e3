// Address values: the text forms and parsers of MAC, IPv4 and IPv6 addresses
// and IPv6 prefixes, masks, containment and socket-address conversion.
#include "base/address.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The length is passed along with c_str so the copy matches the library string exactly, and gtest
// can then compare and print it.
std::string str(string const& s) {
    return std::string(s.c_str(), s.length());
}

// A single row serves both the parse result and the text it prints.
struct ParseCase {
    char const* text;
    char const* printed; // null: the parse fails
};

// Each parse starts from 01:02:03:04:05:06, so a failing parse must leave that value as it was.
// For '-' groups, each side fills three bytes aligned to the right: "a-b" gives 00:00:0A and
// 00:00:0B, and "abc" splits into AB and 0C.
TEST(MACAddressText, ParseForms) {
    ParseCase const cases[] = {
        {"aa:bb:cc:dd:ee:ff", "AA:BB:CC:DD:EE:FF"},
        {"aa-bb-cc-dd-ee-ff", "AA:BB:CC:DD:EE:FF"},
        {"aabb.ccdd.eeff", "AA:BB:CC:DD:EE:FF"},
        {"aabbcc-ddeeff", "AA:BB:CC:DD:EE:FF"},
        {"aabbcc.ddeeff", "AA:BB:CC:DD:EE:FF"},
        {"AABBCCDDEEFF", "AA:BB:CC:DD:EE:FF"},
        {"a:b:c:d:e:f", "0A:0B:0C:0D:0E:0F"},
        {"a.b.c.d.e.f", "0A:0B:0C:0D:0E:0F"},
        {"a-b", "00:00:0A:00:00:0B"},
        {"abc-def", "00:AB:0C:00:DE:0F"}, // an odd last digit is a byte of its own
        {"1:2:3:4-5", nullptr},           // mixed separators
        {"aa:bb-cc:dd:ee:ff", nullptr},
        {"aa:bb:cc:dd", nullptr}, // four bytes
        {"aabbccddeeff00", nullptr},
        {"aa:bb:cc:dd:ee:ff:00", nullptr},
        {"abc.def", nullptr}, // '.' groups give at most their table bytes
        {"aabbccd.deeff", nullptr},
        {"", nullptr},
        {":aa:bb:cc:dd:ee:ff", nullptr},
        {"aa:bb:cc:dd:ee:ff:", nullptr},
        {"aa::bb:cc:dd:ee", nullptr},
        {"aa:bb:cc:dd:ee:fg", nullptr},
        {"aa:bb:cc:dd:ee:ff ", nullptr},
    };
    for (auto const& c : cases) {
        MACAddress mac(0x010203040506ull);
        // The length is passed explicitly, so parse never reads past the text.
        bool ok = mac.parse(c.text, (unsigned int)strlen(c.text));
        EXPECT_EQ(c.printed != nullptr, ok) << c.text;
        EXPECT_EQ(c.printed ? c.printed : "01:02:03:04:05:06", str(mac.toString())) << c.text;
    }
}

// Parse reads at most the given length and stops at a NUL inside it. With a length of 10, only ten
// digits are read, which makes five bytes, and five bytes fail.
TEST(MACAddressText, ParseStopsAtNul) {
    MACAddress mac;
    char const text[] = "aabbccddeeff\0zz";
    EXPECT_TRUE(mac.parse(text, sizeof text - 1));
    EXPECT_EQ("AA:BB:CC:DD:EE:FF", str(mac.toString()));
    EXPECT_FALSE(mac.parse("aabbccddeeff", 10)); // the length leaves five bytes
}

// Only the low 48 bits are kept. Comparing 0x7F with 0x80 in the top byte gives -1, which would
// come out the other way if bytes compared as signed. isBroadcast needs all 48 bits set.
TEST(MACAddressValue, NumberFormAndOrdering) {
    MACAddress mac(0xFFFFAABBCCDDEEFFull); // bits above 48 are dropped
    EXPECT_EQ("AA:BB:CC:DD:EE:FF", str(mac.toString()));
    EXPECT_EQ(0xAABBCCDDEEFFull, (unsigned long long)mac);
    MACAddress low(0x7F0000000000ull), high(0x800000000000ull);
    EXPECT_EQ(-1, low.compare(high)); // bytes compare unsigned
    EXPECT_EQ(1, high.compare(low));
    EXPECT_EQ(0, low.compare(low));
    EXPECT_TRUE(MACAddress().isZero());
    EXPECT_FALSE(low.isZero());
    EXPECT_TRUE(MACAddress(0xFFFFFFFFFFFFull).isBroadcast());
    EXPECT_FALSE(MACAddress(0xFFFFFFFFFFFEull).isBroadcast());
}

// With two or three parts, the last part lands in the final octet: "10.1" gives 10.0.0.1. A single
// part, a leading zero, a value over 255, an empty part, a sign or trailing text all fail.
TEST(IPAddressText, ParseForms) {
    ParseCase const cases[] = {
        {"1.2.3.4", "1.2.3.4"}, {"10.1", "10.0.0.1"},   {"10.1.2", "10.1.0.2"},
        {"0.0.0.0", "0.0.0.0"}, {"0.1", "0.0.0.1"},     {"255.255.255.255", "255.255.255.255"},
        {"10", nullptr},        {"1.2.3.4.5", nullptr}, {"01.2.3.4", nullptr},
        {"00.1", nullptr},      {"256.1.1.1", nullptr}, {"1.2.3.1000", nullptr},
        {"1..2", nullptr},      {"1.2.", nullptr},      {".1.2", nullptr},
        {"1.2.3.4 ", nullptr},  {"+1.2", nullptr},      {"1.2.3.-4", nullptr},
        {"", nullptr},          {"1.2.3.4x", nullptr},
    };
    for (auto const& c : cases) {
        IPAddress ip(0x04030201); // 1.2.3.4
        bool ok = ip.parse(c.text, (unsigned int)strlen(c.text));
        EXPECT_EQ(c.printed != nullptr, ok) << c.text;
        EXPECT_EQ(c.printed ? c.printed : "1.2.3.4", str(ip.toString())) << c.text;
    }
    IPAddress ip;
    // The length 16 also covers the NUL and "junk"; parsing ends at the NUL. The value 0x0100a8c0
    // holds 192 (0xc0) in its lowest byte.
    ASSERT_TRUE(ip.parse("192.168.0.1\0junk", 16));
    EXPECT_EQ(0x0100a8c0u, ip.addr); // network order: first octet lowest
}

TEST(IPAddressValue, ArithmeticAndOrderUseHostOrder) {
    IPAddress a;
    ASSERT_TRUE(a.parse("10.0.0.255", 10));
    a += 1;
    EXPECT_EQ("10.0.1.0", str(a.toString()));
    IPAddress top(0xFFFFFFFFu);
    top += 1;
    EXPECT_EQ("0.0.0.0", str(top.toString()));
    IPAddress nine, ten;
    ASSERT_TRUE(nine.parse("9.0.0.1", 7));
    ASSERT_TRUE(ten.parse("10.0.0.0", 8));
    EXPECT_TRUE(nine < ten);
    EXPECT_FALSE(ten < nine);
}

// Groups print in lowercase without leading zeros. "::" replaces the longest run of zero groups,
// and the first run when two runs tie; a single zero group stays. Five digits are accepted only
// while the value fits 16 bits: "00001" passes and "10000" fails.
TEST(IP6AddressText, ParseAndPrint) {
    ParseCase const cases[] = {
        {"1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8"},
        {"1::", "1::"},
        {"::", "::"},
        {"::1", "::1"},
        {"00001::", "1::"},
        {"FE80::ABCD", "fe80::abcd"},
        {"::ffff:10.1.2.3", "::ffff:10.1.2.3"},
        {"::1.2.3.4", "::1.2.3.4"},
        {"::ffff:1:2", "::ffff:0.1.0.2"},
        {"::1.2.3", "::1.2.0.3"},
        {"1:2:3:4:5::1.2.3.4", "1:2:3:4:5:0:102:304"},
        {"1:0:0:2:0:0:0:3", "1:0:0:2::3"},
        {"1:0:0:2:0:0:3:4", "1::2:0:0:3:4"},
        {"1:0:2:3:4:5:6:7", "1:0:2:3:4:5:6:7"},
        {"0:1:0:0:0:0:0:0", "0:1::"},
        {"1:2", nullptr},
        {":1", nullptr},
        {"1:::2", nullptr},
        {"1::2::3", nullptr},
        {"10000::", nullptr},
        {"12345", nullptr},
        {"1", nullptr},
        {"", nullptr},
        {"1:2:3:4:5:6:7:8:9", nullptr},
        {"1:2:3:4:5:6:7:8::", nullptr},
        {"1:2:3:4:5:6:7:", nullptr},
        {"::g", nullptr},
        {"1.2.3.4", nullptr},             // an IPv4 tail needs "::"
        {"1:2:3:4:5:6:1.2.3.4", nullptr}, // ... even in a full address
        {"1:2:3:4:5:6:7::1.2.3.4", nullptr},
        {"::1.2.3.4:5", nullptr},
        {"::256.1.1.1", nullptr},
    };
    for (auto const& c : cases) {
        // The 32-bit constructor builds the v4-mapped address, which is the value a failed parse
        // must leave.
        IP6Address a(0x0100007fu); // ::ffff:127.0.0.1
        bool ok = a.parse(c.text, (unsigned int)strlen(c.text));
        EXPECT_EQ(c.printed != nullptr, ok) << c.text;
        EXPECT_EQ(c.printed ? c.printed : "::ffff:127.0.0.1", str(a.toString(false))) << c.text;
    }
    IP6Address nul;
    // The length 8 spans "1::2", the NUL and ":::"; parsing stops at the NUL.
    ASSERT_TRUE(nul.parse("1::2\0:::", 8));
    EXPECT_EQ("1::2", str(nul.toString(false)));
}

// For a mapped address, toString(true) prints plain IPv4 while toString(false) keeps the ::ffff:
// prefix. v4() returns the network-order value it was built from.
TEST(IP6AddressValue, MappedAndUnspecified) {
    IP6Address mapped(0x0302010au); // 10.1.2.3
    EXPECT_TRUE(mapped.isV4Mapped());
    EXPECT_EQ("10.1.2.3", str(mapped.toString(true)));
    EXPECT_EQ("::ffff:10.1.2.3", str(mapped.toString(false)));
    EXPECT_EQ(0x0302010au, mapped.v4());
    IP6Address v6;
    ASSERT_TRUE(v6.parse("::1", 3));
    EXPECT_FALSE(v6.isV4Mapped());
    EXPECT_EQ("::1", str(v6.toString(true)));
    EXPECT_FALSE(v6.isUnspecified());
    EXPECT_TRUE(IP6Address().isUnspecified());
    EXPECT_TRUE(IP6Address(0u).isUnspecified());
    EXPECT_FALSE(IP6Address(1u).isUnspecified());
}

// Bits count from the top, so 10 bits make ffc0 (ten ones, then six zeros). Clearing host bits of
// all-ones therefore equals the mask, and anything over 128 acts as 128.
TEST(IP6AddressValue, MasksAndHostBits) {
    struct Case {
        unsigned int bits;
        char const* mask;
        char const* cleared; // of ffff:...:ffff
    } const cases[] = {
        {0, "::", "::"},
        {1, "8000::", "8000::"},
        {10, "ffc0::", "ffc0::"},
        {64, "ffff:ffff:ffff:ffff::", "ffff:ffff:ffff:ffff::"},
        {65, "ffff:ffff:ffff:ffff:8000::", "ffff:ffff:ffff:ffff:8000::"},
        {127, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe"},
        {128, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
        {200, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.mask, str(IP6Address::makeMask(c.bits).toString(false))) << c.bits;
        IP6Address all;
        memset(all.bytes, 0xFF, 16);
        all.clearHostBits(c.bits);
        EXPECT_EQ(c.cleared, str(all.toString(false))) << c.bits;
    }
}

// The first two bytes are the family in little-endian order (2 or 23) and the next two are the
// port in network order. IPv6 then has four flow bytes before its address at byte 8. An
// unrecognised family gives the unspecified address.
TEST(IP6AddressValue, SocketAddresses) {
    unsigned char v4[16] = {2, 0, 0x1F, 0x90, 10, 1, 2, 3};
    EXPECT_EQ("10.1.2.3", str(IP6Address(reinterpret_cast<sockaddr*>(v4)).toString(true)));
    unsigned char v6[28] = {23, 0, 0x1F, 0x90, 0, 0, 0, 0, 0xfe, 0x80};
    v6[23] = 1;
    EXPECT_EQ("fe80::1", str(IP6Address(reinterpret_cast<sockaddr*>(v6)).toString(false)));
    unsigned char other[28] = {10, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_TRUE(IP6Address(reinterpret_cast<sockaddr*>(other)).isUnspecified());

    // Filling with 0xAA first shows that every byte of the returned length is written. Sixteen
    // bytes are written for a mapped address and 28 otherwise, with flow and scope zeroed as in
    // v6.
    unsigned char out[28];
    memset(out, 0xAA, sizeof out);
    unsigned short port = 0x901F; // already in network order
    EXPECT_EQ(16u, IP6Address(0x0302010au).toSockaddr(reinterpret_cast<sockaddr*>(out), port));
    unsigned char const expected4[16] = {2, 0, 0x1F, 0x90, 10, 1, 2, 3};
    EXPECT_EQ(0, memcmp(expected4, out, 16));

    memset(out, 0xAA, sizeof out);
    IP6Address a;
    ASSERT_TRUE(a.parse("fe80::1", 7));
    EXPECT_EQ(28u, a.toSockaddr(reinterpret_cast<sockaddr*>(out), port));
    EXPECT_EQ(0, memcmp(v6, out, 28));
}

// Without "/len", the length is 128, except for "::", which gets 0. Length 128 prints bare except
// for "::". toString(true) shows mapped prefixes of 96 bits or more as IPv4 with 96 taken off: 104
// prints "/8". The zero address keeps "/32".
TEST(Network6Text, ParseAndPrint) {
    struct Case {
        char const* text;
        bool ok;
        unsigned int length;
        char const* printed;
        char const* printedV4;
    } const cases[] = {
        {"::", true, 0, "::/0", "::/0"},
        {"::/128", true, 128, "::/128", "::/128"},
        {"1::", true, 128, "1::", "1::"},
        {"1::/64", true, 64, "1::/64", "1::/64"},
        {"1::/0", true, 0, "1::/0", "1::/0"},
        {"::ffff:10.0.0.0/104", true, 104, "::ffff:10.0.0.0/104", "10.0.0.0/8"},
        {"::ffff:10.0.0.1", true, 128, "::ffff:10.0.0.1", "10.0.0.1"},
        {"::ffff:0.0.0.0/128", true, 128, "::ffff:0.0.0.0/128", "0.0.0.0/32"},
        {"::ffff:10.0.0.0/8", true, 8, "::ffff:10.0.0.0/8", "::ffff:10.0.0.0/8"},
        {"1::/129", false, 0, nullptr, nullptr},
        {"1::/", false, 0, nullptr, nullptr},
        {"1::/-1", false, 0, nullptr, nullptr},
        {"1::/64x", false, 0, nullptr, nullptr},
        {"1::/1/2", false, 0, nullptr, nullptr},
        {"x/64", false, 0, nullptr, nullptr},
        {"/64", false, 0, nullptr, nullptr},
        {"10.0.0.0/8", false, 0, nullptr, nullptr},
        {"", false, 0, nullptr, nullptr},
    };
    for (auto const& c : cases) {
        Network6 n;
        ASSERT_TRUE(n.parse("2::/16"));
        EXPECT_EQ(c.ok, n.parse(c.text)) << c.text;
        if (!c.ok) {
            EXPECT_EQ("2::/16", str(n.toString(false))) << c.text;
            continue;
        }
        EXPECT_EQ(c.length, n.length) << c.text;
        EXPECT_EQ(c.printed, str(n.toString(false))) << c.text;
        EXPECT_EQ(c.printedV4, str(n.toString(true))) << c.text;
    }
}

// An address is contained when its top length bits match. fe80::/10 holds febf but not fec0,
// because fec0 differs in the ninth and tenth bits. A network holds only networks of equal or
// greater length inside its own prefix.
TEST(Network6Value, Containment) {
    auto net = [](char const* text) {
        Network6 n;
        EXPECT_TRUE(n.parse(text)) << text;
        return n;
    };
    auto addr = [](char const* text) {
        IP6Address a;
        EXPECT_TRUE(a.parse(text, (unsigned int)strlen(text))) << text;
        return a;
    };
    EXPECT_TRUE(net("::").contains(addr("ffff::1")));
    EXPECT_TRUE(net("1::/64").contains(addr("1::5")));
    EXPECT_FALSE(net("1::/64").contains(addr("1:0:0:1::")));
    EXPECT_TRUE(net("fe80::/10").contains(addr("febf::1")));
    EXPECT_FALSE(net("fe80::/10").contains(addr("fec0::1")));
    EXPECT_TRUE(net("1::").contains(addr("1::")));
    EXPECT_FALSE(net("1::").contains(addr("1::1")));
    EXPECT_TRUE(net("1::/64").contains(net("1::/80")));
    EXPECT_FALSE(net("1::/64").contains(net("1::/48")));
    EXPECT_FALSE(net("1::/64").contains(net("2::/80")));
    // A length past 128 counts as 128 and reads no further than the address.
    Network6 wide(addr("1::"), 200);
    EXPECT_TRUE(wide.contains(addr("1::")));
}

TEST(Network6Value, LengthFromIPv4Mask) {
    struct Case {
        char const* mask;
        unsigned int length;
    } const cases[] = {
        {"0.0.0.0", 96},        {"255.0.0.0", 104},       {"255.255.255.0", 120},
        {"255.255.240.0", 116}, {"255.255.255.255", 128}, {"255.0.255.0", 104},
        {"128.0.0.0", 97},      {"255.255.255.254", 127},
    };
    for (auto const& c : cases) {
        IPAddress mask;
        ASSERT_TRUE(mask.parse(c.mask, (unsigned int)strlen(c.mask)));
        Network6 n;
        ASSERT_TRUE(n.parse("::ffff:10.0.0.0"));
        IP6Address before = n.address;
        n.setLengthFromMask(mask.addr);
        EXPECT_EQ(c.length, n.length) << c.mask;
        EXPECT_EQ(before, n.address);
    }
}

} // namespace
