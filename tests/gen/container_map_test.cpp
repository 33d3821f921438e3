// Table containers: their keys and the rules they give (add, clone, remove,
// the model's settings), map families over one model (the subtype a message
// names, the fallback to the map's own type, Add choices with the one-choice
// rule, membership of the filtered views, type keys, a device record that
// makes an object another kind), what a table window gets, the descriptor
// faults that refuse a map, the depth a family may reach, and a family that
// spans two descriptor sets.
#include "data/map_test_util.h"

#include "data/object_map.h"
#include "gen/container_map.h"
#include "gen/slot.h"
#include "log_capture.h"
#include "map_helpers.h"
#include "values/convertor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

kx::u32_id const KIND(2);

class CMapTest : public maptest::MapTest {};

// A generic map over "Kind" and two inheritors of kinds 1 and 2.
char const FAMILY[] = R"([
  {title:'Rule', name:'Rule', nameval:'Name', path:[0x30,1], generic:'rule', typeon:'Kind',
   c:[{type:'string', name:'Name', id:'s1', width:80}, {type:'number', name:'Kind', id:'u2', width:40}]},
  {title:'Drop Rule', inherit:'rule', typevalue:1, c:[{type:'number', name:'Limit', id:'u3', width:40}]},
  {title:'Mark Rule', inherit:'rule', typevalue:2, c:[{type:'string', name:'Mark', id:'s4', width:60}]}
])";

kx::message rowOfKind(unsigned int id, unsigned int kind) {
    kx::message m;
    m.setU32(kx::STD_ID, id);
    m.setString(kx::string_id(1), "r");
    m.setU32(KIND, kind);
    return m;
}

unsigned int kindOf(CMap* map, IObject* object) {
    unsigned int value;
    memcpy(&value, map->slot("Kind")->valueIn(CType::recordOf(object)), sizeof value);
    return value;
}

std::vector<std::string> choices(CMap* map) {
    vector<pair<string, unsigned int>> out;
    map->getObjectFactory()->getSubtypes(out);
    std::vector<std::string> titles;
    for (auto const& entry : out)
        titles.push_back(entry.first.c_str());
    return titles;
}

std::vector<unsigned int> ids(IGenericMap* model) {
    vector<unsigned int> v;
    model->getIDs(v);
    return std::vector<unsigned int>(v.begin(), v.end());
}

TEST_F(CMapTest, MessageKindPicksTheInheritorAndAnUnknownKindKeepsTheRowAsTheMapsOwnType) {
    Maps family(FAMILY);
    ASSERT_EQ(family.realized, (std::vector<bool>{true, true, true}));
    IObjectFactory* factory = family[0]->getObjectFactory();
    struct Case {
        bool hasKind;
        unsigned int kind;
        CType* type;
    } cases[] = {
        {true, 1, family[1]}, {true, 2, family[2]}, {true, 3, family[0]}, {false, 0, family[0]}};
    for (Case const& c : cases) {
        kx::message m;
        if (c.hasKind)
            m.setU32(KIND, c.kind);
        Reference<IObject> object(factory->create(m));
        ASSERT_TRUE(object) << c.kind;
        EXPECT_EQ(object->getCType(), c.type) << c.kind;
        if (c.type == family[0] && c.hasKind) {
            EXPECT_EQ(family[0]->createFor(m), nullptr);
        }
    }
}

TEST_F(CMapTest, NewObjectsCarryTheirSubtypeAndTheirTypeKey) {
    Maps family(R"([
      {title:'Rule', path:[0x30,1], generic:'rule', typeon:'Kind',
       c:[{type:'number', name:'Kind', id:'u2'}, {type:'number', name:'Sub', id:'u5'}]},
      {title:'Deep', inherit:'rule', typevalue:0x102, generic:'deep', typeon:'Sub', c:[]},
      {title:'Deeper', inherit:'deep', typevalue:7, c:[]}
    ])");
    Reference<IObject> deeper(family[2]->create());
    EXPECT_EQ(kindOf(family[0], deeper), 0x102u);
    unsigned int sub;
    memcpy(&sub, family[0]->slot("Sub")->valueIn(CType::recordOf(deeper)), sizeof sub);
    EXPECT_EQ(sub, 7u);
    EXPECT_EQ(std::string(deeper->getSubtype().c_str(), deeper->getSubtype().size()),
              std::string("\x02\x01\x00\x00\x07\x00\x00\x00", 8));
    Reference<IObject> plain(family[0]->create());
    EXPECT_TRUE(plain->getSubtype().empty());
    // A message of the deeper kinds finds the deepest type.
    kx::message m;
    m.setU32(KIND, 0x102);
    m.setU32(kx::u32_id(5), 7);
    Reference<IObject> read(family[0]->getObjectFactory()->create(m));
    EXPECT_EQ(read->getCType(), family[2]);
}

