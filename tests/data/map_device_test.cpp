// Object maps end to end against the simulated device's table: logged in over
// the secure session, loads through both continuation forms, the next batch
// asked for while one is taken, 49 against 50 records per batch, notifications with the credit
// top-up, writes that the device takes or refuses, a load whose continuation vanishes, ordered
// tables with moves, and one map shared by two users of a path.
#include "map_test_util.h"

#include "devsim/core/table_service.h"
#include "data/object_budget.h"
#include "data/placement_hint.h"
#include "link/connection.h"

#include <gtest/gtest.h>

using namespace maptest;

namespace {

// The hostile-load test places its tables at 24 with 2 + k, so they never share this path.
unsigned int const PATH[] = {24, 1, 0xFFFFFFFFu};

class MapDeviceTest : public MapTest {
protected:
    // Builds a simulated device with one user whose policy has every bit set and one table, makes
    // its link the current connection, then logs in over it.
    void start(devsim::TableConfig const& config) {
        devsim::DeviceConfig device;
        device.user = "admin";
        device.password = "pw";
        device.identity.policy = 0xFFFFFFFFu;
        link = new linktest::DeviceLink(device);
        table = new devsim::TableService(config);
        link->device.addService(table);
        setCurrentConnection(link);
        getLooper()->getProxy();
        releaseLogin(); // a real login this time, not the adopted one
        {
            linktest::LogCapture quiet;
            // The login exchange only completes once pump() carries it across the link, so
            // isLoggedIn is checked after.
            getLogin()->login("admin", "pw", nullptr);
            pump();
        }
        ASSERT_TRUE(getLogin()->isLoggedIn());
        events = new EventLog;
    }
    // The map is dropped first, before the login, looper and connection it sends through.
    void TearDown() override {
        map = nullptr;
        releaseLogin();
        releaseLooper();
        releaseConnection();
        link = nullptr;
        MapTest::TearDown();
    }
    // Carries the bytes both ways until both sides are quiet.
    void pump() {
        // At most 8 rounds, so a device that never goes quiet cannot keep the test looping; a
        // closed link stops it at once.
        for (int i = 0; i < 8 && !link->closed; ++i)
            link->pump();
    }
    void open(ObjectMap* m) {
        map = m;
        map->open(false);
        // The listener is added before pump() carries the load, so the load's events are all seen.
        map->addListener(events);
        pump();
    }
    std::vector<unsigned int> orderedIds() {
        vector<unsigned int> v;
        map->asObjectLookup()->getOrderedIDs(v);
        return std::vector<unsigned int>(v.begin(), v.end());
    }

