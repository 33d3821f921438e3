// Slot convertors: the copiers a link's "conv" names, each between slots of
// the value types it reads and writes, refusing slots of other types; the
// default carrier through convertors or the binder; the link reader.
#include "data/field_kinds.h"
#include "values/convertor.h"
#include "values/number_convertors.h"
#include "gen/ctype.h"
#include "gen/slot_convertor.h"
#include "gen/slot_multi.h"
#include "log_capture.h"
#include "model_helpers.h"
#include "value_slots.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Heap path holding the single step 4, ended by 0xFFFFFFFF. The buffer is handed to setPath and
// not freed here.
unsigned int* onePath() {
    unsigned int* path = static_cast<unsigned int*>(malloc(2 * sizeof(unsigned int)));
    path[0] = 4;
    path[1] = 0xFFFFFFFFu;
    return path;
}

// One source type and one target type with a slot of every value type the
// copiers use, and an object of each.
struct Pair {
    // Both types get one slot of each value type. The source also gets number slots a (1) and m
    // (2), a list whose element is keyed by message array 0x30, and a name text slot. Both types
    // are realized before any object is created.
    Pair() {
        build(source, s);
        build(target, t);
        source->setPath(onePath());
        source->add(*(sourceA = new NumberSlot("a", 1)));
        source->add(*(sourceM = new NumberSlot("m", 2)));
        source->add(*(list = new AMulti()));
        list->setName("list");
        list->element(new NumberSlot("n", 1));
        list->id(kx::message_array_id(0x30));
        TextSlot* name = new TextSlot("name", 3);
        source->name("Thing", name, nullptr);
        EXPECT_TRUE(source->realize());
        EXPECT_TRUE(target->realize());
        from = source->create();
        to = target->create();
        from->addRef();
        to->addRef();
    }
    // Objects are released before the types that made them.
    ~Pair() {
        from->release();
        to->release();
        source->release();
        target->release();
    }
    struct Slots {
        ValueSlot<unsigned int>* u32;
        ValueSlot<unsigned char>* byte;
        ValueSlot<NumberPair>* pair;
        ValueSlot<vector<unsigned int>>* list;
        ValueSlot<string>* text;
    };
    // Replaces any earlier type, then adds the five value slots in a fixed order so source and
    // target match.
    void build(std::unique_ptr<CType>& type, Slots& slots) {
        type.reset(ctype());
        type->add(*(slots.u32 = new ValueSlot<unsigned int>("u32", mbr_type_generic(4))));
        type->add(*(slots.byte = new ValueSlot<unsigned char>("byte", mbr_type_generic(1))));
        type->add(*(slots.pair = new ValueSlot<NumberPair>("pair", mbr_type_NumberPair())));
        type->add(*(slots.list = new ValueSlot<vector<unsigned int>>("list", mbr_type_Array())));
        type->add(*(slots.text = new ValueSlot<string>("text", mbr_type_string())));
    }
    void* src() { return CType::recordOf(from); }
    void* dst() { return CType::recordOf(to); }

    std::unique_ptr<CType> source, target;
    Slots s, t;
    NumberSlot* sourceA;
    NumberSlot* sourceM;
    AMulti* list;
    IObject* from;
    IObject* to;
};

// Parses a link text and returns whatever conversionFromNode makes, which may be null. The parsed
// node lives only for this call.
Reference<SlotConvertor> conv(char const* text) {
    Parsed parsed(text);
    return Reference<SlotConvertor>(conversionFromNode(parsed.node));
}

// Turns a NumberPair into a std::pair so EXPECT_EQ can compare and print it.
std::pair<unsigned, unsigned> pairOf(NumberPair const& p) {
    return {p.first, p.second};
}