TEST_F(CMapTest, AddChoicesListTheMapThenItsSubtypesAndASingleChoiceOffersNone) {
    struct Case {
        char const* descriptor;
        std::vector<std::string> expected;
    } cases[] = {
        {FAMILY, {"Rule", "Drop Rule", "Mark Rule"}},
        // The generic map may not add: one subtype is no choice.
        {R"([{title:'Rule', path:[0x30,1], generic:'rule', typeon:'Kind', nonaddable:1,
              c:[{type:'number', name:'Kind', id:'u2'}]},
             {title:'Drop Rule', inherit:'rule', typevalue:1, c:[]},
             {title:'Mark Rule', inherit:'rule', typevalue:2, ro:1, c:[]}])",
         {}},
        {R"([{title:'Rule', path:[0x30,1], c:[{type:'number', name:'Kind', id:'u2'}]}])", {}},
    };
    for (Case const& c : cases) {
        Maps maps(c.descriptor);
        EXPECT_EQ(choices(maps[0]), c.expected) << c.descriptor;
    }
    Maps family(FAMILY);
    vector<pair<string, unsigned int>> out;
    family[0]->getObjectFactory()->getSubtypes(out);
    ASSERT_EQ(out.size(), 3u);
    Reference<IObject> mark(family[0]->getObjectFactory()->createSubtype(out[2].second));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->getCType(), family[2]);
    EXPECT_EQ(kindOf(family[0], mark), 2u);
    EXPECT_EQ(family[0]->getObjectFactory()->createSubtype(99), nullptr);
}

TEST_F(CMapTest, InheritorsShowTheirKindOfTheOneSharedModel) {
    Maps family(FAMILY);
    ObjectMap* model = family[0]->getModel();
    ASSERT_TRUE(model);
    EXPECT_EQ(family[1]->getModel(), model);
    unsigned int kinds[] = {1, 2, 2, 3};
    for (unsigned int i = 0; i < 4; ++i)
        model->applyUpdate(rowOfKind(i + 1, kinds[i]), false);
    EXPECT_EQ(ids(model), (std::vector<unsigned int>{1, 2, 3, 4}));
    EXPECT_EQ(ids(family[1]->tableModel()), (std::vector<unsigned int>{1}));
    EXPECT_EQ(ids(family[2]->tableModel()), (std::vector<unsigned int>{2, 3}));
    // The row of an unknown kind is a generic object: no inheritor holds it.
    EXPECT_EQ(model->find(4)->getCType(), family[0]);
    // A kind value edited in an object (a form's Apply before the device
    // answers) does not bring it into the other kind's view, whose columns
    // read slots the object has no room for.
    unsigned int mark = 2;
    memcpy(family[0]->slot("Kind")->valueIn(CType::recordOf(model->find(1))), &mark, sizeof mark);
    model->changed(model->find(1));
    EXPECT_EQ(family[2]->tableModel()->find(1), nullptr);
    EXPECT_EQ(ids(family[2]->tableModel()), (std::vector<unsigned int>{2, 3}));
    // An inheritor's new object is of its own type.
    Reference<IObject> fresh(family[2]->newObject());
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->getCType(), family[2]);
    EXPECT_EQ(kindOf(family[0], fresh), 2u);
}

