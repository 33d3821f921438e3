// The address slots: the fixture's address container over its device state
// (texts, message round trip, values of odd shapes), defaults of new
// records, which keys bind, the kinds' widths and filters, the convertors'
// descriptor switches, the address record's allowed forms and its own or
// nested message.
#include "base/message.h"
#include "data/field_values.h"
#include "values/filter.h"
#include "data/map_test_util.h"
#include "data/object_map.h"
#include "gen/jsnode.h"
#include "gen/slot_addresses.h"
#include "gen/slot_factory.h"
#include "fixture_container.h"
#include "log_capture.h"
#include "model_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// One slot made by the keyword factory in a type of its own.
struct One {
    // packed: the type has a device path, so its slots pack into messages.
    explicit One(char const* text, bool packed = false) : parsed(text), type(ctype()) {
        // The path is given to the type only when packed is set, so only packed instances have a
        // packer that can save the object into a message.
        unsigned int const path[] = {0x20, 9, 0xFFFFFFFFu};
        if (packed)
            type->setPath(copyPath(path));
        // The slot is built from the parsed keyword node with a null second argument, so every
        // keyword a case needs has to be in its own text.
        slot = slotFromNode(parsed.node, nullptr);
        // A constructor cannot return early, so EXPECT is used and the text goes with the failure
        // to show which case built no slot.
        EXPECT_NE(slot, nullptr) << text;
        type->add(*slot);
        // Slots are added before realize, and objects are created only after it. Every test here
        // keeps that order.
        EXPECT_TRUE(type->realize()) << text;
        // The object comes from the realized type and holds one reference of ours, which the
        // destructor gives back.
        object = type->create();
        object->addRef();
    }
    ~One() {
        // The object is released before its type because it was created from that type.
        object->release();
        type->release();
        delete type;
    }
    // CType::recordOf gives the object's record bytes, and valueIn returns the address of this
    // slot's value inside them.
    void* value() { return slot->valueIn(CType::recordOf(object)); }
    // The slot's own convertor formats the value, so the text is what a user of the slot would
    // see.
    std::string text() { return slot->getConvertor()->toString(value()).c_str(); }
    // Declared first, so it is built before the constructor body turns its node into a slot.
    Parsed parsed;
    CType* type;
    Slot* slot = nullptr;
    IObject* object = nullptr;
};

// Each case is checked twice: once on fixture object 0, and once on a fresh object filled only by
// loading object 0's saved message. Together these test both the shown text and the message round
// trip.
TEST(AddressSlots, FixtureValuesShowAndTravelBack) {
    FixtureContainer c("Addresses");
    // The fixture must hold exactly two objects. The second one, with its odd values, is read at
    // the end.
    ASSERT_EQ(c.objects.size(), 2u);
    struct Case {
        char const* slot;
        char const* text;
    } const cases[] = {
        {"Gateway", "192.168.1.1"},
        {"Address6", "2001:db8::1"},
        // No interface list is loaded: the zone shows nothing.
        {"Link Local", "fe80::1"},
        {"Mask", "24"},
        {"Server", "10.8.8.8:53"},
        {"Network", "10.0.0.0/8"},
        {"Pool", "172.16.0.10-172.16.0.20"},
        {"Prefix", "2001:db8:1::/48"},
        {"AS", "65546"},
        {"Community", "65000:100"},
        {"MAC", "02:11:22:33:44:55"},
        {"Admin MAC", "FF:FF:FF:FF:FF:FF"},
        {"MAC Filter", "00:0C:42:00:00:00/FF:FF:FF:00:00:00"},
        {"Target", "10.0.0.0/8"},
        {"Resolved", "192.168.1.1"},
    };
    // The fresh object is ours and is released after the loop.
    IObject* back = c.fresh();
    kx::message saved;
    // Object 0 is saved through its own packer, and the same message is loaded into the fresh
    // object through that object's packer.
    c.objects[0]->getPacker()->save(saved, c.objects[0]);
    back->getPacker()->load(saved, back);
    for (Case const& k : cases) {
        SCOPED_TRACE(k.slot);
        // The fixture's text helper with no index reads object 0.
        EXPECT_EQ(c.text(k.slot), k.text);
        Slot* slot = c.type->slot(k.slot);
        EXPECT_EQ(slot->getConvertor()->toString(c.value(k.slot, back)).c_str(),
                  std::string(k.text));
    }
    back->release();
    // The second object: a MAC of three bytes and address messages without
    // keys read as they are, and show as absent.
    EXPECT_EQ(c.text("MAC", 1), "XX:XX:XX:XX:XX:XX");
    EXPECT_EQ(c.text("Target", 1), "");
    // An unkeyed IPv4 slot shows zeros, while the address record above shows nothing.
    EXPECT_EQ(c.text("Gateway", 1), "0.0.0.0");
}

