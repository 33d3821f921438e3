// The slot bases' defaults and the answers other code relies on: titles,
// postfixes, the text and multi-value bases, slots that need no key, and
// the concatenation slot's text.
#include "values/filter.h"
#include "values/convertor.h"
#include "gen/ctype.h"
#include "gen/object_type_convertor.h"
#include "gen/slot_concat.h"
#include "gen/slot_condition.h"
#include "gen/slot_factory.h"
#include "gen/slot_multi.h"
#include "log_capture.h"
#include "model_helpers.h"
#include "value_slots.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A slot's title falls back to its name, and to an empty text when it has neither; the postfix is
// empty when the second argument is true or once the slot is read-only, e.g. "ms" shows only for a
// writable slot asked with false.
TEST(SlotAnswers, TitleAndPostfix) {
    ASlot slot;
    EXPECT_EQ(slotTitle(&slot), string());
    slot.setName("n");
    EXPECT_EQ(slotTitle(&slot), string("n"));
    slot.setTitle("T");
    EXPECT_EQ(slotTitle(&slot), string("T"));

    EXPECT_EQ(slotPostfix(&slot, false), string());
    slot.setPostfix("ms");
    EXPECT_EQ(slotPostfix(&slot, false), string("ms"));
    EXPECT_EQ(slotPostfix(&slot, true), string());
    slot.setReadOnly(true);
    EXPECT_EQ(slotPostfix(&slot, false), string()) << "a read-only slot shows no postfix";
}

// Defaults of a bare slot: no filter, no accessor, a key is required, it is not optional, and
// getColor hands back the colour it was given unchanged.
TEST(SlotAnswers, BaseDefaults) {
    ASlot value;
    EXPECT_EQ(value.createFilter(nullptr), nullptr);
    EXPECT_EQ(value.accessor(), nullptr);
    EXPECT_TRUE(value.needsId());
    EXPECT_FALSE(value.isOptional());
    EXPECT_EQ(value.getColor(Color(1, 2, 3), nullptr).value(), Color(1, 2, 3).value());

    // Flags from the node: sorted:1 and ro:1 make the slot sorted and read-only; for this
    // four-byte generic value the test expects a field width of 5 and column alignment -1.
    Parsed parsed("{sorted:1,ro:1}");
    ValueSlot<unsigned int> text("t", mbr_type_generic(4));
    text.setup(parsed.node);
    EXPECT_TRUE(text.sorted());
    EXPECT_TRUE(text.isReadOnly());
    EXPECT_EQ(text.getFieldWidth(), 5u);
    EXPECT_EQ(text.getColumnAlignment(), -1);
    EXPECT_EQ(text.createFilterFor(nullptr), nullptr);
}

// The values holder built by setup lives in the slot's cache, so dropCache clears it and values()
// reads null afterwards.
TEST(SlotAnswers, TextSlotKeepsItsValuesHolderUntilItsCacheGoes) {
    ValueSlot<unsigned int> text("t", mbr_type_generic(4));
    Parsed parsed("{values:{type:'static',map:['a','b']}}");
    text.setup(parsed.node);
    ASSERT_NE(text.values(), nullptr);
    EXPECT_EQ(text.createFilter(nullptr), nullptr);
    text.dropCache();
    EXPECT_EQ(text.values(), nullptr);

    LogCapture log;
    // A values node lacking a type yields no holder, and setup reports it through the log rather
    // than failing.
    Parsed faulty("{values:{map:['a']}}");
    text.setup(faulty.node);
    EXPECT_EQ(text.values(), nullptr);
    EXPECT_TRUE(log.contains("node without type")) << log.text();
}

// Before setup a multi slot has no accessor, an element member with no type, and a maximum count
// of 256.
TEST(SlotAnswers, MultiValueBase) {
    AMulti multi;
    EXPECT_EQ(multi.createAccessor(), nullptr);
    member m = multi.elementMember();
    EXPECT_EQ(m.type, nullptr);
    destroy(m);
    EXPECT_EQ(multi.maxCount(), 256u);

    // Of the two children only the first has a name; the element comes out as "e", and lookupSlot
    // finds it under the empty name but not under its own.
    Parsed parsed(
        "{min:2,max:9,hideonempty:1,showdef:1,c:[{type:'about',name:'e'},{type:'about'}]}");
    multi.setup(parsed.node);
    EXPECT_EQ(multi.minCount(), 2u);
    EXPECT_EQ(multi.maxCount(), 9u);
    EXPECT_TRUE(multi.hideOnEmpty());
    EXPECT_TRUE(multi.showDefault());
    ASSERT_NE(multi.element(), nullptr);
    EXPECT_STREQ(multi.element()->name(), "e");
    EXPECT_EQ(multi.lookupSlot(""), multi.element());
    EXPECT_EQ(multi.lookupSlot("e"), nullptr);

    LogCapture log;
    // A multi whose only child is a condition gets no element, and the log names the multi by its
    // name, here "list".
    AMulti empty;
    empty.setName("list");
    Parsed none("{c:[{type:'cond',name:'k'}]}");
    empty.setup(none.node);
    EXPECT_EQ(empty.element(), nullptr);
    EXPECT_TRUE(log.contains("multi <list> without element")) << log.text();
}