// Examples: u32vector_u32 takes the first element (8 of {8, 9}) and writes 0 for an empty list.
// u32_network writes {0, 0} for 0, and for any other address a full mask of 0xFFFFFFFF.
// u32_vector_u32pair takes at most two elements: {1, 2, 3} gives {1, 2} and {6} gives {6, 0}.
TEST(SlotConversions, NumbersAndLists) {
    enum Kind { U32, LIST, PAIR };
    struct Case {
        char const* link;
        Kind from, to;
        std::vector<unsigned> sourceList;
        unsigned sourceU32;
        std::pair<unsigned, unsigned> want; // a u32 target: first only
    } const cases[] = {
        {"{conv:'put',val:5}", U32, U32, {}, 0, {5, 0}},
        {"{conv:'u32_u32'}", U32, U32, {}, 42, {42, 0}},
        {"{conv:'u32vector_u32'}", LIST, U32, {8, 9}, 0, {8, 0}},
        {"{conv:'u32vector_u32'}", LIST, U32, {}, 0, {0, 0}},
        {"{conv:'u32_network'}", U32, PAIR, {}, 0, {0, 0}},
        {"{conv:'u32_network'}", U32, PAIR, {}, 0x0100000Au, {0x0100000Au, 0xFFFFFFFFu}},
        {"{conv:'u32_vector_u32pair'}", LIST, PAIR, {6}, 0, {6, 0}},
        {"{conv:'u32_vector_u32pair'}", LIST, PAIR, {}, 0, {0, 0}},
        {"{conv:'u32_vector_u32pair'}", LIST, PAIR, {1, 2, 3}, 0, {1, 2}},
    };
    for (Case const& c : cases) {
        Pair p;
        // Both targets start at 77, so a case that writes 0 can be told apart from one that writes
        // nothing.
        p.t.pair->at(p.dst()) = NumberPair{77, 77};
        p.t.u32->at(p.dst()) = 77;
        p.s.u32->at(p.src()) = c.sourceU32;
        for (unsigned v : c.sourceList)
            p.s.list->at(p.src()).push_back(v);
        Reference<SlotConvertor> k = conv(c.link);
        ASSERT_NE(k.get(), nullptr) << c.link;
        // Only the list source or the u32 source is used, and only the pair target or the u32
        // target.
        Slot* from = c.from == LIST ? static_cast<Slot*>(p.s.list) : p.s.u32;
        Slot* to = c.to == PAIR ? static_cast<Slot*>(p.t.pair) : p.t.u32;
        k->convert(from, p.src(), to, p.dst());
        if (c.to == PAIR)
            EXPECT_EQ(pairOf(p.t.pair->at(p.dst())), c.want) << c.link;
        else
            EXPECT_EQ(p.t.u32->at(p.dst()), c.want.first) << c.link;
    }
}

// With bool set, put writes one byte: 1 when val is 5, 0 when val is absent.
TEST(SlotConversions, PutBoolWritesOneByte) {
    Pair p;
    conv("{conv:'put',val:5,bool:1}")->convert(nullptr, p.src(), p.t.byte, p.dst());
    EXPECT_EQ(p.t.byte->at(p.dst()), 1);
    conv("{conv:'put',bool:1}")->convert(nullptr, p.src(), p.t.byte, p.dst());
    EXPECT_EQ(p.t.byte->at(p.dst()), 0);
}

// Each call gives a convertor a source or target slot of a type it does not handle. Both target
// values must come through unchanged.
TEST(SlotConversions, SlotsOfAnotherValueTypeAreLeftAlone) {
    Pair p;
    p.t.text->at(p.dst()) = "kept";
    p.t.u32->at(p.dst()) = 3;
    p.s.text->at(p.src()) = "x";
    conv("{conv:'put',val:5}")->convert(nullptr, p.src(), p.t.text, p.dst());
    conv("{conv:'u32vector_u32'}")->convert(p.s.text, p.src(), p.t.u32, p.dst());
    conv("{conv:'u32_network'}")->convert(p.s.u32, p.src(), p.t.text, p.dst());
    conv("{conv:'id_str'}")->convert(p.s.u32, p.src(), p.t.u32, p.dst());
    EXPECT_EQ(p.t.text->at(p.dst()), string("kept"));
    EXPECT_EQ(p.t.u32->at(p.dst()), 3u);
}