// The device's interfaces (the table at 20,0) as a zone names them: by the
// name slot's value, not by the row's title ("Interface <ether2>").
CType* interfaceType = nullptr;
// The map calls this factory for each row and ignores the message. The global type must be set
// before the map is created and cleared after it closes.
void* makeInterface(kx::message const&) {
    return interfaceType->create();
}

class InterfaceZones : public maptest::MapTest {};

TEST_F(InterfaceZones, ZonesShowAndTakeTheInterfaceName) {
    // nameval points at the Name slot, so objects of this type take their name from that value.
    // The s10 id binds it as a string.
    Parsed node("{name:'Interface', nameval:'Name', c:[{type:'string', name:'Name', id:'s10'}]}");
    std::unique_ptr<CType> type(ctype());
    // setupFromNode must run first because its result is what addSlotsFromNode needs.
    type->addSlotsFromNode(node.node, type->setupFromNode(node.node));
    ASSERT_TRUE(type->realize());
    // This is set before createObjectMap, which may call makeInterface.
    interfaceType = type.get();
    unsigned int const path[] = {20, 0, PATH_END};
    Reference<ObjectMap> map(createObjectMap(makeInterface, path, false, 0));
    // Two rows are added locally. Their names are written straight into each record's Name value,
    // so no message is needed.
    for (unsigned int id : {1u, 2u}) {
        IObject* iface = type->create();
        *static_cast<string*>(type->slot("Name")->valueIn(CType::recordOf(iface))) =
            id == 1 ? "ether1" : "ether2";
        map->addLocal(id, iface);
    }
    // The row title wraps the name, and the zone below must not use this title form.
    ASSERT_EQ(std::string(map->find(2)->getName().c_str()), "Interface <ether2>");

    // ifaceid gives the ip6 slot a zone that names an interface from the map above.
    One zoned("{type:'ip6addr', name:'Link Local', id:'a1', ifaceid:'u2'}");
    IConvertor* convertor = zoned.slot->getConvertor();
    ASSERT_TRUE(convertor->isValid("fe80::2%ether2"));
    // The zone name, taken from the Name slot, is stored and then shown again unchanged.
    convertor->fromString(zoned.value(), "fe80::2%ether2");
    EXPECT_EQ(zoned.text(), "fe80::2%ether2");
    // A zone written as the row's title is not accepted.
    EXPECT_FALSE(convertor->isValid("fe80::2%Interface <ether2>"));
    // The map is closed and the global cleared before the type, held by unique_ptr, is destroyed
    // at the end of the test.
    map->close();
    interfaceType = nullptr;
}