// Each type gets its own malloc'd path array, {1, 0xFFFFFFFFu}, so the two types below never share
// one.
unsigned int* onePath() {
    unsigned int* path = static_cast<unsigned int*>(malloc(2 * sizeof(unsigned int)));
    path[0] = 1;
    path[1] = 0xFFFFFFFFu;
    return path;
}

// realize succeeds for a type whose only slot is a value slot that needs no key, but fails for one
// holding a bytes slot without an id, logging "slot <b> has no id".
TEST(SlotAnswers, OnlySlotsThatNeedAKeyAreRefusedWithoutOne) {
    std::unique_ptr<CType> open(ctype());
    open->setPath(onePath());
    open->add(*new ValueSlot<unsigned int>("v", mbr_type_generic(4)));
    EXPECT_TRUE(open->realize());
    open->release();

    LogCapture log;
    std::unique_ptr<CType> keyed(ctype());
    keyed->setPath(onePath());
    keyed->add(*new BytesSlot("b", 4));
    EXPECT_FALSE(keyed->realize());
    EXPECT_TRUE(log.contains("slot <b> has no id")) << log.text();
    keyed->release();
}

// A value that owns memory (a text, a list, a record holding either) has a
// member type of its own kind, never the plain type of its width: in the
// 32-bit program a text list is as wide as a 64-bit number, and the code
// that compares member types (overrides, links, tags) would take one for
// the other and write one over the other.
TEST(SlotAnswers, ValuesThatOwnMemoryNeverHaveAPlainMemberType) {
    // Every registered keyword is tried; keywords whose bare node yields no slot, and types that
    // own no value memory, are skipped, and the condition slotFromNode may hand back is deleted,
    // as only the slot is tested.
    unsigned int owning = 0;
    for (SlotKeyword const* keyword = slotKeywords(); keyword->text; ++keyword) {
        std::string text = std::string("{type:'") + keyword->text + "', name:'v'}";
        SCOPED_TRACE(text);
        LogCapture log;
        Parsed parsed(text);
        SlotCondition* condition = nullptr;
        Slot* slot = slotFromNode(parsed.node, &condition);
        delete condition;
        if (!slot)
            continue;
        std::unique_ptr<CType> type(ctype());
        type->add(*slot);
        type->realize();
        if (!type->ownsValueMemory())
            continue;
        ++owning;
        member m = slot->getMbr();
        EXPECT_FALSE(isPlainType(m.type));
        destroy(m);
    }
    // More than ten owning kinds must be seen, so a keyword table that stopped producing them
    // cannot pass without checking anything.
    EXPECT_GT(owning, 10u);
}

// The separator appears only between two non-empty parts: "a" and "b" give "a - b", while an empty
// part leaves the other alone, and two empty parts give "".
TEST(ConcatText, PartsJoinedOnlyWhenBothHaveText) {
    struct Case {
        char const* first;
        char const* second;
        char const* text;
    } const cases[] = {
        {"", "b", "b"},
        {"a", "", "a"},
        {"a", "b", "a - b"},
        {"", "", ""},
    };
    // A fresh type per case, so no case sees another's record.
    for (Case const& c : cases) {
        std::unique_ptr<CType> type(ctype());
        TextSlot* x = new TextSlot("x", 1);
        TextSlot* y = new TextSlot("y", 2);
        SConcat* joined = concat("x", "y", " - ");
        type->add(*x).add(*y).add(*joined);
        ASSERT_TRUE(type->realize());
        IObject* o = type->create();
        o->addRef();
        TextSlot::at(CType::recordOf(o), x) = c.first;
        TextSlot::at(CType::recordOf(o), y) = c.second;
        EXPECT_EQ(joined->toString(CType::recordOf(o)), string(c.text))
            << c.first << "|" << c.second;
        o->release();
        type->release();
    }
}

