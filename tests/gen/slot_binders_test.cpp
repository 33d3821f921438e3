// The binders that slots build themselves: the nested-message list of record
// lists with its element layout, the sparse grid, the IPv6 network, the
// one-key date and time, the group, not, opt, tuple and state binders, and
// the two union binders. Each is driven over a small type's record.
#include "base/keys.h"
#include "base/message.h"
#include "data/field_kinds.h"
#include "values/accessor.h"
#include "values/convertor.h"
#include "gen/composite_binders.h"
#include "gen/ctype.h"
#include "gen/generic_packer.h"
#include "gen/list_binders.h"
#include "gen/object_binders.h"
#include "gen/slot_multi.h"
#include "gen/union_binders.h"
#include "gen/union_slot_master.h"
#include "log_capture.h"
#include "model_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Returns the keys listed in the message's SYS_UNSET array in their stored order, or an empty list
// when that array is absent. The tests compare whole lists, so order matters.
std::vector<unsigned int> unsetKeys(kx::message const& m) {
    std::vector<unsigned int> keys;
    if (m.hasArray(kx::SYS_UNSET))
        for (unsigned int k : m.getU32ArrayRef(kx::SYS_UNSET))
            keys.push_back(k);
    return keys;
}

// A type without a device path (no packer), realized; owns its object.
struct Record {
    // The slots are added in the given order and the type is then realized, so each slot gets its
    // offset before the object is created.
    explicit Record(std::vector<Slot*> const& slots) : type(ctype()) {
        for (Slot* s : slots)
            type->add(*s);
        EXPECT_TRUE(type->realize());
        object = type->create();
        object->addRef();
    }
    ~Record() {
        object->release();
        type->release();
    }
    // Binders address their members by offset into these bytes.
    void* bytes() const { return CType::recordOf(object); }
    std::unique_ptr<CType> type;
    IObject* object;
};

// An element of two members: a number under u32 key 1, a text under key 2.
// Like every composite it hands its members to the master that realizes it,
// which owns them from then on.
class NumberAndText : public ASlot {
public:
    // Both members are created here, but ownership passes to the master in realize.
    NumberAndText() : number(new NumberSlot("n", 1)), text(new TextSlot("s", 2)) {}
    // The number is handed over before the text. The union master test depends on this order to
    // find the number at index 0.
    void realize(SlotMaster* master) override {
        master->addChild(this, number);
        master->addChild(this, text);
    }
    NumberSlot* number;
    TextSlot* text;
};

// Builds one element message with the keys NumberAndText reads: n under u32 key 1 and s under
// string key 2.
kx::message element(unsigned int n, char const* s) {
    kx::message m;
    m.setU32(kx::u32_id(1), n);
    m.setString(kx::string_id(2), string(s));
    return m;
}

// The element is flattened to bytes and appended to the message array at key. Calls append in
// order, so the first call becomes element 0.
void addElement(kx::message& m, unsigned int key, kx::message const& e) {
    vector<unsigned char> bytes;
    e.flatten(bytes);
    m.editMessageArray(kx::message_array_id(key)).push_back(bytes);
}

// The list's elements as (number, text) pairs.
std::vector<std::pair<unsigned, std::string>> elements(AMulti* list, NumberAndText* e,
                                                       void* record) {
    // Each element is copied by the accessor into a scratch element, then read through the member
    // slots. The text is copied out so it outlives the scratch.
    std::vector<std::pair<unsigned, std::string>> out;
    IAccessor* a = list->accessor();
    void* value = list->valueIn(record);
    ScratchElement scratch(a);
    for (unsigned int i = 0; i < a->count(value); ++i) {
        a->get(value, i, scratch.get());
        string const& s = TextSlot::at(scratch.get(), e->text);
        out.push_back({NumberSlot::at(scratch.get(), e->number), std::string(s.data(), s.size())});
    }
    return out;
}

// LIST is the key of the message array, and PRESENCE is the key of the bool that says whether the
// list is set.
unsigned int const LIST = 0x30;
unsigned int const PRESENCE = 0x31;

