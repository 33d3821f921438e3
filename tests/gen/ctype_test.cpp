// Container types: record layout (alignment, override, inherit), objects and
// their values, realization faults with the unit each refuses, the common
// container keys, and the answers a descriptor object gets from its type.
#include "gen/ctype.h"
#include "gen/descriptor_object.h"
#include "gen/generic_packer.h"
#include "gen/slot_condition.h"
#include "log_capture.h"
#include "model_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// H is the header size that begins every record, so the first slot of each layout below lands at
// offset H.
unsigned int const H = DESCRIPTOR_HEADER_SIZE;

// Rounds at up to the next multiple of align. For example, alignUp(28, 8) is (28 + 7) / 8 * 8 =
// 32, and a value that is already aligned stays put. align must not be zero.
unsigned int alignUp(unsigned int at, unsigned int align) {
    return (at + align - 1) / align * align;
}

// Builds a malloc'd path of the two words 1 and 2, ended by 0xFFFFFFFF. Each caller hands the
// buffer straight to setPath and never frees it itself.
unsigned int* twoWordPath() {
    unsigned int* path = static_cast<unsigned int*>(malloc(3 * sizeof(unsigned int)));
    path[0] = 1;
    path[1] = 2;
    // The end marker: CommonContainerKeys reads the same 0xFFFFFFFF one word past the last entry
    // of a path read from a node.
    path[2] = 0xFFFFFFFFu;
    return path;
}

// The slots are 1, 4, 2 and 8 bytes, added in that order. Each one is aligned to its own size
// until the 8-byte slot, which the expected value d aligns to pointer alignment instead.
TEST(CTypeLayout, SlotsTakeAlignedOffsetsByTheirSize) {
    std::unique_ptr<CType> type(ctype());
    BytesSlot* s[4] = {new BytesSlot("a", 1), new BytesSlot("b", 4), new BytesSlot("c", 2),
                       new BytesSlot("d", 8)};
    for (BytesSlot* slot : s)
        type->add(*slot);
    ASSERT_TRUE(type->realize());
    // With H + 12 = 28 and 8-byte pointers, d is 32 and the record ends at 40. The 4 bytes between
    // c's end and d are padding.
    unsigned int d = alignUp(H + 12, alignof(void*));
    EXPECT_EQ(s[0]->offset(), H);
    EXPECT_EQ(s[1]->offset(), H + 4);
    EXPECT_EQ(s[2]->offset(), H + 8);
    EXPECT_EQ(s[3]->offset(), d);
    EXPECT_EQ(type->recordSize(), d + 8);
    // Indices follow the order of add, not the order of offsets.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s[i]->index(), i);
}

// A slot with the same name and SLOT_OVERRIDE takes the earlier slot's index, which is already set
// at add before realize. It also takes that slot's offset, so the record holds only two 4-byte
// values (H + 8).
TEST(CTypeLayout, OverrideTakesTheEarlierSlotsPlaceAndStopsItsValueOperations) {
    std::unique_ptr<CType> type(ctype());
    BytesSlot* first = new BytesSlot("x", 4, true);
    BytesSlot* other = new BytesSlot("y", 4);
    BytesSlot* over = new BytesSlot("x", 4, true);
    over->setFlag(SLOT_OVERRIDE, true);
    type->add(*first).add(*other).add(*over);
    EXPECT_EQ(over->index(), 0);
    ASSERT_TRUE(type->realize());
    EXPECT_EQ(over->offset(), first->offset());
    EXPECT_EQ(type->recordSize(), H + 8);
    EXPECT_EQ(type->slotAt(0), over);
    // Only two indices remain after the override, so index 2 is empty.
    EXPECT_EQ(type->slotAt(2), nullptr);
    // Creating and releasing one object counts its value operations: the replaced slot's counters
    // stay at zero, while the override's show one construction and one destruction.
    type->create()->release();
    EXPECT_EQ(first->ctors + first->dtors, 0);
    EXPECT_EQ(over->ctors, 1);
    EXPECT_EQ(over->dtors, 1);
}

