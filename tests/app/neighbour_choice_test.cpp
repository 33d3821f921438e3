// Choosing a neighbour row: the Address text by the row's fields and the
// column clicked (web address, MAC, dotted IPv4, bracket form with the
// interface), read through the Neighbors list type from a row as discovery
// builds it; and the Pelux neighbour's MAC and identity.
#include "app/neighbour_choice.h"

#include "app/connect_lists.h"
#include "app/discovery_packet.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "gen/container_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <string.h>
#include <string>

namespace {

// Copies by length rather than by C string, so EXPECT_EQ compares the whole text, including any
// embedded zero bytes.
std::string text(string const& s) {
    return std::string(s.c_str(), s.size());
}

// A literal that fails to parse is reported as a test failure, but the address is still returned
// in whatever state parse left it.
IP6Address v6(char const* text) {
    IP6Address address;
    EXPECT_TRUE(address.parse(text, static_cast<unsigned int>(strlen(text))));
    return address;
}

// Every row gets these six bytes, so every case that falls back to the MAC expects
// 02:AB:00:1F:44:55.
vector<unsigned char> mac() {
    unsigned char const bytes[6] = {0x02, 0xab, 0x00, 0x1f, 0x44, 0x55};
    return vector<unsigned char>(bytes, bytes + 6);
}

TEST(NeighbourChoice, AddressTextFollowsTheRowAndTheColumn) {
    struct Case {
        char const* ip;
        unsigned int interfaceIndex;
        bool ovik;
        int column;
        char const* expected;
    } const cases[] = {
        {"::ffff:10.0.0.1", 0, false, 1, "10.0.0.1"},
        {"::ffff:10.0.0.1", 0, false, -1, "10.0.0.1"},
        {"fe80::1", 12, false, 1, "[fe80::1%12]"},
        {"2001:db8::5", 0, false, 3, "[2001:db8::5%0]"},
        {"::ffff:10.0.0.1", 0, false, 0, "02:AB:00:1F:44:55"}, // the MAC column
        {"fe80::1", 12, false, 0, "02:AB:00:1F:44:55"},
        {"::", 0, false, 1, "02:AB:00:1F:44:55"}, // no address known
        {"::ffff:0.0.0.0", 0, false, 2, "02:AB:00:1F:44:55"},
        {"::ffff:10.0.0.9", 0, true, 0, "http://10.0.0.9/"}, // a switch's web page
        {"fe80::9", 4, true, 1, "http://[fe80::9]/"},
    };
    for (Case const& c : cases) {
        NeighbourFields fields;
        fields.mac = mac();
        fields.ip = v6(c.ip);
        fields.interfaceIndex = c.interfaceIndex;
        fields.ovik = c.ovik;
        EXPECT_EQ(c.expected, text(neighbourAddressText(fields, c.column)))
            << c.ip << " column " << c.column;
    }
}

// Only exactly six bytes give text; five bytes or none give an empty string.
TEST(NeighbourChoice, MacTextNeedsSixBytes) {
    EXPECT_EQ("02:AB:00:1F:44:55", text(macAddressText(mac())));
    EXPECT_EQ("", text(macAddressText(vector<unsigned char>(5, 1))));
    EXPECT_EQ("", text(macAddressText(vector<unsigned char>())));
}

// A type with its list; the list goes before the type.
struct List {
    explicit List(CMap* made) : type(made), list(made->createContainer()) {}
    // The held rows are released first, then the list is closed and its reference dropped. All of
    // this happens while the type member is still alive.
    ~List() {
        held.clear();
        list->close();
        list = nullptr;
    }
    // Each row is created with id 1 and filled from the message by the list's packer. The kept
    // reference keeps the returned raw pointer valid until the List ends.
    IObject* record(kx::message const& m) {
        IObject* object = list->createObject(m, 1);
        list->getPacker()->load(m, object);
        held.push_back(Reference<IObject>(object));
        return object;
    }
    std::unique_ptr<CMap> type;
    Reference<ObjectMap> list;
    vector<Reference<IObject>> held;
};

// The trailing four bytes are included only when ovik is true. buildNeighbourRow then turns the
// parsed packet, the sender and the scope into the row message.
kx::message heard(IP6Address const& from, unsigned int scope, bool ovik) {
    DiscoveryPacket packet;
    unsigned char const bytes[] = {0,    0,    0, 0, 0, 1, 0,   6,   0x02, 0xab, 0x00, 0x1f,
                                   0x44, 0x55, 0, 5, 0, 2, 'r', '1', 0,    13,   0,    0};
    packet.assign(bytes, ovik ? sizeof bytes : sizeof bytes - 4);
    EXPECT_TRUE(packet.parse());
    kx::message row;
    EXPECT_TRUE(buildNeighbourRow(packet, from, scope, row));
    return row;
}

TEST(NeighbourChoice, ADiscoveredRowFillsAddressAndNote) {
    List neighbours(createNeighbourType());
    // Scope 12 becomes the interface shown as %12, and the note is the identity text the packet
    // carried.
    NeighbourChoice v6Row = chooseNeighbour(neighbours.record(heard(v6("fe80::1"), 12, false)), 1);
    EXPECT_TRUE(v6Row.chosen);
    EXPECT_EQ("[fe80::1%12]", text(v6Row.address));
    EXPECT_EQ("r1", text(v6Row.note));
    IObject* v4Row = neighbours.record(heard(v6("::ffff:192.168.7.2"), 0, false));
    // Column 4 behaves like any non-MAC column for a v4-mapped address.
    EXPECT_EQ("192.168.7.2", text(chooseNeighbour(v4Row, 4).address));
    EXPECT_EQ("02:AB:00:1F:44:55", text(chooseNeighbour(v4Row, 0).address));
    IObject* sw = neighbours.record(heard(v6("::ffff:192.168.7.3"), 0, true));
    EXPECT_EQ("http://192.168.7.3/", text(chooseNeighbour(sw, 1).address));
    // A null row is not chosen.
    EXPECT_FALSE(chooseNeighbour(nullptr, 1).chosen);
}

TEST(NeighbourChoice, APeluxRowGivesItsMacAndIdentity) {
    List pelux(createPeluxNeighbourType());
    kx::message m;
    // The raw field supplies the MAC shown as the address, and the string field supplies the note.
    m.setRaw(kx::raw_id(0x30000001), mac());
    m.setString(kx::string_id(0x20000006), "edge-7");
    NeighbourChoice choice = choosePeluxNeighbour(pelux.record(m));
    EXPECT_TRUE(choice.chosen);
    EXPECT_EQ("02:AB:00:1F:44:55", text(choice.address));
    EXPECT_EQ("edge-7", text(choice.note));
    kx::message shortMac;
    shortMac.setRaw(kx::raw_id(0x30000001), vector<unsigned char>(5, 1));
    // A five-byte MAC gives an empty address, as macAddressText does.
    EXPECT_EQ("", text(choosePeluxNeighbour(pelux.record(shortMac)).address));
    EXPECT_FALSE(choosePeluxNeighbour(nullptr).chosen);
}

} // namespace