    Reference<linktest::DeviceLink> link;
    devsim::TableService* table = nullptr; // owned by the device session
    Reference<EventLog> events;
    Reference<ObjectMap> map;
};

TEST_F(MapDeviceTest, LoadsThroughBothContinuationForms) {
    // Each pass builds a new link, table and map; TearDown and SetUp at the end of the body reset
    // the fixture for the next pass.
    for (bool context : {false, true}) {
        devsim::TableConfig config;
        config.objects = 130;
        config.contextContinuation = context;
        start(config);
        open(createObjectMap(makeItem, PATH, true, 0));
        vector<unsigned int> ids;
        map->getIDs(ids);
        EXPECT_EQ(130u, ids.size()) << context;
        // 130 objects come in pages of 50, 50 and 30, one GETALL each.
        EXPECT_EQ(3u, table->requestsOf(kx::CMD_GETALL)) << context;
        EXPECT_EQ(130u, map->getTotal());
        EXPECT_EQ(string("obj77"), item(map->find(77))->name);
        EXPECT_EQ(2u, events->count(CONTAINER_ALL_CHANGED)) << "two batches of 50";
        EXPECT_EQ(30u, events->count(CONTAINER_ADDED)) << "and one of 30, told object by object";
        TearDown();
        SetUp();
    }
}

// Whether the program had a request on its way to the device as each object
// was made.
linktest::DeviceLink* g_watchedLink = nullptr;
std::vector<bool> g_askedWhenMade;

// Records, for each object made, whether the link already held an outgoing request at that moment.
void* makeItemWatchingTheLink(kx::message const& record) {
    g_askedWhenMade.push_back(!g_watchedLink->outputBuffer().empty());
    return makeItem(record);
}

TEST_F(MapDeviceTest, TheNextBatchIsAskedForWhileABatchIsTaken) {
    devsim::TableConfig config;
    config.objects = 130; // batches of 50, 50 and 30
    start(config);
    g_watchedLink = link.get();
    g_askedWhenMade.clear();
    open(createObjectMap(makeItemWatchingTheLink, PATH, true, 0));
    g_watchedLink = nullptr;
    ASSERT_EQ(130u, g_askedWhenMade.size());
    // A batch told in one event asks for the next once its first object is
    // in; the last batch asks for nothing.
    for (unsigned int i = 0; i < 130; ++i)
        EXPECT_EQ(i < 100 && i % 50 != 0, g_askedWhenMade[i]) << "object " << i;
    EXPECT_EQ(3u, table->requestsOf(kx::CMD_GETALL));
    EXPECT_EQ(2u, events->count(CONTAINER_ALL_CHANGED));
}

TEST_F(MapDeviceTest, FortyNineRecordsABatchTellEachObject) {
    devsim::TableConfig config;
    config.objects = 98;
    config.batch = 49;
    start(config);
    open(createObjectMap(makeItem, PATH, true, 0));
    // Batches of 49 are told object by object, never as a whole-table change.
    EXPECT_EQ(98u, events->count(CONTAINER_ADDED));
    EXPECT_EQ(0u, events->count(CONTAINER_ALL_CHANGED));
    // Index 48, the first batch's last event, has its flag false; index 47, just before it, has it
    // true.
    EXPECT_FALSE(events->seen[48].flag);
    EXPECT_TRUE(events->seen[47].flag);
}

TEST_F(MapDeviceTest, NoticesSpendCreditAndTheMapTopsItUp) {
    devsim::TableConfig config;
    config.objects = 10;
    config.notifyBatch = 100;
    start(config);
    open(createObjectMap(makeItem, PATH, true, 0));
    events->take();
    for (unsigned int round = 0; round < 60; ++round)
        for (unsigned int id = 1; id <= 10; ++id)
            table->setValue(id, 1000 + round, false);
    table->flush(); // six notices of 100 records
    pump();
    EXPECT_EQ(std::vector<unsigned int>{600}, table->grants())
        << "after 600 records 400 remain: the map grants 600";
    // Credit returns to 1000 after the single grant of 600; item 3 ends at 1000 + 59, the last
    // round.
    EXPECT_EQ(1000, table->credit());
    EXPECT_EQ(1059u, item(map->find(3))->value);
    EXPECT_EQ(6u, events->count(CONTAINER_ALL_CHANGED)) << "batches of 100 are told whole";
}

TEST_F(MapDeviceTest, WritesThatTheDeviceTakesOrRefuses) {
    devsim::TableConfig config;
    config.objects = 3;
    start(config);
    open(createObjectMap(makeItem, PATH, true, 0));
    Reference<ResultLog> done(new ResultLog);

    Item* one = item(map->find(1));
    one->name = "first";
    // One change, one add and one remove are sent together; the add gets the device's next id, 4,
    // leaving ids 1, 3 and 4.
    map->commit(one, done);
    Reference<Item> fresh(new Item);
    fresh->name = "fourth";
    map->commit(fresh, done);
    map->remove(map->find(2), done);
    pump();
    EXPECT_EQ((std::vector<bool>{false, false, false}), done->failed);
    EXPECT_EQ("first", table->nameOf(1));
    EXPECT_EQ(4u, fresh->getID());
    EXPECT_FALSE(table->has(2));
    vector<unsigned int> ids;
    map->getIDs(ids);
    EXPECT_EQ(3u, ids.size());
    // The notice of an add leaves before its reply, with the device's total
    // that counts the new object already.
    Reference<Item> extra(new Item);
    extra->name = "extra";
    map->commit(extra, done);
    pump();
    // Total 4: objects 1, 3, 4 and the extra.
    EXPECT_EQ(4u, map->getTotal());

    table->config().refuseWrites = true;
    unsigned int loads = table->requestsOf(kx::CMD_GETALL);
    one->name = "refused";
    map->commit(one, done);
    map->remove(map->find(3), done);
    Reference<Item> another(new Item);
    another->name = "fifth";
    map->commit(another, done);
    pump();
    // The four writes before all succeeded; the three sent while writes are refused each fail.
    EXPECT_EQ((std::vector<bool>{false, false, false, false, true, true, true}), done->failed);
    EXPECT_EQ(loads + 3, table->requestsOf(kx::CMD_GETALL)) << "each failure reloads";
    EXPECT_EQ((std::vector<std::string>{"Couldn't change refused - write refused (9)",
                                        "Couldn't remove obj3 - write refused (9)",
                                        "Couldn't add fifth - write refused (9)"}),
              BoxCapture::boxes());
    // The reload that follows the refused change brings back the device's name for object 1.
    EXPECT_EQ(string("first"), item(map->find(1))->name) << "the reload undid the local edit";
}

// A command the device's policies deny: the map offers it no more, and the
// device refuses it when sent anyway.
TEST_F(MapDeviceTest, DeniedCommandsAreOffAndRefused) {
    devsim::TableConfig config;
    config.objects = 3;
    config.denied = {kx::CMD_ADDOBJ};
    start(config);
    open(createObjectMap(makeItem, PATH, true, 0));
    // The denied add is off while remove stays on; a commit of a new object is still sent and
    // fails, leaving the table at 3.
    EXPECT_FALSE(map->canAdd());
    EXPECT_TRUE(map->canRemove());
    Reference<ResultLog> done(new ResultLog);
    Reference<Item> fresh(new Item);
    fresh->name = "fourth";
    map->commit(fresh, done);
    pump();
    EXPECT_EQ(std::vector<bool>{true}, done->failed);
    EXPECT_EQ(3u, table->size());
    std::vector<std::string> args = {"--table-deny", "remove", "--table-deny", "drop"};
    std::string error;
    bool wanted = false;
    devsim::TableConfig read;
    // Parsing stops at the unknown value "drop": the "remove" before it is already in `denied`,
    // and the call returns false with the error text.
    EXPECT_FALSE(devsim::takeTableOptions(args, read, wanted, error));
    EXPECT_EQ(std::vector<unsigned int>{kx::CMD_REMOVEOBJ}, read.denied);
    EXPECT_EQ("bad value for --table-deny: drop", error);
}

TEST_F(MapDeviceTest, AVanishedContinuationRestartsTheLoad) {
    devsim::TableConfig config;
    config.objects = 130;
    start(config);
    struct Vanish : EventListener {
        devsim::TableService* table;
        bool done = false;
        // Removes object 51 from the table on the first reply seen, so the load's continuation
        // points at an object that is gone.
        void onEvent(IBase*) override {
            if (!done)
                table->removeObject(51), done = true;
        }
    };
    Reference<Vanish> vanish(new Vanish);
    vanish->table = table;
    ObjectMap* m = createObjectMap(makeItem, PATH, true, 0);
    m->setReplyObserver(vanish);
    open(m);
    vector<unsigned int> ids;
    map->getIDs(ids);
    EXPECT_EQ(129u, ids.size());
    EXPECT_EQ(nullptr, map->find(51));
    EXPECT_EQ(5u, table->requestsOf(kx::CMD_GETALL)) << "1 page, the refused one, then 3 again";
    EXPECT_TRUE(map->getStatus(nullptr).empty());
}

// A budget smaller than the table: the load stops with the status that
// says why, and the table gives its objects' bytes back.
TEST_F(MapDeviceTest, ALoadStopsAtTheMemoryBudget) {
    devsim::TableConfig config;
    config.objects = 100;
    start(config);
    unsigned long long heldBefore = objectBytesHeld();
    // Set before open, so the load runs under this budget; reset to 0 right after.
    setObjectBudget(2 * 1024); // smaller than the 100 objects
    open(createObjectMap(makeItem, PATH, true, 0));
    setObjectBudget(0);
    vector<unsigned int> ids;
    map->getIDs(ids);
    EXPECT_TRUE(ids.empty());
    // Every byte the stopped load held is given back.
    EXPECT_EQ(heldBefore, objectBytesHeld());
    EXPECT_EQ(std::string("ERROR: not enough memory for more objects"),
              map->getStatus(nullptr).c_str());
}

TEST_F(MapDeviceTest, AHostileLoadEndsWithAnErrorInsteadOfRunningOn) {
    using devsim::HostileLoad;
    char const* const noProgress = "ERROR: the device repeated part of the load";
    char const* const noMemory = "ERROR: not enough memory for more objects";
    unsigned int const budget = 64 * 1024; // about 20 batches of objects
    struct Case {
        char const* what;
        HostileLoad mode;
        bool context;
        unsigned int maxObjects;
        unsigned int budget; // 0: the machine's
        unsigned int loads;  // 0: more than one
        unsigned int objects;
        char const* status;
        unsigned int code;
    } const cases[] = {
        {"the same id", HostileLoad::repeat, false, 0, 0, 2, 50, noProgress, kx::ERROR_FAILED},
        {"the same context", HostileLoad::repeat, true, 0, 0, 2, 50, noProgress, kx::ERROR_FAILED},
        {"new ids, the same objects", HostileLoad::stale, false, 0, 0, 2, 50, noProgress,
         kx::ERROR_FAILED},
        {"new contexts, the same objects", HostileLoad::stale, true, 0, 0, 2, 50, noProgress,
         kx::ERROR_FAILED},
        {"new objects past the limit", HostileLoad::endless, false, 120, 0, 3, 120,
         "too many objects", kx::ERROR_TOOMANY},
        {"new objects past a limit without a text", HostileLoad::endless, true, 120, 0, 3, 120,
         "ERROR: the device sent more than 120 objects", kx::ERROR_TOOMANY},
        {"new objects until the budget is spent", HostileLoad::endless, false, 0, budget, 0, 0,
         noMemory, kx::ERROR_TOOBIG},
        {"new contexts until the budget is spent", HostileLoad::endless, true, 0, budget, 0, 0,
         noMemory, kx::ERROR_TOOBIG},
    };
    start(devsim::TableConfig());
    unsigned int const count = sizeof cases / sizeof cases[0];
    // Static, with one row per pass, so each map's path array stays in place for the whole test
    // run.
    static unsigned int paths[2 * count][3];
    for (unsigned int k = 0; k < 2 * count; ++k) {
        Case const& c = cases[k % count];
        // The first 8 passes use plain maps and the next 8 ordered ones over the same cases.
        bool ordered = k >= count;
        SCOPED_TRACE(std::string(c.what) + (ordered ? ", ordered" : ""));
        // One table a case, each at a path of its own, behind one login.
        unsigned int const* path = paths[k];
        paths[k][0] = 24, paths[k][1] = 2 + k, paths[k][2] = 0xFFFFFFFFu;
        devsim::TableConfig config;
        config.path = {24, 2 + k};
        config.objects = 100;
        config.hostile = c.mode;
        config.contextContinuation = c.context;
        config.ordered = ordered;
        devsim::TableService* hostile = new devsim::TableService(config);
        link->device.addService(hostile);
        unsigned long long heldBefore = objectBytesHeld();
        setObjectBudget(c.budget);
        Reference<EventLog> errors(new EventLog);
        events = new EventLog;
        ObjectMap* m = ordered ? createOrderedObjectMap(makeItem, path, true, true, 0)
                               : createObjectMap(makeItem, path, true, 0);
        // Texts starting with 'E' are the map's own: an empty text makes the map write it, as in
        // "ERROR: the device sent more than 120 objects", while "too many objects" is reported as
        // given.
        m->setMaxObjects(c.maxObjects, c.status[0] == 'E' ? "" : c.status);
        m->addErrorListener(errors);
        open(m);
        setObjectBudget(0);
        // The batch that stops the load asks for no other.
        unsigned int loads = hostile->requestsOf(kx::CMD_GETALL);
        if (c.loads != 0) {
            EXPECT_EQ(c.loads, loads);
        } else {
            EXPECT_LT(1u, loads) << "the budget ran out in the middle of the load";
        }
        pump();
        // Pumping again sends no further GETALL: the load has stopped, not stalled.
        EXPECT_EQ(loads, hostile->requestsOf(kx::CMD_GETALL));
        if (c.budget != 0) {
            EXPECT_EQ(heldBefore, objectBytesHeld()) << "the objects' bytes went back";
        }
        vector<unsigned int> ids;
        map->getIDs(ids);
        EXPECT_EQ(c.objects, ids.size());
        EXPECT_EQ(std::string(c.status), map->getStatus(nullptr).c_str());
        // Exactly one error event, with the case's code as its argument.
        EXPECT_EQ((std::vector<Seen>{{CONTAINER_ERROR, c.code, false}}), errors->seen);
        EXPECT_EQ(CONTAINER_ALL_CHANGED, events->seen.back().kind) << "the last batch is closed";
        map->removeErrorListener(errors);
        // Dropped before the next pass builds its own map.
        map = nullptr;
    }
}

TEST_F(MapDeviceTest, OrderedTablesKeepTheDeviceOrderThroughMoves) {
    devsim::TableConfig config;
    config.objects = 5;
    config.ordered = true;
    start(config);
    open(createOrderedObjectMap(makeItem, PATH, true, true, 0));
    EXPECT_EQ((std::vector<unsigned int>{1, 2, 3, 4, 5}), orderedIds());
    EXPECT_TRUE(map->canMove());
    events->take();

    Reference<ResultLog> done(new ResultLog);
    // The second argument names the object to go before: 5 goes before 2, giving 1 5 2 3 4, with 5
    // at index 1.
    map->move(map->find(5), 2, done);
    pump();
    EXPECT_EQ(std::vector<bool>{false}, done->failed);
    EXPECT_EQ((std::vector<unsigned int>{1, 5, 2, 3, 4}), table->order());
    EXPECT_EQ(table->order(), orderedIds());
    EXPECT_EQ(1u, map->getIndex(map->find(5)));
    EXPECT_LE(1u, events->count(CONTAINER_MOVED));

    map->move(map->find(1), 0xFFFFFFFFu, done); // to the end
    Reference<Item> fresh(new Item);
    fresh->name = "before three";
    // The new object, given id 6, lands before 3, while the move above sends 1 to the end: 5 2 6 3
    // 4 1.
    setPlacementHint(fresh, 3);
    map->commit(fresh, done);
    pump();
    EXPECT_EQ((std::vector<unsigned int>{5, 2, 6, 3, 4, 1}), table->order());
    EXPECT_EQ(table->order(), orderedIds());

    table->config().refuseWrites = true;
    // The refused move leaves the map's order equal to the device's.
    map->move(map->find(4), 5, done);
    pump();
    EXPECT_TRUE(done->failed.back());
    EXPECT_EQ(std::vector<std::string>{"Couldn't move obj4 - write refused (9)"},
              BoxCapture::boxes());
    EXPECT_EQ(table->order(), orderedIds());
}

TEST_F(MapDeviceTest, TwoUsersOfAPathShareOneMap) {
    devsim::TableConfig config;
    config.objects = 20;
    start(config);
    open(createObjectMap(makeItem, PATH, true, 0));
    // Looking up the same path returns the map already open, so both users share its one
    // subscription.
    ObjectMap* shared = getObjectMap(PATH);
    ASSERT_EQ(map.get(), shared);
    Reference<EventLog> second(new EventLog);
    shared->addListener(second);
    table->setValue(4, 44);
    pump();
    EXPECT_EQ(1u, second->count(CONTAINER_CHANGED));
    EXPECT_EQ(1u, table->requestsOf(kx::CMD_SUBSCRIBE)) << "one subscription for both";
    shared->removeListener(second);
}

} // namespace