TEST(NestedList, ElementsRoundTripThroughNestedMessages) {
    AMulti* list = new AMulti();
    NumberAndText* e = new NumberAndText();
    list->element(e);
    list->id(kx::message_array_id(LIST));
    Record r({list});
    // The element layout has one keyed entry per member.
    ASSERT_EQ(list->layout()->keyed().size(), 2u);

    kx::message in;
    addElement(in, LIST, element(7, "seven"));
    addElement(in, LIST, element(9, "nine"));
    list->getField()->load(in, r.bytes());
    using P = std::pair<unsigned, std::string>;
    EXPECT_EQ(elements(list, e, r.bytes()), (std::vector<P>{{7, "seven"}, {9, "nine"}}));

    kx::message out;
    list->getField()->save(out, r.bytes());
    ASSERT_TRUE(out.hasArray(kx::message_array_id(LIST)));
    auto const& array = out.getMessageArrayRef(kx::message_array_id(LIST));
    ASSERT_EQ(array.size(), 2u);
    // Elements keep their order: index 1 is the second one added, with number 9.
    kx::message second(array[1]);
    EXPECT_EQ(second.getU32(kx::u32_id(1), 0), 9u);
    EXPECT_TRUE(unsetKeys(out).empty()) << "a list that is not optional is never cleared";

    // A copy of the record holds its own elements.
    IObject* other = r.type->create();
    other->addRef();
    list->copy(CType::recordOf(other), r.bytes());
    list->getField()->load(kx::message(), r.bytes()); // absent: unchanged
    EXPECT_EQ(elements(list, e, r.bytes()).size(), 2u);
    EXPECT_EQ(elements(list, e, CType::recordOf(other)),
              (std::vector<P>{{7, "seven"}, {9, "nine"}}));
    other->release();
}

// An optional list with no presence key signals an empty list by listing its key as unset. An
// absent array on load then empties the list, unlike the absent-is-unchanged rule for the plain
// list above.
TEST(NestedList, OptionalWithoutPresenceKeyClearsByAbsence) {
    AMulti* list = new AMulti();
    NumberAndText* e = new NumberAndText();
    list->element(e);
    list->optID(kx::message_array_id(LIST));
    Record r({list});

    kx::message out;
    list->getField()->save(out, r.bytes());
    EXPECT_TRUE(out.hasArray(kx::message_array_id(LIST)));
    EXPECT_TRUE(out.getMessageArrayRef(kx::message_array_id(LIST)).empty());
    // The empty array is written and its key is also listed as unset.
    EXPECT_EQ(unsetKeys(out), std::vector<unsigned>{kx::message_array_id(LIST)});

    kx::message in;
    addElement(in, LIST, element(1, "a"));
    list->getField()->load(in, r.bytes());
    // Loading an empty message clears the element loaded just before.
    list->getField()->load(kx::message(), r.bytes());
    EXPECT_TRUE(elements(list, e, r.bytes()).empty());
}

// With a presence key, the bool carries set or unset, so the unset array stays empty.
TEST(NestedList, PresenceKeySaysWhetherTheListIsSet) {
    AMulti* list = new AMulti();
    NumberAndText* e = new NumberAndText();
    list->element(e);
    list->id(kx::message_array_id(LIST), kx::bool_id(PRESENCE));
    Record r({list});
    IField* f = list->getField();

    kx::message empty;
    f->save(empty, r.bytes());
    EXPECT_TRUE(empty.hasBool(kx::bool_id(PRESENCE)));
    EXPECT_FALSE(empty.getBool(kx::bool_id(PRESENCE)));
    // An empty list writes a false presence bool instead of an unset key.
    EXPECT_TRUE(unsetKeys(empty).empty());

    kx::message in;
    addElement(in, LIST, element(3, "c"));
    f->load(in, r.bytes());
    kx::message full;
    f->save(full, r.bytes());
    EXPECT_TRUE(full.getBool(kx::bool_id(PRESENCE)));

    // Absent list, absent bool: kept. Absent list, bool true: kept. False: cleared.
    f->load(kx::message(), r.bytes());
    EXPECT_EQ(elements(list, e, r.bytes()).size(), 1u);
    kx::message on;
    on.setBool(kx::bool_id(PRESENCE), true);
    f->load(on, r.bytes());
    EXPECT_EQ(elements(list, e, r.bytes()).size(), 1u);
    kx::message off;
    off.setBool(kx::bool_id(PRESENCE), false);
    f->load(off, r.bytes());
    EXPECT_TRUE(elements(list, e, r.bytes()).empty());

    kx::message cleared;
    // unset names only the array key and not the presence bool.
    f->unset(cleared);
    EXPECT_EQ(unsetKeys(cleared), std::vector<unsigned>{kx::message_array_id(LIST)});
}

