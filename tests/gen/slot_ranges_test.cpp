// The range and list slots from descriptor nodes: default ranges (unsigned
// and signed), the two-key bindings, default lists, and record to message
// to record for each kind.
#include "base/message.h"
#include "data/field_values.h"
#include "data/object.h"
#include "data/packer.h"
#include "values/convertor.h"
#include "gen/ctype.h"
#include "gen/jsnode.h"
#include "gen/slot_factory.h"
#include "gen/slot_ranges.h"
#include "model_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Builds a type holding one slot parsed from a descriptor text, realizes it and creates one object
// whose record the tests read; the object is addRef'd here and released, before the type is
// released and deleted, in the destructor.
struct Ranged {
    explicit Ranged(char const* text) : parsed(text), type(ctype()) {
        unsigned int const path[] = {0x20, 5, 0xFFFFFFFFu};
        type->setPath(copyPath(path));
        slot = slotFromNode(parsed.node, nullptr);
        EXPECT_NE(slot, nullptr) << text;
        type->add(*slot);
        EXPECT_TRUE(type->realize()) << text;
        object = type->create();
        object->addRef();
    }
    ~Ranged() {
        object->release();
        type->release();
        delete type;
    }
    // Casts the slot's storage in the object's record to T, so T must match the slot's kind:
    // NumberPair for ranges, vector<unsigned int> for numberlist, NumberRangeList for
    // numberrangelist.
    template <class T> T& value() {
        return *static_cast<T*>(slot->valueIn(CType::recordOf(object)));
    }
    // The value as the slot's own convertor prints it.
    std::string text() {
        return slot->getConvertor()->toString(slot->valueIn(CType::recordOf(object))).c_str();
    }
    Parsed parsed;
    CType* type;
    Slot* slot = nullptr;
    IObject* object = nullptr;
};

// Min and max give the default range; deflow and defhigh override them; a reversed pair (2 above
// 1) is not kept, leaving low 0 and the max 9; integerrange keeps 0xFFFFFFFF (signed -1) above 0
// and low 0xFFFFFFF0 (-16) as given.
TEST(RangeSlots, DefaultRanges) {
    struct Case {
        char const* text;
        unsigned int low, high;
    } const cases[] = {
        {"{type:'numberrange', name:'r', id:'u1', highid:'u2', min:1, max:9}", 1, 9},
        {"{type:'numberrange', name:'r', id:'u1', highid:'u2', deflow:5, defhigh:5}", 5, 5},
        {"{type:'numberrange', name:'r', id:'u1', highid:'u2', max:9, deflow:2, defhigh:1}", 0, 9},
        {"{type:'integerrange', name:'r', id:'u1', idhigh:'u2', deflow:0xFFFFFFFF, defhigh:0}",
         0xFFFFFFFF, 0},
        {"{type:'integerrange', name:'r', id:'u1', idhigh:'u2', low:0xFFFFFFF0, high:7}",
         0xFFFFFFF0, 7},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        Ranged r(c.text);
        EXPECT_EQ(r.value<NumberPair>().first, c.low);
        EXPECT_EQ(r.value<NumberPair>().second, c.high);
    }
}

// Numberrange binds only with 'highid' and integerrange only with 'idhigh' and a 'u' key; the list
// kinds bind only with an upper-case 'U' key, so 'u1' leaves a numberlist unbound.
TEST(RangeSlots, BindingsNeedBothKeys) {
    struct Case {
        char const* text;
        bool bound;
    } const cases[] = {
        {"{type:'numberrange', id:'u1', highid:'u2'}", true},
        {"{type:'numberrange', id:'u1'}", false},
        {"{type:'numberrange', id:'u1', idhigh:'u2'}", false},
        {"{type:'integerrange', id:'u1', highid:'u2'}", false},
        {"{type:'integerrange', id:'u1', idhigh:'b2'}", false},
        {"{type:'numberlist', id:'U1'}", true},
        {"{type:'numberlist', id:'u1'}", false},
        {"{type:'numberrangelist', id:'U1'}", true},
    };
    for (Case const& c : cases) {
        Parsed parsed(c.text);
        std::unique_ptr<Slot> slot(slotFromNode(parsed.node, nullptr));
        // A null field means the slot reads and writes no message key.
        EXPECT_EQ(slot->getField() != nullptr, c.bound) << c.text;
    }
}