TEST_F(CMapTest, KeysGiveTheRulesAndTheModelsSettings) {
    struct Case {
        char const* keys;
        bool canAdd, canClone, canRemove, readOnly, moveEnabled, removeEnabled;
    } cases[] = {
        {"", true, true, true, false, false, true},
        // Removing without adding: the map enables the command itself.
        {"nonaddable:1, removable:1,", false, false, true, false, false, true},
        {"nonaddable:1,", false, false, false, false, false, false},
        {"nonclonable:1,", true, false, true, false, false, true},
        {"ro:1, ordered:1,", false, false, false, true, false, false},
        {"ordered:1,", true, true, true, false, true, true},
        {"ordered:1, nonmovable:1,", true, true, true, false, false, true},
    };
    for (Case const& c : cases) {
        Maps maps(std::string("[{title:'T', path:[0x30,1], ") + c.keys +
                  " c:[{type:'number', name:'N', id:'u1'}]}]");
        CMap* map = maps[0];
        EXPECT_EQ(map->canAdd(), c.canAdd) << c.keys;
        EXPECT_EQ(map->canClone(), c.canClone) << c.keys;
        EXPECT_EQ(map->canRemove(), c.canRemove) << c.keys;
        ObjectMap* model = map->getModel();
        ASSERT_TRUE(model) << c.keys;
        EXPECT_EQ(model->isReadOnly(), c.readOnly) << c.keys;
        EXPECT_EQ(model->isMoveEnabled(), c.moveEnabled) << c.keys;
        EXPECT_EQ(model->isRemoveEnabled(), c.removeEnabled) << c.keys;
    }
}

TEST_F(CMapTest, DescriptorFaultsRefuseTheMap) {
    struct Case {
        char const* descriptor;
        char const* logged;
    } cases[] = {
        {"[{title:'A', path:[1,2], inherit:'nowhere', c:[{type:'number', name:'K', id:'u1'}]}]",
         "no generic map <nowhere>"},
        {"[{title:'A', path:[1,2], generic:'self', typeon:'K', inherit:'self',"
         " c:[{type:'number', name:'K', id:'u1'}]}]",
         "leads back"},
        {"[{title:'A', path:[1,2], generic:'g', typeon:'Missing', c:[{type:'number', name:'K', "
         "id:'u1'}]}]",
         "<K> 0"},
        {"[{title:'A', path:[1,2], generic:'g', typeon:'K', c:[{type:'string', name:'K', "
         "id:'s1'}]}]",
         "holds no number"},
    };
    for (Case const& c : cases) {
        LogCapture log;
        {
            Maps maps(c.descriptor);
            EXPECT_FALSE(maps.realized[0]) << c.descriptor;
            EXPECT_TRUE(maps[0]->refused()) << c.descriptor;
        }
        EXPECT_TRUE(log.contains("ASSERT in")) << log.text();
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        EXPECT_FALSE(log.contains("could not unregister")) << log.text();
    }
    // "generic" without "typeon" registers nothing; a second map of a name
    // leaves the first registered.
    Maps maps(
        "[{title:'A', path:[1,2], generic:'lonely', c:[]},"
        " {title:'B', path:[1,2], generic:'g', typeon:'K', c:[{type:'number', name:'K', id:'u1'}]},"
        " {title:'C', path:[1,2], generic:'g', typeon:'K', c:[{type:'number', name:'K', "
        "id:'u1'}]}]");
    EXPECT_EQ(findGenericMap("lonely"), nullptr);
    EXPECT_EQ(findGenericMap("g"), maps[1]);
}

// Against an in-process device: the refetch on open and the refresh
// interval reach the requests. The objects have no name, so that the native
// build opens no form for them: the refetch comes first.
TEST_F(CMapTest, OpeningAnObjectRefetchesItAndTheModelLoadsAsTheKeysSay) {
    Reference<maptest::TableHandler> device(new maptest::TableHandler(9));
    Reference<maptest::TableHandler> other(new maptest::TableHandler(10));
    kx::message first = maptest::record("first", 1);
    device->addObject(first);
    other->addObject(first);
    Maps maps(R"([
      {title:'Items', path:[0,9], refetchonopen:4, getallcmd:0xfe0004,
       autorefresh:1000, refreshfilter:0, c:[{type:'string', name:'Name', id:'s10', width:80}]},
      {title:'Others', path:[0,10],
       c:[{type:'string', name:'Name', id:'s10', width:80}]}
    ])");
    for (CMap* map : maps.maps) {
        ObjectMap* model = map->getModel();
        ASSERT_TRUE(model);
        Reference<maptest::EventLog> events(new maptest::EventLog);
        model->addListener(events);
        settle();
        IObject* object = model->find(1);
        ASSERT_NE(object, nullptr) << map->getTitle();
        maptest::TableHandler* table = map == maps[0] ? device.get() : other.get();
        unsigned int before = table->count(kx::CMD_GETOBJ);
        EXPECT_EQ(map->openObject(object, true), nullptr);
        settle();
        EXPECT_EQ(table->count(kx::CMD_GETOBJ) - before, map == maps[0] ? 1u : 0u)
            << map->getTitle();
        model->removeListener(events);
    }
    // The first map reloads on its interval while watched.
    ObjectMap* polled = maps[0]->getModel();
    Reference<maptest::EventLog> events(new maptest::EventLog);
    polled->addListener(events);
    settle();
    unsigned int loads = device->count(kx::CMD_GETALL);
    clock.advance(1000);
    EXPECT_GT(device->count(kx::CMD_GETALL), loads);
    polled->removeListener(events);
}

