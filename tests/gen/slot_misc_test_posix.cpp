// The derived-value slots over descriptor containers: change rates over
// successive readings (the 900 ms rule, a counter going back, the scale,
// 64-bit counters), aliases of a column and of a form field, the object's
// type title, button gaps and the packet box, and the descriptor faults
// that leave the container out.
#include "values/convertor.h"
#include "views/view.h"
#include "gen/field_factory.h"
#include "gen/slot_factory.h"
#include "gen/slot_convertor.h"
#include "gen/slot_misc.h"
#include "gen/views.h"
#include "flag_rig.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

unsigned int clockNow = 0;
unsigned int testClock() {
    return clockNow;
}

// The clock of the rates, set by the test and restored after it.
struct FixedClock {
    FixedClock() { setChangeRateClock(testClock); }
    ~FixedClock() { setChangeRateClock(nullptr); }
};

std::string const RATES = "{title:'R', path:[0x30,0x1], c:["
                          "{type:'number', name:'Bytes', id:'u1'},"
                          "{type:'bignumber', name:'Big Bytes', id:'q2'},"
                          "{type:'changerate', name:'Rate', value:'Bytes'},"
                          "{type:'bigchangerate', name:'Big Rate', value:'Big Bytes'},"
                          "{type:'bigbitchangerate', name:'Bits', value:'Big Bytes', scale:8}]}";

TEST(MiscSlots, ChangeRatesOverReadings) {
    struct Reading {
        unsigned int at;
        unsigned int counter;
        unsigned long long big;
        unsigned int rate;
        unsigned long long bigRate, bits;
    } const readings[] = {
        // The first reading only stores the counter and the time.
        {10000, 1000, 1000, 0, 0, 0},
        // Too soon: ignored, the stored reading stays.
        {10500, 4000, 4000, 0, 0, 0},
        {11500, 4000, 4000, 2000, 2000, 16000},
        // 900 ms is still too soon.
        {12400, 9000, 9000, 2000, 2000, 16000},
        // The counter went back: the rate stays, counting restarts from it.
        {13000, 100, 100, 2000, 2000, 16000},
        {14000, 1100, 0x100000064ull, 1000, 0x100000000ull, 0x800000000ull},
    };
    FixedClock clock;
    Rig rig(RATES);
    ASSERT_TRUE(rig.realized);
    clockNow = 0;
    IObject* object = rig.load("{}");
    unsigned char* record = rig.record(object);
    for (Reading const& r : readings) {
        SCOPED_TRACE(r.at);
        clockNow = r.at;
        kx::message m;
        m.setU32(kx::u32_id(1), r.counter);
        m.setU64(kx::u64_id(2), r.big);
        object->getPacker()->load(m, object);
        EXPECT_EQ(NumberSlot::at(record, rig.slot("Rate")), r.rate);
        unsigned long long big, bits;
        memcpy(&big, rig.slot("Big Rate")->valueIn(record), sizeof big);
        memcpy(&bits, rig.slot("Bits")->valueIn(record), sizeof bits);
        EXPECT_EQ(big, r.bigRate);
        EXPECT_EQ(bits, r.bits);
    }
    EXPECT_TRUE(rig.slot("Rate")->isReadOnly());
    EXPECT_EQ(rig.slot("Rate")->toString(record), string("1 000"));
}

TEST(MiscSlots, ARateOverACounterTooSmallStaysZero) {
    // The counter is the record's last field and narrower than the rate:
    // nothing may be read past it.
    FixedClock clock;
    Rig rig("{title:'R', path:[0x30,0x1], c:["
            "{type:'bigchangerate', name:'Rate', value:'Flag'},"
            "{type:'bool', name:'Flag', id:'b1'}]}");
    ASSERT_TRUE(rig.realized);
    clockNow = 10000;
    IObject* object = rig.load("{b1:1}");
    clockNow = 12000;
    object->getPacker()->load(rig.save(object), object);
    unsigned long long rate;
    memcpy(&rate, rig.slot("Rate")->valueIn(rig.record(object)), sizeof rate);
    EXPECT_EQ(rate, 0u);
}

