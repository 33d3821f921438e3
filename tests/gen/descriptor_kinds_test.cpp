// Descriptor references that read a slot as one kind of value: a
// condition's predicate, the icon selector, the tree slot and a deck's
// selector. A reference to a slot of another kind would read a device's
// number as a text's pointer; it is refused as a reference to a missing
// slot is (a condition entry never holds and the map loads; a selector
// refuses its map), after overrides have taken their places.
#include "data/map_test_util.h"

#include "data/object.h"
#include "gen/container_map.h"
#include "gen/slot_condition.h"
#include "log_capture.h"
#include "map_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DescriptorKinds : public maptest::MapTest {};

// A number "A" at u2, a text "B" at s3, a switch "F" at b4, a number list
// "L" at U5 and a toggle "V", whose mode index lives in its form view only;
// the device sends A = 0x41414141 (an address, read as a text's pointer),
// B = "x", F on and L = [7].
std::string const VALUES = "{type:'number', name:'A', id:'u2'}, {type:'string', name:'B', id:'s3'},"
                           " {type:'bool', name:'F', id:'b4'}, {type:'multinumber', name:'L', "
                           "id:'U5', c:[{type:'number'}]},"
                           " {type:'toggle', name:'V', modes:['Basic', 'Advanced']}";

IObject* loadedObject(CMap* map) {
    IObject* object = map->create();
    object->addRef();
    kx::message reply;
    reply.setU32(kx::u32_id(2), 0x41414141u);
    reply.setString(kx::string_id(3), "x");
    reply.setBool(kx::bool_id(4), true);
    vector<unsigned int> list;
    list.push_back(7);
    reply.setU32Array(kx::u32_array_id(5), list);
    if (IPacker* packer = object->getPacker())
        packer->load(reply, object);
    return object;
}

// A condition "c" of one entry, named by a colour rule and the highlight,
// hiding the text "B"; whether its entry is refused, and whether it holds
// for the loaded object.
TEST_F(DescriptorKinds, ConditionEntriesReadTheKindOfTheirSlot) {
    struct Case {
        char const* on;
        char const* pred;
        char const* more; // further slots, after the values
        bool refused;
        bool holds;
    } const cases[] = {
        {"A", "{type:'string', value:'x'}", "", true, false},
        {"A", "{type:'bool', value:1}", "", true, false},
        {"A", "{type:'numarrayany', value:7}", "", true, false},
        {"A", "{type:'slot', slot:'B', pred:{type:'string', value:'x'}}", "", true, false},
        {"A", "{type:'not', pred:{type:'string', value:'y'}}", "", true, false},
        {"A", "{type:'or', pred:[{type:'string', value:'y'}]}", "", true, false},
        {"B", "{type:'number', value:[1094795585]}", "", true, false},
        {"B", "{type:'bitmap', mask:1, value:1}", "", true, false},
        {"F", "{type:'string', value:'x'}", "", true, false},
        {"L", "{type:'number', value:[7]}", "", true, false},
        {"V", "{type:'string', value:'x'}", "", true, false},
        {"V", "{type:'bool', value:1}", "", true, false},
        {"V", "{type:'numarrayany', value:1}", "", true, false},
        {"V", "{type:'slot', slot:'A', pred:{type:'number', value:[1]}}", "", true, false},
        // The entry binds to the override, whose kind decides.
        {"A", "{type:'string', value:'x'}", ", {type:'bool', name:'A', id:'b6', override:1}", true,
         false},
        {"A", "{type:'number', value:[7]}", ", {type:'string', name:'A', id:'s3', override:1}",
         true, false},
        {"A", "{type:'string', value:'x'}", ", {type:'string', name:'A', id:'s3', override:1}",
         false, true},
        // What reads the slot's own kind, or nothing of it, holds as before.
        {"A", "{type:'number', value:[1094795585]}", "", false, true},
        {"A", "{type:'not', pred:{type:'number', value:[1]}}", "", false, true},
        {"A", "{type:'bitmap', mask:1, value:1}", "", false, true},
        {"B", "{type:'string', value:'x'}", "", false, true},
        {"F", "{type:'bool', value:1}", "", false, true},
        {"L", "{type:'numarrayany', value:7}", "", false, true},
        {"A", "{type:'tolvex'}", "", false, true},
        // A toggle's mode is a number its form follows; a record cannot tell
        // it, so the entry stands aside there.
        {"V", "{type:'number', value:[1]}", "", false, true},
        {"V", "{type:'not', pred:{type:'number', value:[0]}}", "", false, true},
        {"V", "{type:'bitmap', mask:1, value:1}", "", false, true},
    };
    for (Case const& c : cases) {
        std::string text = std::string("[{title:'T', path:[0x30,1], highlight:'c',"
                                       " colors:[{on:'c', color:'#ff0000'}], c:[") +
                           VALUES + c.more + ", {type:'cond', name:'c', c:[{on:'" + c.on +
                           "', pred:" + c.pred +
                           "}]}, {type:'string', name:'H', id:'s7', on:'hid'},"
                           " {type:'cond', name:'hid', hide:1, oron:'c'}]}]";
        LogCapture log;
        Maps maps(text);
        ASSERT_TRUE(maps.realized[0]) << text << "\n" << log.text();
        CMap* map = maps[0];
        EXPECT_EQ(
            log.contains(("does not read the value of slot <" + std::string(c.on) + ">").c_str()),
            c.refused)
            << text << "\n"
            << log.text();
        IObject* object = loadedObject(map);
        unsigned char* record = CType::recordOf(object);
        SlotCondition* condition = map->findCondition("c");
        ASSERT_NE(condition, nullptr);
        EXPECT_EQ(condition->anyHolds(record), c.holds) << text;
        Color red(255, 0, 0);
        EXPECT_EQ(map->colorFor(object, Color()) == red, c.holds) << text;
        EXPECT_EQ(map->attrsFor(object), c.holds ? 2u : 0u) << text;
        EXPECT_EQ(map->slot("H")->condition()->hides(record), false) << text;
        object->release();
    }
}