// id_str copies the source type's name text ("gw"), not the number. With any_network, mid 'u2'
// yields the m value; in the next call mid 'b2' yields a mask of 0. multi_network reads from the
// list: an empty array gives {0, 0}, and an element carrying only u1 gives that address with mask
// 0.
TEST(SlotConversions, ObjectTextAndPackedNetworks) {
    Pair p;
    NumberSlot::at(p.src(), p.sourceA) = 0x0A000001u;
    NumberSlot::at(p.src(), p.sourceM) = 0xFFFFFF00u;
    TextSlot::at(p.src(), p.source->nameSlot()) = "gw";
    conv("{conv:'id_str'}")->convert(p.s.u32, p.src(), p.t.text, p.dst());
    EXPECT_EQ(p.t.text->at(p.dst()), string("gw"));

    conv("{conv:'any_network',id:'u1',mid:'u2'}")->convert(nullptr, p.src(), p.t.pair, p.dst());
    EXPECT_EQ(pairOf(p.t.pair->at(p.dst())), std::make_pair(0x0A000001u, 0xFFFFFF00u));
    conv("{conv:'any_network',id:'u1',mid:'b2'}")->convert(nullptr, p.src(), p.t.pair, p.dst());
    EXPECT_EQ(pairOf(p.t.pair->at(p.dst())), std::make_pair(0x0A000001u, 0u));

    Reference<SlotConvertor> multi = conv("{conv:'multi_network',aid:'M30',id:'u1',mid:'u2'}");
    multi->convert(nullptr, p.src(), p.t.pair, p.dst());
    EXPECT_EQ(pairOf(p.t.pair->at(p.dst())), std::make_pair(0u, 0u)) << "empty array";
    kx::message in;
    kx::message element;
    element.setU32(kx::u32_id(1), 0xC0A80001u);
    vector<unsigned char> bytes;
    element.flatten(bytes);
    in.editMessageArray(kx::message_array_id(0x30)).push_back(bytes);
    p.list->getField()->load(in, p.src());
    multi->convert(nullptr, p.src(), p.t.pair, p.dst());
    EXPECT_EQ(pairOf(p.t.pair->at(p.dst())), std::make_pair(0xC0A80001u, 0u));
}

// Gives the slot a number convertor over the full u32 range, so the default carrier can go through
// text.
class NumberText : public ValueSlot<unsigned int> {
public:
    NumberText(char const* name) : ValueSlot<unsigned int>(name, mbr_type_generic(4)) {}
    IConvertor* createConvertor() override { return numberConvertor(0, 0xFFFFFFFFu); }
};

// secret_str parses the text "1234" into a. The default carrier then copies a to b through both
// convertors, and into the keyed slot through its binder. It leaves bare at 0, and it does not
// assign text to the number slot, which keeps 1234.
TEST(SlotConversions, TextParseAndTheDefaultCarrier) {
    std::unique_ptr<CType> type(ctype());
    NumberText* a = new NumberText("a");
    NumberText* b = new NumberText("b");
    ValueSlot<string>* text = new ValueSlot<string>("t", mbr_type_string());
    NumberSlot* keyed = new NumberSlot("k", 1);
    ValueSlot<unsigned int>* bare = new ValueSlot<unsigned int>("bare", mbr_type_generic(4));
    type->add(*a).add(*b).add(*text).add(*keyed).add(*bare);
    ASSERT_TRUE(type->realize());
    IObject* o = type->create();
    o->addRef();
    void* r = CType::recordOf(o);
    text->at(r) = "1234";
    conv("{conv:'secret_str'}")->convert(text, r, a, r);
    EXPECT_EQ(a->at(r), 1234u);

    Reference<SlotConvertor> carrier(slotConvertor());
    carrier->convert(a, r, b, r);
    EXPECT_EQ(b->at(r), 1234u) << "through both convertors";
    carrier->convert(a, r, keyed, r);
    EXPECT_EQ(NumberSlot::at(r, keyed), 1234u) << "assigned by the target's binder";
    carrier->convert(a, r, bare, r);
    EXPECT_EQ(bare->at(r), 0u) << "neither a convertor nor a binder";
    carrier->convert(text, r, keyed, r);
    EXPECT_EQ(NumberSlot::at(r, keyed), 1234u) << "a text is not assigned to a number";
    o->release();
    type->release();
}

// A numeric dst leaves target null. With no conv there is no convertor and presave stays false. An
// unknown conv name, or a conv that is not text, yields null and writes log lines.
TEST(SlotLinks, ReadsTheMembersAndRefusesUnknownCopiers) {
    Parsed parsed("{src:'a',dst:'b',conv:'put',val:5,presave:1}");
    SlotLink link;
    readSlotLink(parsed.node, link);
    EXPECT_STREQ(link.source, "a");
    EXPECT_STREQ(link.target, "b");
    EXPECT_NE(link.convertor, nullptr);
    EXPECT_TRUE(link.presave);

    Parsed plain("{src:'a',dst:3}");
    SlotLink none;
    readSlotLink(plain.node, none);
    EXPECT_EQ(none.target, nullptr);
    EXPECT_EQ(none.convertor, nullptr);
    EXPECT_FALSE(none.presave);

    LogCapture log;
    EXPECT_EQ(conv("{conv:'frob'}").get(), nullptr);
    EXPECT_EQ(conv("{conv:7}").get(), nullptr);
    EXPECT_TRUE(log.contains("unknown conv frob")) << log.text();
    EXPECT_TRUE(log.contains("ASSERT in gen/slot_convertor.cpp:")) << log.text();
}

} // namespace
