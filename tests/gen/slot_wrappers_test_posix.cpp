// The wrapper slots over descriptor containers: an optional value's
// presence 0, 1 and 2 through load, defaults, column and commit; the own
// presence key and the default display; a negated value's text, column and
// keys; a prefixed value's text; the views; and the wrappers left out.
#include "values/convertor.h"
#include "views/view.h"
#include "gen/field_factory.h"
#include "gen/slot_factory.h"
#include "gen/slot_numbers.h"
#include "gen/slot_wrappers.h"
#include "gen/views.h"
#include "flag_rig.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The key that Limit's inner number is bound to (id 'u7'). Each case checks the saved message for
// it twice: once as a value that was sent and once as a key marked unset.
unsigned int const U7 = kx::u32_id(7);

// Limit has no key of its own, and 'def' names m40 as the defaults. In the cases below, the
// presence depends on where u7 is found: in the state itself, inside m40, or nowhere.
std::string const OPTIONAL = "{title:'O', path:[0x30,0x1], def:'m40', c:["
                             "{type:'string', name:'Name', id:'s1'},"
                             "{type:'opt', name:'Limit', c:[{type:'number', id:'u7'}]}]}";

TEST(WrapperSlots, OptionalPresenceFromReplyDefaultsOrNeither) {
    // presence is the first byte of the optional's own value. cell is the text that both the
    // column and the slot must show. sent and unset say what the save must carry for u7.
    struct Case {
        char const* state;
        unsigned char presence;
        unsigned int value;
        char const* cell;
        bool sent, unset;
    } const cases[] = {
        {"{s1:'a', u7:512}", 1, 512, "512", true, false},
        // Taken from the defaults: shown (dimmed), never sent back.
        {"{s1:'a', m40:{u7:100}}", 2, 100, "100", false, true},
        {"{s1:'a'}", 0, 0, "", false, true},
    };
    // Rig parses the descriptor and realizes the type. Every step after this relies on the type
    // being realized.
    Rig rig(OPTIONAL);
    ASSERT_TRUE(rig.realized);
    RecordingTable table;
    rig.type->addColumns(&table);
    IColumn* column = table.column("Limit");
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(standInOf(column)->kind, string("fieldConditionalColumn"));
    Slot* opt = rig.slot("Limit");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.state);
        IObject* object = rig.load(c.state);
        unsigned char* record = rig.record(object);
        // Here Limit is built as an SOpt. inner() gives the wrapped number slot, and its value is
        // read from the same record as the presence.
        SOpt* wrapper = static_cast<SOpt*>(opt);
        EXPECT_EQ(*static_cast<unsigned char*>(opt->valueIn(record)), c.presence);
        EXPECT_EQ(NumberSlot::at(record, wrapper->inner()), c.value);
        EXPECT_EQ(column->toString(object), string(c.cell));
        EXPECT_EQ(opt->toString(record), string(c.cell));
        // Second case traced: 100 came from m40, so the save sends no u32 7 and marks U7 unset
        // instead, exactly as the empty state does. Only the first case sends its 512.
        kx::message sent = rig.save(object);
        EXPECT_EQ(sent.hasU32(kx::u32_id(7)), c.sent);
        EXPECT_EQ(hasUnset(sent, U7), c.unset);
    }
}