TEST(MiscSlots, AliasesShowTheirTargetAgain) {
    Rig rig("{title:'A', path:[0x30,0x1], c:["
            "{type:'string', name:'Name', id:'s1', width:80, postfix:'x'},"
            "{type:'columnalias', name:'Name', title:'Rule', width:60},"
            "{type:'alias', name:'Name', title:'Again'}]}");
    ASSERT_TRUE(rig.realized);
    RecordingTable table;
    rig.type->addColumns(&table);
    EXPECT_EQ(table.titles, std::vector<std::string>({"Name", "Rule"}));
    IObject* object = rig.load("{s1:'web'}");
    EXPECT_EQ(table.column("Rule")->toString(object), string("web"));
    // The look-up by name finds the target, never an alias.
    EXPECT_FALSE(rig.slot("Name")->isAlias());

    RecordingForm form;
    Views views(rig.type->slotCount());
    for (unsigned int i = 0; i < rig.type->slotCount(); ++i)
        rig.type->slotAt(i)->addView(&form, rig.record(object), false, views);
    ASSERT_EQ(form.views.size(), 2u);
    EXPECT_EQ(standInOf(form.views[0])->value, standInOf(form.views[1])->value);
    EXPECT_EQ(form.postfixes[1], "x");
    EXPECT_EQ(views.at(2), form.views[1]);
}

TEST(MiscSlots, ObjectTypeShowsTheTypeTitle) {
    Rig rig("{title:'Firewall Rule', path:[0x30,0x1], c:["
            "{type:'string', name:'Name', id:'s1'}, {type:'objtype', name:'Kind', width:60}]}");
    ASSERT_TRUE(rig.realized);
    RecordingTable table;
    rig.type->addColumns(&table);
    IObject* object = rig.load("{s1:'a'}");
    EXPECT_EQ(table.column("Kind")->toString(object), string("Firewall Rule"));
    EXPECT_TRUE(rig.slot("Kind")->isReadOnly());
    RecordingForm form;
    Views views(rig.type->slotCount());
    rig.slot("Kind")->addView(&form, rig.record(object), false, views);
    EXPECT_EQ(standInOf(form.view("Kind"))->kind, string("fieldTextBoxView"));
}

