// Descriptor keys that mean something together: a map's "inherit" with an
// object-form name slot, and overrides against every reference made by name
// (the name slot, the alias, column aliases, deck selectors, conditions, the
// parent's name slot and conditions). Whatever the order of keys in the
// file, the references reach the slot that holds the value; where they
// cannot, the container is refused with a log line and the rest loads.
#include "data/map_test_util.h"

#include "data/object.h"
#include "gen/container_map.h"
#include "gen/slot_layout.h"
#include "gen/slot_misc.h"
#include "log_capture.h"
#include "map_helpers.h"
#include "model_helpers.h"
#include "values/convertor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DescriptorKeys : public maptest::MapTest {};

// A generic map whose name is a number "N" at u1 and a text "Label" at s2.
std::string const GENERIC = "{title:'Base', path:[0x30,1], generic:'base', typeon:'Kind', "
                            "nameval:'N', c:[{type:'number', name:'N', id:'u1'}, "
                            "{type:'string', name:'Label', id:'s2'}, "
                            "{type:'number', name:'Kind', id:'u3'}]}";

// The map at the position, realized, with its name slot's text for an
// object loaded from a reply with N = 0x41414141, Label "kept", s4 "four"
// and b7 on.
std::string nameTextOf(CMap* map) {
    IObject* object = map->create();
    object->addRef();
    kx::message reply;
    reply.setU32(kx::u32_id(1), 0x41414141u);
    reply.setString(kx::string_id(2), "kept");
    reply.setString(kx::string_id(4), "four");
    reply.setBool(kx::bool_id(7), true);
    if (IPacker* packer = object->getPacker())
        packer->load(reply, object);
    std::string text = map->nameText(object).c_str();
    object->release();
    return text;
}

TEST_F(DescriptorKeys, InheritWithAnObjectFormNameSlotLoadsInEitherOrder) {
    char const* const inheritors[] = {
        "{title:'Child', inherit:'base', typevalue:1,"
        " nameval:{type:'concat', first:'Label', second:'N', sep:' / '}, c:[]}",
        "{title:'Child', nameval:{type:'concat', first:'Label', second:'N', sep:' / '},"
        " typevalue:1, inherit:'base', c:[]}",
    };
    for (char const* child : inheritors) {
        LogCapture log;
        Maps maps("[" + GENERIC + "," + child + "]");
        ASSERT_TRUE(maps.realized[0]) << log.text();
        ASSERT_TRUE(maps.realized[1]) << child << "\n" << log.text();
        EXPECT_EQ(maps[1]->parent(), maps[0]);
        ASSERT_NE(maps[1]->nameSlot(), nullptr);
        EXPECT_EQ(nameTextOf(maps[1]), "kept / 1094795585") << child;
        EXPECT_FALSE(log.contains("ASSERT in")) << log.text();
    }
}

// Every reference by name gets the override, wherever it stands in the list
// or the keys; an object's values read through them are the override's.
TEST_F(DescriptorKeys, ReferencesByNameReachTheOverride) {
    struct Case {
        char const* c;      // the slot list
        char const* keys;   // further container keys
        char const* reader; // the slot whose reference is checked
    } const cases[] = {
        {"{type:'number', name:'N', id:'u1'}, {type:'string', name:'N', id:'s2', override:1}",
         "nameval:'N'", "name"},
        {"{type:'number', name:'N', id:'u1'}, {type:'columnalias', name:'N', title:'Copy'},"
         " {type:'string', name:'N', id:'s2', override:1}",
         "", "columnalias"},
        {"{type:'number', name:'N', id:'u1'}, {type:'string', name:'N', id:'s2', override:1}",
         "alias:'N'", "alias"},
        {"{type:'number', name:'N', id:'u1'},"
         " {type:'deck', name:'D', selon:'N', panes:[{vals:[1], c:[]}]},"
         " {type:'number', name:'N', id:'u4', override:1}",
         "", "deck"},
    };
    for (Case const& c : cases) {
        std::string text = std::string("[{title:'T', path:[0x30,1], ") + c.keys +
                           (c.keys[0] ? ", " : "") + "c:[" + c.c + "]}]";
        LogCapture log;
        Maps maps(text);
        ASSERT_TRUE(maps.realized[0]) << text << "\n" << log.text();
        CMap* map = maps[0];
        Slot* override = map->slot("N");
        ASSERT_NE(override, nullptr) << text;
        EXPECT_TRUE(override->hasFlag(SLOT_OVERRIDE)) << text;
        std::string reader = c.reader;
        if (reader == "name") {
            EXPECT_EQ(map->nameSlot(), override) << text;
            EXPECT_EQ(nameTextOf(map), "kept") << text;
        } else if (reader == "alias") {
            EXPECT_EQ(map->aliasSlot(), override) << text;
        } else {
            for (unsigned int i = 0; i < map->slotCount(); ++i) {
                Slot* slot = map->slotAt(i);
                if (!slot)
                    continue;
                if (reader == "columnalias" && slot->isAlias() && slot->name()) {
                    EXPECT_EQ(static_cast<SColumnAlias*>(slot)->target(), override) << text;
                    EXPECT_EQ(slot->offset(), override->offset()) << text;
                }
                if (reader == "deck" && slot->name() && std::string(slot->name()) == "D") {
                    EXPECT_EQ(static_cast<SDeck*>(slot)->selector(), override) << text;
                }
            }
        }
    }
}

