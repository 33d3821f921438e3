// The descriptor object packer: round trips, the reset of read-only optional
// fields, hidden fields left out of requests, passwords sent only after
// they were typed, defaults from a nested message, and single fields by tag.
#include "gen/ctype.h"
#include "gen/generic_packer.h"
#include "gen/slot_about.h"
#include "gen/slot_condition.h"
#include "gen/slot_factory.h"
#include "map_helpers.h"
#include "model_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

unsigned int* pathOf(unsigned int word) {
    unsigned int* path = static_cast<unsigned int*>(malloc(2 * sizeof(unsigned int)));
    path[0] = word;
    path[1] = 0xFFFFFFFFu;
    return path;
}

class Packing : public testing::Test {
protected:
    void SetUp() override {
        type->setPath(pathOf(7));
        mtu = new NumberSlot("mtu", 0x10);
        comment = new TextSlot("comment", 0x20, 4);
        status = new TextSlot("status", 0x21);
        status->setReadOnly(true);
        status->setOptional(true);
        about = sabout();
        secret = new NumberSlot("secret", 0x11);
        secret->setOnName("shown");
        type->add(*mtu).add(*comment).add(*status).add(*about).add(*secret);
        SlotCondition& shown = scond("shown")->on("mtu", new EqualsU32(1500));
        shown.setHide(true);
        type->add(shown);
        ASSERT_TRUE(type->realize());
        object = type->create();
        object->addRef();
        packer = object->getPacker();
        ASSERT_EQ(packer, static_cast<IPacker*>(type->packer()));
    }
    void TearDown() override { object->release(); }

    std::unique_ptr<CType> type{ctype()};
    NumberSlot* mtu = nullptr;
    TextSlot* comment = nullptr;
    TextSlot* status = nullptr;
    SAbout* about = nullptr;
    NumberSlot* secret = nullptr;
    IObject* object = nullptr;
    IPacker* packer = nullptr;
};

TEST_F(Packing, ReplyToRecordAndBack) {
    kx::message reply;
    reply.setU32(kx::u32_id(0x10), 1500);
    reply.setString(kx::string_id(0x20), "uplink");
    reply.setString(kx::string_id(0x21), "running");
    reply.setU32(kx::u32_id(0x11), 42);
    vector<string> lines;
    lines.push_back("one");
    lines.push_back("");
    reply.setStringArray(kx::string_array_id(ABOUT_KEY), lines);
    packer->load(reply, object);
    EXPECT_EQ(NumberSlot::at(object, mtu), 1500u);
    EXPECT_EQ(TextSlot::at(object, comment), string("uplink"));
    EXPECT_EQ(TextSlot::at(object, status), string("running"));
    auto& about_lines = *static_cast<vector<string>*>(about->valueIn(object));
    ASSERT_EQ(about_lines.size(), 2u);
    EXPECT_EQ(about_lines[0], string("one"));

    kx::message request;
    packer->save(request, object);
    EXPECT_EQ(request.getU32(kx::u32_id(0x10), 0), 1500u);
    EXPECT_EQ(request.getString(kx::string_id(0x20)), string("uplink"));
    EXPECT_EQ(request.getU32(kx::u32_id(0x11), 0), 42u);
    // Read-only fields are never written.
    EXPECT_FALSE(request.hasValue(kx::string_id(0x21)));
    EXPECT_FALSE(request.hasArray(kx::string_array_id(ABOUT_KEY)));

    // A second reply without the read-only optional field drops its old value.
    kx::message second;
    second.setU32(kx::u32_id(0x10), 9000);
    packer->load(second, object);
    EXPECT_EQ(TextSlot::at(object, status), string());
    EXPECT_EQ(TextSlot::at(object, comment), string("uplink"));

    // Its condition no longer holds: the hidden field stays out of requests.
    kx::message hidden;
    packer->save(hidden, object);
    EXPECT_FALSE(hidden.hasU32(kx::u32_id(0x11)));
}