// An element with no members gives a zero-width element. Loading an element into it then yields no
// entries at all.
TEST(NestedList, ElementWithoutValuesMakesAnEmptyList) {
    AMulti* list = new AMulti();
    list->element(new ASlot());
    list->id(kx::message_array_id(LIST));
    Record r({list});
    EXPECT_EQ(list->accessor()->elementSize(), 0u);
    kx::message in;
    addElement(in, LIST, element(1, "a"));
    list->getField()->load(in, r.bytes());
    EXPECT_EQ(list->accessor()->count(list->valueIn(r.bytes())), 0u);
}

// Worked layout: a (size 1) sits at 0, b (size 2) is rounded up from 1 to 2, c (size 4) sits at 4,
// and d (size 8) sits at 8. That makes a total of 16.
TEST(ElementLayout, AlignsMembersAndNamesThem) {
    ElementLayout layout;
    BytesSlot a("a", 1), b("b", 2), c("c", 4), d("d", 8);
    for (BytesSlot* s : {&a, &b, &c, &d})
        layout.addMember(s);
    EXPECT_EQ(a.offset(), 0u);
    EXPECT_EQ(b.offset(), 2u);
    EXPECT_EQ(c.offset(), 4u);
    EXPECT_EQ(d.offset(), 8u);
    EXPECT_EQ(layout.size(), 16u);
    EXPECT_EQ(layout.slot("c"), &c);
    EXPECT_EQ(layout.slot("zz"), nullptr);
}

TEST(SparseGrid, WritesNonZeroCellsAndReadsPairsBelowTheCount) {
    Record r({new BytesSlot("grid", sizeof(vector<unsigned int>))});
    Slot* slot = r.type->slotAt(0);
    // The slot reserves raw bytes only, so the vector is built in place here and destroyed by hand
    // at the end.
    vector<unsigned int>& cells = *new (slot->valueIn(r.bytes())) vector<unsigned int>();
    member m;
    // The member description is destroyed right after the binder is made, and the binder keeps
    // working afterward.
    init(m, slot->offset(), mbr_type_Array());
    Reference<IField> f(createSparseGridBinder(m, kx::u32_array_id(5), 4));
    destroy(m);

    // Save writes index/value pairs for non-zero cells only: {0,7,0,9} becomes {1,7,3,9}.
    cells = {0, 7, 0, 9};
    kx::message out;
    f->save(out, r.bytes());
    auto written = out.getU32Array(kx::u32_array_id(5));
    EXPECT_EQ(std::vector<unsigned>(written.begin(), written.end()),
              (std::vector<unsigned>{1, 7, 3, 9}));

    kx::message in;
    // On load, pair (1,7) is taken, while pair (9,5) is dropped because 9 is not below the count
    // 4. The lone trailing 2 has no value. The other cells come back as zero, including index 3,
    // which held 9 before.
    in.setU32Array(kx::u32_array_id(5), vector<unsigned int>{1, 7, 9, 5, 2});
    f->load(in, r.bytes());
    EXPECT_EQ(std::vector<unsigned>(cells.begin(), cells.end()),
              (std::vector<unsigned>{0, 7, 0, 0}));
    cells.~vector();
}

// Worked split: 90061 = 86400 + 3661, so the first part holds the day's start in seconds and the
// second holds one hour, one minute and one second. Save adds them back.
TEST(DateTimeBinder, SplitsSecondsIntoDayAndTimeOfDay) {
    Record r({new BytesSlot("t", 8)});
    Slot* slot = r.type->slotAt(0);
    member m;
    init(m, slot->offset(), mbr_type_NumberPair());
    Reference<IField> f(createDateTimeBinder(m, kx::u32_id(3)));
    destroy(m);
    kx::message in;
    in.setU32(kx::u32_id(3), 90061);
    f->load(in, r.bytes());
    NumberPair& p = *static_cast<NumberPair*>(slot->valueIn(r.bytes()));
    EXPECT_EQ(p.first, 86400u);
    EXPECT_EQ(p.second, 3661u);
    kx::message out;
    f->save(out, r.bytes());
    EXPECT_EQ(out.getU32(kx::u32_id(3), 0), 90061u);
}

