// Object maps against an in-process table: paged loads and their events,
// batch sizes, removals at the end of a load, load errors and restarts, the
// subscription with notifications and credit, writes that succeed and fail,
// policies that fail, lookups, shared maps, and replies that come late.
#include "table_map_fixture.h"

#include "data/object_budget.h"
#include "data/command_table.h"
#include "data/function_factory.h"
#include "uik/provider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace maptest;

namespace {

// Each test uses the objects that TableMapTest sets up (map, device, events, errors, clock) and
// starts from a fresh map of PATH over a fresh in-process table.
class ObjectMapTest : public TableMapTest {};

// The expected continuations 20 and 39, with page ends at indexes 18, 37 and 44, mean each full
// page tells 19 objects: ids 1-19, then 20-38, then 39-45. The id a page ends on is asked for
// again as the start of the next page.
TEST_F(ObjectMapTest, LoadsPageByPageAfterThePoliciesAndTellsEachBatch) {
    fill(45);
    map->open(false);
    map->addListener(events);
    EXPECT_EQ(0u, device->count(kx::CMD_GETALL)) << "nothing before the policies are in";
    // No load request goes out until after settle. open and addListener alone send no CMD_GETALL.
    settle();
    ASSERT_EQ(45u, ids().size());
    std::vector<kx::message> loads = getAlls();
    ASSERT_EQ(3u, loads.size());
    // The first request starts from the table's beginning, so it carries no continuation id. Later
    // requests name the id their page ends on.
    EXPECT_FALSE(loads[0].hasU32(kx::STD_GETALLID));
    EXPECT_EQ(20u, loads[1].getU32(kx::STD_GETALLID));
    EXPECT_EQ(39u, loads[2].getU32(kx::STD_GETALLID));
    EXPECT_EQ(5u, loads[0].getU32(kx::STD_REFRESHFILTER));
    EXPECT_EQ(1u, device->count(kx::CMD_SUBSCRIBE));
    std::vector<Seen> seen = events->take();
    ASSERT_EQ(45u, seen.size());
    // The flag is true for every object except the last of each page, so a listener can tell where
    // each batch closes.
    for (unsigned int i = 0; i < 45; ++i) {
        bool lastOfPage = i == 18 || i == 37 || i == 44;
        EXPECT_EQ((Seen{CONTAINER_ADDED, i + 1, !lastOfPage}), seen[i]) << i;
    }
    EXPECT_EQ(string("n7"), item(map->find(7))->name);
    // find hands out the map's own objects. Their owner is the map itself, not a copy.
    EXPECT_EQ(map.get(), static_cast<ObjectMap*>(map->find(7)->getOwner())) << "the map owns them";
    EXPECT_TRUE(map->isReady());
    EXPECT_TRUE(map->canGetAll());
}

// With onePage set, the device answers each load in a single reply, so a whole load arrives as one
// batch.
TEST_F(ObjectMapTest, FortyNineRecordsTellEachFiftyTellAllChanged) {
    device->onePage = true;
    fill(49);
    watch();
    std::vector<Seen> seen = events->take();
    ASSERT_EQ(49u, seen.size());
    // Of the 49 add events, all but the last carry the flag, and the last (index 48) closes the
    // batch.
    EXPECT_TRUE(seen[47].flag);
    EXPECT_FALSE(seen[48].flag);

    fill(50); // ids 50 to 99, each told to the map by its own notice
    events->take();
    // This load brings back all 99 records in one reply, which puts the batch past the count where
    // each record is told. Listeners get a single CONTAINER_ALL_CHANGED with NO_EVENT_ARG instead.
    map->load(0);
    settle();
    std::vector<Seen> batch = events->take();
    ASSERT_EQ(1u, batch.size()) << "a batch of 99 records gives one event";
    EXPECT_EQ((Seen{CONTAINER_ALL_CHANGED, NO_EVENT_ARG, false}), batch[0]);
    EXPECT_EQ(99u, ids().size());
}

// What the map answers for appendedFrom while each batch's all-changed
// event is told.
class AppendLog : public EventListener {
public:
    // Keeps a plain pointer to the map, so it is only used while the test keeps the map alive.
    explicit AppendLog(ObjectMap* map) : m_map(map) {}
    void onEvent(IBase* event) override {
        // Only whole-batch events are recorded. Single adds, changes and removals are passed over.
        if (asContainerEvent(event)->getKind() != CONTAINER_ALL_CHANGED)
            return;
        unsigned int from = m_map->appendedFrom();
        seen.push_back(from);
        if (from == NO_OBJECT_ID)
            return;
        // The walk from there meets the batch's objects, in id order.
        Reference<MapIterator> walk(m_map->createIteratorFrom(from));
        unsigned int expect = from;
        while (IObject* object = walk->next())
            EXPECT_EQ(expect++, m_map->getID(object));
        // Each batch that serve() builds holds exactly 60 consecutive ids, so a walk from `from`
        // must end at from + 60. Example: from 200 walks 200..259.
        EXPECT_EQ(from + 60, expect);
    }
    std::vector<unsigned int> seen;

private:
    ObjectMap* m_map;
};

// The four cases run in order on one map. 100-159 go into an empty map (appended from 100), then
// 200-259 sit above every held id (from 200). Then 10-69 lie below held ids, and the same ids
// again only change objects in place (both NO_OBJECT_ID).
TEST_F(ObjectMapTest, ABatchTellsWhereItAppendedOnlyWhenItAddedAfterEverything) {
    device->onePage = true;
    auto serve = [this](unsigned int from) {
        // Only the records of the current case are served, so each load brings exactly the 60 ids
        // starting at `from`.
        device->extraLoadRecords.clear();
        for (unsigned int id = from; id < from + 60; ++id) {
            kx::message r = record("x", id);
            r.setU32(kx::STD_ID, id);
            device->extraLoadRecords.push_back(r);
        }
    };
    Reference<AppendLog> log(new AppendLog(map));
    map->addListener(log);
    struct Case {
        unsigned int served;
        unsigned int appendedFrom;
        char const* why;
    } const cases[] = {
        {100, 100, "into an empty map"},
        {200, 200, "all new, above every id before"},
        {10, NO_OBJECT_ID, "all new, but below ids the map holds"},
        {10, NO_OBJECT_ID, "objects changed in place"},
    };
    // Only the first case opens the map, and opening also loads it. Later cases ask for a plain
    // load on the open map.
    bool opened = false;
    for (Case const& c : cases) {
        serve(c.served);
        if (!opened)
            map->open(false);
        else
            map->load(0);
        opened = true;
        settle();
        // Each load must give exactly one all-changed event, carrying the case's expected
        // appendedFrom.
        EXPECT_EQ(std::vector<unsigned int>{c.appendedFrom}, log->seen) << c.why;
        log->seen.clear();
        EXPECT_EQ(NO_OBJECT_ID, map->appendedFrom()) << "only while the event is told";
    }
    map->removeListener(log);
}

// Clears the map when told of an appended batch.
class Clearer : public EventListener {
public:
    // Holds the map by a plain pointer. Clearing from inside onEvent starts a nested event while
    // the batch event is still being told.
    explicit Clearer(ObjectMap* map) : m_map(map) {}
    void onEvent(IBase*) override {
        if (m_map->appendedFrom() != NO_OBJECT_ID)
            m_map->clear();
    }

private:
    ObjectMap* m_map;
};

// Listeners are told in the order they were added. The clearer therefore runs first, and the log
// sees the nested clear before it sees the batch.
TEST_F(ObjectMapTest, ABatchIsNoLongerAppendedOnceAListenerClearedTheMap) {
    device->onePage = true;
    fill(60);
    // Told first, it clears the map: the listener after it sees the
    // nested clear, then the batch, neither as appended.
    Reference<Clearer> clearer(new Clearer(map));
    Reference<AppendLog> log(new AppendLog(map));
    map->addListener(clearer);
    map->addListener(log);
    map->open(false);
    settle();
    // Two entries: the clear's own all-changed event, then the batch's. Neither reports an append,
    // because the clear emptied the map the batch was appended to.
    EXPECT_EQ((std::vector<unsigned int>{NO_OBJECT_ID, NO_OBJECT_ID}), log->seen);
    map->removeListener(log);
    map->removeListener(clearer);
}

// Told of each large batch, it notes how many load requests the device had
// by then and whether another batch was being told; it may run the timers
// (a message loop in a listener), and once restart the load after the
// device dropped its first 60 objects and renamed the others.
class LoadDisturber : public EventListener {
public:
    // Runs only for whole-batch events, which is how the 60-record pages of this test reach
    // listeners.
    void onEvent(IBase* event) override {
        if (asContainerEvent(event)->getKind() != CONTAINER_ALL_CHANGED)
            return;
        // Records how many load requests the device had received when this batch was told. The
        // test checks that the next page was already requested.
        asked.push_back(device->getAllsReceived);
        // telling is true only while another onEvent is running on the stack, so nestedBatches
        // counts batches told inside another batch.
        nestedBatches += telling;
        telling = true;
        if (runTimers)
            runTimers();
        // Fires on the first batch only. ids 1-60 leave the device and 61-180 are renamed "r<id>"
        // before the load restarts, so any later page from the old load would carry stale names.
        if (restart) {
            restart = false;
            for (unsigned int id = 1; id <= 180; ++id) {
                kx::message renamed = record(("r" + std::to_string(id)).c_str(), id);
                if (id <= 60)
                    device->removeObject(id);
                else
                    device->setObject(id, renamed);
            }
            map->load(0);
        }
        telling = false;
    }
    ObjectMap* map = nullptr;
    TableHandler* device = nullptr;
    std::function<void()> runTimers;
    bool restart = false;
    bool telling = false;
    unsigned int nestedBatches = 0;
    std::vector<unsigned int> asked;
};

// Each case lists the continuation ids of every load request, with 0 meaning from the start. 180
// records in pages of 60 need 0, 61 and 121. A restart adds a fresh 0 after the 61 that was
// already sent. The restarted load then starts at 61, because 1-60 are gone, and continues from
// 121.
TEST_F(ObjectMapTest, ALargeBatchAsksForTheNextBeforeItIsToldAndARestartDropsThatReply) {
    struct Case {
        char const* what;
        bool runTimers;
        bool restart;
        unsigned int firstId;
        std::vector<unsigned int> continuations; // of the load requests, 0: none
    } const cases[] = {
        {"plain load", false, false, 1, {0, 61, 121}},
        {"timers run while told", true, false, 1, {0, 61, 121}},
        {"restarted while the next batch is asked for", false, true, 61, {0, 61, 0, 121}},
        {"restarted after the next batch came in", true, true, 61, {0, 61, 0, 121}},
    };
    // Every case runs on both a plain map and an ordered map, so the ordered map's bookkeeping is
    // checked under the same restarts.
    for (bool ordered : {false, true}) {
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (ordered ? ", ordered" : ""));
            // TearDown and SetUp rebuild the fixture, so each case starts from a new device and
            // map.
            TearDown();
            SetUp();
            device->pageSize = 60;
            fill(180);
            if (ordered)
                map = createOrderedObjectMap(makeItem, PATH, true, true, 0);
            Reference<LoadDisturber> disturber(new LoadDisturber);
            disturber->map = map;
            disturber->device = device;
            disturber->restart = c.restart;
            // Running the timers from inside the listener lets replies that are already waiting
            // arrive while a batch is being told.
            if (c.runTimers)
                disturber->runTimers = [this] { settle(); };
            // Loaded without a subscription: the device's changes reach the
            // map only through the loads.
            map->addListener(disturber);
            map->load(0);
            settle();

            std::vector<unsigned int> continuations;
            for (kx::message const& r : getAlls())
                continuations.push_back(r.getU32(kx::STD_GETALLID, 0));
            EXPECT_EQ(c.continuations, continuations);
            // asked[0] == 2 means the first page's reply had already triggered the request for the
            // second page before listeners heard the first batch.
            EXPECT_EQ(2u, disturber->asked[0]) << "the second batch was asked for first";
            // Even when the timers run inside the listener, no batch is told while another is
            // still being told.
            EXPECT_EQ(0u, disturber->nestedBatches);
            EXPECT_EQ(3u, disturber->asked.size()) << "three batches told";
            std::vector<unsigned int> expected;
            // After a restart ids 1-60 are gone, so the expected ids run from c.firstId (61) to
            // 180.
            for (unsigned int id = c.firstId; id <= 180; ++id)
                expected.push_back(id);
            EXPECT_EQ(expected, ids());
            std::vector<std::string> names, expectedNames;
            for (unsigned int id : expected) {
                names.push_back(item(map->find(id))->name.c_str());
                // After a restart every remaining id must carry its "r" name, which proves that
                // replies to the abandoned load's requests were thrown away.
                expectedNames.push_back((c.restart ? "r" : "n") + std::to_string(id));
            }
            EXPECT_EQ(expectedNames, names) << "only the running load's batches are taken";
            if (ordered) {
                vector<unsigned int> order;
                map->asObjectLookup()->getOrderedIDs(order);
                // The ordered map's order, read through linktest::hops, must match plain id order
                // even after a restart.
                EXPECT_EQ(expected, linktest::hops(order));
            }
            EXPECT_TRUE(map->getStatus(nullptr).empty()) << map->getStatus(nullptr).c_str();
            EXPECT_TRUE(errors->seen.empty());
            map->removeListener(disturber);
        }
    }
}