// A field is hidden when any group around it is: a nested group's fields
// and fields with an "on" of their own inside a hidden group stay out of
// requests, and a field hidden by its own condition stays out of a shown
// group without a key of its own (which packs its fields itself).
TEST(PackingGroups, HiddenGroupsLeaveOutEverythingInside) {
    Maps maps(
        "[{title:'T', path:[0x30,1], c:["
        "{type:'number', name:'Mode', id:'u1'},"
        "{type:'group', name:'G', on:'two', id:'b9', c:["
        " {type:'number', name:'A', id:'u2'},"
        " {type:'number', name:'B', id:'u3', on:'any'},"
        " {type:'group', name:'Inner', c:[{type:'number', name:'C', id:'u4'},"
        "  {type:'number', name:'D', id:'u5', on:'odd'}]}]},"
        "{type:'cond', name:'two', hide:1, c:[{on:'Mode', pred:{type:'number', value:[2, 3]}}]},"
        "{type:'cond', name:'any', hide:1, c:[{on:'Mode', pred:{type:'number', value:[1, 2, 3]}}]},"
        "{type:'cond', name:'odd', hide:1, c:[{on:'Mode', pred:{type:'number', value:[1, "
        "3]}}]}]}]");
    ASSERT_TRUE(maps.realized[0]);
    struct Case {
        unsigned int mode;
        bool a, b, c, d;
    } const cases[] = {
        {1, false, false, false, false}, // the group is hidden: nothing of it
        {2, true, true, true, false},    // shown; D hidden by its own condition
        {3, true, true, true, true},
    };
    for (Case const& c : cases) {
        IObject* object = maps[0]->create();
        object->addRef();
        kx::message reply;
        reply.setU32(kx::u32_id(1), c.mode);
        reply.setBool(kx::bool_id(9), true);
        for (unsigned int key = 2; key <= 5; ++key)
            reply.setU32(kx::u32_id(key), key + 4);
        IPacker* packer = object->getPacker();
        packer->load(reply, object);
        kx::message request;
        packer->save(request, object);
        EXPECT_TRUE(request.hasU32(kx::u32_id(1))) << c.mode;
        EXPECT_EQ(request.hasU32(kx::u32_id(2)), c.a) << c.mode;
        EXPECT_EQ(request.hasU32(kx::u32_id(3)), c.b) << c.mode;
        EXPECT_EQ(request.hasU32(kx::u32_id(4)), c.c) << c.mode;
        EXPECT_EQ(request.hasU32(kx::u32_id(5)), c.d) << c.mode;
        object->release();
    }
}

// The device never tells a password: an Apply without one typed sends none,
// rather than an empty one that would clear it.
TEST(PackingPasswords, SentOnlyWhenTyped) {
    Parsed parsed("{c:[{type:'password', name:'p', id:'s5'}, {type:'string', name:'t', id:'s6'}]}");
    std::unique_ptr<CType> type(ctype());
    type->setPath(pathOf(9));
    type->addSlotsFromNode(parsed.node, type->setupFromNode(parsed.node));
    ASSERT_TRUE(type->realize());
    Reference<IObject> object(type->create());
    kx::message untouched;
    object->getPacker()->save(untouched, object.get());
    EXPECT_FALSE(untouched.hasValue(kx::string_id(5)));
    EXPECT_TRUE(untouched.hasValue(kx::string_id(6))) << "an empty text is still a value";
    *static_cast<string*>(type->slot("p")->valueIn(CType::recordOf(object.get()))) = "typed";
    kx::message typed;
    object->getPacker()->save(typed, object.get());
    EXPECT_EQ(typed.getString(kx::string_id(5)), string("typed"));
}

// The slot named p among the type's slots and the slots they hold.
Slot* findP(Slot* slot) {
    if (!slot)
        return nullptr;
    if (slot->name() && std::string(slot->name()) == "p")
        return slot;
    vector<Slot*> inner;
    slot->innerSlots(inner);
    for (Slot* held : inner)
        if (Slot* found = findP(held))
            return found;
    return nullptr;
}

// A password p (s5) inside each wrapper that packs it: left out untyped at
// every depth, sent in the request after it was typed, and dropped once a
// form's request carried it, so that the next one sends none.
TEST(PackingPasswords, SentOnlyInTheRequestAfterTyping) {
    std::string const password = "{type:'password', name:'p', id:'s5'}";
    std::string const wrapped[] = {
        password,
        "{type:'not', name:'w', id:'b6', c:[" + password + "]}",
        "{type:'opt', name:'w', id:'b6', c:[" + password + "]}",
        "{type:'prefix', name:'to ', c:[" + password + "]}",
        "{type:'union', name:'w', id:'u1', mapping:[0], c:[" + password + "]}",
        "{type:'union', name:'w', c:[{type:'number', name:'n', id:'u4'}, " + password + "]}",
        "{type:'tuple', name:'w', c:[{type:'number', name:'n', id:'u4'}, " + password + "]}",
        "{type:'group', name:'w', id:'b6', c:[" + password + "]}",
        "{type:'group', name:'w', c:[{type:'string', name:'t', id:'s7'}, " + password + "]}",
    };
    for (std::string const& slot : wrapped) {
        Parsed parsed("{c:[" + slot + "]}");
        std::unique_ptr<CType> type(ctype());
        type->setPath(pathOf(9));
        type->addSlotsFromNode(parsed.node, type->setupFromNode(parsed.node));
        ASSERT_TRUE(type->realize()) << slot;
        Slot* p = nullptr;
        for (unsigned int i = 0; i < type->slotCount() && !p; ++i)
            p = findP(type->slotAt(i));
        ASSERT_NE(p, nullptr) << slot;
        Reference<IObject> object(type->create());
        kx::message reply;
        reply.setU32(kx::u32_id(1), 0);
        reply.setBool(kx::bool_id(6), true);
        reply.setU32(kx::u32_id(4), 1);
        reply.setString(kx::string_id(7), "t");
        IPacker* packer = object->getPacker();
        packer->load(reply, object.get());
        kx::message untouched;
        packer->save(untouched, object.get());
        EXPECT_FALSE(untouched.hasValue(kx::string_id(5))) << slot;
        string& value = *static_cast<string*>(p->valueIn(CType::recordOf(object.get())));
        value = "typed";
        kx::message typed;
        packer->save(typed, object.get());
        EXPECT_EQ(std::string(typed.getString(kx::string_id(5), string()).c_str()), "typed")
            << slot;
        packer->sent(object.get());
        EXPECT_TRUE(value.empty()) << slot;
        kx::message again;
        packer->save(again, object.get());
        EXPECT_FALSE(again.hasValue(kx::string_id(5))) << slot;
        type->release();
    }
}