TEST(Network6Binder, NeedsBothKeysAndATwentyByteMember) {
    Record r({new BytesSlot("n", sizeof(Network6))});
    Slot* slot = r.type->slotAt(0);
    member m;
    init(m, slot->offset(), mbr_type_generic(sizeof(Network6)));
    Reference<IField> f(createNetwork6Binder(m, kx::addr6_id(1), kx::u32_id(2)));
    // The same member is reinitialized with a width of 4 to build a binder over a layout of
    // another size.
    init(m, slot->offset(), mbr_type_generic(4));
    Reference<IField> wrong(createNetwork6Binder(m, kx::addr6_id(1), kx::u32_id(2)));
    destroy(m);

    Network6& net = *new (slot->valueIn(r.bytes())) Network6();
    net.length = 48;
    kx::message lengthOnly;
    lengthOnly.setU32(kx::u32_id(2), 64);
    // has needs both keys, but load still takes the length key on its own.
    EXPECT_FALSE(f->has(lengthOnly));
    f->load(lengthOnly, r.bytes());
    EXPECT_EQ(net.length, 64u);
    kx::message out;
    f->save(out, r.bytes());
    EXPECT_TRUE(f->has(out));
    kx::message none;
    wrong->save(none, r.bytes());
    EXPECT_FALSE(none.hasU32(kx::u32_id(2))) << "a member of another layout is not touched";
    kx::message cleared;
    f->unset(cleared);
    // unset lists both the address key and the length key.
    EXPECT_EQ(unsetKeys(cleared).size(), 2u);
}

// The group's byte marks it in use. Loading any member key sets it, and a set through the binder
// sets it too.
TEST(GroupBinder, MembersTravelOnlyWhileTheGroupIsInUse) {
    BytesSlot* group = new BytesSlot("g", 1);
    NumberSlot* a = new NumberSlot("a", 1);
    NumberSlot* b = new NumberSlot("b", 2);
    Record r({group, a, b});
    vector<Slot*> members{a, b};
    Reference<IField> f(createGroupBinder(group, &members));
    unsigned char& inUse = *static_cast<unsigned char*>(group->valueIn(r.bytes()));

    kx::message in;
    in.setU32(kx::u32_id(2), 5);
    f->load(in, r.bytes());
    EXPECT_EQ(inUse, 1);
    EXPECT_EQ(NumberSlot::at(r.bytes(), b), 5u);

    inUse = 0;
    kx::message out;
    f->save(out, r.bytes());
    EXPECT_FALSE(out.hasU32(kx::u32_id(2)));
    // When the group is not in use, save writes no member and lists every member key as unset, in
    // member order.
    EXPECT_EQ(unsetKeys(out), (std::vector<unsigned>{kx::u32_id(1), kx::u32_id(2)}));

    // An empty message leaves the flag as it is.
    f->load(kx::message(), r.bytes());
    EXPECT_EQ(inUse, 0);
    unsigned int value = 9;
    f->set(r.bytes(), &value);
    EXPECT_EQ(inUse, 1);
}

// The not binder has its own bool under key 3 and the wrapped number under key 4.
TEST(NotBinder, OwnBoolThenTheWrappedValue) {
    BytesSlot* own = new BytesSlot("not", 1);
    NumberSlot* wrapped = new NumberSlot("v", 4);
    Record r({own, wrapped});
    member m;
    init(m, own->offset(), mbr_type_generic(1));
    Reference<IField> f(createNotBinder(createBoolElement(m, kx::bool_id(3)), wrapped));
    destroy(m);
    kx::message in;
    in.setU32(kx::u32_id(4), 8);
    // has is true from the wrapped key alone, without the bool.
    EXPECT_TRUE(f->has(in));
    f->load(in, r.bytes());
    EXPECT_EQ(NumberSlot::at(r.bytes(), wrapped), 8u);
    kx::message out;
    f->save(out, r.bytes());
    EXPECT_TRUE(out.hasBool(kx::bool_id(3)));
    EXPECT_EQ(out.getU32(kx::u32_id(4), 0), 8u);
}