// A descriptor may give an inherited name to another kind of value: the
// replaced slot's field must not write into the bytes the override holds,
// and a larger value gets a place of its own.
TEST(CTypeLayout, OverrideOfAnotherKindNeverSharesItsBytesWithTheOldField) {
    std::unique_ptr<CType> type(ctype());
    type->setPath(twoWordPath());
    NumberSlot* number = new NumberSlot("x", 0x10);
    TextSlot* text = new TextSlot("x", 0x20);
    text->setFlag(SLOT_OVERRIDE, true);
    type->add(*number).add(*text);
    ASSERT_TRUE(type->realize());
    // The 4-byte number ends at or before the text starts, so a write through the old field cannot
    // reach the string's bytes.
    EXPECT_GE(text->offset(), number->offset() + 4);
    // Only the override is keyed in the packer. The reply still carries a value for the number's
    // id 0x10, and loading it must leave the text as "kept".
    ASSERT_EQ(type->packer()->keyed().size(), 1u);
    EXPECT_EQ(type->packer()->keyed()[0], text);
    IObject* object = type->create();
    object->addRef();
    kx::message reply;
    reply.setU32(kx::u32_id(0x10), 0xDEADBEEF);
    reply.setString(kx::string_id(0x20), "kept");
    object->getPacker()->load(reply, object);
    EXPECT_EQ(TextSlot::at(object, text), string("kept"));
    object->release();
}

// An inheriting type gives a parent's text to a number: the parent's slot,
// which the parent's columns still read on the child's objects, keeps a
// text of its own (constructed, destroyed) that the number never touches.
TEST(CTypeLayout, OverrideOfAnotherKindLeavesTheParentsValueWhole) {
    std::unique_ptr<CType> parent(ctype());
    parent->setPath(twoWordPath());
    TextSlot* text = new TextSlot("x", 0x20);
    parent->add(*text);
    ASSERT_TRUE(parent->realize());
    std::unique_ptr<CType> child(ctype());
    child->inherit(parent.get());
    NumberSlot* number = new NumberSlot("x", 0x10);
    number->setFlag(SLOT_OVERRIDE, true);
    child->add(*number);
    ASSERT_TRUE(child->realize());
    // Either order is allowed, as long as the 4-byte number and the parent's string do not
    // overlap.
    EXPECT_TRUE(number->offset() >= text->offset() + sizeof(string) ||
                number->offset() + 4 <= text->offset());
    IObject* object = child->create();
    object->addRef();
    kx::message reply;
    reply.setU32(kx::u32_id(0x10), 0x656d5346);
    reply.setString(kx::string_id(0x20), "old");
    // The reply carries both the number's id and the parent text's id 0x20. Only the number is
    // loaded, so the parent's string stays empty but stays a valid, constructed string.
    object->getPacker()->load(reply, object);
    EXPECT_EQ(NumberSlot::at(object, number), 0x656d5346u);
    EXPECT_EQ(TextSlot::at(object, text), string());
    object->release();
}

// The parent has five keyed number slots. The child's own slot continues their index at 5 and
// starts at the parent's record size, so the parent's columns keep their offsets on the child's
// objects.
TEST(CTypeLayout, InheritingTypeLaysOutAfterItsParentAndSharesItsPath) {
    std::unique_ptr<CType> parent(ctype());
    parent->setPath(twoWordPath());
    for (char const* name : {"a", "b", "c", "d", "e"})
        parent->add(*new NumberSlot(name, 0x10));
    ASSERT_TRUE(parent->realize());
    std::unique_ptr<CType> child(ctype());
    child->inherit(parent.get());
    NumberSlot* own = new NumberSlot("f", 0x11);
    child->add(*own);
    ASSERT_TRUE(child->realize());
    EXPECT_EQ(own->index(), 5);
    EXPECT_EQ(own->offset(), parent->recordSize());
    EXPECT_EQ(child->path(), parent->path());
    ASSERT_NE(child->packer(), nullptr);
    // The child's packer keys the parent's five slots plus its own. Looking up "a" on the child
    // yields the parent's very slot object.
    EXPECT_EQ(child->packer()->keyed().size(), 6u);
    EXPECT_EQ(child->slot("a"), parent->slot("a"));
}