// A family whose second kind is larger than the first: a view of the second
// kind reading an object of the first reads past its record.
char const RULES_AT_DEVICE[] = R"([
  {title:'Rule', name:'Rule', nameval:'Name', path:[0,9], generic:'rule', typeon:'Kind',%s
   c:[{type:'string', name:'Name', id:'s1', width:80}, {type:'number', name:'Kind', id:'u2', width:40}]},
  {title:'Drop Rule', inherit:'rule', typevalue:1, c:[{type:'number', name:'Limit', id:'u3', width:40}]},
  {title:'Mark Rule', inherit:'rule', typevalue:2,
   c:[{type:'string', name:'Mark', id:'s4', width:60}, {type:'string', name:'Note', id:'s5'},
      {type:'string', name:'Owner', id:'s6'}, {type:'string', name:'Group', id:'s7'}]}
])";

// The device's record of rule id: a drop rule, or a mark rule marked so.
kx::message ruleAtDevice(unsigned int id, unsigned int rows, bool mark) {
    kx::message m;
    m.setString(kx::string_id(1), "r");
    m.setU32(KIND, mark ? 2 : 1);
    if (mark) {
        m.setString(kx::string_id(4), "m");
        m.setString(kx::string_id(7), "g");
    } else {
        m.setU32(kx::u32_id(3), 5);
    }
    if (id < rows)
        m.setU32(kx::STD_NEXTID, id + 1);
    return m;
}

// The ids a model shows, in its order, each read by every slot's convertor
// as the table's columns read them.
std::vector<unsigned int> shownAndRead(CMap* map) {
    IGenericMap* model = map->tableModel();
    Reference<MapIterator> walk(
        static_cast<IMapModel*>(model->cast(MAP_MODEL_ID))->createIterator());
    std::vector<unsigned int> shown;
    while (IObject* object = walk->next()) {
        shown.push_back(object->getID());
        for (unsigned int i = 0; i < map->slotCount(); ++i)
            if (IConvertor* conv = map->slotAt(i)->getConvertor())
                (void)conv->toString(map->slotAt(i)->valueIn(CType::recordOf(object)));
    }
    return shown;
}

