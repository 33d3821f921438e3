// The boolean and flag slots over descriptor containers: the flags column's
// order and the row colours of the state slots, the bands of flag letters,
// numbered flags, bool bindings per key letter, the filter entries instead
// of columns, the read-only form of a dynamic object, and the views.
#include "values/convertor.h"
#include "views/view.h"
#include "gen/field_factory.h"
#include "gen/slot_factory.h"
#include "gen/slot_flags.h"
#include "gen/views.h"
#include "flag_rig.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Judging by the cases below, bfe0007 marks dynamic, bfe0008 invalid, bfe000a disabled and bfe000d
// default; the slots are listed dynamic, invalid, enable, preset.
std::string const STATES = "{title:'S', path:[0x30,0x1], c:["
                           "{type:'dynamic'}, {type:'invalid'}, {type:'enable'}, {type:'preset'}]}";

// The first place holds one mark: dynamic ("D"), disabled ("X") or the empty enabled flag. The
// second place holds the invalid mark or the empty one, and "*" follows only when default is set.
// Color(1,2,3) is the fallback, and getting it back shows no state colour applied.
TEST(FlagSlots, StateFlagsInOrderAndRowColours) {
    struct Case {
        char const* state;
        char const* flags;
        Color colour;
    } const cases[] = {
        // disabled and invalid: the disabled mark goes in front; grey wins.
        {"{bfe0007:0, bfe0008:1, bfe000a:1, bfe000d:0}", "X,I", Color(0x80, 0x80, 0x80)},
        // dynamic and invalid: no enabled or disabled mark.
        {"{bfe0007:1, bfe0008:1, bfe000a:0, bfe000d:0}", "D,I", Color(0xff, 0, 0)},
        // valid: the empty flag holds the invalid place.
        {"{bfe0007:0, bfe0008:0, bfe000a:0, bfe000d:0}", "(enabled),()", Color(1, 2, 3)},
        // default: blue, unless invalid (red) or disabled (grey).
        {"{bfe0007:0, bfe0008:0, bfe000a:0, bfe000d:1}", "(enabled),(),*", Color(0x40, 0x40, 0xc0)},
        {"{bfe0007:0, bfe0008:1, bfe000a:0, bfe000d:1}", "(enabled),I,*", Color(0xff, 0, 0)},
        {"{bfe0007:0, bfe0008:1, bfe000a:1, bfe000d:1}", "X,I,*", Color(0x80, 0x80, 0x80)},
    };
    Rig rig(STATES);
    ASSERT_TRUE(rig.realized);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.state);
        IObject* object = rig.load(c.state);
        EXPECT_EQ(rig.flags(object), c.flags);
        EXPECT_EQ(rig.type->colorFor(object, Color(1, 2, 3)), c.colour);
    }
}

// With enable listed before invalid, the invalid slot adds no mark even when bfe0008 is set, and
// the active slot's flag comes first although it is listed last.
TEST(FlagSlots, EnableBeforeInvalidLeavesNoInvalidMark) {
    Rig rig("{title:'S', path:[0x30,0x1], c:[{type:'enable'}, {type:'invalid'}, {type:'active'}]}");
    ASSERT_TRUE(rig.realized);
    EXPECT_EQ(rig.flags(rig.load("{bfe0008:1, bfe000a:1}")), "(inactive),X");
    EXPECT_EQ(rig.flags(rig.load("{bfe0008:1, bfe000a:0}")), "(active),(enabled)");
    // A new object starts enabled and active.
    EXPECT_EQ(rig.flags(rig.load("{}")), "(active),(enabled)");
}