// setValues is given 64 bytes filled with 0xAB. The 4-byte number reads 0xABABABAB, and the test's
// premise is that nothing past the record is written.
TEST(CTypeObjects, SetValuesCopiesNoMoreThanTheRecordHolds) {
    std::unique_ptr<CType> type(ctype());
    NumberSlot* n = new NumberSlot("n", 0);
    type->add(*n);
    // The type has no path, so a keyed slot with no id does not refuse it (see
    // KeyedSlotWithoutIdRefusesATypeWithAPath).
    type->realize();
    unsigned char bytes[64];
    memset(bytes, 0xAB, sizeof bytes);
    IObject* object = type->create();
    object->addRef();
    // A new object reads id 0xFFFFFFFF until setID is called.
    EXPECT_EQ(object->getID(), 0xFFFFFFFFu);
    type->setValues(object, bytes, sizeof bytes);
    EXPECT_EQ(NumberSlot::at(object, n), 0xABABABABu);
    object->setToDefaults();
    EXPECT_EQ(NumberSlot::at(object, n), 0u);
    object->release();
}

// Each fault logs its line; the ones that leave a container unusable
// refuse the type, the soft ones do not.
TEST(CTypeRealize, DescriptorFaultsLogAndRefuseTheLeast) {
    // text is the descriptor source, logged is a substring that must appear in the log, and
    // refused says whether realize must fail.
    struct Case {
        char const* text;
        char const* logged;
        bool refused;
    } const cases[] = {
        {"{c:[{type:'about',name:'a',override:1}]}", "ASSERT in gen/ctype.cpp:", true},
        {"{iconon:'nope',c:[{type:'about',name:'a'}]}", "ASSERT in gen/ctype.cpp:", true},
        {"{highlight:'nope',c:[{type:'about',name:'a'}]}", "ASSERT in gen/ctype.cpp:", true},
        {"{colors:[{on:'nope',color:'#ff0000'}]}", "ASSERT in gen/ctype.cpp:", true},
        {"{treeon:'nope',c:[{type:'about',name:'a'}]}", "ASSERT in gen/ctype.cpp:", true},
        {"{nameval:'nope',title:'T'}", "non existing name slot for nope in T", false},
        {"{c:[{type:'about',name:'a',on:'gone'}]}", "ERRROR: could not find cond <gone> for <a>",
         false},
        {"{c:[{type:'about',name:'a'}],alias:'b'}", "non existing alias slot: b", false},
        {"{nameval:{type:'cond'}}", "unknown name slot", false},
        {"{c:[{type:'cond',name:'c',c:[{on:'x'}]}]}", "no slot <x> found for cond <c>", false},
        {"{c:[{type:'cond',name:'c',oron:'d'}]}", "no cond <d> found for cond <c>", false},
    };
    // Each case gets a fresh log capture and type, so a line logged by one case cannot satisfy the
    // next case's check.
    for (Case const& c : cases) {
        LogCapture log;
        Parsed parsed(c.text);
        std::unique_ptr<CType> type(ctype());
        // setupFromNode reads the container's own keys and returns the slot list, which
        // addSlotsFromNode then reads. The fault may come from either step or from realize, so all
        // three run every time.
        type->addSlotsFromNode(parsed.node, type->setupFromNode(parsed.node));
        EXPECT_EQ(type->realize(), !c.refused) << c.text;
        EXPECT_EQ(type->refused(), c.refused) << c.text;
        EXPECT_TRUE(log.contains(c.logged)) << c.text << "\n" << log.text();
    }
}

