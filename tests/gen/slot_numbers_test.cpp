// The number slots from descriptor nodes: defaults and the none value, the
// records new objects start with (the clock kinds included), bindings per key
// letter, record to message to record for every kind, and the per-kind
// answers.
#include "base/message.h"
#include "data/object.h"
#include "data/packer.h"
#include "gen/ctype.h"
#include "gen/jsnode.h"
#include "gen/slot_factory.h"
#include "gen/slot_numbers.h"
#include "log_capture.h"
#include "model_helpers.h"

#include <gtest/gtest.h>

#include <string.h>
#include <time.h>

#include <memory>

namespace {

// One slot in a type of its own, realized, with one object.
struct One {
    // Builds the slot from the node text, puts it alone in a fresh type, realizes the type and
    // creates one object that this helper holds a reference to. If the node yields no slot, the
    // constructor returns early and object stays null, so the destructor then releases only the
    // type.
    explicit One(char const* text) : parsed(text), type(ctype()) {
        slot = slotFromNode(parsed.node, nullptr);
        EXPECT_NE(slot, nullptr) << text;
        if (!slot)
            return;
        // A type with a path packs its objects.
        unsigned int const path[] = {0x20, 1, 0xFFFFFFFFu};
        // The path is set before the slot is added and before realize(); its last element is the
        // all-ones value.
        type->setPath(copyPath(path));
        type->add(*slot);
        EXPECT_TRUE(type->realize()) << text;
        object = type->create();
        object->addRef();
    }
    // The object is released before the type is released and deleted, so the object is never left
    // over after its type is gone.
    ~One() {
        if (object)
            object->release();
        type->release();
        delete type;
    }
    // Reads the slot's 32-bit value from the object's record.
    unsigned int u32() { return NumberSlot::at(CType::recordOf(object), slot); }
    // Copies the slot's eight value bytes into a local. Use it only on slots whose valueSize() is
    // 8, as the round-trip test checks.
    unsigned long long u64() {
        unsigned long long v;
        memcpy(&v, slot->valueIn(CType::recordOf(object)), sizeof v);
        return v;
    }
    Parsed parsed;
    CType* type;
    Slot* slot = nullptr;
    IObject* object = nullptr;
};

// def is the slot's default, optval its none value, and start the value a new record holds. With
// optval:3 and def:7 the results are 7, 3 and 7 whichever key comes first. min:5 lifts all three
// values to 5, while def:'x' gives all-ones for all three.
TEST(NumberSlots, DefaultsAndNoneValue) {
    struct Case {
        char const* text;
        unsigned int def, optval, start;
    } const cases[] = {
        {"{type:'number', name:'n', id:'u1'}", 0, 0, 0},
        {"{type:'number', name:'n', id:'u1', min:5}", 5, 5, 5},
        {"{type:'number', name:'n', id:'u1', def:7}", 7, 7, 7},
        {"{type:'number', name:'n', id:'u1', optval:3, def:7}", 7, 3, 7},
        {"{type:'number', name:'n', id:'u1', def:7, optval:3}", 7, 3, 7},
        {"{type:'number', name:'n', id:'u1', def:'x'}", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
        {"{type:'integer', name:'n', id:'u1'}", 0, 0, 0},
        {"{type:'decimal', name:'n', id:'u1', min:2}", 2, 2, 2},
        {"{type:'numbar', name:'n', id:'u1', def:4}", 4, 4, 4},
    };
    // SCOPED_TRACE attaches the node text to any failure in this iteration.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        One one(c.text);
        SNumber* number = static_cast<SNumber*>(one.slot);
        EXPECT_EQ(number->def(), c.def);
        EXPECT_EQ(number->optval(), c.optval);
        EXPECT_EQ(one.u32(), c.start);
    }
}

TEST(NumberSlots, NewRecordsStartValues) {
    // The time is read before the objects are made, so a day-aligned date should not be later than
    // it.
    unsigned int now = static_cast<unsigned int>(time(nullptr));
    {
        One date("{type:'clockdate', name:'d', id:'u1', todaydef:1}");
        // todaydef gives whole days in seconds, so the value is a multiple of 86400 and at most a
        // day (plus 5 s of slack) behind now. For example, now=100000 starts at 86400, a
        // difference of 13600.
        EXPECT_EQ(date.u32() % 86400, 0u);
        EXPECT_LE(now - date.u32(), 86400u + 5);
    }
    {
        // Even with nowdef:0 the start is a time of day, so it is below 86400.
        One time("{type:'clocktime', name:'t', id:'u1', nowdef:0}");
        EXPECT_LT(time.u32(), 86400u);
    }
    // Without todaydef a clock date starts at zero.
    EXPECT_EQ(One("{type:'clockdate', name:'d', id:'u1'}").u32(), 0u);
    EXPECT_EQ(One("{type:'hyperlink', name:'h', id:'u1', path:[0x10,1]}").u32(), 0xFFFFFFFFu);
    // A fixed-point default below the low end is raised to it.
    EXPECT_EQ(One("{type:'fixedpoint', name:'f', id:'u1', low:10, def:3}").u32(), 10u);
    // 0x100000000 is 2^32, so this checks that a 64-bit default keeps its high word.
    EXPECT_EQ(One("{type:'bignumber', name:'b', id:'q1', def:0x100000000}").u64(), 0x100000000ull);
}

// A hyperlink without a path yields no slot. The capture keeps both the message and the assertion
// line so they can be checked.
TEST(NumberSlots, BrokenNodesAreLeftOut) {
    LogCapture log;
    Parsed hyperlink("{type:'hyperlink', name:'h', id:'u1'}");
    EXPECT_EQ(slotFromNode(hyperlink.node, nullptr), nullptr);
    EXPECT_TRUE(log.contains("hyperlink h has no path"));
    EXPECT_TRUE(log.contains("ASSERT in "));
}

// The message the device sends, unpacked into a record and packed back.
TEST(NumberSlots, RecordToMessageAndBack) {
    // set fills the incoming message, record is the value expected in the record after load, and
    // check examines the saved message. Example: with scale:1000, 5 loads as 5000 and saves back
    // as 5.
    struct Case {
        char const* text;
        void (*set)(kx::message&);
        unsigned long long record;
        bool (*check)(kx::message const&);
    } const cases[] = {
        {"{type:'number', name:'n', id:'u1'}", [](kx::message& m) { m.setU32(kx::u32_id(1), 42); },
         42, [](kx::message const& m) { return m.getU32(kx::u32_id(1), 0) == 42; }},
        {"{type:'number', name:'n', id:'u1', scale:1000}",
         [](kx::message& m) { m.setU32(kx::u32_id(1), 5); }, 5000,
         [](kx::message const& m) { return m.getU32(kx::u32_id(1), 0) == 5; }},
        // A bar is read-only: it reads the raw value and never writes it.
        {"{type:'numbar', name:'n', id:'u1', scale:10}",
         [](kx::message& m) { m.setU32(kx::u32_id(1), 5); }, 5,
         [](kx::message const& m) { return !m.hasU32(kx::u32_id(1)); }},
        {"{type:'number', name:'n', id:'b2'}",
         [](kx::message& m) { m.setBool(kx::bool_id(2), true); }, 1,
         [](kx::message const& m) { return m.getBool(kx::bool_id(2), false); }},
        {"{type:'integer', name:'n', id:'u1'}",
         [](kx::message& m) { m.setU32(kx::u32_id(1), 0xFFFFFFF6); }, 0xFFFFFFF6,
         [](kx::message const& m) { return m.getU32(kx::u32_id(1), 0) == 0xFFFFFFF6; }},
        {"{type:'fixedpoint', name:'n', id:'u3'}",
         [](kx::message& m) { m.setU32(kx::u32_id(3), 125); }, 125,
         [](kx::message const& m) { return m.getU32(kx::u32_id(3), 0) == 125; }},
        {"{type:'hyperlink', name:'n', id:'u4', path:[1]}",
         [](kx::message& m) { m.setU32(kx::u32_id(4), 9); }, 9,
         [](kx::message const& m) { return m.getU32(kx::u32_id(4), 0) == 9; }},
        {"{type:'bigbytes', name:'n', id:'q5'}",
         [](kx::message& m) { m.setU64(kx::u64_id(5), 1ull << 40); }, 1ull << 40,
         [](kx::message const& m) { return m.getU64(kx::u64_id(5), 0) == 1ull << 40; }},
        {"{type:'bigbitrate', name:'n', id:'Q6'}",
         [](kx::message& m) {
             // Only the first array element, 7, reaches the record.
             m.setU64Array(kx::u64_array_id(6), {7ull, 8ull});
         },
         7, [](kx::message const& m) { return m.countU64Array(kx::u64_array_id(6)) >= 1; }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        One one(c.text);
        kx::message in;
        c.set(in);
        // The object's own packer unpacks the message into its record.
        one.object->getPacker()->load(in, one.object);
        // The eight-byte kinds (q and Q keys here) are read as 64-bit values, and all others as
        // 32-bit.
        bool wide = one.slot->valueSize() == 8;
        EXPECT_EQ(wide ? one.u64() : one.u32(), c.record);
        kx::message out;
        // Saving goes into a fresh message, so check sees only what the slot wrote.
        one.object->getPacker()->save(out, one.object);
        EXPECT_TRUE(c.check(out));
    }
}

// bound means getField() is non-null. Numbers bind u and b keys but not s; fixedpoint does not
// bind b; hyperlink does not bind q; bignumber binds Q but not u.
TEST(NumberSlots, BindingsByLetter) {
    struct Case {
        char const* text;
        bool bound;
    } const cases[] = {
        {"{type:'number', name:'n', id:'u1'}", true},
        {"{type:'number', name:'n', id:'b1'}", true},
        {"{type:'number', name:'n', id:'s1'}", false},
        {"{type:'fixedpoint', name:'n', id:'b1'}", false},
        {"{type:'hyperlink', name:'n', id:'q1', path:[1]}", false},
        {"{type:'bignumber', name:'n', id:'u1'}", false},
        {"{type:'bignumber', name:'n', id:'Q1'}", true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        Parsed parsed(c.text);
        // No type takes these slots, so the unique_ptr owns and deletes each one.
        std::unique_ptr<Slot> slot(slotFromNode(parsed.node, nullptr));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->getField() != nullptr, c.bound);
    }
}

// Every kind listed answers field width 5, alignment 1 and a non-null convertor, and numbar is the
// only read-only kind. A hyperlink aligns -1 instead.
TEST(NumberSlots, KindAnswers) {
    char const* const kinds[] = {"number",  "integer",    "timezone",  "decimal",    "bytes",
                                 "kbytes",  "unit",       "bitrate",   "clockdate",  "clocktime",
                                 "numbar",  "fixedpoint", "bignumber", "bigdecimal", "bigbytes",
                                 "bigunit", "bigbitrate"};
    for (char const* kind : kinds) {
        SCOPED_TRACE(kind);
        // The node has no id key, so each slot is built unbound.
        std::string text = std::string("{type:'") + kind + "', name:'n'}";
        Parsed parsed(text);
        std::unique_ptr<Slot> slot(slotFromNode(parsed.node, nullptr));
        ASSERT_NE(slot, nullptr);
        ATextSlot* textSlot = static_cast<ATextSlot*>(slot.get());
        EXPECT_EQ(textSlot->getFieldWidth(), 5u);
        EXPECT_EQ(textSlot->getColumnAlignment(), 1);
        EXPECT_EQ(slot->isReadOnly(), strcmp(kind, "numbar") == 0);
        EXPECT_NE(slot->getConvertor(), nullptr);
        // The slot's cache is dropped before the unique_ptr deletes the slot at the end of the
        // iteration.
        slot->dropCache();
    }
    // A hyperlink is given a path because without one slotFromNode returns null.
    Parsed hyperlink("{type:'hyperlink', name:'h', path:[1]}");
    std::unique_ptr<Slot> link(slotFromNode(hyperlink.node, nullptr));
    EXPECT_EQ(static_cast<ATextSlot*>(link.get())->getColumnAlignment(), -1);
}

} // namespace
