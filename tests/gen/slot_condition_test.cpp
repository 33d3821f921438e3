// Slot conditions: the AND of entries, the or-chain, what happens without a
// record, entries whose slot did not resolve, and the descriptor form.
#include "gen/ctype.h"
#include "gen/slot_condition.h"
#include "gen/slot_factory.h"
#include "gen/slot_object.h"
#include "log_capture.h"
#include "model_helpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Adds slots a and b before each test. Tests add their conditions afterwards and only then call
// make, which realizes the type.
class Conditions : public testing::Test {
protected:
    void SetUp() override {
        a = new NumberSlot("a", 0);
        b = new NumberSlot("b", 0);
        type->add(*a).add(*b);
    }
    // Realizes the type and makes one object with the two values.
    void make(unsigned int va, unsigned int vb) {
        // Captures the log lines realize may write. The realize result itself is not checked here.
        LogCapture quiet;
        type->realize();
        object = type->create();
        object->addRef();
        NumberSlot::at(object, a) = va;
        NumberSlot::at(object, b) = vb;
    }
    // object is set only by make, so a test that never calls make releases nothing.
    void TearDown() override {
        if (object)
            object->release();
    }
    std::unique_ptr<CType> type{ctype()};
    NumberSlot* a = nullptr;
    NumberSlot* b = nullptr;
    IObject* object = nullptr;
};

// both needs a == 1 and b == 2. either needs a == 5, or else the chained condition both. With (1,
// 2), either's own entry fails, so holds is false, but anyHolds is true through the chain. Setting
// b to 3 breaks both and with it the chain; then a = 5 satisfies either's own entry.
TEST_F(Conditions, EntriesMustAllHoldAndTheChainNeedsOne) {
    SlotCondition& both = scond("both")->on("a", new EqualsU32(1)).on("b", new EqualsU32(2));
    SlotCondition& either = scond("either")->on("a", new EqualsU32(5)).orOn("both");
    type->add(both).add(either);
    make(1, 2);
    EXPECT_TRUE(both.holds(object));
    EXPECT_TRUE(either.anyHolds(object));
    EXPECT_FALSE(either.holds(object));
    NumberSlot::at(object, b) = 3;
    EXPECT_FALSE(both.holds(object));
    EXPECT_FALSE(either.anyHolds(object));
    NumberSlot::at(object, a) = 5;
    EXPECT_TRUE(either.anyHolds(object));
}

// With a null record, the first slot entry settles the result: holds is true and the later
// Fact(false) is never asked, so asked stays 0. With the real object, a = 0 fails EqualsU32(9).
TEST_F(Conditions, WithoutARecordTheFirstSlotEntrySettlesIt) {
    int asked = 0;
    SlotCondition& c =
        scond("c")->on(new Fact(true)).on("a", new EqualsU32(9)).on(new Fact(false, &asked));
    type->add(c);
    make(0, 0);
    EXPECT_TRUE(c.holds(nullptr));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(c.holds(object));
}

// A broken entry must not grant what the condition guards.
TEST_F(Conditions, EntriesWithoutAResolvedSlotNeverHold) {
    // Three broken entries: one names a slot the type lacks, one gives only an owner, and one has
    // a null predicate. None of them may make its condition hold.
    SlotCondition& missing = scond("missing")->on("nope", new Fact(true));
    SlotCondition& ownerOnly = scond("owner")->on("a", nullptr, new Fact(true));
    SlotCondition& noPred = scond("nopred")->on(static_cast<Predicate*>(nullptr));
    type->add(missing).add(ownerOnly).add(noPred);
    make(0, 0);
    EXPECT_FALSE(missing.holds(object));
    EXPECT_FALSE(ownerOnly.holds(object));
    EXPECT_FALSE(noPred.holds(object));
}

// hide chains to "ro", a name no condition here has, and then to "ro2". ro2 chains back to hide,
// so the chain loops and anyHolds must still stop. With (0, 1), hide's own entry fails but ro2's b
// == 1 holds, so hide hides. hasMakeRo is true for hide even though hide itself only sets the hide
// flag.
TEST_F(Conditions, ChainFlagsAndALoopingChainEnds) {
    SlotCondition& hide = scond("hide")->on("a", new EqualsU32(1)).orOn("ro");
    SlotCondition& ro = scond("ro2")->on("b", new EqualsU32(1)).orOn("hide");
    hide.setHide(true);
    ro.setReadOnly(true);
    hide.orOn("ro2");
    SlotCondition& live = scond("live")->on("a", new EqualsU32(1));
    type->add(hide).add(ro).add(live);
    make(0, 1);
    EXPECT_TRUE(hide.hides(object));
    EXPECT_FALSE(hide.makesReadOnly(object));
    EXPECT_TRUE(hide.hasHide());
    EXPECT_TRUE(hide.hasMakeRo());
    EXPECT_FALSE(hide.isDynamic());
    EXPECT_TRUE(live.isDynamic());
    EXPECT_TRUE(ro.anyHolds(object));
    NumberSlot::at(object, b) = 0;
    EXPECT_FALSE(hide.anyHolds(object));
    EXPECT_TRUE(ro.makesReadOnly(object));
}