TEST_F(DescriptorKeys, AnInheritorsNameSlotIsItsOverride) {
    LogCapture log;
    Maps maps("[" + GENERIC +
              ", {title:'Child', inherit:'base', typevalue:1,"
              " c:[{type:'string', name:'N', id:'s4', override:1}]}]");
    ASSERT_TRUE(maps.realized[1]) << log.text();
    EXPECT_EQ(maps[1]->nameSlot(), maps[1]->slot("N"));
    EXPECT_NE(maps[1]->nameSlot(), maps[0]->nameSlot());
    EXPECT_EQ(nameTextOf(maps[1]), "four");
    EXPECT_EQ(nameTextOf(maps[0]), "1094795585");
}

// The parent's own references cannot follow an inheritor's override that
// moves the value: that inheritor is refused, the others load.
TEST_F(DescriptorKeys, InheritedReferencesToAMovedValueRefuseOnlyThatInheritor) {
    struct Case {
        char const* parentSlots;
        bool refused;
    } const cases[] = {
        {"{type:'cond', name:'big', c:[{on:'N', pred:{type:'number', value:[5]}}]}", true},
        {"{type:'columnalias', name:'N', title:'Copy'}", true},
        {"{type:'deck', name:'D', selon:'N', panes:[{vals:[1], c:[]}]}", true},
        {"{type:'columnalias', name:'Label', title:'Copy'}", false},
    };
    for (Case const& c : cases) {
        std::string text = std::string("[{title:'Base', path:[0x30,1], generic:'base', "
                                       "typeon:'Kind', c:[{type:'number', name:'N', id:'u1'}, "
                                       "{type:'string', name:'Label', id:'s2'}, "
                                       "{type:'number', name:'Kind', id:'u3'}, ") +
                           c.parentSlots +
                           "]}, {title:'Moved', inherit:'base', typevalue:1, "
                           "c:[{type:'string', name:'N', id:'s4', override:1}]},"
                           " {title:'Plain', inherit:'base', typevalue:2, c:[]}]";
        LogCapture log;
        Maps maps(text);
        EXPECT_TRUE(maps.realized[0]) << text << "\n" << log.text();
        EXPECT_EQ(maps[1]->refused(), c.refused) << text << "\n" << log.text();
        EXPECT_TRUE(maps.realized[2]) << text;
        EXPECT_EQ(log.contains("ASSERT in gen/ctype.cpp"), c.refused) << log.text();
    }
}

