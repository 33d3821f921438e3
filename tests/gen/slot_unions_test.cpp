// The union and tuple slots from descriptor nodes: selector values and the
// default selector, the keyed and first-present bindings read and written
// (with the other alternatives' keys unset), the refused first-present
// union, the tuple's text, and the widths.
#include "base/message.h"
#include "data/object.h"
#include "data/packer.h"
#include "values/convertor.h"
#include "gen/ctype.h"
#include "gen/jsnode.h"
#include "gen/slot_factory.h"
#include "gen/slot_unions.h"
#include "log_capture.h"
#include "model_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a type with one union or tuple slot and one referenced object. selector() reads the first
// unsigned word of the slot's storage, text() renders the slot from the record, and load and save
// run the object's packer.
struct Composite {
    explicit Composite(char const* text) : parsed(text), type(ctype()) {
        unsigned int const path[] = {0x20, 6, 0xFFFFFFFFu};
        type->setPath(copyPath(path));
        slot = slotFromNode(parsed.node, nullptr);
        EXPECT_NE(slot, nullptr) << text;
        type->add(*slot);
        EXPECT_TRUE(type->realize()) << text;
        object = type->create();
        object->addRef();
    }
    ~Composite() {
        object->release();
        type->release();
        delete type;
    }
    unsigned char* record() { return CType::recordOf(object); }
    unsigned int selector() { return *static_cast<unsigned int*>(slot->valueIn(record())); }
    std::string text() { return slot->toString(record()).c_str(); }
    void load(kx::message const& m) { object->getPacker()->load(m, object); }
    kx::message save() {
        kx::message m;
        object->getPacker()->save(m, object);
        return m;
    }
    Parsed parsed;
    CType* type;
    Slot* slot = nullptr;
    IObject* object = nullptr;
};

// Key u1 selects the alternative: mapping gives 10 to port and 20 to host, and other has no
// mapping entry.
char const* const KEYED = "{type:'union', name:'t', id:'u1', mapping:[10, 20], c:["
                          "{type:'number', name:'port', id:'u2'},"
                          "{type:'string', name:'host', id:'s3'},"
                          "{type:'number', name:'other', id:'u4'}]}";

TEST(UnionSlots, SelectorValuesAndDefault) {
    Composite keyed(KEYED);
    SUnion* u = static_cast<SUnion*>(keyed.slot);
    // Alternatives past the mapping list take their own index, so other gets 2; a new record's
    // selector is 3, one past the last index.
    vector<unsigned int> const& values = u->selectorValues();
    EXPECT_EQ(std::vector<unsigned int>(values.begin(), values.end()),
              (std::vector<unsigned int>{10, 20, 2}));
    EXPECT_EQ(keyed.selector(), 3u) << "no alternative";
}

TEST(UnionSlots, KeyedUnionReadsAndWritesTheChosenAlternative) {
    Composite keyed(KEYED);
    kx::message in;
    // Selector 20 picks host, so s3 is read; u2 belongs to port and, as the last check shows, is
    // not written back on save.
    in.setU32(kx::u32_id(1), 20);
    in.setString(kx::string_id(3), string("gateway"));
    in.setU32(kx::u32_id(2), 99);
    keyed.load(in);
    EXPECT_EQ(keyed.selector(), 20u);
    EXPECT_EQ(keyed.text(), "gateway");
    kx::message out = keyed.save();
    EXPECT_EQ(out.getU32(kx::u32_id(1), 0), 20u);
    EXPECT_EQ(std::string(out.getString(kx::string_id(3), string()).c_str()), "gateway");
    EXPECT_FALSE(out.hasU32(kx::u32_id(2)));
}

// With single:1 there is no selector key. The alternative whose key is present wins, so s5 gives
// selector 1, and saving writes only that alternative's key.
TEST(UnionSlots, FirstPresentUnion) {
    Composite first("{type:'union', name:'p', single:1, c:["
                    "{type:'number', name:'n', id:'u4'}, {type:'string', name:'s', id:'s5'}]}");
    kx::message in;
    in.setString(kx::string_id(5), string("core"));
    first.load(in);
    EXPECT_EQ(first.selector(), 1u);
    EXPECT_EQ(first.text(), "core");
    kx::message out = first.save();
    EXPECT_EQ(std::string(out.getString(kx::string_id(5), string()).c_str()), "core");
    EXPECT_FALSE(out.hasU32(kx::u32_id(4)));

    // A first-present union with an alternative that has no id is refused: slotFromNode returns
    // null, and the log must name alternative m and contain an assertion line.
    LogCapture log;
    Parsed broken("{type:'union', name:'p', single:1, c:["
                  "{type:'number', name:'n', id:'u4'}, {type:'string', name:'s'},"
                  "{type:'number', name:'m'}]}");
    EXPECT_EQ(slotFromNode(broken.node, nullptr), nullptr);
    EXPECT_TRUE(log.contains("union p: alternative m has no id")) << log.text();
    EXPECT_TRUE(log.contains("ASSERT in "));
}

