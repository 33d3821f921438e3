// The discovery datagram: the parser's accept/reject table, the row an
// announcement becomes (required 6-byte MAC, the last field of a type, the
// uptime only at 4 bytes, IPv4 mapped with type 0 and no scope), and the
// row identity by MAC and source address; and the simulated neighbour's
// datagrams read back the way the program reads them.
#include "app/discovery_packet.h"

#include "devsim/core/discovery_neighbour.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Raw datagram bytes, built up field by field by the helpers below.
typedef std::vector<unsigned char> Bytes;

// Four zero bytes come before any field, and the parser accepts this header alone with no fields,
// while three bytes are rejected.
Bytes header() {
    return Bytes{0, 0, 0, 0};
}

// One field: big-endian type and length, then the value.
void addField(Bytes& b, unsigned int type, Bytes const& value) {
    // Each cast keeps only the low 8 bits, so type 0x1234 is written as 0x12 then 0x34, and a
    // 40-byte value gets the length bytes 0 and 40.
    b.push_back(static_cast<unsigned char>(type >> 8));
    b.push_back(static_cast<unsigned char>(type));
    b.push_back(static_cast<unsigned char>(value.size() >> 8));
    b.push_back(static_cast<unsigned char>(value.size()));
    b.insert(b.end(), value.begin(), value.end());
}

// The characters without the terminating NUL become the value, so "core-sw" is a 7-byte field.
void addText(Bytes& b, unsigned int type, char const* text) {
    addField(b, type, Bytes(text, text + std::char_traits<char>::length(text)));
}

// Exactly six bytes, the only MAC size from which buildNeighbourRow makes a row; sizes 0, 5 and 7
// are refused below.
Bytes const MAC = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};

// The base datagram the cases extend by appending fields: a MAC under type 1 and the identity text
// under type 5.
Bytes announcement() {
    Bytes b = header();
    addField(b, 1, MAC);
    addText(b, 5, "core-sw");
    return b;
}

// Both assign and parse must succeed, so a case counts as rejected whichever of the two refuses
// it.
bool parses(Bytes const& b, DiscoveryPacket& packet) {
    if (!packet.assign(b.data(), static_cast<unsigned int>(b.size())))
        return false;
    return packet.parse();
}

// Copies by pointer and size, so the comparison sees the row's whole string.
std::string text(string const& s) {
    return std::string(s.c_str(), s.size());
}

IP6Address v4(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
    return IP6Address(static_cast<unsigned int>(a | b << 8 | c << 16 | d << 24));
}

IP6Address v6(char const* text) {
    IP6Address address;
    // A parse failure is reported, but the unparsed address is still returned.
    EXPECT_TRUE(address.parse(text, static_cast<unsigned int>(strlen(text))));
    return address;
}

TEST(DiscoveryPacket, AcceptsOnlyFieldsThatEndAtTheEnd) {
    Bytes overrun = announcement();
    // This field declares a 2-byte value, so after the pop below only one of those two bytes
    // remains.
    addField(overrun, 7, Bytes{1, 2});
    overrun.pop_back(); // the last field's length now runs past the end
    // One byte more than CAPACITY.
    Bytes tooLong(DiscoveryPacket::CAPACITY + 1, 0);
    Bytes unknownType = announcement();
    // An unlisted type with a 40-byte value is still accepted, because the parser steps over it by
    // its length.
    addField(unknownType, 0x1234, Bytes(40, 7));
    Bytes empty13 = header();
    // A zero-length value is a complete field.
    addField(empty13, 13, Bytes());
    struct Case {
        char const* what;
        Bytes bytes;
        bool accepted;
    } const cases[] = {
        {"nothing", Bytes(), false},        {"3 bytes", Bytes{0, 0, 0}, false},
        {"bare header", header(), true},    {"announcement", announcement(), true},
        {"field overruns", overrun, false}, {"unknown type skipped", unknownType, true},
        {"empty value", empty13, true},     {"over 1024 bytes", tooLong, false},
    };
    for (Case const& c : cases) {
        DiscoveryPacket packet;
        EXPECT_EQ(c.accepted, parses(c.bytes, packet)) << c.what;
    }
    // One to three leftover bytes are too few for a field's 4-byte type and length, and they make
    // the whole datagram rejected rather than ignored.
    for (unsigned int trailing = 1; trailing <= 3; ++trailing) {
        Bytes b = announcement();
        b.insert(b.end(), trailing, 0);
        DiscoveryPacket packet;
        EXPECT_FALSE(parses(b, packet)) << trailing << " trailing bytes";
    }
}

TEST(DiscoveryPacket, RowTakesTheLastFieldOfATypeAndTheKnownOnes) {
    Bytes b = header();
    // Type 5 appears here and again at the end, and the row keeps only the later "second".
    addText(b, 5, "first");
    addField(b, 1, MAC);
    addText(b, 7, "7.1");
    addText(b, 12, "board-x");
    addField(b, 13, Bytes{9});
    addField(b, 10, Bytes{0x10, 0x27, 0, 0}); // 10000, little-endian
    addText(b, 5, "second");
    DiscoveryPacket packet;
    ASSERT_TRUE(parses(b, packet));
    kx::message row;
    // Interface 12 goes with the IPv6 source, and the row records TYPE 1 for it.
    ASSERT_TRUE(buildNeighbourRow(packet, v6("fe80::1"), 12, row));
    EXPECT_EQ(vector<unsigned char>(MAC.data(), MAC.data() + 6), row.getRaw(neighbour::MAC));
    EXPECT_EQ("second", text(row.getString(neighbour::IDENTITY)));
    EXPECT_EQ("7.1", text(row.getString(neighbour::VERSION)));
    EXPECT_EQ("board-x", text(row.getString(neighbour::BOARD)));
    EXPECT_TRUE(row.getBool(neighbour::OVIK));
    EXPECT_EQ(10000u, row.getU32(neighbour::UPTIME, 0));
    // The fallbacks of 9 make sure that the 1 and 12 come from the row itself.
    EXPECT_EQ(1u, row.getU32(neighbour::TYPE, 9));
    EXPECT_EQ(12u, row.getU32(neighbour::INTERFACE, 9));
    EXPECT_TRUE(row.getAddr6(neighbour::ADDRESS) == v6("fe80::1"));
}