// A tuple of several parts reads its parts from the whole record, so the
// optional value's inner member lies before the presence byte.
TEST(WrapperSlots, OptionalTupleReadsAndWritesItsParts) {
    // u2 and u3 are the tuple's two parts. The optional's convertor shows them together as
    // address/number text.
    Rig rig("{title:'O', path:[0x30,0x1], c:[{type:'string', name:'Name', id:'s1'},"
            "{type:'opt', name:'Route', c:[{type:'tuple', c:["
            "{type:'ipaddr', id:'u2'}, {type:'number', id:'u3'}]}]}]}");
    ASSERT_TRUE(rig.realized);
    Slot* opt = rig.slot("Route");
    IObject* object = rig.load("{s1:'a', u2:0x0100000A, u3:5}");
    unsigned char* record = rig.record(object);
    IConvertor* conv = opt->getConvertor();
    ASSERT_NE(conv, nullptr);
    EXPECT_EQ(conv->toString(opt->valueIn(record)), string("10.0.0.1/5"));
    // fromString writes through the optional's value into both tuple parts. So the save carries
    // the new address and 7, and s1 still goes out unchanged.
    conv->fromString(opt->valueIn(record), string("10.0.0.2/7"));
    kx::message sent = rig.save(object);
    EXPECT_EQ(sent.getU32(kx::u32_id(2), 0), 0x0200000Au);
    EXPECT_EQ(sent.getU32(kx::u32_id(3), 0), 7u);
    EXPECT_EQ(sent.getString(kx::string_id(1)), string("a"));
}