// Both objects are fresh records and never load a message, so every value read here is a slot
// default.
TEST(AddressSlots, NewRecordsTakeTheDefaults) {
    FixtureContainer c("Addresses");
    IObject* a = c.fresh();
    IObject* b = c.fresh();
    auto text = [&](char const* name, IObject* o) {
        return std::string(c.type->slot(name)->getConvertor()->toString(c.value(name, o)).c_str());
    };
    // Backup is not among the fixture's shown cases. This checks only its default.
    EXPECT_EQ(text("Backup", a), "10.0.0.1");
    EXPECT_EQ(text("Mask", a), "24");
    EXPECT_EQ(text("Server", a), "0.0.0.0:53");
    EXPECT_EQ(text("Prefix", a), "::/64");
    EXPECT_EQ(text("AS", a), "0");
    EXPECT_EQ(text("Admin MAC", a), "FF:FF:FF:FF:FF:FF");
    EXPECT_EQ(text("Target", a), "");
    // An unset Target has a prefix and table of -1 and an iface of all ones, and it shows as empty
    // text.
    AddressValue const& target = *static_cast<AddressValue*>(c.value("Target", a));
    EXPECT_EQ(target.prefix, -1);
    EXPECT_EQ(target.table, -1);
    EXPECT_EQ(target.iface, 0xFFFFFFFFu);
    // Random MAC defaults: locally administered, one per record.
    EXPECT_EQ(text("MAC", a).substr(0, 3), "02:");
    // Each record draws its own random MAC, so two fresh records differ.
    EXPECT_NE(text("MAC", a), text("MAC", b));
    // A record copy keeps every part, the host text included.
    AddressValue& source = *static_cast<AddressValue*>(c.value("Target", a));
    source.extra = string("a host name long enough to live on the heap");
    source.prefix = 16;
    // copy takes the destination record first: here b is filled from a.
    c.type->slot("Target")->copy(CType::recordOf(b), CType::recordOf(a));
    c.type->slot("Target")->copy(CType::recordOf(b), CType::recordOf(b));
    AddressValue const& copied = *static_cast<AddressValue*>(c.value("Target", b));
    EXPECT_EQ(copied.extra, source.extra);
    EXPECT_EQ(copied.prefix, 16);
    // Objects from fresh are owned by the test and released here.
    a->release();
    b->release();
}

// The later of def and randomdef in the node decides the default. With def:0 after randomdef the
// result is zeros, and in the other order it is random. def:255 fills every byte, and randomdef:0
// leaves zeros.
TEST(AddressSlots, MacDefaultFollowsNodeOrder) {
    struct Case {
        char const* text;
        char const* prefix;
    } const cases[] = {
        {"{type:'macaddr', name:'m', id:'r1', def:255}", "FF:FF:FF:FF:FF:FF"},
        {"{type:'macaddr', name:'m', id:'r1'}", "00:00:00:00:00:00"},
        {"{type:'macaddr', name:'m', id:'r1', randomdef:1}", "02:"},
        {"{type:'macaddr', name:'m', id:'r1', randomdef:1, def:0}", "00:00:00:00:00:00"},
        {"{type:'macaddr', name:'m', id:'r1', def:0, randomdef:1}", "02:"},
        {"{type:'macaddr', name:'m', id:'r1', randomdef:0}", "00:00:00:00:00:00"},
    };
    for (Case const& k : cases) {
        One one(k.text);
        // Only the prefix is compared, so a random default still matches its "02:" case.
        EXPECT_EQ(one.text().substr(0, strlen(k.prefix)), k.prefix) << k.text;
    }
}

// The id's letter must suit the kind, for example u for ipaddr, a for ip6addr, r for macaddr and m
// for addr. Kinds with a second part also need that key: ipaddrandport without portid and
// macnetwork without maskid stay unbound.
TEST(AddressSlots, KeysBindOnlyWithTheirLetters) {
    struct Case {
        char const* text;
        bool bound;
    } const cases[] = {
        {"{type:'ipaddr', id:'u1'}", true},
        {"{type:'ipaddr', id:'a1'}", false},
        {"{type:'ip6addr', id:'a1'}", true},
        {"{type:'ip6addr', id:'u1'}", false},
        {"{type:'ip6addr', id:'a1', ifaceid:'u2'}", true},
        {"{type:'ip6addr', id:'a1', ifaceid:'b2'}", false},
        {"{type:'netmask', id:'u1'}", true},
        {"{type:'ipaddrandport', id:'u1', portid:'u2'}", true},
        {"{type:'ipaddrandport', id:'u1'}", false},
        {"{type:'network', id:'u1', maskid:'u2'}", true},
        {"{type:'network', id:'u1', maskid:'a2'}", false},
        {"{type:'network6', id:'a1', maskid:'u2'}", true},
        {"{type:'network6', id:'u1', maskid:'u2'}", false},
        {"{type:'as', id:'u1'}", true},
        {"{type:'community', id:'u1', highid:'u2'}", true},
        {"{type:'macaddr', id:'r1'}", true},
        {"{type:'macaddr', id:'s1'}", false},
        {"{type:'macnetwork', id:'r1', maskid:'r2'}", true},
        {"{type:'macnetwork', id:'r1'}", false},
        {"{type:'addr', id:'m1'}", true},
        {"{type:'addr', id:'u1'}", false},
    };
    for (Case const& k : cases) {
        Parsed parsed(k.text);
        // These slots are never added to a type, so the test owns and deletes them.
        std::unique_ptr<Slot> slot(slotFromNode(parsed.node, nullptr));
        ASSERT_NE(slot, nullptr) << k.text;
        // A non-null field means the slot built a binder for its keys.
        EXPECT_EQ(slot->getField() != nullptr, k.bound) << k.text;
    }
}