TEST_F(ObjectMapTest, ALoadDropsWhatTheDeviceNoLongerHas) {
    fill(5);
    watch();
    Reference<IObject> two(map->find(2)), four(map->find(4));
    map->removeListener(events); // unsubscribes: the device's removals go untold
    settle();
    EXPECT_EQ(1u, device->count(kx::CMD_UNSUBSCRIBE));
    device->removeObject(2);
    device->removeObject(3);
    device->removeObject(4);
    events->take();
    // Adding a listener again subscribes the map again, and after settle a load runs that compares
    // the map with what the device now holds.
    map->addListener(events);
    settle();
    // In the load's events, the changes to objects the device still has (1 and 5) come first. The
    // removals of 2, 3 and 4 come at the end, and each group's last event closes its batch.
    EXPECT_EQ((std::vector<Seen>{{CONTAINER_CHANGED, 1, true},
                                 {CONTAINER_CHANGED, 5, false},
                                 {CONTAINER_REMOVED, 2, true},
                                 {CONTAINER_REMOVED, 3, true},
                                 {CONTAINER_REMOVED, 4, false}}),
              events->take());
    EXPECT_EQ((std::vector<unsigned int>{1, 5}), ids());
    // An object dropped by a load loses its id, even though the test still holds a reference to
    // it.
    EXPECT_FALSE(two->hasID());
    EXPECT_FALSE(four->hasID());
}

TEST_F(ObjectMapTest, RemovalsAtTheEndOfALoadCloseTheirBatch) {
    fill(2);
    watch();
    // Objects 3-5 exist only in the map, so the next load cannot confirm them.
    for (unsigned int id = 3; id <= 5; ++id) {
        Reference<Item> unknown(new Item); // the device never had these
        map->addLocal(id, unknown);
    }
    events->take();
    map->load(0);
    kx::message dead; // the highest of them leaves by a notice during the load
    dead.setU32(kx::STD_ID, 5);
    dead.setU32(kx::STD_DEAD, 1);
    device->notifyRecords(device->subscriber(), std::vector<kx::message>(1, dead));
    settle();
    // The notice removes 5 at once, before the load's page arrives. The load then changes 1 and 2
    // and removes the still unconfirmed 3 and 4 at its end. Each group closes with a false flag.
    EXPECT_EQ((std::vector<Seen>{{CONTAINER_REMOVED, 5, false},
                                 {CONTAINER_CHANGED, 1, true},
                                 {CONTAINER_CHANGED, 2, false},
                                 {CONTAINER_REMOVED, 3, true},
                                 {CONTAINER_REMOVED, 4, false}}),
              events->take());
    EXPECT_EQ((std::vector<unsigned int>{1, 2}), ids());
}