// Blocked, held and Origin share band 1. Blocked is set only when u2 equals its val of 2.
TEST(FlagSlots, LettersBandsAndNumberedFlags) {
    Rig rig(
        "{title:'F', path:[0x30,0x1], c:["
        "{type:'flag', name:'routed', hint:'R', id:'b1'},"
        "{type:'flag', name:'blocked', hint:'B', id:'u2', val:2, band:1},"
        "{type:'flag', name:'held', hint:'H', id:'b3', band:1},"
        "{type:'numflag', name:'Origin', id:'u4', band:1, c:{5:['static','S'], 9:['learned','L']}},"
        "{type:'numflag', name:'Kind', id:'u5', c:[['plain','P'], ['fancy','F']]}]}");
    ASSERT_TRUE(rig.realized);
    struct Case {
        char const* state;
        char const* flags;
    } const cases[] = {
        // At its default the letter gives way to its grey name.
        {"{b1:0, u2:0, b3:0, u4:0, u5:0}", "(routed),P"},
        {"{b1:1, u2:2, b3:1, u4:5, u5:1}", "R,B,F"},
        {"{b1:1, u2:7, b3:1, u4:5, u5:7}", "R,H"},
        {"{b1:0, u2:0, b3:0, u4:9, u5:1}", "(routed),L,F"},
    };
    // Band 1 shows only its first set member. In the second case B, from u2:2, hides both H and
    // Origin's S. In the third, u2:7 misses val, so H shows and still hides S. In the last, only
    // u4:9 is set in the band, so L shows. A u5 of 7 matches no Kind entry and adds nothing.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(rig.flags(rig.load(c.state)), c.flags);
    }
    vector<IFlag*> flags;
    // With b1 at 0, the routed flag comes first and carries the grey of a flag shown by name.
    rig.type->flagsFor(flags, rig.load("{b1:0}"));
    ASSERT_FALSE(flags.empty());
    EXPECT_EQ(flags[0]->getColor(), Color(0xb4, 0xb4, 0xb4));

    // An object's keys give the values; entries after one count on.
    Parsed counted("{type:'numflag', c:{5:['five'], 7:['seven','s']}}");
    std::unique_ptr<SNumFlag> numbers(static_cast<SNumFlag*>(slotFromNode(counted.node, nullptr)));
    ASSERT_EQ(numbers->entryCount(), 2u);
    EXPECT_EQ(numbers->entryValue(0), 5u);
    EXPECT_EQ(numbers->entryFlag(0)->getText(), string());
    EXPECT_EQ(numbers->entryValue(1), 7u);
    // In list form, values count from 0. The bare string is skipped and takes no number, so 'a' is
    // 0 and 'b' is 1.
    Parsed listed("{type:'numflag', c:[['a','A'], 'skipped', ['b']]}");
    std::unique_ptr<SNumFlag> list(static_cast<SNumFlag*>(slotFromNode(listed.node, nullptr)));
    ASSERT_EQ(list->entryCount(), 2u);
    EXPECT_EQ(list->entryValue(0), 0u);
    EXPECT_EQ(list->entryValue(1), 1u);
}

// A b id reads the bool, and inv flips it. A u id is 1 for any nonzero value. bit:4 tests against
// 4, so u3:4 gives 1 and u3:3 gives 0. def:1 fills a key absent from the state.
TEST(FlagSlots, BoolBindingsPerKeyLetter) {
    struct Case {
        char const* slot;
        char const* state;
        unsigned char value;
    } const cases[] = {
        {"{type:'bool', name:'v', id:'b12', inv:1}", "{b12:1}", 0},
        {"{type:'bool', name:'v', id:'b12', inv:1}", "{b12:0}", 1},
        {"{type:'bool', name:'v', id:'u3'}", "{u3:7}", 1},
        {"{type:'bool', name:'v', id:'u3'}", "{u3:0}", 0},
        {"{type:'bool', name:'v', id:'u3', bit:4}", "{u3:4}", 1},
        {"{type:'bool', name:'v', id:'u3', bit:4}", "{u3:3}", 0},
        {"{type:'bool', name:'v', id:'u3', bit:4, inv:1}", "{u3:4}", 0},
        {"{type:'bool', name:'v', id:'b5', def:1}", "{}", 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.slot) + " " + c.state);
        // Each case builds its own rig, so no value carries from one case into the next.
        Rig rig(std::string("{title:'B', path:[0x30,0x1], c:[") + c.slot + "]}");
        ASSERT_TRUE(rig.realized);
        IObject* object = rig.load(c.state);
        EXPECT_EQ(*static_cast<unsigned char*>(rig.slot("v")->valueIn(rig.record(object))),
                  c.value);
    }
    // An id of another letter binds nothing: the packed type refuses it.
    LogCapture log;
    // The s letter binds no bool, so realizing fails and names the slot.
    Rig wrong("{title:'B', path:[0x30,0x1], c:[{type:'bool', name:'v', id:'s5'}]}");
    EXPECT_FALSE(wrong.realized);
    EXPECT_TRUE(log.contains("slot <v> has no id"));
}

// Only the bool gets a column. The state slots and flags become filter entries in slot order:
// preset as "Default", and Origin as one entry per value. active, comment and the nofilter flag
// add none.
TEST(FlagSlots, FilterEntriesInsteadOfColumns) {
    Rig rig("{title:'F', path:[0x30,0x1], c:["
            "{type:'enable'}, {type:'active'}, {type:'invalid'}, {type:'dynamic'},"
            "{type:'preset'}, {type:'comment'},"
            "{type:'flag', name:'routed', hint:'R', id:'b1'},"
            "{type:'flag', name:'quiet', id:'b2', nofilter:1},"
            "{type:'numflag', name:'Origin', id:'u4', c:[['static','S'], ['learned','L']]},"
            "{type:'bool', name:'Logging', id:'b3', width:40}]}");
    ASSERT_TRUE(rig.realized);
    RecordingTable table;
    rig.type->addColumns(&table);
    EXPECT_EQ(table.titles, std::vector<std::string>({"Logging"}));
    EXPECT_EQ(table.filters, std::vector<std::string>({"Enabled", "Invalid", "Dynamic", "Default",
                                                       "Routed", "Static", "Learned"}));
    // The Logging column turns b3:1 into "yes".
    IObject* object = rig.load("{b3:1}");
    EXPECT_EQ(table.column("Logging")->toString(object), string("yes"));
}