// Extra keywords change a kind's answers. An ifaceid widens ip6addr from 12 to 15 and takes away
// its filters, and range widens network from 5 to 10. Only as and community have an alignment
// other than -1.
TEST(AddressSlots, KindAnswers) {
    struct Case {
        char const* text;
        unsigned int width;
        int alignment;
        bool filters;
    } const cases[] = {
        {"{type:'ipaddr', name:'n'}", 8, -1, true},
        {"{type:'ip6addr', name:'n'}", 12, -1, true},
        {"{type:'ip6addr', name:'n', ifaceid:'u2'}", 15, -1, false},
        {"{type:'netmask', name:'n'}", 5, -1, false},
        {"{type:'ipaddrandport', name:'n'}", 11, -1, true},
        {"{type:'network', name:'n'}", 5, -1, true},
        {"{type:'network', name:'n', range:1}", 10, -1, true},
        {"{type:'network6', name:'n'}", 16, -1, true},
        {"{type:'as', name:'n'}", 5, 1, true},
        {"{type:'community', name:'n'}", 5, 1, true},
        {"{type:'macaddr', name:'n'}", 9, -1, true},
        {"{type:'macnetwork', name:'n'}", 15, -1, true},
        {"{type:'addr', name:'n', allow:'4'}", 15, -1, true},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.text);
        One one(k.text);
        // Every kind listed answers as a text slot.
        ATextSlot* slot = one.slot->asTextSlot();
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->getFieldWidth(), k.width);
        EXPECT_EQ(slot->getColumnAlignment(), k.alignment);
        EXPECT_NE(one.slot->getConvertor(), nullptr);
        // Only the zoned ip6addr and netmask have no filter factory.
        EXPECT_EQ(one.slot->getFilterFactory() != nullptr, k.filters);
    }
}