// The descriptor builds a hiding condition on a with a number predicate of 1500. With a = 1500 the
// object is not hidden; with a = 1400 it is.
TEST_F(Conditions, DescriptorConditionWithItsPredicate) {
    Parsed parsed(
        "{c:[{type:'cond',name:'big',hide:1,c:[{on:'a',pred:{type:'number',value:[1500]}}]}]}");
    type->addSlotsFromNode(parsed.node, type->setupFromNode(parsed.node));
    make(1500, 0);
    SlotCondition* big = type->findCondition("big");
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(big->hides(object));
    NumberSlot::at(object, a) = 1400;
    EXPECT_TRUE(big->hides(object));
}

// The c list has five elements but yields four entries, because the bare 7 is skipped. The forms
// are: slot only, owner plus slot, owner only (slot name null), and predicate only. The condition
// comes back through the out parameter, not the return value, and the test takes ownership of it.
TEST(ConditionReader, DescriptorForm) {
    Parsed parsed("{type:'cond',name:'c1',hide:1,makero:0,hidedynamicly:1,oron:'c2',"
                  "c:[{on:'a'},{on:['g','x']},{on:['g']},{pred:{type:'x'}},7]}");
    SlotCondition* condition = nullptr;
    LogCapture log;
    EXPECT_EQ(slotFromNode(parsed.node, &condition), nullptr);
    ASSERT_NE(condition, nullptr);
    std::unique_ptr<SlotCondition> owned(condition);
    EXPECT_STREQ(condition->name(), "c1");
    EXPECT_TRUE(condition->hide());
    EXPECT_FALSE(condition->readOnly());
    EXPECT_TRUE(condition->hideDynamically());
    auto const& e = condition->entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_STREQ(e[0].slotName, "a");
    EXPECT_EQ(e[0].ownerName, nullptr);
    EXPECT_STREQ(e[1].ownerName, "g");
    EXPECT_STREQ(e[1].slotName, "x");
    EXPECT_STREQ(e[2].ownerName, "g");
    EXPECT_EQ(e[2].slotName, nullptr);
    EXPECT_EQ(e[3].slotName, nullptr);
    EXPECT_EQ(e[3].ownerName, nullptr);
    EXPECT_NE(e[3].pred, nullptr);

    // Inside a composite's list there is no place for it: nothing is made.
    EXPECT_EQ(slotFromNode(parsed.node, nullptr), nullptr);
}

// An entry named through an owner reads the value in the record where the
// owner keeps it: a nested object's field in the nested object (not at its
// offset in the outer record, past that record's end), and a list's element,
// which is no value of any record, not at all: that entry is dropped with a
// log line and the condition never holds.
TEST(OwnedConditionEntries, ReadTheRecordTheOwnerKeepsTheValueIn) {
    // First row: a nested object O whose field e is named through its owner, with no log expected.
    // Second row: a list L whose element is named, which must log and drop the entry.
    struct Case {
        char const* slots;
        char const* on;
        char const* log;
    } const cases[] = {
        {"{type:'object',name:'O',id:'m5',c:[{type:'number',name:'a',id:'u1'},"
         "{type:'number',name:'b',id:'u2'},{type:'number',name:'c',id:'u3'},"
         "{type:'number',name:'e',id:'u5'}]}",
         "['O','e']", nullptr},
        {"{type:'multinumber',name:'L',id:'U5',c:[{type:'number',name:'E'}]}", "['L','']",
         "cond <x>: <> of <L> is no value of the record"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.slots);
        // Puts the case's slots and a hiding condition named x into one descriptor. x's single
        // entry compares against 7.
        Parsed parsed(std::string("{c:[") + c.slots + ",{type:'cond',name:'x',hide:1,c:[{on:" +
                      c.on + ",pred:{type:'number',value:[7]}}]}]}");
        std::unique_ptr<CType> type(ctype());
        type->keepPacker();
        LogCapture log;
        type->addSlotsFromNode(parsed.node, type->setupFromNode(parsed.node));
        EXPECT_TRUE(type->realize());
        SlotCondition* x = type->findCondition("x");
        ASSERT_NE(x, nullptr);
        Reference<IObject> object(type->create());
        unsigned char* record = CType::recordOf(object.get());
        // A dropped entry leaves slot null, so x never holds and the record stays hidden.
        if (c.log) {
            EXPECT_TRUE(log.contains(c.log)) << log.text();
            EXPECT_EQ(x->entries()[0].slot, nullptr);
            EXPECT_TRUE(x->hides(record));
        } else {
            // Writes e in the nested object's own record, not the outer one. A value of 7 lifts
            // the hide and 8 restores it.
            SObject* owner = static_cast<SObject*>(type->slot("O"));
            IObject* nested = owner->nestedIn(record);
            Slot* e = owner->lookupSlot("e");
            *static_cast<unsigned int*>(e->valueIn(CType::recordOf(nested))) = 7;
            EXPECT_FALSE(x->hides(record));
            *static_cast<unsigned int*>(e->valueIn(CType::recordOf(nested))) = 8;
            EXPECT_TRUE(x->hides(record));
        }
        // Drops the object before releasing the type it was created from.
        object = nullptr;
        type->release();
    }
}

} // namespace