// The icon selector, the tree slot and a deck's selector are read as
// numbers: naming a slot of another kind refuses the map, as naming none
// does, and the next map loads.
TEST_F(DescriptorKinds, SelectorsHoldNumbers) {
    struct Case {
        char const* keys;
        char const* more;
        char const* logged; // empty: the map loads
    } const cases[] = {
        {"iconon:'B', icons:{1:5}", "", "icon slot <B> holds no number"},
        {"iconon:'F', icons:{1:5}", "", "icon slot <F> holds no number"},
        {"treeon:'L'", "", "tree slot <L> holds no number"},
        {"iconon:'A', icons:{1:5}, treeon:'A'", "", ""},
        {"", ", {type:'deck', selon:'B', panes:[{vals:[1], c:[]}]}",
         "selector slot B holds no number"},
        {"", ", {type:'deck', selon:'F', panes:[{vals:[1], c:[]}]}",
         "selector slot F holds no number"},
        {"", ", {type:'deck', selon:'A', panes:[{vals:[1], c:[]}]}", ""},
        {"iconon:'A', icons:{1:5}", ", {type:'string', name:'A', id:'s8', override:1}",
         "icon slot <A> holds no number"},
    };
    for (Case const& c : cases) {
        std::string text = std::string("[{title:'T', path:[0x30,1], ") + c.keys +
                           (c.keys[0] ? ", " : "") + "c:[" + VALUES + c.more +
                           "]}, {title:'Next', path:[0x30,2], c:[{type:'number', name:'K', "
                           "id:'u1'}]}]";
        LogCapture log;
        Maps maps(text);
        bool refused = c.logged[0] != 0;
        EXPECT_EQ(maps[0]->refused(), refused) << text << "\n" << log.text();
        if (refused) {
            EXPECT_TRUE(log.contains(c.logged)) << text << "\n" << log.text();
        }
        EXPECT_TRUE(maps.realized[1]) << text;
        IObject* object = loadedObject(maps[0]);
        (void)maps[0]->iconFor(object);
        (void)maps[0]->parentIdFor(object);
        object->release();
    }
}

} // namespace