TEST_F(Packing, DefaultsComeFromTheNestedMessageOnly) {
    std::unique_ptr<CType> withDefaults(ctype());
    withDefaults->setPath(pathOf(8)).defaultsKey(26);
    NumberSlot* n = new NumberSlot("n", 0x12);
    withDefaults->add(*n);
    ASSERT_TRUE(withDefaults->realize());
    IObject* o = withDefaults->create();
    o->addRef();
    kx::message defaults;
    defaults.setU32(kx::u32_id(0x12), 77);
    kx::message reply;
    reply.setMessage(kx::message_id(26), defaults);
    o->getPacker()->load(reply, o);
    EXPECT_EQ(NumberSlot::at(o, n), 77u);
    kx::message plain;
    plain.setU32(kx::u32_id(0x12), 5);
    o->getPacker()->load(plain, o);
    EXPECT_EQ(NumberSlot::at(o, n), 5u);
    o->release();
}

TEST_F(Packing, SingleFieldsByTag) {
    string text("note");
    EXPECT_TRUE(packer->set(4, object, &text));
    string out;
    EXPECT_TRUE(packer->get(4, object, &out));
    EXPECT_EQ(out, string("note"));
    EXPECT_EQ(object->getAlias(), string());
    object->setID(3);
    EXPECT_EQ(object->getAlias(), string("note"));
    EXPECT_TRUE(packer->has(6));
    EXPECT_FALSE(packer->isSaved(6));
    EXPECT_TRUE(packer->isSaved(4));
    // A tag on a slot of another kind than the tag's value is not answered.
    std::unique_ptr<CType> odd(ctype());
    odd->setPath(pathOf(9));
    odd->add(*new NumberSlot("n", 0x10, 4)).add(*new NumberSlot("six", 0x11, 6));
    Slot* about = sabout();
    about->setTag(4);
    odd->add(*about);
    ASSERT_TRUE(odd->realize());
    EXPECT_FALSE(odd->packer()->has(4));
    EXPECT_FALSE(odd->packer()->has(6));

    unsigned int untouched = 5;
    EXPECT_FALSE(packer->get(99, object, &untouched));
    EXPECT_FALSE(packer->set(99, object, &untouched));
    EXPECT_EQ(untouched, 5u);
}

// The list tag answers a string list only: a value as wide as one (a 64-bit
// number, a number list in the 32-bit program) is of another kind, and
// handing it a string list would write one over it.
TEST(PackerTags, TheListTagAnswersOnlyAStringList) {
    struct Case {
        char const* node;
        bool answers;
    } const cases[] = {
        {"{type:'multistring', name:'l', id:'S1', tag:6, c:[{type:'string'}]}", true},
        {"{type:'stringarray', name:'l', id:'S1', tag:6}", true},
        {"{type:'bignumber', name:'l', id:'q1', tag:6}", false},
        {"{type:'multinumber', name:'l', id:'U1', tag:6, c:[{type:'number'}]}", false},
        {"{type:'multibignumber', name:'l', id:'Q1', tag:6, c:[{type:'bignumber'}]}", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.node);
        Parsed parsed(c.node);
        SlotCondition* condition = nullptr;
        Slot* slot = slotFromNode(parsed.node, &condition);
        ASSERT_NE(slot, nullptr);
        std::unique_ptr<CType> type(ctype());
        type->setPath(pathOf(9));
        type->add(*slot);
        ASSERT_TRUE(type->realize());
        EXPECT_EQ(type->packer()->has(6), c.answers);
        IObject* object = type->create();
        object->addRef();
        vector<string> items;
        items.push_back(string("kept"));
        EXPECT_EQ(type->packer()->set(6, object, &items), c.answers);
        vector<string> out;
        EXPECT_EQ(type->packer()->get(6, object, &out), c.answers);
        EXPECT_EQ(out.size(), c.answers ? 1u : 0u);
        object->release();
    }
}

TEST(PackerMisuseDeathTest, AddingAFieldFromOutsideEndsTheProcess) {
    GenericPacker* packer = new GenericPacker(0xFFFFFFFFu, nullptr);
    packer->addRef();
    EXPECT_DEATH(packer->add(1, nullptr), "gen/generic_packer");
    packer->release();
}

} // namespace