// A device makes rule 2 another kind (its action changed there). However the
// record arrives (a notice, a load, the object fetched again), the id gets an
// object of the new kind in the old one's place; the old one leaves with a
// removed event, which its open form hears, even in a batch told as a whole.
TEST_F(CMapTest, ARecordOfAnotherKindReplacesTheObjectInItsPlaceOnEveryPath) {
    enum Path { NOTICE, LOAD, FETCH };
    struct Case {
        Path path;
        bool ordered;
        unsigned int rows;
    } cases[] = {{NOTICE, false, 3}, {LOAD, false, 3}, {FETCH, false, 3}, {NOTICE, true, 3},
                 {LOAD, true, 3},    {FETCH, true, 3}, {LOAD, false, 60}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "path " << c.path << " ordered " << c.ordered << " rows " << c.rows);
        Reference<maptest::TableHandler> device(new maptest::TableHandler(9));
        std::vector<unsigned int> all;
        for (unsigned int id = 1; id <= c.rows; ++id) {
            kx::message rule = ruleAtDevice(id, c.rows, false);
            device->addObject(rule);
            all.push_back(id);
        }
        char descriptor[sizeof RULES_AT_DEVICE + 16];
        snprintf(descriptor, sizeof descriptor, RULES_AT_DEVICE, c.ordered ? " ordered:1," : "");
        Maps family(descriptor);
        ObjectMap* model = family[0]->getModel();
        Reference<maptest::EventLog> events(new maptest::EventLog);
        model->addListener(events);
        settle();
        Reference<IObject> old(model->find(2));
        ASSERT_TRUE(old);
        ASSERT_EQ(old->getCType(), family[1]);
        Reference<maptest::EventLog> form(new maptest::EventLog);
        model->addListener(old, form);
        events->take();

        kx::message marked = ruleAtDevice(2, c.rows, true);
        device->setObject(2, marked, c.path == NOTICE);
        if (c.path == LOAD)
            model->load(0);
        if (c.path == FETCH)
            model->refresh(old, 0);
        settle();

        IObject* now = model->find(2);
        ASSERT_TRUE(now);
        EXPECT_EQ(now->getCType(), family[2]);
        EXPECT_FALSE(old->hasID());
        EXPECT_EQ(form->take(), (std::vector<maptest::Seen>{{CONTAINER_REMOVED, 2, false}}));
        EXPECT_EQ(events->count(CONTAINER_REMOVED), 1u);
        unsigned int mark;
        memcpy(&mark, family[0]->slot("Kind")->valueIn(CType::recordOf(now)), sizeof mark);
        EXPECT_EQ(mark, 2u);
        EXPECT_EQ(*static_cast<string*>(family[2]->slot("Group")->valueIn(CType::recordOf(now))),
                  string("g"));
        EXPECT_EQ(shownAndRead(family[0]), all);
        std::vector<unsigned int> drops(all);
        drops.erase(drops.begin() + 1);
        EXPECT_EQ(shownAndRead(family[1]), drops);
        EXPECT_EQ(shownAndRead(family[2]), (std::vector<unsigned int>{2}));

        // A record of the same kind changes the new object in place.
        device->setObject(2, marked, true);
        settle();
        EXPECT_EQ(model->find(2), now);
        model->removeListener(old, form);
        model->removeListener(events);
    }
}

