// The keyword factory: the four-byte dispatch, the keywords that make no
// slot, the nesting bound, the common keys of the slot base, and the about
// and concatenation slots it makes.
#include "gen/ctype.h"
#include "gen/generic_packer.h"
#include "gen/slot_about.h"
#include "gen/slot_condition.h"
#include "gen/slot_concat.h"
#include "gen/slot_factory.h"
#include "log_capture.h"
#include "model_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Each case asks the factory for a slot with no owner. "abou" and "aboutx" fail like any unknown
// word, so a keyword must match whole. A node whose type is missing or not a string, a networkmap
// node and a cond node make no slot and log nothing.
TEST(SlotFactory, DispatchAndTheNodesThatMakeNoSlot) {
    struct Case {
        char const* text;
        bool makes;
        char const* logged; // null: nothing logged
    } const cases[] = {
        {"{type:'about'}", true, nullptr},
        {"{type:'concat'}", true, nullptr},
        {"{type:'abou'}", false, "unknown slot type abou"},
        {"{type:'aboutx'}", false, "unknown slot type aboutx"},
        {"{type:'frobnicate'}", false, "unknown slot type frobnicate"},
        {"{type:'networkmap'}", false, nullptr},
        {"{name:'x'}", false, nullptr},
        {"{type:5}", false, nullptr},
        {"{type:'cond',name:'c'}", false, nullptr},
    };
    for (Case const& c : cases) {
        LogCapture log;
        Parsed parsed(c.text);
        // The unique_ptr deletes a made slot at the end of each pass; the refused cases hold null
        // and delete nothing.
        std::unique_ptr<Slot> slot(slotFromNode(parsed.node, nullptr));
        EXPECT_EQ(slot != nullptr, c.makes) << c.text;
        // A null expected line means the capture must stay wholly empty, so any stray output fails
        // that case.
        if (c.logged)
            EXPECT_TRUE(log.contains(c.logged)) << c.text << ": " << log.text();
        else
            EXPECT_EQ(log.text(), "") << c.text;
    }
}

TEST(SlotFactory, KeywordTableHasOneRowPerKeyword) {
    std::vector<std::string> seen;
    // The walk stops at the row whose text is null, and each keyword is compared with all earlier
    // ones, so a repeated keyword fails once for every earlier copy.
    for (SlotKeyword const* k = slotKeywords(); k->text; ++k) {
        for (std::string const& s : seen)
            EXPECT_NE(s, k->text);
        seen.push_back(k->text);
    }
}

TEST(SlotFactory, NestingDeeperThanTheBoundIsRefused) {
    // Wraps one about node in depth concatenations, each holding the next as its second part;
    // depth 1 gives "{type:'concat',second:{type:'about'}}".
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "{type:'concat',second:";
        text += "{type:'about'}";
        for (int i = 0; i < depth; ++i)
            text += "}";
        return text;
    };
    {
        // Thirty-one levels stay inside the bound and log nothing.
        Parsed parsed(nested(31));
        LogCapture log;
        std::unique_ptr<Slot> slot(slotFromNode(parsed.node, nullptr));
        EXPECT_EQ(log.text(), "");
    }
    // At forty levels the outermost slot is still made, but an assertion from the factory's own
    // source is logged, so what is refused lies below the outermost node.
    Parsed parsed(nested(40));
    LogCapture log;
    std::unique_ptr<Slot> slot(slotFromNode(parsed.node, nullptr));
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(log.contains("ASSERT in gen/slot_factory.cpp:"));
}

// The list holds two about nodes, an untyped node, a cond node and a networkmap node, and "o"
// holds an object rather than a list.
TEST(ChildReaders, ListFirstChildAndInnerType) {
    Parsed parsed("{c:[{type:'about',name:'a'},{name:'untyped'},{type:'cond',name:'k'},"
                  "{type:'networkmap'},{type:'about',name:'b'}],o:{type:'about'}}");
    JSNode* list = parsed.node->child("c");
    vector<Slot*> children;
    // Only nodes that make slots are kept, in list order; the other three leave no null entries
    // behind.
    readChildList(list, children);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_STREQ(children[0]->name(), "a");
    EXPECT_STREQ(children[1]->name(), "b");
    for (Slot* child : children)
        delete child;

    // The first child that makes a slot is "a"; given the object under "o" instead of a list, the
    // reader returns null.
    std::unique_ptr<Slot> first(readFirstChild(list));
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name(), "a");
    EXPECT_EQ(readFirstChild(parsed.node->child("o")), nullptr);

    // Over the same list the type gains the two slots and files the cond node as its single
    // condition; the object under "o" then adds nothing, leaving the count at two.
    std::unique_ptr<CType> inner(ctype());
    readIntoType(list, *inner);
    EXPECT_EQ(inner->slotCount(), 2u);
    ASSERT_EQ(inner->conditions().size(), 1u);
    EXPECT_STREQ(inner->conditions()[0]->name(), "k");
    readIntoType(parsed.node->child("o"), *inner);
    EXPECT_EQ(inner->slotCount(), 2u);
}