TEST_F(ObjectMapTest, ARecordWithTheIdOfNoObjectIsIgnoredAndLogged) {
    kx::message bad = record("bad", 9);
    // NO_OBJECT_ID is given as the record's id, so the map has to refuse to make an object under
    // it.
    bad.setU32(kx::STD_ID, NO_OBJECT_ID);
    kx::message badDead;
    badDead.setU32(kx::STD_ID, NO_OBJECT_ID);
    badDead.setU32(kx::STD_DEAD, 1);
    device->extraLoadRecords.push_back(bad);
    fill(2);
    for (bool ordered : {false, true}) {
        SCOPED_TRACE(ordered ? "ordered" : "plain");
        // Drops the previous map before another map of the same PATH is made for this round.
        map = nullptr;
        map = ordered ? createOrderedObjectMap(makeItem, PATH, true, true, 0)
                      : createObjectMap(makeItem, PATH, true, 0);
        linktest::LogCapture log;
        events->take();
        watch();
        // The bad record is the last of a three-record batch. Objects 1 and 2 are still added, and
        // the batch closes with an all-changed event instead of a flagged add.
        EXPECT_EQ((std::vector<Seen>{{CONTAINER_ADDED, 1, true},
                                     {CONTAINER_ADDED, 2, true},
                                     {CONTAINER_ALL_CHANGED, NO_EVENT_ARG, false}}),
                  events->take())
            << "the bad record, last of its batch, gives no object";
        EXPECT_EQ(nullptr, map->find(NO_OBJECT_ID));
        if (ordered) {
            map->placeBefore(map->find(1), NO_OBJECT_ID); // to the end
            vector<unsigned int> order;
            map->asObjectLookup()->getOrderedIDs(order);
            // Moving object 1 to the end leaves the order 2, 1. No bogus NO_OBJECT_ID entry
            // appears in the ordered list.
            EXPECT_EQ((std::vector<unsigned int>{2, 1}), linktest::hops(order));
        }
        device->notifyRecords(device->subscriber(), std::vector<kx::message>{bad});
        settle();
        // A notice that carries only the bad record changes nothing, so no event is told.
        EXPECT_TRUE(events->take().empty());
        EXPECT_EQ(nullptr, map->find(NO_OBJECT_ID));
        device->notifyRecords(device->subscriber(), std::vector<kx::message>{badDead});
        settle();
        EXPECT_EQ((std::vector<unsigned int>{1, 2}), ids());
        std::string said = log.text();
        // The LogCapture is new for each round and logs exactly three lines, one for each of the
        // three bad records: in the load, in the notice and in the removal notice.
        EXPECT_EQ(3, std::count(said.begin(), said.end(), '\n')) << said;
        EXPECT_TRUE(log.contains("id 0xffffffff")) << said;
        map->removeListener(events);
    }

    // An add reply that names no object: taken, but not filed under that id.
    device->extraLoadRecords.clear();
    watch();
    // The device now answers add requests with NO_OBJECT_ID as the new object's id.
    device->addReplyId = NO_OBJECT_ID;
    Reference<ResultLog> done(new ResultLog);
    Reference<Item> fresh(new Item);
    fresh->name = "fresh";
    linktest::LogCapture log;
    map->commit(fresh, done);
    settle();
    // The add still counts as a success for its listener. But the object gets no id and is not
    // filed, and the device's own copy arrives later as id 3.
    EXPECT_EQ(std::vector<bool>{false}, done->failed);
    EXPECT_FALSE(fresh->hasID());
    EXPECT_EQ(nullptr, map->find(NO_OBJECT_ID));
    EXPECT_EQ((std::vector<unsigned int>{1, 2, 3}), ids())
        << "the reload brought the device's copy";
}

TEST_F(ObjectMapTest, AWholePageOfObjectsThatJoinedDuringTheLoadIsProgress) {
    fill(19);
    watch();
    map->load(0);
    // These notices tell the map about ids 20-39 before the load's pages arrive. The load then
    // finds a whole page of objects it already has, and it must treat that as progress, not as a
    // stalled load.
    fill(20); // told by notices before the load's pages come: ids 20 to 39
    settle();
    EXPECT_TRUE(map->getStatus(nullptr).empty()) << map->getStatus(nullptr).c_str();
    EXPECT_EQ(39u, ids().size());
    EXPECT_EQ(0u, errors->seen.size());
}

// A record of the table whose object takes about the given bytes.
// The id 0 leaves the record without one, for the device to give.
kx::message recordOfSize(unsigned int id, unsigned int bytes) {
    // The name is `bytes` copies of 'x', so the object's size grows with the byte count asked for.
    // Example: recordOfSize(0, 1024) makes a record named by 1024 'x' characters and gives it no
    // id.
    kx::message r = record(std::string(bytes, 'x').c_str(), id);
    if (id != 0)
        r.setU32(kx::STD_ID, id);
    return r;
}

// A small table is at most a sixteenth of the budget, which here is 64 KiB / 16 = 4 KiB.
unsigned int const BUDGET = 64 * 1024; // a table above 4 KiB is not small

// Sets the memory budget while it lives.
struct BudgetOf {
    // Passing 0 in the destructor makes the budget come from the machine again, so a failing test
    // cannot leave a 64 KiB budget behind for later tests.
    explicit BudgetOf(unsigned long long bytes) { setObjectBudget(bytes); }
    ~BudgetOf() { setObjectBudget(0); }
};

TEST_F(ObjectMapTest, NoticesThatSpendTheMemoryBudgetEndInAnErrorNotAStop) {
    fill(3);
    watch();
    unsigned long long heldBefore = objectBytesHeld();
    std::vector<kx::message> many; // small records, together past the budget
    // 1000 records of about 200 bytes each make roughly 200 KB, about three times the 64 KiB
    // budget.
    for (unsigned int id = 50; id < 1050; ++id)
        many.push_back(recordOfSize(id, 200));
    {
        BudgetOf budget(BUDGET);
        device->notifyRecords(device->subscriber(), many);
        settle();
    }
    // Crossing the budget clears the whole table, the three loaded objects included, instead of
    // keeping whatever fitted.
    EXPECT_TRUE(ids().empty()) << "the objects gave their room back";
    EXPECT_GT(heldBefore, objectBytesHeld()) << "the table's bytes went back to the budget";
    EXPECT_EQ(string("ERROR: not enough memory for more objects"), map->getStatus(nullptr));
    EXPECT_EQ((std::vector<Seen>{{CONTAINER_ERROR, kx::ERROR_TOOBIG, false}}), errors->take());

    // With the error status set, even a single record that would fit is not taken.
    device->notifyRecords(device->subscriber(), std::vector<kx::message>(1, many[0]));
    settle();
    EXPECT_TRUE(ids().empty()) << "notices wait for a load that succeeds";
    // The reload runs after the budget has been restored, so it succeeds, clears the error and
    // brings back the device's three objects. The notices' records were never added to the device.
    map->reload();
    settle();
    EXPECT_EQ(3u, ids().size());
    EXPECT_TRUE(map->getStatus(nullptr).empty());
}

