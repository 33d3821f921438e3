// Filtered maps over an object map: objects that start or stop passing as
// they change, events for ids the source does not hold, what is counted and
// listed, iterators made before a change, the source listener kept while any
// listener remains, and what is forwarded to the source; over an ordered
// map, the walk and the next object in the device's order.
#include "map_test_util.h"

#include "data/filtered_map.h"
#include "data/function_factory.h"
#include "gen/predicate.h"

using namespace maptest;

namespace {

unsigned int const TABLE = 12;
unsigned int const PATH[] = {0, TABLE, 0xFFFFFFFFu};

// Passes objects with an odd value.
class OddValue : public Predicate {
public:
    OddValue() : Predicate(PRED_OBJECT) {}
    bool test(void const* record) override {
        return static_cast<Item const*>(static_cast<IObject const*>(record))->value & 1;
    }
};

class FilteredMapTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        device = new TableHandler(TABLE);
        source = createObjectMap(makeItem, PATH, true, 0);
        filtered = createFilteredMap(source, &odd,
                                     createFunctionObjectFactory(makeItem, 0xFFFFFFFFu), true);
        model = static_cast<IMapModel*>(filtered->cast(MAP_MODEL_ID));
        events = new EventLog;
        for (unsigned int id = 1; id <= 4; ++id)
            update(id, id);
    }
    void TearDown() override {
        model = nullptr;
        filtered = nullptr;
        source = nullptr;
        device = nullptr;
        MapTest::TearDown();
    }
    void update(unsigned int id, unsigned int value) {
        kx::message r = record("x", value);
        r.setU32(kx::STD_ID, id);
        source->applyUpdate(r, false);
    }
    std::vector<unsigned int> ids() {
        vector<unsigned int> v;
        filtered->getIDs(v);
        return std::vector<unsigned int>(v.begin(), v.end());
    }

    OddValue odd;
    Reference<TableHandler> device;
    Reference<ObjectMap> source;
    Reference<IGenericMap> filtered;
    IMapModel* model = nullptr;
    Reference<EventLog> events;
};

TEST_F(FilteredMapTest, ObjectsComeAndGoAsTheyStartOrStopPassing) {
    model->addListener(events);
    struct Step {
        unsigned int id;
        unsigned int value;
        Seen seen;
    } steps[] = {
        {1, 2, {CONTAINER_REMOVED, 1, false}}, // stops passing
        {1, 3, {CONTAINER_CHANGED, 1, false}}, // passes again
        {9, 4, {CONTAINER_REMOVED, 9, false}}, // added, not passing
        {7, 5, {CONTAINER_ADDED, 7, false}},   // added, passing
    };
    for (Step const& s : steps) {
        update(s.id, s.value);
        EXPECT_EQ(std::vector<Seen>{s.seen}, events->take()) << s.id << "=" << s.value;
    }
    // Removals and whole-table changes pass as they are.
    source->clear();
    EXPECT_EQ((std::vector<Seen>{{CONTAINER_ALL_CHANGED, NO_EVENT_ARG, false}}), events->take());
    // An added event for an id the source does not hold is dropped.
    Reference<Item> stray(new Item);
    stray->setID(55);
    source->addLocal(55, stray);
    EXPECT_TRUE(events->take().empty());
    model->removeListener(events);
}

TEST_F(FilteredMapTest, ListsPassingIdsButCountsTheSource) {
    EXPECT_EQ((std::vector<unsigned int>{1, 3}), ids());
    EXPECT_EQ(4u, model->getTotal());
    EXPECT_EQ(source->find(3), model->find(3));
    EXPECT_EQ(nullptr, model->find(2));
    EXPECT_EQ(nullptr, filtered->getOrCreate(2));
    EXPECT_EQ(nullptr, filtered->getOrCreate(6)); // made in the source, value 0
    EXPECT_NE(nullptr, source->find(6));

    Reference<MapIterator> walk(model->createIterator());
    update(1, 8);
    EXPECT_EQ(source->find(3), walk->next());
    EXPECT_EQ(nullptr, walk->next());
    update(1, 9);
    walk->reset();
    EXPECT_EQ(source->find(1), walk->next());
}