// Parts are joined by sep, or '/' when none is given, and only the last two parts show their
// postfix: x on the first of three parts is dropped while y and z stay. A one-part tuple's text
// leaves out its prefix.
TEST(TupleSlots, TextJoinsThePartsWithTheLastTwoPostfixes) {
    struct Case {
        char const* text;
        char const* shown;
    } const cases[] = {
        {"{type:'tuple', name:'w', c:[{type:'number', name:'a', id:'u1', def:10},"
         " {type:'number', name:'b', id:'u2', def:20, postfix:'s'}]}",
         "10/20s"},
        {"{type:'tuple', name:'w', sep:'-', c:[{type:'number', name:'a', id:'u1', def:1,"
         " postfix:'x'}, {type:'number', name:'b', id:'u2', def:2, postfix:'y'},"
         " {type:'number', name:'c', id:'u3', def:3, postfix:'z'}]}",
         "1-2y-3z"},
        {"{type:'tuple', name:'w', prefix:'>', c:[{type:'number', name:'a', id:'u1', def:4}]}",
         "4"},
    };
    for (Case const& c : cases) {
        Composite tuple(c.text);
        EXPECT_EQ(tuple.text(), c.shown) << c.text;
    }
}

// An editable tuple shows its own text; that text, and new values typed in
// the same shape, must be valid and read back into the parts.
TEST(TupleSlots, TextWithPostfixesReadsBack) {
    struct Case {
        char const* text;
        char const* typed;
    } const cases[] = {
        {"{type:'tuple', name:'w', sep:'-', c:[{type:'number', name:'a', id:'u1', def:8},"
         " {type:'number', name:'b', id:'u2', def:17, postfix:'s'}]}",
         "9-30s"},
        {"{type:'tuple', name:'w', sep:'-', c:[{type:'number', name:'a', id:'u1', def:1,"
         " postfix:'x'}, {type:'number', name:'b', id:'u2', def:2, postfix:'y'},"
         " {type:'number', name:'c', id:'u3', def:3, postfix:'z'}]}",
         "4-5y-6z"},
        {"{type:'tuple', name:'w', c:[{type:'number', name:'a', id:'u1', def:10, opt:1,"
         " postfix:' ms'}, {type:'number', name:'b', id:'u2', def:20, postfix:' s'}]}",
         "11 ms/21 s"},
    };
    // Each case shows, checks and parses text in the same shape. The first case writes 9 and 30
    // over the defaults 8 and 17, and the third shows that a postfix with a leading space, ' ms',
    // survives the round trip.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        Composite tuple(c.text);
        IConvertor* conv = tuple.slot->getConvertor();
        void* value = tuple.slot->valueIn(tuple.record());
        string shown = conv->toString(value);
        EXPECT_TRUE(conv->isValid(shown)) << shown.c_str();
        EXPECT_TRUE(conv->isValid(string(c.typed)));
        conv->fromString(value, string(c.typed));
        EXPECT_EQ(tuple.text(), c.typed);
    }
}

// Parsing '9' through the outer tuple must reach the inner part x in the record; a refCount still
// at 1 shows the write did not spill onto the object's header.
TEST(TupleSlots, TupleInATupleWritesItsPartsValue) {
    Composite nested("{type:'tuple', name:'o', c:[{type:'tuple', name:'i', c:["
                     "{type:'number', name:'x', id:'u1', def:7}]}]}");
    EXPECT_EQ(nested.text(), "7");
    IConvertor* conv = nested.slot->getConvertor();
    conv->fromString(nested.slot->valueIn(nested.record()), string("9"));
    Slot* x = nested.type->slot("x");
    EXPECT_EQ(*static_cast<unsigned int*>(x->valueIn(nested.record())), 9u);
    EXPECT_EQ(nested.object->refCount(), 1) << "the object's header is untouched";
}

// A union is as wide as its widest alternative, 12 here, and at least 5, so cols:2 still gives 5.
// A tuple of parts 12, 5 and 5 wide adds 2 more and reports alignment -1.
TEST(UnionSlots, Widths) {
    Parsed wide("{type:'union', c:[{type:'string', cols:12}, {type:'number'}]}");
    std::unique_ptr<Slot> u(slotFromNode(wide.node, nullptr));
    EXPECT_EQ(u->asTextSlot()->getFieldWidth(), 12u);
    Parsed narrow("{type:'union', c:[{type:'string', cols:2}]}");
    std::unique_ptr<Slot> n(slotFromNode(narrow.node, nullptr));
    EXPECT_EQ(n->asTextSlot()->getFieldWidth(), 5u);
    Parsed tuple("{type:'tuple', c:[{type:'string', cols:12}, {type:'number'}, {type:'number'}]}");
    std::unique_ptr<Slot> t(slotFromNode(tuple.node, nullptr));
    EXPECT_EQ(t->asTextSlot()->getFieldWidth(), 12u + 5 + 5 + 2);
    EXPECT_EQ(t->asTextSlot()->getColumnAlignment(), -1);
}

} // namespace