TEST(FlagSlots, DynamicObjectsHaveReadOnlyForms) {
    Rig rig(STATES);
    ASSERT_TRUE(rig.realized);
    // A set bfe0007 (dynamic) makes the form read-only; a clear one leaves it editable.
    EXPECT_TRUE(rig.type->formReadOnly(rig.load("{bfe0007:1}")));
    EXPECT_FALSE(rig.type->formReadOnly(rig.load("{bfe0007:0}")));
}

TEST(FlagSlots, CommentTravelsInTheDescriptionKey) {
    Rig rig("{title:'C', path:[0x30,0x1], c:[{type:'comment'}]}");
    ASSERT_TRUE(rig.realized);
    // The comment loads from s20fe0009 and saves under kx::STD_DESCR. It adds no column and no
    // flag.
    IObject* object = rig.load("{s20fe0009:'kept for the lab'}");
    Slot* comment = rig.type->slotAt(0);
    EXPECT_EQ(comment->toString(rig.record(object)), string("kept for the lab"));
    EXPECT_EQ(rig.save(object).getString(kx::STD_DESCR), string("kept for the lab"));
    RecordingTable table;
    rig.type->addColumns(&table);
    EXPECT_TRUE(table.titles.empty());
    EXPECT_EQ(rig.flags(object), "");
}

TEST(FlagSlots, FormViews) {
    // The tristate has no key: the type has no path, so it is never packed.
    Rig rig("{title:'V', c:["
            "{type:'bool', name:'Plain', id:'b1'},"
            "{type:'bool', name:'Fixed', id:'b2', ro:1},"
            "{type:'bool', name:'Secret', id:'b3', nonpublic:1},"
            "{type:'active'},"
            "{type:'tristate', name:'Match', values:{type:'static', map:['tcp','udp']}}]}");
    ASSERT_TRUE(rig.realized);
    RecordingForm form;
    IObject* object = rig.load("{}");
    // Views is sized to the slot count so each slot can file its view. Each slot adds its view
    // over the same record.
    Views views(rig.type->slotCount());
    for (unsigned int i = 0; i < rig.type->slotCount(); ++i)
        rig.type->slotAt(i)->addView(&form, rig.record(object), false, views);
    EXPECT_EQ(form.names,
              std::vector<std::string>({"Plain", "Fixed", "Secret", "active", "Match"}));
    EXPECT_EQ(standInOf(form.view("Plain"))->kind, string("fieldCheckBoxView"));
    EXPECT_FALSE(standInOf(form.view("Plain"))->flag);
    EXPECT_TRUE(standInOf(form.view("Fixed"))->flag);
    EXPECT_EQ(standInOf(form.view("Secret")), nullptr);

    // The active view reads as edited while the object is inactive.
    unsigned char* active =
        static_cast<unsigned char*>(rig.slot("active")->valueIn(rig.record(object)));
    // A new object is active, so the view starts unchanged; clearing the byte marks it changed.
    EXPECT_FALSE(form.view("active")->isChanged());
    *active = 0;
    EXPECT_TRUE(form.view("active")->isChanged());

    // The tristate's view is a not-toggle wrapped around an enum view.
    StandIn const* match = standInOf(form.view("Match"));
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->kind, string("fieldNotToggleView"));
    ASSERT_NE(standInOf(match->inner), nullptr);
    EXPECT_EQ(standInOf(match->inner)->kind, string("fieldEnumView"));

    // Its text: the value's name, "!" in front when marked.
    Slot* tristate = rig.slot("Match");
    // Byte 0 holds the chosen index and byte 4 the mark; index 1 of ['tcp','udp'] with the mark
    // set gives "!udp".
    unsigned char* value = static_cast<unsigned char*>(tristate->valueIn(rig.record(object)));
    value[0] = 1;
    value[4] = 1;
    EXPECT_EQ(tristate->toString(rig.record(object)), string("!udp"));
}

TEST(FlagSlots, TristateWithoutValuesIsLeftOut) {
    LogCapture log;
    Parsed node("{type:'tristate', name:'Match'}");
    // Without a values node the tristate makes no slot and logs an assertion.
    EXPECT_EQ(slotFromNode(node.node, nullptr), nullptr);
    EXPECT_TRUE(log.contains("ASSERT in"));
}

} // namespace