// "name" is given twice and the later value wins. nonpublic:3 sets its flag, while override:2 and
// the string hardfilter leave theirs clear. hide sets both the flag and the hidden column.
TEST(SlotBase, CommonKeys) {
    Parsed parsed("{type:'about',name:'a',name:'b',title:'T',on:'c',postfix:'ms',tag:9,"
                  "width:200,hide:1,nonpublic:3,override:2,hardfilter:'1',inlinepostfix:1}");
    std::unique_ptr<Slot> slot(slotFromNode(parsed.node, nullptr));
    ASSERT_NE(slot, nullptr);
    EXPECT_STREQ(slot->name(), "b");
    EXPECT_EQ(slot->getTitle(), string("T"));
    EXPECT_STREQ(slot->onName(), "c");
    EXPECT_STREQ(slot->postfix(), "ms");
    EXPECT_EQ(slot->tag(), 9);
    EXPECT_EQ(slot->width(), 200);
    EXPECT_TRUE(slot->hasFlag(SLOT_HIDE));
    EXPECT_TRUE(slot->isColumnHidden());
    EXPECT_TRUE(slot->hasFlag(SLOT_NONPUBLIC));
    EXPECT_FALSE(slot->hasFlag(SLOT_OVERRIDE));
    EXPECT_FALSE(slot->hasFlag(SLOT_HARDFILTER));
    EXPECT_TRUE(slot->hasFlag(SLOT_INLINEPOSTFIX));

    // A number as name leaves the name null, and with no tag key the tag reads 6. A width of 0
    // hides the column.
    Parsed bare("{type:'about',name:5,width:0}");
    std::unique_ptr<Slot> plain(slotFromNode(bare.node, nullptr));
    EXPECT_EQ(plain->name(), nullptr);
    EXPECT_EQ(plain->tag(), 6);
    EXPECT_EQ(plain->getTitle(), string());
    EXPECT_TRUE(plain->isColumnHidden());
}

TEST(SlotBase, ValueSlotKeys) {
    // A bare ASlot runs only the value-slot keys. With opt given twice the later nonzero value
    // makes it optional; with no width key the field width is 5.
    struct Probe : ASlot {};
    Parsed parsed("{ro:1,opt:0,opt:2}");
    Probe probe;
    probe.setup(parsed.node);
    EXPECT_TRUE(probe.isReadOnly());
    EXPECT_TRUE(probe.optional());
    EXPECT_EQ(probe.getFieldWidth(), 5u);
}

TEST(AboutSlot, LinesTravelAsReadOnlyAndCopy) {
    // The path ends in 0xFFFFFFFF, like the other paths these tests give a type.
    unsigned int* path = static_cast<unsigned int*>(malloc(2 * sizeof(unsigned int)));
    path[0] = 1;
    path[1] = 0xFFFFFFFFu;
    Parsed parsed("{c:[{type:'about'}]}");
    std::unique_ptr<CType> type(ctype());
    type->setPath(path);
    type->addSlotsFromNode(parsed.node, type->setupFromNode(parsed.node));
    ASSERT_TRUE(type->realize());
    // The about slot packs under one keyed entry but none that is written, so its lines are loaded
    // from a reply and never saved.
    ASSERT_EQ(type->packer()->keyed().size(), 1u);
    EXPECT_TRUE(type->packer()->writable().empty());
    Slot* about = type->slotAt(0);
    IObject* a = type->create();
    IObject* b = type->create();
    a->addRef();
    b->addRef();
    kx::message reply;
    vector<string> lines;
    lines.push_back("x");
    reply.setStringArray(kx::string_array_id(ABOUT_KEY), lines);
    // Loading fills a's line vector from the string array under ABOUT_KEY; copy then duplicates it
    // into b's record, which the check reads back.
    type->packer()->load(reply, a);
    about->copy(CType::recordOf(b), CType::recordOf(a));
    auto& copied = *static_cast<vector<string>*>(about->valueIn(b));
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0], string("x"));
    a->release();
    b->release();
}

// The second node names its first part and gives its second as a node. The third names a slot that
// does not exist and gives a number as its second part.
TEST(ConcatSlot, PartsByNameOrNode) {
    Parsed parsed("{c:[{type:'about',name:'a'},"
                  "{type:'concat',name:'x',first:'a',second:{type:'about',name:'b'},sep:'/'},"
                  "{type:'concat',first:'gone',second:7}]}");
    std::unique_ptr<CType> type(ctype());
    type->addSlotsFromNode(parsed.node, type->setupFromNode(parsed.node));
    ASSERT_EQ(type->slotCount(), 3u);
    SConcat* concat = static_cast<SConcat*>(type->slotAt(1));
    // The concatenation's name reads null even though its node gives 'x'.
    EXPECT_EQ(concat->name(), nullptr);
    EXPECT_EQ(concat->separator(), string("/"));
    EXPECT_STREQ(concat->first().name(), "a");
    ASSERT_NE(concat->second().slot(), nullptr);
    // Realizing adds the part made from the second node as a fourth slot owned by the
    // concatenation.
    ASSERT_TRUE(type->realize());
    // The made part joined the type as the concatenation's child.
    ASSERT_EQ(type->slotCount(), 4u);
    EXPECT_EQ(type->slotAt(3), concat->second().slot());
    EXPECT_EQ(type->slotAt(3)->owner(), concat);

    IObject* object = type->create();
    object->addRef();
    // A by-name part resolves through the object to the type's slot "a".
    EXPECT_EQ(concat->first().lookupSlot(object), type->slot("a"));
    SConcat* broken = static_cast<SConcat*>(type->slotAt(2));
    LogCapture log;
    // The unknown name yields no field pointer and logs that the slot was not found; the number
    // given as second made no part at all.
    EXPECT_EQ(broken->first().fieldPtr(object), nullptr);
    EXPECT_TRUE(log.contains("SlotRef gone: slot not found"));
    EXPECT_EQ(broken->second().slot(), nullptr);
    object->release();
}

} // namespace