// A composite whose inner slot is broken refuses its container, whether
// the fault is found while its node is read (the composite is then left
// out) or while it realizes, at any depth.
TEST(CTypeRealize, ACompositesBrokenInnerSlotRefusesItsContainer) {
    // Each broken composite is followed (see 205) by a well-formed number slot k. The refusal must
    // therefore come from the composite, not from an empty or wholly broken list.
    char const* const broken[] = {
        "{type:'opt', name:'o', id:'b1', c:[{type:'label', name:'l'}]}",
        "{type:'union', name:'u', c:[{type:'opt', id:'b1', c:[{type:'label'}]},"
        " {type:'number', id:'u2'}]}",
        "{type:'multistring', name:'m', id:'S1', c:[{type:'number'}]}",
        "{type:'multinumber', name:'m', c:[{type:'number'}]}",
        "{type:'enm', name:'e', id:'u1', values:{type:'static', map:{0:'auto'}},"
        " c:[{type:'string', name:'s'}]}",
        "{type:'numbertable', name:'t', id:'U3', c:[{type:'string', name:'A', id:'s1'}]}",
        "{type:'numbertable', name:'t', c:[{type:'number', name:'A', id:'u1'}]}",
    };
    for (char const* slot : broken) {
        std::string text = std::string("{c:[") + slot + ", {type:'number', name:'k', id:'u9'}]}";
        LogCapture log;
        Parsed parsed(text.c_str());
        std::unique_ptr<CType> type(ctype());
        type->setPath(twoWordPath());
        type->addSlotsFromNode(parsed.node, type->setupFromNode(parsed.node));
        EXPECT_FALSE(type->realize()) << text << "\n" << log.text();
        EXPECT_TRUE(log.contains("ASSERT in")) << text;
        // Releases what the type holds before the unique_ptr deletes it, the same order Combos
        // uses.
        type->release();
    }
    // The control case: the same opt composite with a well-formed inner number realizes. This
    // shows the refusals above come from the inner slots.
    Parsed whole("{c:[{type:'opt', name:'o', id:'b1', c:[{type:'number', id:'u2'}]}]}");
    std::unique_ptr<CType> type(ctype());
    type->setPath(twoWordPath());
    type->addSlotsFromNode(whole.node, type->setupFromNode(whole.node));
    EXPECT_TRUE(type->realize());
    type->release();
}

// With a path, a keyed slot needs an id. The same slot on a pathless type realizes and no packer
// is made at all.
TEST(CTypeRealize, KeyedSlotWithoutIdRefusesATypeWithAPath) {
    LogCapture log;
    std::unique_ptr<CType> type(ctype());
    type->setPath(twoWordPath());
    type->add(*new NumberSlot("mtu", 0));
    EXPECT_FALSE(type->realize());
    EXPECT_TRUE(log.contains("slot <mtu> has no id"));
    EXPECT_TRUE(log.contains("ASSERT in gen/ctype.cpp:"));

    std::unique_ptr<CType> pathless(ctype());
    pathless->add(*new NumberSlot("mtu", 0));
    EXPECT_TRUE(pathless->realize());
    EXPECT_EQ(pathless->packer(), nullptr);
}

TEST(CTypeReader, CommonContainerKeys) {
    Parsed parsed("{title:'T',name:'Address',prefix:'addr',path:[1,2,3],hide:1,ro:'x',"
                  "def:'m1a',icons:{0:5,0x10:7},"
                  "colors:[{on:'c',color:'#ff8000'},{on:'c',color:'00ff00'},{color:'#ff0000'}],"
                  "c:[{type:'cond',name:'c'}]}");
    std::unique_ptr<CType> type(ctype());
    JSNode* list = type->setupFromNode(parsed.node);
    ASSERT_NE(list, nullptr);
    type->addSlotsFromNode(parsed.node, list);
    EXPECT_STREQ(type->getTitle(), "T");
    EXPECT_STREQ(type->getName(), "Address");
    EXPECT_STREQ(type->getPrefix(), "addr");
    EXPECT_EQ(type->path()[2], 3u);
    EXPECT_EQ(type->path()[3], 0xFFFFFFFFu);
    EXPECT_TRUE(type->isHidden());
    EXPECT_FALSE(type->isReadOnly());
    EXPECT_EQ(type->getDefaultsKey(), 26u);
    ASSERT_EQ(type->icons().size(), 2u);
    // Icon keys are read from the map's keys, so 0x10 is stored as 16.
    EXPECT_EQ(type->icons()[1].key, 16u);
    EXPECT_EQ(type->icons()[1].number, 7);
    ASSERT_EQ(type->conditions().size(), 1u);
    ASSERT_TRUE(type->realize());
    // The one rule kept holds for every object: the colour is the rule's.
    IObject* object = type->create();
    object->addRef();
    // The colour is the first rule's #ff8000, read as (255, 128, 0).
    EXPECT_EQ(object->getColor(), Color(255, 128, 0));
    object->release();

    Parsed other("{def:'u1a'}");
    std::unique_ptr<CType> plain(ctype());
    plain->setupFromNode(other.node);
    EXPECT_EQ(plain->getDefaultsKey(), 0xFFFFFFFFu);
}