// A text whose parts lead back to it (a concat naming itself, a group it
// sits in, or groups whose concats name each other, on one side or both)
// or that asks for more texts than the bound refuses the map when it
// realizes, and the next one loads; asked for all the same, its text ends
// within the bound. Parts shared without a ring make one text each time
// they are named.
TEST_F(DescriptorKeys, TextsMadeOfPartsEnd) {
    // Groups C0..C7, each a concat naming the next in both parts: 2^8 texts.
    std::string doubling;
    for (int i = 0; i < 8; ++i)
        doubling += "{type:'group', name:'C" + std::to_string(i) +
                    "', id:'b7', c:[{type:'concat',"
                    " first:'C" +
                    std::to_string(i + 1) + "', second:'C" + std::to_string(i + 1) + "'}]}, ";
    doubling += "{type:'group', name:'C8', id:'b7', c:[{type:'concat', first:'L'}]},"
                " {type:'group', name:'G', id:'b7', c:[{type:'concat', first:'C0'}]}";
    struct Case {
        std::string c;
        bool refused;
        char const* name; // the name's text when the map loads
    } const cases[] = {
        {"{type:'group', name:'G', id:'b7', c:[{type:'concat', first:'G', second:'L'}]}", true,
         nullptr},
        {"{type:'group', name:'G', id:'b7', c:[{type:'concat', first:'L', "
         "second:{type:'concat', first:'G'}}]}",
         true, nullptr},
        {"{type:'group', name:'G', id:'b7', c:[{type:'concat', first:'H'}]},"
         " {type:'group', name:'H', id:'b7', c:[{type:'concat', first:'G'}]}",
         true, nullptr},
        {"{type:'group', name:'G', id:'b7', c:[{type:'concat', first:'H', second:'H'}]},"
         " {type:'group', name:'H', id:'b7', c:[{type:'concat', first:'G', second:'G'}]}",
         true, nullptr},
        {doubling, true, nullptr},
        {"{type:'group', name:'G', id:'b7', c:[{type:'concat', first:'H', second:'H', sep:'+'}]},"
         " {type:'group', name:'H', id:'b7', c:[{type:'concat', first:'L', second:'L', sep:'-'}]}",
         false, "x-x+x-x"},
    };
    for (Case const& c : cases) {
        std::string text =
            std::string("[{title:'T', path:[0x30,1], nameval:'G', c:[") + c.c +
            ", {type:'string', name:'L', id:'s9'}]},"
            " {title:'Next', path:[0x30,2], c:[{type:'number', name:'K', id:'u1'}]}]";
        LogCapture log;
        Maps maps(text);
        EXPECT_EQ(maps[0]->refused(), c.refused) << text << "\n" << log.text();
        EXPECT_TRUE(maps.realized[1]) << text;
        EXPECT_EQ(log.contains("ASSERT in gen/ctype.cpp"), c.refused) << log.text();
        IObject* object = maps[0]->create();
        object->addRef();
        kx::message reply;
        reply.setBool(kx::bool_id(7), true);
        reply.setBool(kx::bool_id(8), true);
        reply.setString(kx::string_id(9), "x");
        object->getPacker()->load(reply, object);
        // A refused map's text still ends, within the bound.
        std::string name = maps[0]->nameText(object).c_str();
        if (c.name) {
            EXPECT_EQ(name, c.name) << text;
        }
        object->release();
    }
}

} // namespace
namespace {

// A union realizes its alternatives at once: a wrapper among them must place
// its own value before the one it wraps, or its text reads far outside the
// record.
TEST(DescriptorUnions, WrappedAlternativesReadTheirOwnValues) {
    for (char const* alternative : {"{type:'not', c:[{type:'string', id:'sb'}]}",
                                    "{type:'opt', id:'b8', c:[{type:'string', id:'sb'}]}",
                                    "{type:'prefix', name:'to ', c:[{type:'string', id:'sb'}]}"}) {
        Parsed parsed(std::string("{c:[{type:'union', name:'a', id:'u1', c:[") + alternative +
                      "]}]}");
        std::unique_ptr<CType> type(ctype());
        type->addSlotsFromNode(parsed.node, type->setupFromNode(parsed.node));
        type->realize();
        Reference<IObject> object(type->create());
        Slot* slot = type->slotAt(0);
        ASSERT_NE(slot, nullptr);
        if (IConvertor* conv = slot->getConvertor()) {
            EXPECT_EQ(conv->toString(slot->valueIn(CType::recordOf(object.get()))), string())
                << alternative;
        }
    }
}

} // namespace