TEST(AddressSlots, DescriptorSwitchesReachTheConvertors) {
    struct Case {
        char const* slot;
        char const* typed;
        bool valid;
        char const* shown; // after the text is stored; null: not checked
    } const cases[] = {
        {"{type:'ipaddr', name:'n', zeroinvalid:1}", "0.0.0.0", false, nullptr},
        {"{type:'ipaddr', name:'n'}", "0.0.0.0", true, "0.0.0.0"},
        {"{type:'ipaddr', name:'n'}", "10.1", true, "10.0.0.1"},
        {"{type:'ip6addr', name:'n', zeroinvalid:1}", "::", false, nullptr},
        {"{type:'network', name:'n'}", "10.0.0.1/24", false, nullptr},
        {"{type:'network', name:'n', hostnonzero:1}", "10.0.0.1/24", true, "10.0.0.1/24"},
        {"{type:'network', name:'n', range:1}", "10.0.0.0-10.0.0.255", true, "10.0.0.0/24"},
        {"{type:'network6', name:'n'}", "2001:db8::1/64", false, nullptr},
        {"{type:'network6', name:'n', hostnonzero:1}", "2001:db8::1/64", true, "2001:db8::1/64"},
        {"{type:'netmask', name:'n'}", "0", true, "0"},
        {"{type:'as', name:'n'}", "1.10", true, "65546"},
        {"{type:'community', name:'n'}", "no export", true, "no export"},
        {"{type:'community', name:'n'}", "70000:1", false, nullptr},
        {"{type:'macaddr', name:'n', zeroinvalid:1}", "00:00:00:00:00:00", false, nullptr},
        {"{type:'macaddr', name:'n'}", "0:1:2:3:4:5", true, "00:01:02:03:04:05"},
        {"{type:'macnetwork', name:'n'}", "00:11:22:33:44:55", true, "00:11:22:33:44:55"},
        {"{type:'addr', name:'n', allow:'46/'}", "10.0.0.0/8", true, "10.0.0.0/8"},
        {"{type:'addr', name:'n', allow:'46'}", "10.0.0.0/8", false, nullptr},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(std::string(k.slot) + " " + k.typed);
        One one(k.slot);
        IConvertor* conv = one.slot->getConvertor();
        EXPECT_EQ(conv->isValid(k.typed), k.valid);
        // Cases without a shown text check validity only and are never stored.
        if (!k.shown)
            continue;
        // The typed text is stored through the same convertor and read back, so the shown text
        // reflects what was kept.
        conv->fromString(one.value(), k.typed);
        EXPECT_EQ(one.text(), k.shown);
    }
    One ip("{type:'ipaddr', name:'n', zeroinvalid:1}");
    // The zeroinvalid switch also changes the convertor's description.
    EXPECT_EQ(ip.slot->getConvertor()->describe(), "non zero ip address");
}

TEST(AddressSlots, AddressRecordFormsAndMessages) {
    {
        LogCapture log;
        // An unknown letter in allow is logged as an error rather than failing the slot.
        One bad("{type:'addr', name:'n', allow:'4x6'}");
        EXPECT_TRUE(log.contains("ERROR: unknown flag in saddress allow"));
        // The letters 4 and 6 still count, and the x adds nothing.
        EXPECT_EQ(static_cast<SAddress*>(bad.slot)->forms(), unsigned(FORM_IPV4 | FORM_IPV6));
    }
    // Without a key of its own the address goes into the object's message;
    // with one, into a nested message under it.
    One own("{type:'addr', name:'n', allow:'4/'}", true);
    own.slot->getConvertor()->fromString(own.value(), "10.1.0.0/16");
    kx::message flat;
    own.object->getPacker()->save(flat, own.object);
    EXPECT_EQ(flat.getU32(kx::u32_id(0x08FEFF20u), 0), 0x0000010au);
    // The prefix length 16 travels under a key of its own, beside the address.
    EXPECT_EQ(flat.getU32(kx::u32_id(0x08FEFF25u), 0), 16u);

    One nested("{type:'addr', name:'n', id:'m5', allow:'4/'}", true);
    nested.slot->getConvertor()->fromString(nested.value(), "10.1.0.0/16");
    kx::message outer;
    nested.object->getPacker()->save(outer, nested.object);
    // With the m5 id, the prefix key is missing from the outer message.
    EXPECT_FALSE(outer.hasU32(kx::u32_id(0x08FEFF25u)));
    // The nested message sits under message id 5, the number from the slot's m5 id.
    ASSERT_TRUE(outer.hasValue(kx::message_id(5)));
    kx::message inner(outer.getMessageRef(kx::message_id(5)));
    EXPECT_EQ(inner.getU32(kx::u32_id(0x08FEFF25u), 0), 16u);

    // The filter reads prefix lengths even where the slot's own text has none.
    One plain("{type:'addr', name:'n', allow:'46'}");
    // The text passed to the filter carries a /8 even though allow '46' would reject it as the
    // slot's own value.
    IRowFilter* filter = plain.slot->getFilterFactory()->makeFilter(FILTER_IN, "10.0.0.0/8");
    EXPECT_NE(filter, nullptr);
    // The returned filter is taken and given back once, so the test ends holding no reference to
    // it.
    if (filter) {
        filter->addRef();
        filter->release();
    }
}

} // namespace