TEST(DiscoveryPacket, RowNeedsASixByteMacAndSkipsAShortUptime) {
    // The sizes on each side of 6 and zero, each with a datagram that otherwise parses.
    for (unsigned int size : {0u, 5u, 7u}) {
        Bytes b = header();
        addField(b, 1, Bytes(size, 0xAA));
        DiscoveryPacket packet;
        ASSERT_TRUE(parses(b, packet));
        kx::message row;
        EXPECT_FALSE(buildNeighbourRow(packet, v4(10, 0, 0, 1), 0, row)) << size;
    }
    DiscoveryPacket request;
    request.makeRequest();
    // A request is well formed, yet it carries no MAC, so it gives no row.
    ASSERT_TRUE(request.parse()); // accepted, but no MAC: dropped
    kx::message row;
    EXPECT_FALSE(buildNeighbourRow(request, v4(10, 0, 0, 1), 0, row));

    Bytes b = announcement();
    // A 2-byte uptime is left out of the row, but the row is still built from the other fields.
    addField(b, 10, Bytes{1, 2});
    DiscoveryPacket packet;
    ASSERT_TRUE(parses(b, packet));
    ASSERT_TRUE(buildNeighbourRow(packet, v4(10, 0, 0, 1), 7, row));
    EXPECT_FALSE(row.hasU32(neighbour::UPTIME));
    EXPECT_EQ("core-sw", text(row.getString(neighbour::IDENTITY)));
    // With true as the fallback, false here shows that OVIK was written to the row as false when
    // field 13 is absent.
    EXPECT_FALSE(row.getBool(neighbour::OVIK, true));
    EXPECT_EQ(0u, row.getU32(neighbour::TYPE, 9));
    EXPECT_EQ(0u, row.getU32(neighbour::INTERFACE, 9)); // no scope for IPv4
    EXPECT_EQ("", text(row.getString(neighbour::BOARD)));
}

// Rows built from the same MAC and the same source address are one neighbour; changing either the
// address or one MAC byte makes another.
TEST(DiscoveryPacket, ANeighbourIsItsMacAndItsSourceAddress) {
    DiscoveryPacket packet;
    ASSERT_TRUE(parses(announcement(), packet));
    kx::message fromV4, again, fromV6, other;
    ASSERT_TRUE(buildNeighbourRow(packet, v4(10, 0, 0, 1), 0, fromV4));
    ASSERT_TRUE(buildNeighbourRow(packet, v4(10, 0, 0, 1), 0, again));
    ASSERT_TRUE(buildNeighbourRow(packet, v6("fe80::1"), 3, fromV6));
    Bytes b = header();
    addField(b, 1, Bytes{0x02, 0x11, 0x22, 0x33, 0x44, 0x56});
    // The same packet object is reused; parsing the new bytes gives the MAC ending in 0x56.
    ASSERT_TRUE(parses(b, packet));
    ASSERT_TRUE(buildNeighbourRow(packet, v4(10, 0, 0, 1), 0, other));
    EXPECT_TRUE(sameNeighbour(fromV4, again));
    EXPECT_FALSE(sameNeighbour(fromV4, fromV6));
    EXPECT_FALSE(sameNeighbour(fromV4, other));
}

} // namespace

// The simulated neighbour's datagrams: its good
// announcement becomes a row, each malformed kind is rejected or dropped,
// and repeated answers count the uptime up.

namespace {

TEST(DiscoveryPacket, SimulatedNeighbourSpeaksTheFormat) {
    devsim::DiscoveryConfig config;
    // With repeat set to 2, one answer holds two datagrams, and the second reports an uptime one
    // higher than the first.
    config.repeat = 2;
    config.ovik = true;
    devsim::DiscoveryNeighbour neighbour(config);
    std::vector<devsim::DiscoveryDatagram> answer = neighbour.answer();
    ASSERT_EQ(2u, answer.size());
    unsigned int uptime[2];
    for (int i = 0; i < 2; ++i) {
        DiscoveryPacket packet;
        ASSERT_TRUE(parses(answer[i], packet));
        kx::message row;
        ASSERT_TRUE(buildNeighbourRow(packet, v4(10, 0, 0, 2), 0, row));
        EXPECT_EQ("devsim", text(row.getString(neighbour::IDENTITY)));
        EXPECT_TRUE(row.getBool(neighbour::OVIK));
        uptime[i] = row.getU32(neighbour::UPTIME, 0);
    }
    EXPECT_EQ(config.uptime, uptime[0]);
    EXPECT_EQ(config.uptime + 1, uptime[1]);

    // Every malformed kind must fail either at parse or at row building; the && skips building the
    // row once the parse has failed.
    for (int kind = 0; kind < devsim::MALFORMED_KINDS; ++kind) {
        Bytes bad =
            devsim::DiscoveryNeighbour::malformed(static_cast<devsim::DiscoveryMalformed>(kind));
        DiscoveryPacket packet;
        kx::message row;
        bool kept = parses(bad, packet) && buildNeighbourRow(packet, v4(10, 0, 0, 2), 0, row);
        EXPECT_FALSE(kept) << "malformed kind " << kind;
    }
}

} // namespace