TEST_F(FilteredMapTest, TheSourceIsWatchedWhileAnyListenerRemains) {
    source->open(false);
    settle();
    Reference<EventLog> second(new EventLog);
    model->addListener(events);
    model->addListener(second);
    settle();
    EXPECT_EQ(1u, device->count(kx::CMD_SUBSCRIBE));
    model->removeListener(events);
    settle();
    EXPECT_EQ(0u, device->count(kx::CMD_UNSUBSCRIBE));
    second->take(); // the load dropped what the empty device lacks
    update(3, 5);
    EXPECT_EQ(1u, second->take().size());
    model->removeListener(second);
    settle();
    EXPECT_EQ(1u, device->count(kx::CMD_UNSUBSCRIBE));
}

TEST_F(FilteredMapTest, ForwardsCommandsAndKeepsItsOwnFactory) {
    EXPECT_EQ(static_cast<void*>(source.get()), filtered->cast(OBJECT_MAP_ID));
    EXPECT_TRUE(source->isAddEnabled());
    EXPECT_TRUE(filtered->isAddEnabled());
    Reference<IGenericMap> fixed(
        createFilteredMap(source, &odd, createFunctionObjectFactory(makeItem, 0xFFFFFFFFu), false));
    EXPECT_FALSE(fixed->isAddEnabled());
    EXPECT_FALSE(fixed->isRemoveEnabled());
    EXPECT_EQ(source->getProviderName(), fixed->getProviderName());

    Reference<IObject> made(filtered->createObject(record("new", 1), 40));
    EXPECT_EQ(static_cast<IObjectOwner*>(source.get()), made->getOwner());
    EXPECT_EQ(40u, made->getID());
    EXPECT_EQ(nullptr, source->find(40));

    Reference<ResultLog> done(new ResultLog);
    filtered->commit(source->find(1), done);
    settle();
    EXPECT_EQ(1u, device->count(kx::CMD_SETOBJ));
}

// Over an ordered map the filtered view keeps the device's order: its walk
// (a table's reload) and its next object (where a table places a changed
// row) skip the objects filtered out instead of stopping at them.
TEST_F(FilteredMapTest, OverAnOrderedMapWalksAndStepsInTheDevicesOrder) {
    static unsigned int const ORDERED_PATH[] = {0, 13, 0xFFFFFFFFu};
    Reference<ObjectMap> ordered(createOrderedObjectMap(makeItem, ORDERED_PATH, true, true, 0));
    for (unsigned int id = 1; id <= 6; ++id) {
        kx::message r = record("x", id);
        r.setU32(kx::STD_ID, id);
        ordered->applyUpdate(r, false);
    }
    // The device's order 5 2 3 6 1 4: the odd ones 5 3 1.
    unsigned int const order[] = {5, 2, 3, 6, 1, 4};
    for (unsigned int i = 1; i < 6; ++i)
        ordered->placeAfter(ordered->find(order[i]), order[i - 1]);
    Reference<IGenericMap> odds(
        createFilteredMap(ordered, &odd, createFunctionObjectFactory(makeItem, 0xFFFFFFFFu), true));
    IMapModel* view = static_cast<IMapModel*>(odds->cast(MAP_MODEL_ID));
    std::vector<unsigned int> walked;
    Reference<MapIterator> walk(view->createIterator());
    while (IObject* object = walk->next())
        walked.push_back(object->getID());
    EXPECT_EQ((std::vector<unsigned int>{5, 3, 1}), walked);
    struct Step {
        unsigned int from, next;
    } const steps[] = {{5, 3}, {3, 1}, {1, NO_OBJECT_ID}, {2, 3}, {4, NO_OBJECT_ID}};
    for (Step const& step : steps)
        EXPECT_EQ(step.next, view->nextID(ordered->find(step.from))) << "after " << step.from;
}

} // namespace
