// The form of an object of a map family. Copy: the copy is of the kind its
// record names (the object's own where the form leaves the kind field out,
// an edited kind otherwise) and is filled by that kind's own packer, whose
// fields lie at other offsets than the form object's kind's. The device
// making the object another kind under an edited form: the question says
// so, not that the object was removed. A middle level's object keeps the
// kind values its record gave, on every path that reads them.
#include "data/map_test_util.h"

#include "data/object_map.h"
#include "gen/container_map.h"
#include "gen/generic_packer.h"
#include "gen/slot.h"
#include "map_helpers.h"
#include "objwin/command_fakes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace commandfakes;

// The kind field shows (and is sent) only while Shown is 1; Hits is the
// device's, never sent. The mark rule is larger than a plain rule and holds
// texts where a drop rule holds a number.
char const RULES[] = R"([
  {title:'Rule', name:'Rule', nameval:'Name', path:[0,9], generic:'rule', typeon:'Kind', c:[
    {type:'cond', name:'kindShown', hide:1, c:[{on:'Shown', pred:{type:'number', value:[1]}}]},
    {type:'string', name:'Name', id:'s1'}, {type:'number', name:'Shown', id:'u8'},
    {type:'number', name:'Kind', id:'u2', on:'kindShown'}, {type:'number', name:'Hits', id:'u9', ro:1}]},
  {title:'Drop Rule', inherit:'rule', typevalue:1, c:[{type:'number', name:'Limit', id:'u3'}]},
  {title:'Mark Rule', inherit:'rule', typevalue:2,
   c:[{type:'string', name:'Mark', id:'s4'}, {type:'string', name:'Note', id:'s5'},
      {type:'string', name:'Owner', id:'s6'}, {type:'string', name:'Group', id:'s7'}]}
])";

kx::message ruleAtDevice(unsigned int kind, unsigned int shown) {
    kx::message m;
    m.setString(kx::string_id(1), "r");
    m.setU32(kx::u32_id(8), shown);
    m.setU32(kx::u32_id(2), kind);
    m.setU32(kx::u32_id(9), 7);
    if (kind == 2) {
        m.setString(kx::string_id(4), "m");
        m.setString(kx::string_id(7), "g");
    } else {
        m.setU32(kx::u32_id(3), 5);
    }
    return m;
}

unsigned int& numberIn(CMap* map, char const* slot, IObject* object) {
    return *static_cast<unsigned int*>(map->slot(slot)->valueIn(CType::recordOf(object)));
}

string const& textIn(CMap* map, char const* slot, IObject* object) {
    return *static_cast<string*>(map->slot(slot)->valueIn(CType::recordOf(object)));
}

class FamilyFormTest : public maptest::MapTest {
protected:
    // The one object the model loaded from the device.
    IObject* loaded(ObjectMap* model) {
        settle();
        vector<unsigned int> ids;
        model->getIDs(ids);
        EXPECT_EQ(ids.size(), 1u);
        return ids.empty() ? nullptr : model->find(ids[0]);
    }
};