// A part naming a slot the type does not have reads as empty, so only "only" comes back, and the
// lookup failure goes to the log.
TEST(ConcatText, APartTheTypeLacksReadsEmpty) {
    std::unique_ptr<CType> type(ctype());
    TextSlot* x = new TextSlot("x", 1);
    SConcat* joined = concat("x", "missing", "/");
    type->add(*x).add(*joined);
    ASSERT_TRUE(type->realize());
    IObject* o = type->create();
    o->addRef();
    TextSlot::at(CType::recordOf(o), x) = "only";
    LogCapture log;
    EXPECT_EQ(joined->toString(CType::recordOf(o)), string("only"));
    EXPECT_TRUE(log.contains("SlotRef missing: slot not found")) << log.text();
    o->release();
    type->release();
}

// Counts each createFilterFor call, so the test can tell a cached factory from a newly made one.
class CountedFilters : public ValueSlot<unsigned int> {
public:
    CountedFilters() : ValueSlot<unsigned int>("f", mbr_type_generic(4)) {}
    class Factory : public IFilterFactory {
        void addOperators(vector<unsigned int>&) override {}
        IRowFilter* makeFilter(unsigned int, string const&) override { return nullptr; }
    };
    IFilterFactory* createFilterFor(IEnum*) override {
        ++made;
        return new Factory();
    }
    int made = 0;
};

// getFilterFactory makes the factory once and returns the same one until dropCache, after which
// the next call makes a second.
TEST(SlotAnswers, FilterFactoryIsMadeOnceUntilTheCacheGoes) {
    CountedFilters slot;
    IFilterFactory* first = slot.getFilterFactory();
    EXPECT_EQ(slot.getFilterFactory(), first);
    EXPECT_EQ(slot.made, 1);
    slot.dropCache();
    slot.getFilterFactory();
    EXPECT_EQ(slot.made, 2);
}

// The override named "a" takes index 0 from the earlier "a", which leaves index 2 empty; the
// concatenation sits at 3, and the part it owns is never given a place among the indexed slots.
TEST(SlotAnswers, SlotsByIndexTakeTheLaterOfTwoWithOneIndex) {
    std::unique_ptr<CType> type(ctype());
    BytesSlot* a = new BytesSlot("a", 4);
    BytesSlot* b = new BytesSlot("b", 4);
    BytesSlot* over = new BytesSlot("a", 4);
    over->setFlag(SLOT_OVERRIDE, true);
    SConcat* joined = concat("a", new BytesSlot("part", 4), "-");
    type->add(*a).add(*b).add(*over).add(*joined);
    ASSERT_TRUE(type->realize());
    vector<Slot*> slots;
    type->slotsByIndex(slots);
    ASSERT_EQ(slots.size(), type->slotCount());
    EXPECT_EQ(slots[0], over);
    EXPECT_EQ(slots[1], b);
    EXPECT_EQ(slots[2], nullptr);
    EXPECT_EQ(slots[3], joined);
    for (unsigned int i = 4; i < slots.size(); ++i)
        EXPECT_EQ(slots[i], nullptr) << "an owned part is never placed";
    type->release();
}

// The convertor shows each object as its type's title and orders objects by that text, so
// "Address" sorts before "Route"; typed text is never accepted as a valid value.
TEST(ObjectTypeConvertor, NamesEachObjectByItsTypesTitle) {
    std::unique_ptr<CType> address(ctype()), route(ctype());
    address->title("Address");
    route->title("Route");
    ASSERT_TRUE(address->realize());
    ASSERT_TRUE(route->realize());
    IObject* a = address->create();
    IObject* r = route->create();
    a->addRef();
    r->addRef();
    Reference<IConvertor> convertor(objectTypeConvertor());
    EXPECT_EQ(convertor->toString(a), string("Address"));
    EXPECT_EQ(convertor->toString(r), string("Route"));
    EXPECT_TRUE(convertor->less(a, r));
    EXPECT_FALSE(convertor->less(r, a));
    EXPECT_FALSE(convertor->isValid(string("Address")));
    EXPECT_TRUE(convertor->hasValue(a));
    EXPECT_EQ(convertor->category(a), NO_CATEGORY);
    EXPECT_EQ(convertor->describe(), string());
    a->release();
    r->release();
    address->release();
    route->release();
}

} // namespace