// The state byte records where the value came from. A value taken from the defaults message is not
// written back but listed as unset. A value that was read stays in place when defaults arrive.
TEST(OptBinder, ValueTakenFromTheSecondMessageIsClearedNotWritten) {
    BytesSlot* state = new BytesSlot("state", 1);
    NumberSlot* wrapped = new NumberSlot("v", 4);
    Record r({state, wrapped});
    member m;
    init(m, state->offset(), mbr_type_generic(1));
    Reference<IField> f(createOptBinder(m, wrapped));
    destroy(m);
    unsigned char& s = *static_cast<unsigned char*>(state->valueIn(r.bytes()));

    kx::message defaults;
    defaults.setU32(kx::u32_id(4), 12);
    // An empty load marks the value unset, so reserved then fills it from defaults.
    f->load(kx::message(), r.bytes());
    EXPECT_EQ(s, STATE_UNSET);
    f->reserved(defaults, r.bytes());
    EXPECT_EQ(s, STATE_DEFAULT);
    EXPECT_EQ(NumberSlot::at(r.bytes(), wrapped), 12u);
    kx::message out;
    f->save(out, r.bytes());
    EXPECT_FALSE(out.hasU32(kx::u32_id(4)));
    EXPECT_EQ(unsetKeys(out), std::vector<unsigned>{kx::u32_id(4)});

    kx::message in;
    in.setU32(kx::u32_id(4), 3);
    f->load(in, r.bytes());
    f->reserved(defaults, r.bytes());
    EXPECT_EQ(s, STATE_READ);
    EXPECT_EQ(NumberSlot::at(r.bytes(), wrapped), 3u) << "a read value is not replaced";
    unsigned int fetched = 0;
    // get hands out the wrapped value however the state was reached.
    f->get(r.bytes(), &fetched);
    EXPECT_EQ(fetched, 3u);
}

// The state binder only tracks the origin: READ after a load with the key, UNSET after a load
// without it, and DEFAULT after reserved.
TEST(StateBinder, RemembersWhereTheListCameFrom) {
    BytesSlot* state = new BytesSlot("state", 1);
    NumberSlot* value = new NumberSlot("v", 4);
    Record r({state, value});
    member m;
    init(m, state->offset(), mbr_type_generic(1));
    Reference<IField> f(createStateBinder(m, value->getField()));
    destroy(m);
    unsigned char& s = *static_cast<unsigned char*>(state->valueIn(r.bytes()));
    kx::message in;
    in.setU32(kx::u32_id(4), 6);
    f->load(in, r.bytes());
    EXPECT_EQ(s, STATE_READ);
    f->load(kx::message(), r.bytes());
    EXPECT_EQ(s, STATE_UNSET);
    f->reserved(in, r.bytes());
    EXPECT_EQ(s, STATE_DEFAULT);
    kx::message out;
    f->save(out, r.bytes());
    EXPECT_EQ(out.getU32(kx::u32_id(4), 0), 6u) << "writing is the wrapped binder's";
}

// The tuple is present exactly when every member not marked optional is present. b is optional, so
// a alone decides.
TEST(TupleBinder, AbsentWhenARequiredMemberIsMissing) {
    NumberSlot* a = new NumberSlot("a", 1);
    NumberSlot* b = new NumberSlot("b", 2);
    b->setOptional(true);
    Record r({a, b});
    vector<Slot*> members{a, b};
    Reference<IField> f(createTupleBinder(&members));
    struct Case {
        bool hasA, hasB, present;
    } const cases[] = {
        {true, true, true}, {true, false, true}, {false, true, false}, {false, false, false}};
    for (Case const& c : cases) {
        kx::message m;
        if (c.hasA)
            m.setU32(kx::u32_id(1), 1);
        if (c.hasB)
            m.setU32(kx::u32_id(2), 2);
        EXPECT_EQ(f->has(m), c.present) << c.hasA << c.hasB;
    }
}