TEST(RangeSlots, RecordToMessageAndBack) {
    Ranged range("{type:'numberrange', name:'r', id:'u1', highid:'u2', unit:1}");
    kx::message in;
    in.setU32(kx::u32_id(1), 3000);
    in.setU32(kx::u32_id(2), 2000000);
    // Load fills the pair from u1 and u2; save writes them back, here checked on u2.
    range.object->getPacker()->load(in, range.object);
    EXPECT_EQ(range.value<NumberPair>().first, 3000u);
    EXPECT_EQ(range.value<NumberPair>().second, 2000000u);
    kx::message out;
    range.object->getPacker()->save(out, range.object);
    EXPECT_EQ(out.getU32(kx::u32_id(2), 0), 2000000u);

    // The 'x' entry keeps its place as 0, so the default list has three items.
    Ranged list("{type:'numberlist', name:'l', id:'U3', def:[1, 'x', 3]}");
    ASSERT_EQ(list.value<vector<unsigned int>>().size(), 3u);
    EXPECT_EQ(list.value<vector<unsigned int>>()[1], 0u);
    EXPECT_EQ(list.value<vector<unsigned int>>()[2], 3u);
    kx::message listIn;
    listIn.editU32Array(kx::u32_array_id(3)).push_back(7);
    // Loading replaces the default list rather than appending to it: one item left.
    list.object->getPacker()->load(listIn, list.object);
    ASSERT_EQ(list.value<vector<unsigned int>>().size(), 1u);
    EXPECT_EQ(list.value<vector<unsigned int>>()[0], 7u);

    Ranged ranges("{type:'numberrangelist', name:'b', id:'U4'}");
    kx::message rangesIn;
    // The flat array is read in pairs, start then end, so 1,5 and 10,20 give two ranges.
    vector<unsigned int>& items = rangesIn.editU32Array(kx::u32_array_id(4));
    for (unsigned int v : {1u, 5u, 10u, 20u})
        items.push_back(v);
    ranges.object->getPacker()->load(rangesIn, ranges.object);
    EXPECT_EQ(ranges.value<NumberRangeList>().starts.size(), 2u);
    IObject* copy = ranges.type->create();
    copy->addRef();
    // Copy takes the destination record first; two ends in the copy show both arrays were copied.
    ranges.slot->copy(CType::recordOf(copy), CType::recordOf(ranges.object));
    EXPECT_EQ(
        static_cast<NumberRangeList*>(ranges.slot->valueIn(CType::recordOf(copy)))->ends.size(),
        2u);
    copy->release();
}

// Every kind is cast to ATextSlot and answers alignment 1; numberlist is 22 characters wide, the
// others 5.
TEST(RangeSlots, KindAnswers) {
    struct Case {
        char const* kind;
        unsigned int width;
    } const cases[] = {
        {"numberrange", 5}, {"integerrange", 5}, {"numberlist", 22}, {"numberrangelist", 5}};
    for (Case const& c : cases) {
        std::string text = std::string("{type:'") + c.kind + "', name:'n'}";
        Parsed node(text);
        std::unique_ptr<Slot> made(slotFromNode(node.node, nullptr));
        ATextSlot* slot = static_cast<ATextSlot*>(made.get());
        EXPECT_EQ(slot->getFieldWidth(), c.width) << c.kind;
        EXPECT_EQ(slot->getColumnAlignment(), 1) << c.kind;
        EXPECT_NE(made->getConvertor(), nullptr) << c.kind;
        EXPECT_NE(made->getFilterFactory(), nullptr) << c.kind;
        made->dropCache();
    }
}

} // namespace