namespace {

TEST_F(MapDeviceTest, TableTicksGrowTheCounterByVaryingStepsAndNotify) {
    devsim::TableConfig config;
    config.objects = 5;
    start(config);
    open(createObjectMap(makeItem, PATH, true, 0));
    // The table's first id is taken as the counter that tick() changes.
    unsigned int counter = table->order().front();
    unsigned int last = table->valueOf(counter);
    std::vector<unsigned int> others;
    for (unsigned int id : table->order())
        others.push_back(id == counter ? 0 : table->valueOf(id));
    std::vector<unsigned int> steps;
    unsigned int before = events->count(CONTAINER_CHANGED);
    for (int i = 0; i < 4; ++i) {
        table->tick();
        pump();
        unsigned int now = table->valueOf(counter);
        steps.push_back(now - last);
        last = now;
    }
    EXPECT_EQ(before + 4, events->count(CONTAINER_CHANGED));
    for (unsigned int step : steps)
        EXPECT_GT(step, 0u);
    // Consecutive steps differ, so a tick does not add a fixed amount.
    EXPECT_NE(steps[0], steps[1]);
    EXPECT_NE(steps[1], steps[2]);
    std::vector<unsigned int> after;
    for (unsigned int id : table->order())
        after.push_back(id == counter ? 0 : table->valueOf(id));
    EXPECT_EQ(others, after) << "only the counter moves";
}

TEST(TableRecords, ARemarkedShareCarriesCommentsErrorLinesAndTheDisabledFlag) {
    devsim::TableConfig config;
    config.objects = 30;
    config.batch = 30;
    // 10 percent of 30 objects gives 3; ids 1 to 9 are 3 per object...
    config.remarkedPercent = 10; // ids 1 to 9 of 1 to 30
    devsim::TableService table(config);
    kx::message page = table.getAll(kx::message());
    vector<vector<unsigned char>> const& records = page.getMessageArrayRef(kx::STD_OBJS);
    ASSERT_EQ(30u, records.size());
    unsigned int remarked = 0, disabled = 0;
    for (unsigned int i = 0; i < records.size(); ++i) {
        kx::message record;
        ASSERT_TRUE(record.unflatten(records[i].data(), records[i].size()));
        unsigned int id = record.getU32(kx::STD_ID, 0);
        string comment = record.getString(kx::STD_DESCR);
        unsigned int lines = record.countStringArray(devsim::TABLE_ERROR_LINES_KEY);
        if (id >= 10) {
            EXPECT_TRUE(comment.empty()) << id;
            EXPECT_EQ(0u, lines) << id;
            EXPECT_FALSE(record.hasBool(devsim::TABLE_DISABLED_KEY)) << id;
            continue;
        }
        ++remarked;
        EXPECT_EQ("note on obj" + std::to_string(id), std::string(comment.c_str()));
        // Remarked objects carry "note on obj" plus the id, two error lines for even ids and one
        // for odd, and the disabled flag on 3, 6 and 9.
        EXPECT_EQ(id % 2 == 0 ? 2u : 1u, lines) << id;
        disabled += record.getBool(devsim::TABLE_DISABLED_KEY) ? 1 : 0;
    }
    EXPECT_EQ(9u, remarked);
    EXPECT_EQ(3u, disabled); // 3, 6, 9

    // A share over 100 percent is rejected.
    std::vector<std::string> args = {"--table-remarked", "101"};
    bool wanted = false;
    std::string error;
    EXPECT_FALSE(devsim::takeTableOptions(args, config, wanted, error));
}

TEST(TableOptions, TickTakesMilliseconds) {
    const struct {
        std::vector<std::string> args;
        bool ok;
        unsigned int tickMs;
    } cases[] = {
        {{"--table-tick", "250"}, true, 250},
        {{"--table-tick", "0"}, false, 0},
        {{"--table-tick", "x"}, false, 0},
        {{"--table-tick"}, false, 0},
    };
    for (auto const& c : cases) {
        std::vector<std::string> args = c.args;
        devsim::TableConfig config;
        bool wanted = false;
        std::string error;
        EXPECT_EQ(c.ok, devsim::takeTableOptions(args, config, wanted, error)) << c.args[0];
        if (c.ok)
            EXPECT_EQ(c.tickMs, config.tickMs);
        else
            EXPECT_FALSE(error.empty());
    }
}

} // namespace