TEST(MiscSlots, ButtonGapsAndPacketBox) {
    Rig rig("{title:'G', path:[0x30,0x1], c:["
            "{type:'buttonsep', id:8}, {type:'packet', name:'Dump', id:'sf'}]}");
    ASSERT_TRUE(rig.realized);
    IObject* object = rig.load("{sf:'00 01'}");
    Views views(rig.type->slotCount());
    unsigned int before = standInButtonGaps().size();
    RecordingForm withBar(true);
    rig.type->slotAt(0)->addView(&withBar, rig.record(object), false, views);
    ASSERT_EQ(standInButtonGaps().size(), before + 1);
    EXPECT_EQ(standInButtonGaps().back(), 8u);
    {
        LogCapture log;
        RecordingForm noBar;
        rig.type->slotAt(0)->addView(&noBar, rig.record(object), false, views);
        EXPECT_EQ(standInButtonGaps().size(), before + 1);
        EXPECT_TRUE(log.contains("ASSERT in"));
    }
    rig.slot("Dump")->addView(&withBar, rig.record(object), false, views);
    StandIn const* box = standInOf(withBar.view("Dump"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->kind, string("fieldPacketView"));
    EXPECT_EQ(box->width, 76u);
    EXPECT_EQ(box->lines, 20u);
    EXPECT_EQ(box->convertor->toString(box->value), string("00 01"));
}

TEST(MiscSlots, MissingTargetsRefuseTheContainer) {
    struct Case {
        char const* slot;
        char const* log;
    } const cases[] = {
        {"{type:'columnalias', name:'Gone'}", "ERROR: no original for alias <Gone>"},
        {"{type:'alias', name:'Gone'}", "ERROR: no original for alias <Gone>"},
        {"{type:'changerate', name:'Rate'}", "has no counter slot"},
        {"{type:'changerate', name:'Rate', value:'Gone'}", "has no counter slot <Gone>"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.slot);
        LogCapture log;
        Rig rig(std::string("{title:'X', path:[0x30,0x1], c:[{type:'number', name:'N', id:'u1'},") +
                c.slot + "]}");
        EXPECT_FALSE(rig.realized);
        EXPECT_TRUE(log.contains(c.log)) << log.text();
        EXPECT_TRUE(log.contains("ASSERT in"));
    }
}

// A column alias inside a union names the union (the name it takes from
// it) or a union that holds an alias back: the alias's filter and column
// ask the union, which asks the alias again. The ring is walked once and
// gives none where it would loop.
TEST(MiscSlots, AliasRingsThroughUnionsEnd) {
    char const* const lists[] = {
        "{type:'union', name:'U', c:[{type:'columnalias'}]}",
        "{type:'union', name:'a', c:[{type:'columnalias', name:'b'}]},"
        "{type:'union', name:'b', c:[{type:'columnalias', name:'a'}]}",
    };
    for (char const* list : lists) {
        SCOPED_TRACE(list);
        LogCapture quiet;
        Rig rig(std::string("{title:'X', path:[0x30,0x1], c:[") + list + "]}");
        for (unsigned int i = 0; i < rig.type->slotCount(); ++i) {
            Slot* slot = rig.type->slotAt(i);
            EXPECT_EQ(slot->getFilterFactory(), nullptr);
            Reference<IColumn> column(slot->createColumn());
        }
    }
}

} // namespace

namespace {

// Values copied between slots (a link's copier, the default carrier) go
// only where a slot keeps a value of that type: never into the object an
// object-type slot stands for, nor to the offset of a rate its type refused;
// an optional value takes a copied byte as its presence.
TEST(MiscSlots, CopiesBetweenSlotsStayInTheirValues) {
    LogCapture log;
    Rig rig("{title:'C', path:[0x30,0x1], c:["
            "{type:'number', name:'N', id:'u1'}, {type:'bool', name:'B', id:'b2'},"
            "{type:'objtype', name:'Kind'},"
            "{type:'bigchangerate', name:'Lost', value:'Gone'},"
            "{type:'opt', name:'Limit', c:[{type:'number', id:'u7'}]}]}");
    EXPECT_FALSE(rig.realized);
    IObject* a = rig.load("{}");
    IObject* b = rig.load("{}");
    *static_cast<unsigned int*>(rig.slot("N")->valueIn(rig.record(a))) = 0xFFFFFFFFu;
    *static_cast<unsigned char*>(rig.slot("B")->valueIn(rig.record(a))) = 1;
    Parsed put("{conv:'put', val:7}");
    Parsed pair("{conv:'any_network', id:'u1', mid:'u1'}");
    Reference<SlotConvertor> copiers[] = {slotConvertor(), conversionFromNode(put.node),
                                          conversionFromNode(pair.node)};
    for (Reference<SlotConvertor> const& copier : copiers)
        for (unsigned int i = 0; i < rig.type->slotCount(); ++i)
            for (unsigned int j = 0; j < rig.type->slotCount(); ++j)
                copier->convert(rig.type->slotAt(i), rig.record(a), rig.type->slotAt(j),
                                rig.record(b));
    EXPECT_EQ(rig.slot("Kind")->toString(rig.record(b)), string("C"));
    EXPECT_EQ(rig.slot("Lost")->getConvertor(), nullptr);
    EXPECT_EQ(*static_cast<unsigned char*>(rig.slot("Limit")->valueIn(rig.record(b))), 1);
}

} // namespace