// Alternatives are tried in slot order, not message order, so b at index 1 wins over c. c stays 0
// even though its key was present.
TEST(UnionBinder, FirstPresentAlternativeInOrderAndOthersCleared) {
    BytesSlot* u = new BytesSlot("u", 4);
    NumberSlot* a = new NumberSlot("a", 1);
    NumberSlot* b = new NumberSlot("b", 2);
    NumberSlot* c = new NumberSlot("c", 3);
    Record r({u, a, b, c});
    Reference<IField> f(createUnionBinder(u, vector<Slot*>{a, b, c}));
    unsigned int& selector = NumberSlot::at(r.bytes(), u);

    kx::message in;
    in.setU32(kx::u32_id(3), 30);
    in.setU32(kx::u32_id(2), 20);
    f->load(in, r.bytes());
    EXPECT_EQ(selector, 1u);
    EXPECT_EQ(NumberSlot::at(r.bytes(), b), 20u);
    EXPECT_EQ(NumberSlot::at(r.bytes(), c), 0u);

    kx::message out;
    f->save(out, r.bytes());
    EXPECT_EQ(out.getU32(kx::u32_id(2), 0), 20u);
    // The other alternatives are listed as unset, in slot order.
    EXPECT_EQ(unsetKeys(out), (std::vector<unsigned>{kx::u32_id(1), kx::u32_id(3)}));

    // A selector of 3 matches no alternative, so save writes nothing and lists nothing.
    selector = 3;
    kx::message nothing;
    f->save(nothing, r.bytes());
    EXPECT_TRUE(unsetKeys(nothing).empty());
    EXPECT_FALSE(nothing.hasU32(kx::u32_id(2)));

    selector = 0;
    f->load(kx::message(), r.bytes());
    EXPECT_EQ(selector, 0u) << "no alternative present: unchanged";
}

// The mapping sends selector 7 to b and c and selector 2 to a. The selector is read first, and
// only its alternatives are loaded.
TEST(UnionKeyBinder, ReadsTheAlternativesOfTheSelectorValue) {
    BytesSlot* u = new BytesSlot("u", 4);
    NumberSlot* a = new NumberSlot("a", 1);
    NumberSlot* b = new NumberSlot("b", 2);
    NumberSlot* c = new NumberSlot("c", 3);
    Record r({u, a, b, c});
    UnionMapping mapping;
    mapping.add(7, b);
    mapping.add(2, a);
    mapping.add(7, c);
    member m;
    init(m, u->offset(), mbr_type_generic(4));
    Reference<IField> f(createUnionKeyBinder(u, mapping, createU32Element(m, kx::u32_id(9))));
    destroy(m);

    kx::message in;
    in.setU32(kx::u32_id(9), 7);
    in.setU32(kx::u32_id(1), 10);
    in.setU32(kx::u32_id(2), 20);
    in.setU32(kx::u32_id(3), 30);
    f->load(in, r.bytes());
    // a stays 0 although its key is present, because 7 does not map to it.
    EXPECT_EQ(NumberSlot::at(r.bytes(), a), 0u);
    EXPECT_EQ(NumberSlot::at(r.bytes(), b), 20u);
    EXPECT_EQ(NumberSlot::at(r.bytes(), c), 30u);
    kx::message out;
    f->save(out, r.bytes());
    EXPECT_EQ(out.getU32(kx::u32_id(9), 0), 7u);
    EXPECT_FALSE(out.hasU32(kx::u32_id(1)));
    EXPECT_TRUE(out.hasU32(kx::u32_id(3)));

    LogCapture log;
    kx::message unknown;
    // An unmapped selector is logged and no alternative is loaded, so b keeps 20 despite key 2
    // carrying 99.
    unknown.setU32(kx::u32_id(9), 5);
    unknown.setU32(kx::u32_id(2), 99);
    f->load(unknown, r.bytes());
    EXPECT_TRUE(log.contains(" did not find mapping 5")) << log.text();
    EXPECT_EQ(NumberSlot::at(r.bytes(), b), 20u);
}