TEST_F(FamilyFormTest, CopyIsOfTheKindItsRecordNamesAndFilledByThatKindsPacker) {
    struct Case {
        char const* what;
        unsigned int kind, shown;
        unsigned int editedKind; // 0: Copy without edits
        unsigned int copyKind;
    } const cases[] = {
        {"kind field hidden: the object's own kind", 2, 0, 0, 2},
        {"kind field shown", 2, 1, 0, 2},
        {"kind edited before Copy: the edited kind", 1, 1, 2, 2},
        {"kind edited to a smaller kind", 2, 1, 1, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Reference<maptest::TableHandler> device(new maptest::TableHandler(9));
        kx::message rule = ruleAtDevice(c.kind, c.shown);
        device->addObject(rule);
        Maps family(RULES);
        ObjectMap* model = family[0]->getModel();
        Reference<IObject> object(loaded(model));
        ASSERT_TRUE(object);
        ASSERT_EQ(object->getCType(), family[c.kind]);

        Reference<FakePane> pane(new FakePane);
        FakeFrame frame;
        Reference<ObjectCommands> commands(createObjectCommands(pane, object, false, &frame));
        commands->attach();
        if (c.editedKind) {
            pane->changed = true;
            unsigned int edited = c.editedKind;
            CMap* rules = family[0];
            IObject* target = object.get();
            pane->edit = [rules, target, edited] { numberIn(rules, "Kind", target) = edited; };
        }
        commands->press(BUTTON_COPY);
        if (c.editedKind)
            frame.reply(true);
        ASSERT_EQ(frame.copies.size(), 1u);
        IObject* copy = frame.copies[0].get();
        EXPECT_FALSE(copy->hasID());
        EXPECT_EQ(copy->getOwner(), static_cast<IObjectOwner*>(model));
        ASSERT_EQ(copy->getCType(), family[c.copyKind]);
        EXPECT_EQ(numberIn(family[0], "Kind", copy), c.copyKind);
        EXPECT_EQ(textIn(family[0], "Name", copy), string("r"));
        EXPECT_EQ(numberIn(family[0], "Hits", copy), 0u) << "the device's own values stay";
        if (c.copyKind == 2 && c.kind == 2) {
            EXPECT_EQ(textIn(family[2], "Mark", copy), string("m"));
            EXPECT_EQ(textIn(family[2], "Group", copy), string("g"));
        }
        if (c.copyKind == 2 && c.kind == 1) {
            EXPECT_TRUE(textIn(family[2], "Mark", copy).empty());
        }
        commands->detach();
        settle();
        frame.copies.clear();
    }
}

TEST_F(FamilyFormTest, TheQuestionSaysWhetherTheObjectChangedKindOrWasRemoved) {
    Reference<maptest::TableHandler> device(new maptest::TableHandler(9));
    kx::message rule = ruleAtDevice(1, 1);
    device->addObject(rule);
    Maps family(RULES);
    ObjectMap* model = family[0]->getModel();
    Reference<IObject> object(loaded(model));
    ASSERT_TRUE(object);
    unsigned int id = object->getID();
    Reference<FakePane> pane(new FakePane);
    FakeFrame frame;
    Reference<ObjectCommands> commands(createObjectCommands(pane, object, false, &frame));
    commands->attach();
    pane->changed = true;

    kx::message marked = ruleAtDevice(2, 1);
    device->setObject(id, marked);
    settle();
    ASSERT_NE(model->find(id), object.get());
    ASSERT_EQ(frame.questions.size(), 1u);
    EXPECT_EQ(frame.questions[0],
              "Rule <r> changed kind|Object changed kind. Do you want to make a copy of it?");
    frame.reply(true);
    EXPECT_FALSE(object->hasID());
    EXPECT_EQ(frame.closes, 0);
    commands->detach();

    // The object of the new kind, removed on the device.
    Reference<IObject> mark(model->find(id));
    commands = createObjectCommands(pane, mark, false, &frame);
    commands->attach();
    device->removeObject(id);
    model->reload();
    settle();
    ASSERT_EQ(frame.questions.size(), 2u);
    EXPECT_EQ(frame.questions[1],
              "Rule <r> was removed|Object was removed. Do you want to make a copy of it?");
    frame.reply(false);
    EXPECT_EQ(frame.closes, 1);
    commands->detach();
}

// Deep, a kind of Sub, is generic over Deepest. Each middle level's own
// type value is also a value of its own kind field that names one of its
// inheritors (Sub 1 and Sub A, Deep 3 and Leaf).
std::string const LEVELS = subFamily(R"(,
  {title:'Deep', inherit:'sub', typevalue:3, generic:'deep', typeon:'Deepest',
   c:[{type:'number', name:'Deepest', id:'u6'}]},
  {title:'Leaf', inherit:'deep', typevalue:3, c:[{type:'string', name:'Tag', id:'s7'}]})");

kx::u32_id const KIND_KEY(2), INNER_KEY(5), DEEPEST_KEY(6);

// The last request of that command the device got.
kx::message lastRequest(maptest::TableHandler* device, unsigned int command) {
    for (auto it = device->requests.rbegin(); it != device->requests.rend(); ++it)
        if (it->getU32(kx::SYS_CMD, 0) == command)
            return *it;
    return kx::message();
}

// The record the device holds makes an object of a level; the object keeps
// the record's kind values (a left-out kind field its default, 0), so the
// same record told again, a Copy and an Apply all keep it of that level, and
// Apply sends no kind the device never sent.
TEST_F(FamilyFormTest, AMiddleLevelsObjectKeepsTheKindsItsRecordGave) {
    struct Kind {
        kx::u32_id key;
        unsigned int value;
    };
    struct Case {
        char const* what;
        std::vector<Kind> record;  // the kinds the device's record holds
        unsigned int type;         // the level, in LEVELS' order
        std::vector<Kind> applied; // the kinds Apply sends
    } const cases[] = {
        {"Sub without an inner kind", {{KIND_KEY, 1}}, 1, {{KIND_KEY, 1}, {INNER_KEY, 0}}},
        {"Sub of an inner kind none takes",
         {{KIND_KEY, 1}, {INNER_KEY, 9}},
         1,
         {{KIND_KEY, 1}, {INNER_KEY, 9}}},
        {"Sub B", {{KIND_KEY, 1}, {INNER_KEY, 2}}, 3, {{KIND_KEY, 1}, {INNER_KEY, 2}}},
        {"Deep without its kind",
         {{KIND_KEY, 1}, {INNER_KEY, 3}},
         4,
         {{KIND_KEY, 1}, {INNER_KEY, 3}, {DEEPEST_KEY, 0}}},
        {"Leaf",
         {{KIND_KEY, 1}, {INNER_KEY, 3}, {DEEPEST_KEY, 3}},
         5,
         {{KIND_KEY, 1}, {INNER_KEY, 3}, {DEEPEST_KEY, 3}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Reference<maptest::TableHandler> device(new maptest::TableHandler(9));
        kx::message record;
        record.setString(kx::string_id(1), "r");
        for (Kind const& kind : c.record)
            record.setU32(kind.key, kind.value);
        device->addObject(record);
        Maps family(LEVELS);
        ASSERT_EQ(family.realized, std::vector<bool>(6, true));
        ObjectMap* model = family[0]->getModel();
        Reference<IObject> object(loaded(model));
        ASSERT_TRUE(object);
        EXPECT_EQ(object->getCType(), family[c.type]);
        unsigned int id = object->getID();

        device->setObject(id, record, true);
        settle();
        EXPECT_EQ(model->find(id), object.get()) << "the same record told again";

        Reference<FakePane> pane(new FakePane);
        FakeFrame frame;
        Reference<ObjectCommands> commands(createObjectCommands(pane, object, false, &frame));
        commands->attach();
        commands->press(BUTTON_COPY);
        ASSERT_EQ(frame.copies.size(), 1u);
        EXPECT_EQ(frame.copies[0]->getCType(), family[c.type]) << "Copy";

        pane->changed = true;
        commands->press(BUTTON_APPLY);
        settle();
        kx::message applied = lastRequest(device, kx::CMD_SETOBJ);
        for (Kind const& kind : c.applied)
            EXPECT_EQ(applied.getU32(kind.key, 0xFFFFFFFFu), kind.value) << "Apply";
        EXPECT_EQ(model->find(id), object.get()) << "the device's answer to Apply";
        commands->detach();
        settle();
        frame.copies.clear();
    }
    // A middle level's new object names no inheritor either.
    Maps family(LEVELS);
    unsigned int const middles[] = {1, 4};
    for (unsigned int level : middles) {
        Reference<IObject> made(family[level]->create());
        kx::message saved;
        family[level]->packer()->save(saved, CType::recordOf(made));
        Reference<IObject> again(family[0]->getObjectFactory()->create(saved));
        EXPECT_EQ(again->getCType(), family[level]) << family[level]->getTitle();
    }
}

} // namespace