// A two-level family: the inheritor Sub is itself generic over Inner. A
// partial record names the kinds it changes; a level it leaves out stays
// the held object's. A record that changes the inner kind replaces the
// object as one that changes the outer kind does, and the new object keeps
// the values the record does not carry.
TEST_F(CMapTest, APartialRecordReplacesTheObjectOnTheInnerKindAsOnTheOuter) {
    std::string const twoLevels =
        subFamily(",{title:'Mark', inherit:'rule', typevalue:2, c:[{type:'string', name:'Mark', "
                  "id:'s6'}]}");
    kx::u32_id const INNER(5);
    struct Case {
        char const* what;
        int kind, inner; // -1: left out of the partial record
        int type;        // of the object held after it, in the family's order
        bool replaced;
        std::vector<unsigned int> rowsPerView; // Rule, Sub, Sub A, Sub B, Mark
    } const cases[] = {
        {"the inner kind only", -1, 2, 3, true, {1, 1, 0, 1, 0}},
        {"the same inner kind", -1, 1, 2, false, {1, 1, 1, 0, 0}},
        {"no kind", -1, -1, 2, false, {1, 1, 1, 0, 0}},
        {"the outer kind only, the same", 1, -1, 2, false, {1, 1, 1, 0, 0}},
        {"the outer kind only, another", 2, -1, 4, true, {1, 0, 0, 0, 1}},
        {"both kinds", 1, 2, 3, true, {1, 1, 0, 1, 0}},
        // An inner kind no inheritor of Sub takes is Sub's own.
        {"an unknown inner kind", -1, 9, 1, true, {1, 1, 0, 0, 0}},
        {"the outer kind and an unknown inner kind", 1, 9, 1, true, {1, 1, 0, 0, 0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Maps family(twoLevels);
        ASSERT_EQ(family.realized, (std::vector<bool>(5, true)));
        ObjectMap* model = family[0]->getModel();
        kx::message full = rowOfKind(1, 1);
        full.setU32(INNER, 1);
        full.setU32(kx::u32_id(3), 9);
        model->applyUpdate(full, false);
        Reference<IObject> held(model->find(1));
        ASSERT_EQ(held->getCType(), family[2]);

        kx::message partial;
        partial.setU32(kx::STD_ID, 1);
        if (c.kind >= 0)
            partial.setU32(KIND, static_cast<unsigned int>(c.kind));
        if (c.inner >= 0)
            partial.setU32(INNER, static_cast<unsigned int>(c.inner));
        model->applyUpdate(partial, false);
        IObject* now = model->find(1);
        ASSERT_TRUE(now);
        EXPECT_EQ(now->getCType(), family[c.type]);
        EXPECT_EQ(now != held.get(), c.replaced);
        std::vector<unsigned int> rows;
        for (unsigned int i = 0; i < 5; ++i)
            rows.push_back(static_cast<unsigned int>(ids(family[i]->tableModel()).size()));
        EXPECT_EQ(rows, c.rowsPerView);
        EXPECT_EQ(*static_cast<string*>(family[0]->slot("Name")->valueIn(CType::recordOf(now))),
                  string("r"));
        // What the object saves carries the inner kind the record named.
        kx::message saved;
        model->save(saved, now);
        if (c.inner >= 0) {
            EXPECT_EQ(static_cast<unsigned int>(c.inner), saved.getU32(INNER, 0));
        }
    }
    // A new object of an inner kind no inheritor takes is of the middle
    // level's own type.
    Maps family(twoLevels);
    kx::message record;
    record.setU32(KIND, 1);
    record.setU32(INNER, 9);
    Reference<IObject> made(family[0]->getObjectFactory()->create(record));
    EXPECT_EQ(made->getCType(), family[1]);
}

// Each level's model takes adds when the level or any level below it may
// add (its predicate passing); the answer is kept per level, and found
// again when the family below changes.
TEST_F(CMapTest, EachLevelsModelTakesAddsWhenALevelBelowItMayAdd) {
    char const* const levels = R"([
      {title:'Rule', path:[0x30,1], generic:'rule', typeon:'Kind', %s
       c:[{type:'number', name:'Kind', id:'u2'}]},
      {title:'Sub', inherit:'rule', typevalue:1, generic:'sub', typeon:'Inner', %s
       c:[{type:'number', name:'Inner', id:'u5'}]},
      {title:'Sub A', inherit:'sub', typevalue:1, %s c:[]},
      {title:'Mark', inherit:'rule', typevalue:2, nonaddable:1, c:[]}
    ])";
    char const* const NO = "nonaddable:1,";
    char const* const FAILS = "pred:{type:'board', value:'none'},";
    struct Case {
        char const *rule, *sub, *subA;
        std::vector<bool> adds; // Rule, Sub, Sub A, Mark
    } const cases[] = {
        {"", "", "", {true, true, true, false}},       {NO, NO, "", {true, true, true, false}},
        {NO, NO, NO, {false, false, false, false}},    {NO, "", NO, {true, true, false, false}},
        {NO, NO, FAILS, {false, false, false, false}}, {NO, FAILS, "", {true, false, false, false}},
    };
    for (Case const& c : cases) {
        char descriptor[1024];
        snprintf(descriptor, sizeof descriptor, levels, c.rule, c.sub, c.subA);
        SCOPED_TRACE(descriptor);
        Maps family(descriptor);
        std::vector<bool> adds;
        for (CMap* map : family.maps)
            adds.push_back(map->tableModel() && map->tableModel()->isAddEnabled());
        EXPECT_EQ(adds, c.adds);
    }
    // A level that joins later is counted by the models made after it.
    Maps family(std::string("[{title:'Rule', path:[0x30,1], generic:'rule', typeon:'Kind', ") + NO +
                " c:[{type:'number', name:'Kind', id:'u2'}]}]");
    EXPECT_FALSE(family[0]->tableModel()->isAddEnabled());
    {
        Maps later("[{title:'Drop', inherit:'rule', typevalue:1, c:[]}]");
        EXPECT_TRUE(family[0]->offersSubtypes());
    }
    EXPECT_FALSE(family[0]->offersSubtypes());
}

