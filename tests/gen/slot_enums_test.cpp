// The enum and set slots from descriptor nodes: the nodes refused for want
// of values or a fallback, the fallback's default and texts, the set's
// columns and starting bits, and record to message to record.
#include "base/message.h"
#include "data/object.h"
#include "data/packer.h"
#include "values/convertor.h"
#include "gen/ctype.h"
#include "gen/jsnode.h"
#include "gen/slot_enums.h"
#include "gen/slot_factory.h"
#include "log_capture.h"
#include "model_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// One slot in a type of its own; whole says whether the type realizes
// without a fault.
struct Choice {
    explicit Choice(char const* text, bool whole = true) : parsed(text), type(ctype()) {
        unsigned int const path[] = {0x20, 4, 0xFFFFFFFFu};
        type->setPath(copyPath(path));
        slot = slotFromNode(parsed.node, nullptr);
        EXPECT_NE(slot, nullptr) << text;
        type->add(*slot);
        EXPECT_EQ(type->realize(), whole) << text;
        object = type->create();
        object->addRef();
    }
    ~Choice() {
        object->release();
        type->release();
        delete type;
    }
    unsigned int word(unsigned int i) {
        return static_cast<unsigned int*>(slot->valueIn(CType::recordOf(object)))[i];
    }
    std::string text() {
        return slot->getConvertor()->toString(slot->valueIn(CType::recordOf(object))).c_str();
    }
    Parsed parsed;
    CType* type;
    Slot* slot = nullptr;
    IObject* object = nullptr;
};

TEST(EnumSlots, BrokenNodesAreLeftOut) {
    struct Case {
        char const* text;
        char const* line;
    } const cases[] = {
        {"{type:'enm', name:'mode', id:'u1'}", "senum(\"mode\") does not have values"},
        {"{type:'enm', name:'mode', id:'u1', values:{type:'static', map:['a']}, c:[{name:'x'}]}",
         "senum(\"mode\") fallback makes no slot"},
        {"{type:'set', name:'bits', id:'u1'}", "ERROR: sset bits has no enum!"},
    };
    for (Case const& c : cases) {
        LogCapture log;
        Parsed parsed(c.text);
        EXPECT_EQ(slotFromNode(parsed.node, nullptr), nullptr) << c.text;
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_TRUE(log.contains("ASSERT in ")) << c.text;
    }
}

TEST(EnumSlots, FallbackSlotReadsTheSameValue) {
    Choice mtu("{type:'enm', name:'m', id:'u1', values:{type:'static', map:{0:'auto'}},"
               " c:[{type:'number', name:'n', min:68, max:9000, postfix:'bytes'}]}");
    // No "def": a new record starts at the fallback's default.
    EXPECT_EQ(mtu.word(0), 68u);
    EXPECT_EQ(mtu.text(), "68bytes");
    kx::message in;
    in.setU32(kx::u32_id(1), 0);
    mtu.object->getPacker()->load(in, mtu.object);
    EXPECT_EQ(mtu.text(), "auto");

    Choice plain(
        "{type:'enm', name:'m', id:'u1', def:2, values:{type:'static', map:['a','b','c']}}");
    EXPECT_EQ(plain.word(0), 2u);
    EXPECT_EQ(plain.text(), "c");

    // A fallback that has a fallback of its own: the innermost number shares
    // the outer enum's bytes too, never the object's header.
    Choice nested("{type:'enm', name:'m', id:'u1', values:{type:'static', map:{0:'auto'}},"
                  " c:[{type:'enm', name:'inner', values:{type:'static', map:{1:'one'}},"
                  " c:[{type:'number', name:'n', min:68, max:9000}]}]}");
    EXPECT_EQ(nested.word(0), 68u);
    EXPECT_EQ(nested.object->refCount(), 1);
    nested.object->getPacker()->load(in, nested.object);
    EXPECT_EQ(nested.text(), "auto");
}

TEST(EnumSlots, FallbackThatIsNotANumberIsDropped) {
    LogCapture log;
    // The fault refuses the container, as every fault found in its slots does.
    Choice text("{type:'enm', name:'m', id:'u1', values:{type:'static', map:{0:'auto'}},"
                " c:[{type:'string', name:'s', def:'long default text'}]}",
                false);
    EXPECT_TRUE(log.contains("senum(\"m\") fallback is not a number")) << log.text();
    EXPECT_EQ(static_cast<SEnum*>(text.slot)->other(), nullptr);
    EXPECT_EQ(text.word(0), 0u);
    EXPECT_EQ(text.object->refCount(), 1);

    // A composite hands its parts over as it realizes: dropped with it, they
    // must not leak.
    Choice graph("{type:'enm', name:'g', id:'u1', values:{type:'static', map:{0:'auto'}},"
                 " c:[{type:'graph', name:'Levels', model:{type:'numberlist', id:'U6'},"
                 " curves:[{name:'Queue', value:{type:'number', id:'u7'}}]}]}",
                 false);
    EXPECT_TRUE(log.contains("senum(\"g\") fallback is not a number")) << log.text();
    EXPECT_EQ(static_cast<SEnum*>(graph.slot)->other(), nullptr);
}

TEST(EnumSlots, SetColumnsAndStartingBits) {
    struct Case {
        char const* keys;
        unsigned int columns;
    } const cases[] = {
        {"", 2}, {"small:1,", 0}, {"compact:1,", 0}, {"columns:3,", 3}, {"small:0,", 2}};
    for (Case const& c : cases) {
        std::string text = std::string("{type:'set', name:'s', id:'u1', ") + c.keys +
                           " values:{type:'static', map:['a','b']}}";
        Parsed parsed(text);
        std::unique_ptr<Slot> slot(slotFromNode(parsed.node, nullptr));
        ASSERT_NE(slot, nullptr) << text;
        EXPECT_EQ(static_cast<SSet*>(slot.get())->columns(), c.columns) << text;
    }
    Choice set("{type:'set', name:'s', id:'u1', maskid:'u2', def:3, values:{type:'static',"
               " map:['a','b','c']}}");
    EXPECT_EQ(set.word(0), 3u);
    EXPECT_EQ(set.word(1), ~3u);
    kx::message in;
    in.setU32(kx::u32_id(1), 5);
    in.setU32(kx::u32_id(2), 0xF0);
    set.object->getPacker()->load(in, set.object);
    EXPECT_EQ(set.word(0), 5u);
    EXPECT_EQ(set.word(1), 0xF0u);
    kx::message out;
    set.object->getPacker()->save(out, set.object);
    EXPECT_EQ(out.getU32(kx::u32_id(1), 0), 5u);
    EXPECT_EQ(out.getU32(kx::u32_id(2), 0), 0xF0u);
}

TEST(EnumSlots, BoolCarriedEnum) {
    Choice flag("{type:'enm', name:'f', id:'b5', values:{type:'static', map:['no','yes']}}");
    kx::message in;
    in.setBool(kx::bool_id(5), true);
    flag.object->getPacker()->load(in, flag.object);
    EXPECT_EQ(flag.text(), "yes");
    EXPECT_EQ(static_cast<ATextSlot*>(flag.slot)->getColumnAlignment(), -1);
    EXPECT_EQ(static_cast<ATextSlot*>(flag.slot)->getFieldWidth(), 5u);
}

} // namespace