// The master places the composite's members after the outer record's size, so they live in the
// outer record. It collects them as alternatives while their owner stays the composite, and it
// adds none of their keys to the type's packer.
TEST(UnionSlotMaster, ValuesInTheOuterRecordKeysLeftToTheUnion) {
    std::unique_ptr<CType> type(ctype());
    unsigned int* path = static_cast<unsigned int*>(malloc(2 * sizeof(unsigned int)));
    path[0] = 1;
    path[1] = 0xFFFFFFFFu;
    type->setPath(path);
    NumberSlot* outer = new NumberSlot("o", 1);
    type->add(*outer);
    ASSERT_TRUE(type->realize());
    // The outer record's size before the union adds anything, used below to check placement.
    unsigned int size = type->recordSize();

    vector<Slot*> alternatives;
    UnionSlotMaster master(type.get(), nullptr, &alternatives);
    NumberAndText composite;
    composite.realize(&master);
    ASSERT_EQ(alternatives.size(), 2u);
    EXPECT_EQ(alternatives[0], composite.number);
    EXPECT_EQ(composite.number->owner(), &composite);
    EXPECT_GE(composite.number->offset(), size) << "placed in the outer record";
    EXPECT_EQ(type->packer()->keyed().size(), 1u) << "no alternative key joins the type's";
    // Slot lookup through the master reaches the outer type's slots.
    EXPECT_EQ(master.slot("o"), outer);
    EXPECT_EQ(master.getCType(), nullptr);
    // The union that would own them is not here.
    for (Slot* alternative : alternatives)
        delete alternative;
    type->release();
}

// The owner ignores everything except changed, which it counts so the test can see when a load
// touched the inner object.
class CountingOwner : public IObjectOwner {
public:
    void addListener(IObject*, EventListener*) override {}
    void removeListener(IObject*, EventListener*) override {}
    void commit(IObject*, EventListener*) override {}
    void refresh(IObject*, unsigned int) override {}
    string getProviderName() override { return string(); }
    void changed(IObject*) override { ++changes; }
    int changes = 0;
};

TEST(ObjectBinders, InnerObjectMovesThroughItsOwnPacker) {
    // The inner type: one number under key 1, packed at a device path.
    std::unique_ptr<CType> inner(ctype());
    unsigned int* path = static_cast<unsigned int*>(malloc(2 * sizeof(unsigned int)));
    path[0] = 3;
    path[1] = 0xFFFFFFFFu;
    inner->setPath(path);
    NumberSlot* n = new NumberSlot("n", 1);
    inner->add(*n);
    ASSERT_TRUE(inner->realize());
    IObject* object = inner->create();
    object->addRef();
    CountingOwner owner;
    object->setOwner(&owner);

    Record r({new BytesSlot("o", sizeof(IObject*))});
    Slot* slot = r.type->slotAt(0);
    member m;
    init(m, slot->offset(), mbr_type_generic(sizeof(IObject*)));
    Reference<IField> flat(createFlatObjectBinder(m));
    Reference<IField> nested(createNestedObjectBinder(m, kx::message_id(9)));
    destroy(m);

    kx::message none;
    flat->load(none, r.bytes()); // a null pointer moves nothing
    *static_cast<IObject**>(slot->valueIn(r.bytes())) = object;

    kx::message in;
    in.setU32(kx::u32_id(1), 4);
    // The flat binder loads from the same message through the inner type's packer and tells the
    // owner once.
    flat->load(in, r.bytes());
    EXPECT_EQ(NumberSlot::at(CType::recordOf(object), n), 4u);
    EXPECT_EQ(owner.changes, 1);
    EXPECT_FALSE(flat->has(in));

    kx::message out;
    // The nested message is set before save, and save fills it with the inner object's values.
    out.setMessage(kx::message_id(9), none);
    nested->save(out, r.bytes());
    kx::message inside(out.getMessageRef(kx::message_id(9)));
    EXPECT_EQ(inside.getU32(kx::u32_id(1), 0), 4u);
    EXPECT_TRUE(nested->has(out));

    kx::message wrapped;
    kx::message value;
    value.setU32(kx::u32_id(1), 8);
    wrapped.setMessage(kx::message_id(9), value);
    // Loading from message 9 notifies the owner a second time.
    nested->load(wrapped, r.bytes());
    EXPECT_EQ(NumberSlot::at(CType::recordOf(object), n), 8u);
    EXPECT_EQ(owner.changes, 2);
    nested->load(in, r.bytes()); // no nested message: nothing read
    EXPECT_EQ(owner.changes, 2);

    // The owner lives on the stack, so it is detached before the object is released.
    object->setOwner(nullptr);
    object->release();
    inner->release();
}

} // namespace