// A chain of levels, each generic over a kind field of its own and of kind
// 1 in its generic map's: level k's records carry K0 to Kk-1 as 1.
std::string chainOf(unsigned int levels) {
    std::string text = "[{title:'L0', path:[0x30,1], generic:'k0', typeon:'K0',"
                       " c:[{type:'number', name:'K0', id:'u10'}]}";
    for (unsigned int k = 1; k < levels; ++k) {
        char level[200];
        snprintf(level, sizeof level,
                 ",\n{title:'L%u', inherit:'k%u', typevalue:1, generic:'k%u', typeon:'K%u',"
                 " c:[{type:'number', name:'K%u', id:'u%x'}]}",
                 k, k - 1, k, k, k, 0x10 + k);
        text += level;
    }
    return text + "]";
}

// Every walk over a family recurses once a level: a family deeper than its
// limit is refused past it, as a loop is, and one at the limit works to its
// deepest level.
TEST_F(CMapTest, AFamilyDeeperThanItsLimitIsRefusedPastItAndWorksUpToIt) {
    unsigned int const levels = FAMILY_MAX_DEPTH + 3;
    LogCapture log;
    Maps chain(chainOf(levels));
    for (unsigned int k = 0; k < levels; ++k)
        EXPECT_EQ(chain.realized[k], k <= FAMILY_MAX_DEPTH) << k;
    EXPECT_TRUE(log.contains("deeper than")) << log.text();
    EXPECT_TRUE(log.contains("ASSERT in")) << log.text();

    CMap* deepest = chain[FAMILY_MAX_DEPTH];
    kx::message record;
    for (unsigned int k = 0; k < FAMILY_MAX_DEPTH; ++k)
        record.setU32(kx::u32_id(0x10 + k), 1);
    Reference<IObject> read(chain[0]->getObjectFactory()->create(record));
    EXPECT_EQ(read->getCType(), deepest);
    EXPECT_EQ(read->getSubtype().size(), 4u * FAMILY_MAX_DEPTH);
    ObjectMap* model = chain[0]->getModel();
    record.setU32(kx::STD_ID, 1);
    model->applyUpdate(record, false);
    EXPECT_EQ(ids(deepest->tableModel()), (std::vector<unsigned int>{1}));
    EXPECT_EQ(ids(chain[1]->tableModel()), (std::vector<unsigned int>{1}));
    EXPECT_EQ(choices(chain[FAMILY_MAX_DEPTH - 1]).size(), 2u);
    EXPECT_EQ(choices(chain[0]).size(), FAMILY_MAX_DEPTH + 1);
}

// The generic names are one registry for the process: a map of another
// descriptor set may inherit a generic map. Freed first, it leaves the
// family: the generic map's records, views and Add choices no longer meet
// it.
TEST_F(CMapTest, AnInheritorFreedBeforeItsGenericMapLeavesTheFamily) {
    Maps first(FAMILY);
    IObjectFactory* factory = first[0]->getObjectFactory();
    ObjectMap* model = first[0]->getModel();
    unsigned int logChoice = 0;
    {
        Maps second(R"([
          {title:'Log Rule', inherit:'rule', typevalue:3, generic:'log', typeon:'Level',
           c:[{type:'number', name:'Level', id:'u7'}]},
          {title:'Loud Rule', inherit:'log', typevalue:1, c:[]}
        ])");
        ASSERT_EQ(second.realized, (std::vector<bool>{true, true}));
        Reference<IObject> log(factory->create(rowOfKind(0, 3)));
        EXPECT_EQ(log->getCType(), second[0]);
        EXPECT_EQ(choices(first[0]), (std::vector<std::string>{"Rule", "Drop Rule", "Mark Rule",
                                                               "Log Rule", "Loud Rule"}));
        vector<pair<string, unsigned int>> out;
        factory->getSubtypes(out);
        logChoice = out[3].second;
    }
    EXPECT_EQ(first[0]->inheritors().size(), 2u);
    Reference<IObject> after(factory->create(rowOfKind(0, 3)));
    EXPECT_EQ(after->getCType(), first[0]);
    EXPECT_EQ(choices(first[0]), (std::vector<std::string>{"Rule", "Drop Rule", "Mark Rule"}));
    EXPECT_EQ(factory->createSubtype(logChoice), nullptr);
    model->applyUpdate(rowOfKind(1, 3), false);
    model->applyUpdate(rowOfKind(2, 1), false);
    EXPECT_EQ(model->find(1)->getCType(), first[0]);
    EXPECT_EQ(ids(first[1]->tableModel()), (std::vector<unsigned int>{2}));
}

} // namespace