// What the objects take counts, not the records that made them, on every
// path that makes or grows objects: each stops at the budget with the same
// status, tells the table and the form showing an object, and gives the
// table's bytes back.
TEST_F(ObjectMapTest, EveryPathThatMakesObjectsStopsAtTheMemoryBudget) {
    // The table starts with 5 objects of about 2 KiB, roughly 10 KiB. That is past the 4 KiB
    // small-table limit, so the table draws on no allowance. A load of 80 records of 1 KiB, five
    // objects grown to 16 KiB, or one object fetched at 64 KiB each takes it past the 64 KiB
    // budget.
    struct Case {
        char const* what;
        std::function<void()> grow;
    } const cases[] = {
        {"a load",
         [&] {
             for (unsigned int i = 0; i < 80; ++i) {
                 kx::message r = recordOfSize(0, 1024);
                 // Passing false keeps the device from sending a notice, so these 80 records reach
                 // the map only through the load.
                 device->addObject(r, false);
             }
             map->load(0);
         }},
        {"a notice that grows held objects",
         [&] {
             std::vector<kx::message> grown;
             for (unsigned int id = 1; id <= 5; ++id)
                 grown.push_back(recordOfSize(id, 16 * 1024));
             device->notifyRecords(device->subscriber(), grown);
         }},
        {"a fetch that grows an object",
         [&] {
             kx::message big = recordOfSize(2, BUDGET);
             // Changed on the device without a notice, so only the refresh brings the larger copy
             // into the map.
             device->setObject(2, big, false);
             map->refresh(map->find(2), 0);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // openAgain gives each case a fresh map of the same table, so one case's error status
        // cannot carry over to the next.
        openAgain();
        unsigned long long heldBefore = objectBytesHeld();
        for (unsigned int i = 0; i < 5; ++i) {
            kx::message r = recordOfSize(0, 2 * 1024);
            device->addObject(r);
        }
        watch();
        ASSERT_EQ(5u, ids().size());
        Reference<EventLog> form(new EventLog);
        IObject* shown = map->find(2);
        // The per-object listener stands for a form showing object 2. It must hear that object
        // leave when the table gives up its objects.
        shown->getOwner()->addListener(shown, form);
        events->take();
        {
            BudgetOf budget(BUDGET);
            c.grow();
            settle();
        }
        EXPECT_TRUE(ids().empty());
        // The bytes held must return exactly to the level before this table loaded, so none of the
        // table's objects stays counted.
        EXPECT_EQ(heldBefore, objectBytesHeld()) << "the table's bytes went back";
        EXPECT_EQ(string("ERROR: not enough memory for more objects"), map->getStatus(nullptr));
        EXPECT_EQ((std::vector<Seen>{{CONTAINER_ERROR, kx::ERROR_TOOBIG, false}}), errors->take());
        ASSERT_FALSE(form->seen.empty());
        EXPECT_EQ(1u, form->count(CONTAINER_REMOVED));
        EXPECT_EQ((Seen{CONTAINER_REMOVED, 2, false}), form->seen.back());
        ASSERT_FALSE(events->seen.empty());
        // The table's own listeners last hear one all-changed event for the table being emptied,
        // not one removal per object.
        EXPECT_EQ((Seen{CONTAINER_ALL_CHANGED, NO_EVENT_ARG, false}), events->seen.back());
        map->removeListener(events);
    }
}

// Looks an object up by id through the provider registry.
struct Consumer : IObjectConsumer {
    void consume(IBase* object) override { got.push_back(object); }
    std::vector<IBase*> got;
};

// A table whose objects take little opens while others have spent the
// budget, and takes a looked-up object; a large one then takes none.
TEST_F(ObjectMapTest, ASmallTableOpensWhenLargeOnesSpentTheBudget) {
    // 3 rows of 64 bytes is about 200 bytes, a small table. It opens even though the whole budget
    // was taken first, and its lookup is served. 6 rows of 1 KiB is 6 KiB, a large table. It opens
    // before the budget is spent, and its later lookup is refused.
    struct Case {
        unsigned int rows, bytes;
        bool taken;
    } const cases[] = {{3, 64, true}, {6, 1024, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.rows);
        openAgain();
        BudgetOf budget(BUDGET);
        for (unsigned int i = 0; i < c.rows; ++i) {
            kx::message r = recordOfSize(0, c.bytes);
            device->addObject(r);
        }
        // For the small case, the budget is spent before the table loads. For the large case, it
        // is spent only after the table has loaded.
        takeObjectBytes(c.taken ? BUDGET : 0); // what other tables took
        watch();
        takeObjectBytes(c.taken ? 0 : BUDGET);
        EXPECT_EQ(c.rows, ids().size());
        kx::message later = recordOfSize(0, 64);
        // Added without a notice, so the object reaches the map only if the lookup brings it.
        unsigned int laterId = device->addObject(later, false);
        events->take();
        Reference<Consumer> consumer(new Consumer);
        lookupObject(map->getProviderName(), "", laterId, consumer);
        settle();
        // Each case takes exactly BUDGET once, on one line or the other, and this gives it back
        // before the checks.
        giveObjectBytes(BUDGET);
        ASSERT_EQ(1u, consumer->got.size());
        EXPECT_EQ(c.taken, consumer->got[0] != nullptr);
        EXPECT_EQ(c.rows + (c.taken ? 1 : 0), ids().size());
        std::vector<Seen> told = events->take();
        EXPECT_EQ(c.taken ? 1u : 0u, told.size()) << "the table shows what a lookup added";
        if (c.taken && !told.empty()) {
            EXPECT_EQ((Seen{CONTAINER_ADDED, laterId, false}), told[0]);
        }
        EXPECT_TRUE(map->getStatus(nullptr).empty()) << "a refused lookup fails nothing";
        map->removeListener(events);
    }
}

// Small tables share one allowance past the budget: however many a device
// declares, what they hold stays within the budget and that allowance, and
// each table either holds all its rows or gave them all back.
TEST_F(ObjectMapTest, ManySmallTablesTogetherStayWithinTheBudgetAndTheirAllowance) {
    // Each table holds 3 rows of about 1000 bytes, roughly 3 KB, so each stays below the 4 KiB
    // small-table limit. Forty of them make about 120 KB, nearly twice the 64 KiB budget, so the
    // allowance they share must run out partway through.
    unsigned int const TABLES = 40, ROWS = 3;
    BudgetOf budget(BUDGET);
    std::vector<Reference<TableHandler>> devices;
    std::vector<std::vector<unsigned int>> paths;
    std::vector<Reference<ObjectMap>> maps;
    for (unsigned int t = 0; t < TABLES; ++t) {
        // Each device serves its own table id after the fixture's TABLE, and each map's path {0,
        // id, PATH_END} leads to it.
        devices.push_back(Reference<TableHandler>(new TableHandler(TABLE + 1 + t)));
        for (unsigned int i = 0; i < ROWS; ++i) {
            kx::message r = recordOfSize(0, 1000);
            devices.back()->addObject(r);
        }
        paths.push_back({0, TABLE + 1 + t, PATH_END});
    }
    unsigned int whole = 0;
    for (unsigned int t = 0; t < TABLES; ++t) {
        maps.push_back(Reference<ObjectMap>(createObjectMap(makeItem, paths[t].data(), true, 0)));
        maps.back()->open(false);
        maps.back()->addListener(events);
        settle();
        // Checked after each open, so no single open may push the total past the budget plus the
        // shared allowance.
        EXPECT_LE(objectBytesHeld(), BUDGET + smallTablesAllowance()) << "table " << t;
    }
    for (Reference<ObjectMap> const& table : maps) {
        vector<unsigned int> held;
        table->getIDs(held);
        // Each table must hold either all its rows or none, and an empty table must show the
        // memory error status.
        if (held.size() == ROWS) {
            ++whole;
            EXPECT_TRUE(table->getStatus(nullptr).empty());
        } else {
            EXPECT_TRUE(held.empty());
            EXPECT_EQ(string("ERROR: not enough memory for more objects"),
                      table->getStatus(nullptr));
        }
        table->removeListener(events);
        table->close();
    }
    EXPECT_GT(whole, 0u);
    EXPECT_LT(whole, TABLES) << "the tables together are past the budget and the allowance";
}

// Looks the id up again, once, from its own empty answer.
struct AskingAgain : Consumer {
    // Records every answer. On the first null answer only, it starts one more lookup of the same
    // id, from inside consume.
    void consume(IBase* object) override {
        Consumer::consume(object);
        if (object || !again)
            return;
        // Cleared before the new lookup starts, so a second null answer does not ask yet again.
        again = false;
        lookupObject(provider, "", id, this);
    }
    string provider;
    unsigned int id = 0;
    bool again = false;
};

// A lookup still out when its table closes is answered with nothing, once,
// as its time-out would be, whether the table is closed or let go; so is a
// lookup that a consumer makes from that empty answer.
TEST_F(ObjectMapTest, ALookupStillOutWhenTheTableClosesIsAnsweredWithNothing) {
    for (bool letGo : {false, true}) {
        for (bool asksAgain : {false, true}) {
            SCOPED_TRACE(std::string(letGo ? "let go" : "closed") +
                         (asksAgain ? ", asked again from the answer" : ""));
            openAgain();
            fill(2);
            watch();
            kx::message quiet = record("quiet", 0);
            Reference<AskingAgain> consumer(new AskingAgain);
            consumer->provider = map->getProviderName();
            consumer->id = device->addObject(quiet, false);
            consumer->again = asksAgain;
            lookupObject(consumer->provider, "", consumer->id, consumer);
            // The object is not held by the map, so the lookup stays open until the device
            // answers.
            EXPECT_TRUE(consumer->got.empty());
            map->removeListener(events);
            if (letGo)
                map = nullptr;
            else
                map->close();
            // One null answer for the first lookup, plus one for the lookup made again from it.
            // Both arrive during close or release, before any settle.
            std::vector<IBase*> nothing(asksAgain ? 2 : 1, nullptr);
            EXPECT_EQ(nothing, consumer->got);
            settle();
            // Moving the clock 60 seconds past the lookup's time-out must not deliver a second
            // answer.
            clock.advance(60 * 1000); // past the lookup's time-out
            EXPECT_EQ(nothing, consumer->got) << "answered once";
        }
    }
}

// However an object leaves the table, a form showing it hears so, also
// when the table itself is told of a whole batch at once.
TEST_F(ObjectMapTest, EveryWayAnObjectLeavesReachesItsOwnListeners) {
    struct Case {
        char const* what;
        std::function<void()> drop;
    } const cases[] = {
        {"a notice of three",
         [&] {
             // A short notice: adds 100 and 101 surround the removal of 2, so each record is told
             // on its own.
             device->notifyRecords(device->subscriber(),
                                   {recordOfSize(100, 4), removal(2), recordOfSize(101, 4)});
         }},
        {"a notice told as a whole",
         [&] {
             std::vector<kx::message> records;
             for (unsigned int id = 100; id < 160; ++id)
                 records.push_back(recordOfSize(id, 4));
             // The removal of 2 is put at position 30 among 60 adds. The notice is then told as a
             // whole, and object 2's own listener must still hear its removal.
             records.insert(records.begin() + 30, removal(2));
             device->notifyRecords(device->subscriber(), records);
         }},
        {"a load that fails",
         [&] {
             // A failed load drops every object the load did not confirm, object 2 among them.
             device->failGetAll = kx::ERROR_NOTALLOWED;
             map->load(0);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        openAgain();
        fill(3);
        watch();
        Reference<EventLog> form(new EventLog);
        IObject* shown = map->find(2);
        shown->getOwner()->addListener(shown, form);
        // The extra reference keeps object 2 alive after the map drops it, so hasID can be checked
        // and the listener removed.
        Reference<IObject> held(shown);
        c.drop();
        settle();
        // Whatever the case, the form hears exactly one event: the removal of 2, with no flag.
        EXPECT_EQ((std::vector<Seen>{{CONTAINER_REMOVED, 2, false}}), form->take());
        EXPECT_FALSE(held->hasID());
        EXPECT_EQ(nullptr, map->find(2));
        shown->getOwner()->removeListener(shown, form);
        map->removeListener(events);
    }
}

// A notice may not grow a table past its object limit any more than a load
// may, whether a load came first or the device fills the table by notices
// alone. The user's Show All asks for everything: the table then follows
// the device whole, its additions too, until it is shown afresh, when the
// limit holds again.
TEST_F(ObjectMapTest, NoticesStopAtTheObjectLimitUnlessTheTableIsShownWhole) {
    for (bool noticesAlone : {false, true}) {
        SCOPED_TRACE(noticesAlone ? "notices alone" : "after a load");
        map = nullptr;
        // The table's id is freed only when the old device is released. That is why device is set
        // to nullptr before a new TableHandler takes TABLE.
        device = nullptr; // its end frees the table's id for the next
        device = new TableHandler(TABLE);
        // A device that allows credit is only subscribed and never loaded, which gives the
        // "notices alone" variant.
        device->creditAllowed = noticesAlone;
        errors = new EventLog;
        map = createObjectMap(makeItem, PATH, true, 0);
        map->addErrorListener(errors);
        map->setMaxObjects(3, "too many objects");
        fill(noticesAlone ? 0 : 2);
        watch();
        for (unsigned int i = 0; i < 5; ++i) {
            kx::message r = record("late", 100 + i);
            device->addObject(r);
        }
        settle();
        // Whether the map started with 2 loaded objects or none, the five notices fill it only up
        // to the limit of 3.
        EXPECT_EQ(3u, ids().size());
        bool tooMany = false;
        EXPECT_EQ(string("too many objects"), map->getStatus(&tooMany));
        EXPECT_TRUE(tooMany);
        EXPECT_EQ((std::vector<Seen>{{CONTAINER_ERROR, kx::ERROR_TOOMANY, false}}), errors->take());

        map->reload();
        settle();
        std::vector<unsigned int> shown = ids();
        // The reload asks without the limit, so the map shows all the device holds: the 5 late
        // records, plus the 2 from fill in the load variant.
        EXPECT_EQ(noticesAlone ? 5u : 7u, shown.size());
        EXPECT_TRUE(map->getStatus(nullptr).empty());
        kx::message r = record("after the reload", 200);
        unsigned int added = device->addObject(r);
        kx::message changed = record("changed", 300);
        device->setObject(shown[0], changed);
        device->removeObject(shown[1]);
        settle();
        // The expected ids are the shown ones without shown[1], which was removed, with the newly
        // added id at the end. shown[0] keeps its id and gets a new name.
        std::vector<unsigned int> now(shown);
        now.erase(now.begin() + 1);
        now.push_back(added);
        EXPECT_EQ(now, ids()) << "shown whole, the table follows the device";
        EXPECT_EQ(string("changed"), item(map->find(shown[0]))->name);
        EXPECT_TRUE(map->getStatus(nullptr).empty());
        EXPECT_TRUE(errors->take().empty());

        // Removing the last listener ends the whole view, and the limit applies again at once.
        map->removeListener(events); // the table's window closes
        EXPECT_EQ(3u, ids().size()) << "the rows past the limit went with it";
        EXPECT_EQ(string("too many objects"), map->getStatus(nullptr));
        EXPECT_EQ((std::vector<Seen>{{CONTAINER_ERROR, kx::ERROR_TOOMANY, false}}), errors->take());
        map->addListener(events); // and another shows the table
        settle();
        kx::message later = record("shown afresh", 400);
        unsigned int refused = device->addObject(later);
        settle();
        EXPECT_EQ(nullptr, map->find(refused)) << "the limit holds again";
        EXPECT_LE(ids().size(), 3u);
        EXPECT_EQ(string("too many objects"), map->getStatus(nullptr));
        // Only the load variant's fresh load stops at the limit and raises an error event. The
        // subscribe-only device reloads nothing.
        EXPECT_EQ(noticesAlone ? 0u : 1u, errors->take().size())
            << "a device that loads: its load stopped at the limit";
    }
}

// A table at its limit takes a notice that adds one object and removes
// another, in either order: the notice is judged by the count it leaves.
// One that leaves more than the limit keeps the removals and updates it
// carries and takes as many new objects as fit.
TEST_F(ObjectMapTest, ANoticeIsJudgedByTheCountItLeaves) {
    map->setMaxObjects(3, "too many objects");
    fill(3);
    watch();
    // Starting at the limit with ids 1-3: adding 10 and removing 1 leaves 2, 3, 10, which is still
    // 3, so the notice is taken whole and sets no error.
    device->notifyRecords(device->subscriber(), {named(10, "ten"), removal(1)});
    settle();
    EXPECT_EQ((std::vector<unsigned int>{2, 3, 10}), ids());
    EXPECT_TRUE(map->getStatus(nullptr).empty());
    device->notifyRecords(device->subscriber(), {removal(2), named(11, "eleven")});
    settle();
    EXPECT_EQ((std::vector<unsigned int>{3, 10, 11}), ids());
    device->notifyRecords(device->subscriber(), {named(3, "three")});
    settle();
    EXPECT_EQ(string("three"), item(map->find(3))->name) << "later updates still apply";
    EXPECT_TRUE(errors->take().empty());

    // This notice would leave 3, 10, 12 and 13, one past the limit. The removal of 11 and the
    // rename of 10 are kept. Of the new ids, only 12, the first one brought, fits into the place
    // 11 left.
    device->notifyRecords(device->subscriber(), {named(12, "twelve"), named(13, "thirteen"),
                                                 named(10, "changed"), removal(11)});
    settle();
    EXPECT_EQ((std::vector<unsigned int>{3, 10, 12}), ids());
    EXPECT_EQ(string("changed"), item(map->find(10))->name);
    EXPECT_EQ(string("too many objects"), map->getStatus(nullptr));
    EXPECT_EQ((std::vector<Seen>{{CONTAINER_ERROR, kx::ERROR_TOOMANY, false}}), errors->take());
}

// At the limit, a notice is judged by the ids it really leaves: an id it
// adds and removes again takes no room, an id it removes and brings back
// takes what it gave, and the room goes to the ids it leaves in the order
// it brings them.
TEST_F(ObjectMapTest, ANoticeIsJudgedByTheIdsItLeaves) {
    struct Step {
        unsigned int id;
        bool add;
    };
    struct Case {
        char const* what;
        std::vector<Step> notice;
        std::vector<unsigned int> left;
        bool tooMany;
    } const cases[] = {
        {"add 10, remove 10", {{10, true}, {10, false}}, {1, 2, 3}, false},
        {"add 10, remove 10, add 11, remove 1",
         {{10, true}, {10, false}, {11, true}, {1, false}},
         {2, 3, 11},
         false},
        {"remove 1, add 1", {{1, false}, {1, true}}, {1, 2, 3}, false},
        {"add 10, remove 10, add 10", {{10, true}, {10, false}, {10, true}}, {1, 2, 3}, true},
        {"add 10, add 11, remove 1", {{10, true}, {11, true}, {1, false}}, {2, 3, 10}, true},
        {"remove 4, add 10", {{4, false}, {10, true}}, {1, 2, 3}, true},
        {"add 10, remove 10, add 11, add 12, remove 1, remove 2",
         {{10, true}, {10, false}, {11, true}, {12, true}, {1, false}, {2, false}},
         {3, 11, 12},
         false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        openAgain();
        map->setMaxObjects(3, "too many objects");
        fill(3);
        watch();
        std::vector<kx::message> notice;
        for (Step const& step : c.notice) {
            kx::message r = record("n", step.id);
            r.setU32(kx::STD_ID, step.id);
            if (!step.add)
                r.setU32(kx::STD_DEAD, 1);
            notice.push_back(r);
        }
        device->notifyRecords(device->subscriber(), notice);
        settle();
        EXPECT_EQ(c.left, ids());
        EXPECT_EQ(c.tooMany, !map->getStatus(nullptr).empty());
        EXPECT_EQ(c.tooMany ? 1u : 0u, errors->take().size());
        map->removeListener(events);
    }
}

// A lookup makes no object past the table's limit, takes only the object
// asked for, and tells the table what it added.
TEST_F(ObjectMapTest, LookupsKeepToTheObjectLimit) {
    // Two objects are held under a limit of 3. Of three lookups of objects that are not held, only
    // one can be filed.
    map->setMaxObjects(3, "too many objects");
    fill(2);
    watch();
    unsigned int quiet[3];
    for (unsigned int& id : quiet) {
        kx::message r = record("quiet", 0);
        id = device->addObject(r, false);
    }
    events->take();
    Reference<Consumer> consumer(new Consumer);
    for (unsigned int id : quiet)
        lookupObject(map->getProviderName(), "", id, consumer);
    settle();
    ASSERT_EQ(3u, consumer->got.size());
    // The two lookups that do not fit are answered null, and the refusal sets no error status.
    EXPECT_EQ(2, std::count(consumer->got.begin(), consumer->got.end(), nullptr))
        << "one fits the limit";
    EXPECT_EQ(3u, ids().size());
    EXPECT_EQ(1u, events->count(CONTAINER_ADDED));
    EXPECT_TRUE(map->getStatus(nullptr).empty());
}

TEST_F(ObjectMapTest, ALoadErrorDropsUnconfirmedObjectsAndSetsTheStatus) {
    fill(3);
    watch();
    events->take();
    device->failGetAll = kx::ERROR_NOTALLOWED;
    map->load(0);
    settle();
    EXPECT_TRUE(ids().empty()) << "objects not confirmed by the failed load are dropped";
    EXPECT_EQ((std::vector<Seen>{{CONTAINER_ERROR, kx::ERROR_NOTALLOWED, false}}), errors->take());
    EXPECT_EQ((std::vector<Seen>{{CONTAINER_ALL_CHANGED, NO_EVENT_ARG, false}}), events->take());
    // Starts true so the check shows that getStatus writes false for an error that is not a
    // too-many error.
    bool tooMany = true;
    EXPECT_EQ(string("ERROR: not permitted"), map->getStatus(&tooMany));
    EXPECT_FALSE(tooMany);

    // While the status shows an error, notifications are ignored.
    kx::message r = record("late", 1);
    device->addObject(r);
    EXPECT_TRUE(ids().empty());

    map->setMaxObjects(2, "too many objects");
    device->failGetAll = kx::ERROR_TOOMANY;
    map->load(0);
    settle();
    // A plain load sends the current limit of 2 to the device with its request.
    EXPECT_EQ(2u, getAlls().back().getU32(kx::STD_MAXOBJS));
    EXPECT_EQ(string("too many objects"), map->getStatus(&tooMany));
    EXPECT_TRUE(tooMany);

    map->reload();
    settle();
    EXPECT_FALSE(getAlls().back().hasU32(kx::STD_MAXOBJS)) << "a reload asks without the limit";
    EXPECT_TRUE(map->getStatus(nullptr).empty());
    // The reload asks without the limit and clears the error. It finds 4 objects: the 3 from fill
    // plus "late", which the device kept while the map ignored its notice.
    EXPECT_EQ(4u, ids().size());
}

TEST_F(ObjectMapTest, AnUnknownContinuationRestartsTheLoad) {
    fill(45);
    bool removed = false;
    // After the first page is served, the object the next request continues from is removed. The
    // device then refuses that continuation, and the map has to start the load again.
    device->afterGetAll = [&] {
        if (!removed) {
            removed = true;
            device->removeObject(20); // the continuation point goes away
        }
    };
    watch();
    EXPECT_EQ(44u, ids().size());
    EXPECT_EQ(nullptr, map->find(20));
    // Five requests in all: the first page, the refused continuation, and three pages of the
    // restarted load. 45 records less id 20 leaves 44.
    EXPECT_EQ(5u, getAlls().size()) << "first page, refused continuation, then three pages again";
    EXPECT_TRUE(map->getStatus(nullptr).empty());
}

TEST_F(ObjectMapTest, NotificationsAddChangeAndRemove) {
    fill(2);
    watch();
    events->take();
    kx::message added = record("three", 3);
    device->addObject(added);
    kx::message changed = record("uno", 1);
    device->setObject(1, changed);
    Reference<IObject> two(map->find(2));
    device->removeObject(2);
    // These events are checked without settle, so each of the device's changes reaches the map as
    // it happens.
    EXPECT_EQ((std::vector<Seen>{{CONTAINER_ADDED, 3, false},
                                 {CONTAINER_CHANGED, 1, false},
                                 {CONTAINER_REMOVED, 2, false}}),
              events->take());
    EXPECT_EQ(string("uno"), item(map->find(1))->name);
    EXPECT_FALSE(two->hasID());

    unsigned int loads = device->count(kx::CMD_GETALL);
    // A change notice with no records tells the map only that something changed, and the map
    // answers it with a full load.
    device->notifyChanged();
    settle();
    EXPECT_EQ(loads + 1, device->count(kx::CMD_GETALL)) << "a notice without records reloads";
}

TEST_F(ObjectMapTest, ListenersOfOneObjectHearOnlyIt) {
    fill(2);
    watch();
    Reference<EventLog> one(new EventLog);
    IObject* first = map->find(1);
    first->getOwner()->addListener(first, one);
    first->getOwner()->addListener(first, one);
    kx::message a = record("a", 1), b = record("b", 2), c = record("c", 9);
    device->setObject(1, a);
    device->setObject(2, b);
    device->addObject(c);
    map->load(0);
    settle();
    // Although objects 1, 2 and 9 all change in the load, a listener on object 1 hears only events
    // about id 1.
    for (Seen const& s : one->seen)
        EXPECT_EQ(1u, s.arg);
    EXPECT_EQ(0u, one->count(CONTAINER_MOVED) + one->count(CONTAINER_ALL_CHANGED));
    first->getOwner()->removeListener(first, one);
    first->getOwner()->removeListener(first, one); // added twice, removed twice
}

TEST_F(ObjectMapTest, CreditIsToppedUpWhen499OrFewerRemain) {
    watch();
    ASSERT_EQ(1u, device->count(kx::CMD_SUBSCRIBE));
    kx::message subscribe;
    for (kx::message const& r : device->requests)
        if (r.getU32(kx::SYS_CMD, 0) == kx::CMD_SUBSCRIBE)
            subscribe = r;
    // The subscription grants 1000 credits. Below, 500 records leave 500 and send no top-up. One
    // more leaves 499, and the top-up of 501 brings the credit back to 1000.
    EXPECT_EQ(1000u, subscribe.getU32(kx::SYS_CREDIT));
    EXPECT_TRUE(subscribe.getBool(kx::SYS_SUBFLAG, false));
    // The map's endpoint sent the subscription: SYS_FROM [0, its id].
    unsigned int client = subscribe.getU32Array(kx::SYS_FROM)[1];
    std::vector<kx::message> batch;
    for (unsigned int i = 0; i < 500; ++i) {
        kx::message r = record("x", i);
        r.setU32(kx::STD_ID, 1000 + i);
        batch.push_back(r);
    }
    device->notifyRecords(client, batch);
    settle();
    EXPECT_TRUE(device->credits.empty()) << "500 left: no top-up yet";
    EXPECT_EQ(500u, ids().size());
    device->notifyRecords(client, std::vector<kx::message>(1, batch[0]));
    settle();
    EXPECT_EQ(std::vector<unsigned int>{501}, device->credits);
    // Only the 500-record notice is large enough to be told as a whole. The single record that
    // follows is told on its own.
    EXPECT_EQ(1u, events->count(CONTAINER_ALL_CHANGED)) << "the 500-record batch";
}

TEST_F(ObjectMapTest, ADeviceThatAllowsCreditIsOnlySubscribed) {
    device->creditAllowed = true;
    fill(3);
    watch();
    EXPECT_EQ(1u, device->count(kx::CMD_SUBSCRIBE));
    EXPECT_EQ(0u, device->count(kx::CMD_GETALL));
    EXPECT_TRUE(ids().empty());
}

TEST_F(ObjectMapTest, FailedPoliciesStillLoadAndSaySo) {
    device->policiesFail = true;
    fill(3);
    watch();
    // When the policy request fails, the map reports the error but still loads, so it is not left
    // empty.
    EXPECT_EQ(3u, ids().size()) << "the map is not left empty";
    std::vector<Seen> seen = errors->take();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(kx::ERROR_NOTALLOWED, seen[0].arg);
    EXPECT_TRUE(map->isReady());
}

TEST_F(ObjectMapTest, SetSucceedsOrReloadsAndShowsTheFailure) {
    fill(2);
    watch();
    events->take();
    Reference<ResultLog> done(new ResultLog);
    Item* one = item(map->find(1));
    one->name = "renamed";
    // The commit goes through the object's owner, which is the map, and the device stores the new
    // name.
    one->getOwner()->commit(one, done);
    settle();
    EXPECT_EQ(std::vector<bool>{false}, done->failed);
    EXPECT_EQ(string("renamed"), device->objects().find(1)->second.getString(NAME_KEY));
    EXPECT_LE(1u, events->count(CONTAINER_CHANGED));

    device->failWrites = true;
    unsigned int loads = device->count(kx::CMD_GETALL);
    one->name = "refused";
    one->getOwner()->commit(one, done);
    settle();
    EXPECT_EQ((std::vector<bool>{false, true}), done->failed);
    // The failed write's listener gets a failure, and the map reloads from the device.
    EXPECT_EQ(loads + 1, device->count(kx::CMD_GETALL)) << "a failed write reloads";
    // The box shows the device's refusal, with code 6 in its text.
    EXPECT_EQ(std::vector<std::string>{"Couldn't change refused - device says no (6)"},
              BoxCapture::boxes());
    EXPECT_EQ(string("renamed"), item(map->find(1))->name) << "the reload brought back the truth";
}

TEST_F(ObjectMapTest, AddsTakeTheirIdAndQueueLaterCommits) {
    watch();
    events->take();
    Reference<ResultLog> first(new ResultLog), second(new ResultLog);
    Reference<Item> fresh(new Item);
    fresh->setOwner(map.get());
    fresh->name = "new";
    map->commit(fresh, first);
    // The second commit is made while the add is still waiting for its reply. It is held back and
    // sent as a set once the object has its id, not as a second add.
    map->commit(fresh, second);
    settle();
    EXPECT_EQ(1u, device->count(kx::CMD_ADDOBJ)) << "one add only";
    EXPECT_EQ(1u, device->count(kx::CMD_SETOBJ)) << "the waiting commit goes out as a set";
    EXPECT_EQ(std::vector<bool>{false}, first->failed);
    EXPECT_EQ(std::vector<bool>{false}, second->failed);
    ASSERT_TRUE(fresh->hasID());
    EXPECT_EQ(fresh.get(), map->find(fresh->getID()));
    // The device's notice of the new object arrived before the reply: that
    // copy made way for the committed object.
    std::vector<Seen> seen = events->take();
    // The device's notice of the new object arrives before the add's reply. The map first files
    // the device's copy under id 1, then drops it in favour of the committed object.
    ASSERT_LE(3u, seen.size());
    EXPECT_EQ((Seen{CONTAINER_ADDED, 1, false}), seen[0]);
    EXPECT_EQ((Seen{CONTAINER_REMOVED, 1, false}), seen[1]);
    EXPECT_EQ((Seen{CONTAINER_ADDED, 1, false}), seen[2]);

    device->failWrites = true;
    Reference<Item> refused(new Item);
    refused->name = "nope";
    Reference<ResultLog> done(new ResultLog);
    map->commit(refused, done);
    settle();
    EXPECT_EQ(std::vector<bool>{true}, done->failed);
    // A refused add leaves the object without an id, and the box names the object and the device's
    // error.
    EXPECT_FALSE(refused->hasID());
    EXPECT_EQ(std::vector<std::string>{"Couldn't add nope - device says no (6)"},
              BoxCapture::boxes());
}

TEST_F(ObjectMapTest, RemovesCountDownAndFailuresReload) {
    fill(3);
    watch();
    events->take();
    Reference<ResultLog> done(new ResultLog);
    Reference<IObject> two(map->find(2));
    map->remove(two, done);
    settle();
    EXPECT_EQ(std::vector<bool>{false}, done->failed);
    EXPECT_FALSE(two->hasID());
    // The device's notice of the removal and the reply to it both report object 2, but listeners
    // hear the removal only once.
    EXPECT_EQ(1u, events->count(CONTAINER_REMOVED)) << "the notice and the reply tell it once";

    device->failWrites = true;
    unsigned int loads = device->count(kx::CMD_GETALL);
    map->remove(map->find(1), done);
    settle();
    EXPECT_EQ((std::vector<bool>{false, true}), done->failed);
    EXPECT_EQ(loads + 1, device->count(kx::CMD_GETALL));
    // A refused remove reports error 9 in its box, and the map reloads to get the device's state
    // back.
    EXPECT_EQ(std::vector<std::string>{"Couldn't remove n1 - not permitted (9)"},
              BoxCapture::boxes());
    device->failWrites = false;

    // An object the device no longer has: the removal's aim is met, so no
    // box and no failure; the reload drops it from the table.
    Reference<Item> ghost(new Item);
    ghost->name = "ghost";
    // id 77 exists only in the map, so the device has nothing to remove.
    map->addLocal(77, ghost);
    loads = device->count(kx::CMD_GETALL);
    Reference<ResultLog> ghostDone(new ResultLog);
    map->remove(ghost, ghostDone);
    settle();
    EXPECT_EQ(std::vector<bool>{false}, ghostDone->failed);
    // The removal counts as done with an empty text and no box, and the reload then drops 77.
    EXPECT_EQ("", ghostDone->texts[0]);
    EXPECT_EQ(loads + 1, device->count(kx::CMD_GETALL));
    EXPECT_EQ(nullptr, map->find(77));
    EXPECT_FALSE(ghost->hasID());
    EXPECT_EQ(1u, BoxCapture::boxes().size());
}

TEST_F(ObjectMapTest, WritesThatCannotBeSentTellTheirListenerAndShowWhy) {
    fill(1);
    watch();
    // With no command set for set, add and remove, every write below fails before any request is
    // sent.
    map->setSetCommand(NO_COMMAND, false);
    map->setAddCommand(NO_COMMAND, false);
    map->setRemoveCommand(NO_COMMAND, false);
    Reference<ResultLog> done(new ResultLog);
    Reference<Item> fresh(new Item);
    fresh->name = "fresh";
    map->commit(map->find(1), done);
    map->commit(fresh, done);
    map->remove(map->find(1), done);
    map->remove(fresh, done);
    // The move fails too, since this table keeps no order.
    map->move(map->find(1), 0xFFFFFFFFu, done);
    settle();
    EXPECT_EQ(0u, device->count(kx::CMD_SETOBJ) + device->count(kx::CMD_ADDOBJ) +
                      device->count(kx::CMD_REMOVEOBJ) + device->count(kx::CMD_MOVEOBJ));
    // Each of the five writes reports one failure. Its text is the box caption, then ": ", then
    // the box message, as the three lists below show.
    EXPECT_EQ((std::vector<bool>{true, true, true, true, true}), done->failed);
    EXPECT_EQ((std::vector<std::string>{"Couldn't change n1: this table cannot be changed",
                                        "Couldn't add fresh: this table takes no new objects",
                                        "Couldn't remove n1: this table does not remove objects",
                                        "Couldn't remove fresh: it is not on the device",
                                        "Couldn't move n1: this table keeps no order"}),
              done->texts);
    EXPECT_EQ(
        (std::vector<std::string>{"Couldn't change n1", "Couldn't add fresh", "Couldn't remove n1",
                                  "Couldn't remove fresh", "Couldn't move n1"}),
        BoxCapture::captions());
    EXPECT_EQ(
        (std::vector<std::string>{"this table cannot be changed", "this table takes no new objects",
                                  "this table does not remove objects", "it is not on the device",
                                  "this table keeps no order"}),
        BoxCapture::boxes());
}

TEST_F(ObjectMapTest, FetchAndLookupById) {
    fill(2);
    watch();
    map->removeListener(events); // the device's changes go untold from here on
    kx::message quietly = record("fetched", 1);
    // The device changes object 1 and removes object 2 without a notice, so only the refreshes can
    // bring these changes to the map.
    device->setObject(1, quietly);
    device->removeObject(2);
    Reference<IObject> one(map->find(1)), two(map->find(2));
    map->refresh(one, 0);
    map->refresh(two, 0);
    settle();
    EXPECT_EQ(string("fetched"), item(one)->name);
    // The device cannot answer a fetch of object 2, which it no longer has, so the map drops the
    // object.
    EXPECT_FALSE(two->hasID()) << "a fetch the device cannot answer drops the object";
    EXPECT_EQ(nullptr, map->find(2));

    // A lookup of a held object answers at once; of another, after the reply.
    struct Consumer : IObjectConsumer {
        void consume(IBase* object) override { got.push_back(object); }
        std::vector<IBase*> got;
    };
    Reference<Consumer> consumer(new Consumer);
    lookupObject(map->getProviderName(), "", 1, consumer);
    // Object 1 is held, so this lookup is answered without settle, synchronously inside
    // lookupObject.
    ASSERT_EQ(1u, consumer->got.size());
    EXPECT_EQ(static_cast<IBase*>(one.get()), consumer->got[0]);
    lookupObject(map->getProviderName(), "", 404, consumer);
    settle();
    ASSERT_EQ(2u, consumer->got.size());
    // The device has no id 404, so after settle its error reply answers the consumer with null.
    EXPECT_EQ(nullptr, consumer->got[1]) << "an error answers null";
}

TEST_F(ObjectMapTest, DefaultNamesTakeTheLowestFreeNumber) {
    // Only ab1, ab2 and ab4 take numbers in the "ab" sequence. The plain "ab", "ab0" and "ab7x" do
    // not block ab3.
    char const* texts[] = {"ab1", "ab2", "ab4", "cd1", "ab", "ab0", "ab7x"};
    unsigned int id = 1;
    for (char const* t : texts) {
        Reference<Item> i(new Item);
        i->name = t;
        map->addLocal(id++, i);
    }
    EXPECT_EQ(string("ab3"), map->newName("ab"));
    EXPECT_EQ(string("zz1"), map->newName("zz"));
    // The prefix is 25 characters long, but the name made from it is cut to 19.
    EXPECT_EQ(19u, map->newName("a-very-long-prefix-indeed").size());
}

TEST_F(ObjectMapTest, TableEditsAndQueries) {
    Reference<Item> a(new Item), b(new Item), c(new Item);
    // b already has an id, 5, so replaceAll leaves it out of the table.
    b->setID(5);
    vector<pair<unsigned int, IObject*>> all;
    all.push_back(pair<unsigned int, IObject*>(3, a.get()));
    all.push_back(pair<unsigned int, IObject*>(4, b.get()));
    all.push_back(pair<unsigned int, IObject*>(9, c.get()));
    map->addListener(events);
    map->replaceAll(all);
    EXPECT_EQ((std::vector<unsigned int>{3, 9}), ids()) << "an object with an id is skipped";
    EXPECT_EQ((std::vector<Seen>{{CONTAINER_ALL_CHANGED, NO_EVENT_ARG, false}}), events->take());
    // nextID gives the next higher id held: 9 after a's 3, and none after c's 9, the highest.
    EXPECT_EQ(9u, map->nextID(a));
    EXPECT_EQ(NO_OBJECT_ID, map->nextID(c));
    EXPECT_EQ(2u, map->getTotal());
    EXPECT_EQ(nullptr, map->cast(OBJECT_INTERFACE_ID));
    EXPECT_NE(nullptr, map->cast(MAP_MODEL_ID));
    Reference<MapIterator> it(map->createIterator());
    EXPECT_EQ(a.get(), it->next());
    EXPECT_EQ(c.get(), it->next());
    EXPECT_EQ(nullptr, it->next());
    map->clear();
    EXPECT_TRUE(ids().empty());
    // clear empties the table, but the objects keep their ids. Compare with load removals, which
    // take the ids away.
    EXPECT_TRUE(a->hasID()) << "clearing keeps the objects' ids";
    map->removeListener(events);
}

TEST_F(ObjectMapTest, AWalkSurvivesEditsBetweenSteps) {
    Reference<Item> items[6];
    for (unsigned int i = 0; i < 6; ++i) {
        items[i] = new Item;
        if (i < 4)
            map->addLocal(i * 10 + 10, items[i]); // ids 10, 20, 30, 40
    }
    Reference<MapIterator> it(map->createIterator());
    EXPECT_EQ(items[0].get(), it->next());
    // The walk survives erasing the object it has just returned, and goes on to 20.
    map->erase(10, items[0]); // the object just given leaves
    EXPECT_EQ(items[1].get(), it->next());
    map->addLocal(25, items[4]); // added ahead of the walk
    map->addLocal(15, items[5]); // added behind it
    // 25 lies ahead of the walk, at 20, so it is walked next. 15 lies behind and is not.
    EXPECT_EQ(items[4].get(), it->next());
    map->erase(30, items[2]); // the next one leaves
    EXPECT_EQ(items[3].get(), it->next());
    EXPECT_EQ(nullptr, it->next());
    Reference<Item> late(new Item);
    map->addLocal(50, late);
    EXPECT_EQ(late.get(), it->next()) << "an id above the end is still walked";
    EXPECT_EQ(nullptr, it->next());
    it->reset();
    // After reset the walk starts again from the lowest id held, now 15, because 10 has been
    // erased.
    EXPECT_EQ(items[5].get(), it->next());
}

TEST_F(ObjectMapTest, PermissionsFollowTheLoginPolicyUntilTheDeviceSpeaks) {
    // guarded is checked before any reply from the device arrives. Its rights come only from how
    // the login policy meets the mask it was made with.
    setPolicy(0x0);
    Reference<ObjectMap> guarded(createObjectMap(makeItem, PATH, true, 0x4));
    guarded->open(false);
    EXPECT_FALSE(guarded->canGetAll());
    EXPECT_FALSE(guarded->canChange());
    setPolicy(0x44);
    guarded->open(false);
    EXPECT_TRUE(guarded->canGetAll());
    EXPECT_TRUE(guarded->canChange());
    EXPECT_TRUE(guarded->canAdd());
}

TEST_F(ObjectMapTest, MapsOfOnePathAreSharedAndProvidersNamedByPath) {
    EXPECT_EQ(map.get(), getObjectMap(PATH));
    {
        Reference<ObjectMap> second(createObjectMap(makeItem, PATH, false, 0));
        // Two maps of one path exist at once, and getObjectMap returns the one made first while it
        // lives.
        EXPECT_EQ(map.get(), getObjectMap(PATH)) << "the older one is found";
        map = nullptr;
        EXPECT_EQ(second.get(), getObjectMap(PATH));
    }
    // Once every map of PATH has been released, the path has no map left.
    EXPECT_EQ(nullptr, getObjectMap(PATH));
    Reference<ObjectMap> third(createObjectMap(makeItem, PATH, false, 0));
    string name = third->getProviderName();
    // The provider name is a four-byte binary string, so it is compared through its data and size,
    // not as C text.
    EXPECT_EQ(std::string("\0\0\x07\0", 4), std::string(name.data(), name.size()));

    static unsigned int const NOWHERE[] = {0xFFFFFFFFu};
    Reference<ObjectMap> unnamed(createObjectMap(makeItem, NOWHERE, false, 0));
    // A map made with this path is given an empty provider name.
    EXPECT_TRUE(unnamed->getProviderName().empty());
}

TEST_F(ObjectMapTest, RepliesAfterTheMapIsGoneReachNothing) {
    fill(30);
    map->open(false);
    map->addListener(events);
    Reference<Item> fresh(new Item);
    map->commit(fresh, nullptr);
    map->removeListener(events);
    // Releasing the map while its requests are still out means their replies arrive after it is
    // gone. The device still makes the added object: 30 from fill plus 1.
    map = nullptr; // the policies request and the add are still out
    linktest::LogCapture log;
    settle();
    EXPECT_EQ(31u, device->objects().size());
}

} // namespace