// This optional carries its own bool key b8 and showdef. With a key of its own, its value size is
// expected to be 2.
TEST(WrapperSlots, OptionalWithItsOwnKeyAndDefaultDisplay) {
    Rig rig("{title:'O', path:[0x30,0x1], c:["
            "{type:'opt', name:'Note', id:'b8', showdef:1, c:[{type:'string', id:'s9'}]}]}");
    ASSERT_TRUE(rig.realized);
    Slot* opt = rig.slot("Note");
    EXPECT_EQ(opt->valueSize(), 2u);
    IObject* object = rig.load("{b8:1, s9:'keep'}");
    EXPECT_EQ(*static_cast<unsigned char*>(opt->valueIn(rig.record(object))), 1);
    EXPECT_EQ(opt->toString(rig.record(object)), string("keep"));
    // A single save writes both keys: the presence under b8 and the inner text under s9.
    kx::message sent = rig.save(object);
    EXPECT_TRUE(sent.getBool(kx::bool_id(8), false));
    EXPECT_EQ(sent.getString(kx::string_id(9)), string("keep"));

    RecordingForm form;
    Views views(rig.type->slotCount());
    // With false, addView yields the optional value view, which holds a convertor and a view of
    // its own for the inner string. The second form, built with true, gets a text box view
    // instead.
    opt->addView(&form, rig.record(object), false, views);
    StandIn const* editor = standInOf(form.view("Note"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->kind, string("fieldOptionalValueView"));
    EXPECT_NE(editor->convertor, nullptr);
    EXPECT_NE(standInOf(editor->inner), nullptr);
    EXPECT_EQ(form.postfixes[0], "");
    RecordingForm fixed;
    opt->addView(&fixed, rig.record(object), true, views);
    EXPECT_EQ(standInOf(fixed.view("Note"))->kind, string("fieldOptionalTextBoxView"));
}

TEST(WrapperSlots, NegatedValue) {
    // Peer has its own bool key ba and a width. Bare has neither key nor width, so it is left with
    // only its inner string sc.
    Rig rig("{title:'N', path:[0x30,0x1], c:["
            "{type:'not', name:'Peer', id:'ba', width:80, c:[{type:'string', id:'sb'}]},"
            "{type:'not', name:'Bare', c:[{type:'string', id:'sc'}]}]}");
    ASSERT_TRUE(rig.realized);
    RecordingTable table;
    rig.type->addColumns(&table);
    ASSERT_NE(table.column("Peer"), nullptr);
    EXPECT_EQ(standInOf(table.column("Peer"))->kind, string("fieldJoinedColumn"));
    struct Case {
        char const* state;
        char const* text;
    } const cases[] = {
        {"{ba:1, sb:'10.0.0.9', sc:'x'}", "!10.0.0.9"},
        {"{ba:0, sb:'10.0.0.9', sc:'x'}", "10.0.0.9"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.state);
        IObject* object = rig.load(c.state);
        EXPECT_EQ(rig.slot("Peer")->toString(rig.record(object)), string(c.text));
        EXPECT_EQ(table.column("Peer")->toString(object), string(c.text));
        // Both keys are written through the one field; without its own key
        // the inner key alone.
        kx::message sent = rig.save(object);
        EXPECT_TRUE(sent.hasBool(kx::bool_id(0xa)));
        EXPECT_EQ(sent.getString(kx::string_id(0xb)), string("10.0.0.9"));
        EXPECT_EQ(sent.getString(kx::string_id(0xc)), string("x"));
    }
    RecordingForm form;
    Views views(rig.type->slotCount());
    IObject* object = rig.load("{}");
    rig.slot("Peer")->addView(&form, rig.record(object), false, views);
    StandIn const* toggle = standInOf(form.view("Peer"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->kind, string("fieldNotToggleView"));
    // The toggle edits the slot's value in place: the pointer it holds is the slot's own value in
    // this record.
    EXPECT_EQ(toggle->value, rig.slot("Peer")->valueIn(rig.record(object)));
    EXPECT_NE(standInOf(toggle->inner), nullptr);

    // Built without an inner slot it is a plain yes/no with the toggle alone.
    std::unique_ptr<SNot> bare(snot("Alone"));
    // A lone byte stands in for the value. When converted, 1 reads as yes.
    unsigned char negated = 1;
    EXPECT_EQ(bare->getConvertor()->toString(&negated), string("yes"));
    // createView takes the start of a record, so the byte's address minus offset() makes valueIn
    // land exactly on negated.
    Reference<IView> alone(bare->createView(&negated - bare->offset(), false));
    EXPECT_EQ(standInOf(alone.get())->kind, string("fieldNotToggleViewNoText"));
}

TEST(WrapperSlots, PrefixedValue) {
    Rig rig("{title:'P', path:[0x30,0x1], c:["
            "{type:'prefix', name:'to ', c:[{type:'number', name:'Port', id:'uc', opt:1}]}]}");
    ASSERT_TRUE(rig.realized);
    Slot* prefix = rig.type->slotAt(0);
    EXPECT_EQ(static_cast<SPrefix*>(prefix)->getFieldWidth(), 9u);
    // The prefix text goes before the inner number's text, so uc 5 gives 'to 5'.
    EXPECT_EQ(prefix->toString(rig.record(rig.load("{uc:5}"))), string("to 5"));
    // An optional value that is absent shows nothing at all.
    EXPECT_EQ(prefix->toString(rig.record(rig.load("{uc:0}"))), string());
}

TEST(WrapperSlots, WrappersThatCannotWorkAreLeftOut) {
    // In turn, each descriptor is missing or misusing its inner part: an optional without one, an
    // optional over a number with no id, an optional over an active value with its own key, a
    // negation with none, a negation over an active value, and a prefix over an unknown type.
    char const* const texts[] = {
        "{type:'opt', name:'a'}",
        "{type:'opt', name:'a', c:[{type:'number'}]}",
        "{type:'opt', name:'a', c:[{type:'active'}], id:'b1'}",
        "{type:'not', name:'a', c:[]}",
        "{type:'not', name:'a', c:[{type:'active'}]}",
        "{type:'prefix', name:'a', c:[{type:'bogus'}]}",
    };
    for (char const* text : texts) {
        SCOPED_TRACE(text);
        LogCapture log;
        Parsed node(text);
        // For every one of these, slotFromNode must return null and the log must hold an assertion
        // line.
        EXPECT_EQ(slotFromNode(node.node, nullptr), nullptr);
        EXPECT_TRUE(log.contains("ASSERT in"));
    }
}

TEST(WrapperSlotsDeathTest, InnerSlotSetTwice) {
    SOpt* opt = sopt("twice");
    SNumber* first = snumber("a");
    SNumber* second = snumber("b");
    opt->slot(*first);
    // EXPECT_DEATH runs the second call in a child process. Back in this process, opt still holds
    // first after this line, and the test deletes only opt and second.
    EXPECT_DEATH(opt->slot(*second), "!cont");
    delete opt;
    delete second;
}

} // namespace