// The fixture sets the type's name with its name slot and the prefix "addr". It adds a tree slot
// "up", a slot "kind" and a condition "special" that holds when kind equals 7, which is also the
// highlight and colour condition. TearDown releases the object, and the unique_ptr then deletes
// the type.
class CTypeAnswers : public testing::Test {
protected:
    void SetUp() override {
        nameSlot = new TextSlot("name", 1);
        tree = new NumberSlot("up", 2);
        kind = new NumberSlot("kind", 3);
        type->name("Address", nameSlot, "addr");
        type->add(*tree).add(*kind);
        type->add(scond("special")->on("kind", new EqualsU32(7)));
        type->treeOn("up").highlight("special");
        type->color("special", Color(1, 2, 3));
        ASSERT_TRUE(type->realize());
        object = type->create();
        object->addRef();
    }
    void TearDown() override { object->release(); }
    // Initialized when the fixture is constructed, so SetUp can fill it.
    std::unique_ptr<CType> type{ctype()};
    TextSlot* nameSlot = nullptr;
    NumberSlot* tree = nullptr;
    NumberSlot* kind = nullptr;
    IObject* object = nullptr;
};

TEST_F(CTypeAnswers, TitleNameTreeHighlightAndColour) {
    // With no id and an empty name slot, the name is "New " plus the type's name. Once named, it
    // is the type's name with the slot's text in angle brackets.
    EXPECT_EQ(object->getName(), string("New Address"));
    object->setID(4);
    TextSlot::at(object, nameSlot) = "x";
    EXPECT_EQ(object->getName(), string("Address <x>"));
    EXPECT_EQ(object->toString(), string("x"));
    // The parent id is read from the slot given to treeOn.
    NumberSlot::at(object, tree) = 9;
    EXPECT_EQ(object->getParentID(), 9u);
    // Until kind holds 7, the highlight attribute stays 0 and the colour stays SysColor(8).
    EXPECT_EQ(object->getAttrs(), 0u);
    EXPECT_EQ(object->getColor(), SysColor(8));
    NumberSlot::at(object, kind) = 7;
    EXPECT_EQ(object->getAttrs(), 2u);
    EXPECT_EQ(object->getColor(), Color(1, 2, 3));
}

// Colour slots change the colour in ascending order, each seeing the last.
TEST(CTypeColours, SlotsApplyInAscendingOrder) {
    // Each Shift doubles the colour and then adds m_add. Because the steps do not commute, the
    // order shows in the result: in add order the result would be (0*2+1)*2+2 = 4 instead of 5.
    struct Shift : Slot {
        explicit Shift(unsigned int add) : m_add(add) {}
        Color getColor(Color c, void*) override { return Color(c.value() * 2 + m_add); }
        unsigned int m_add;
    };
    std::unique_ptr<CType> type(ctype());
    Shift* a = new Shift(1);
    Shift* b = new Shift(2);
    type->add(*a).add(*b);
    // The keys are given opposite to the add order, so the applied order can only come from the
    // keys.
    type->addColorSlot(5, a);
    type->addColorSlot(1, b);
    type->realize();
    IObject* object = type->create();
    object->addRef();
    // b first: 0*2+2 = 2, then a: 2*2+1 = 5.
    EXPECT_EQ(type->colorFor(object, Color(0u)), Color(5u));
    object->release();
}

} // namespace
