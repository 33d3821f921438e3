// Object maps that poll, watch single objects, or live under an extra path
// hop, and views over a map: the refresh timer and who keeps it running, the
// per-object refetch, where each request goes with a sub-id, and a view's
// filtered events.
#include "map_test_util.h"

#include <gtest/gtest.h>

using namespace maptest;

namespace {

// The table's id, which is also the middle hop of PATH.
unsigned int const TABLE = 7;
// Path of the map under test: 0, the table id, then the 0xFFFFFFFFu end that every path in these
// tests has.
unsigned int const PATH[] = {0, TABLE, 0xFFFFFFFFu};

class MapPollingTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        device = new TableHandler(TABLE);
        // Three records that the tests below find as ids 1, 2 and 3, so the view test counts two
        // odd ones among them.
        for (unsigned int i = 1; i <= 3; ++i) {
            kx::message r = record("p", i);
            device->addObject(r);
        }
        map = createObjectMap(makeItem, PATH, true, 0);
        events = new EventLog;
    }
    // The references are dropped before the base tear-down releases the looper and login they were
    // made under.
    void TearDown() override {
        map = nullptr;
        device = nullptr;
        MapTest::TearDown();
    }
    // Returns the SYS_TO hops of the first recorded request with this command, or the one-element
    // marker {0xDEAD} when there was none. An expectation of any real route, even an empty one,
    // therefore also checks that the request was sent.
    std::vector<unsigned int> sysTo(unsigned int command) {
        for (kx::message const& r : device->requests)
            if (r.getU32(kx::SYS_CMD, 0) == command) {
                vector<unsigned int> to = r.getU32Array(kx::SYS_TO);
                return std::vector<unsigned int>(to.begin(), to.end());
            }
        return {0xDEAD};
    }

    Reference<TableHandler> device;
    Reference<ObjectMap> map;
    Reference<EventLog> events;
};

TEST_F(MapPollingTest, PlainPollingReloadsOnTheTimerWhileWatched) {
    // A 1000 ms interval with refresh filter 0, that is, plain polling.
    map->setRefresh(1000, 0);
    map->open(false);
    map->addListener(events);
    settle();
    EXPECT_EQ(0u, device->count(kx::CMD_SUBSCRIBE)) << "polling without a filter never subscribes";
    EXPECT_EQ(1u, device->count(kx::CMD_GETALL));
    // After 999 ms nothing happens; the reload comes at 1000 ms, one interval after the first load
    // ended.
    clock.advance(999);
    EXPECT_EQ(1u, device->count(kx::CMD_GETALL));
    clock.advance(1);
    EXPECT_EQ(2u, device->count(kx::CMD_GETALL)) << "interval after the last load ended";
    map->removeListener(events);
    // Five more intervals pass with no listener and bring no load.
    clock.advance(5000);
    EXPECT_EQ(2u, device->count(kx::CMD_GETALL)) << "the last listener stops it";
}

TEST_F(MapPollingTest, WithARefreshFilterOnlyCountedListenersKeepTheTimer) {
    // Refresh filter 2 makes the map subscribe with that filter instead of polling plainly.
    map->setRefresh(1000, 2);
    map->open(false);
    Reference<EventLog> passive(new EventLog);
    // A passive listener opens the subscription but, as the clock steps below show, does not start
    // the timer.
    map->asWatch()->addPassiveListener(passive);
    settle();
    ASSERT_EQ(1u, device->count(kx::CMD_SUBSCRIBE));
    for (kx::message const& r : device->requests) {
        if (r.getU32(kx::SYS_CMD, 0) != kx::CMD_SUBSCRIBE)
            continue;
        EXPECT_EQ(2u, r.getU32(kx::STD_REFRESHFILTER, 0));
        EXPECT_FALSE(r.hasBool(kx::SYS_SUBFLAG)) << "the flag goes only without a filter";
    }
    unsigned int loads = device->count(kx::CMD_GETALL);
    EXPECT_EQ(1u, loads) << "a filtered subscription loads at once";
    clock.advance(3000);
    EXPECT_EQ(loads, device->count(kx::CMD_GETALL)) << "a passive listener keeps no timer";
    // Only once an ordinary listener joins does a 1000 ms step bring another load.
    map->addListener(events);
    settle();
    clock.advance(1000);
    EXPECT_LT(loads, device->count(kx::CMD_GETALL));
    map->removeListener(events);
    map->asWatch()->removePassiveListener(passive);
}

TEST_F(MapPollingTest, WatchedObjectsAreFetchedEverySecond) {
    // A 60 s map interval keeps map reloads out of the few seconds this test steps through, so
    // every fetch counted is the per-object one.
    map->setRefresh(60000, 0);
    map->open(false);
    map->addListener(events);
    settle();
    IObject* two = map->find(2);
    ASSERT_NE(nullptr, two);
    Reference<EventLog> one(new EventLog);
    // Watching object 2 fetches it once at once; then two 1000 ms steps bring one fetch each, 1 +
    // 2 = 3, and each fetch gives the object's listener one CONTAINER_CHANGED.
    map->addListener(two, one);
    settle();
    EXPECT_EQ(1u, device->count(kx::CMD_GETOBJ));
    clock.advance(1000);
    clock.advance(1000);
    EXPECT_EQ(3u, device->count(kx::CMD_GETOBJ));
    EXPECT_EQ(3u, one->count(CONTAINER_CHANGED));
    map->removeListener(two, one);
    clock.advance(3000);
    EXPECT_EQ(3u, device->count(kx::CMD_GETOBJ)) << "unwatched: no more fetches";
    map->removeListener(events);
}

TEST_F(MapPollingTest, ASubIdHopGoesOnRequestsButNotOnCredit) {
    // Sub-id 9 becomes the SYS_TO hop of the subscribe, policies and load requests, as checked
    // below.
    map->setScope(0xFFFFFFFFu, 9);
    EXPECT_EQ(9u, map->getScopeValue());
    map->open(false);
    map->addListener(events);
    settle();
    EXPECT_EQ(std::vector<unsigned int>{9}, sysTo(kx::CMD_SUBSCRIBE));
    EXPECT_EQ(std::vector<unsigned int>{9}, sysTo(kx::CMD_GETPOLICIES));
    EXPECT_EQ(std::vector<unsigned int>{9}, sysTo(kx::CMD_GETALL));
    kx::message subscribe;
    // Keeps the last subscribe request; its SYS_FROM [0, id] names the map endpoint that the
    // notification below is sent to.
    for (kx::message const& r : device->requests)
        if (r.getU32(kx::SYS_CMD, 0) == kx::CMD_SUBSCRIBE)
            subscribe = r;
    std::vector<kx::message> batch;
    // 501 records with ids from 100 up, apart from the table's own 1 to 3.
    for (unsigned int i = 0; i < 501; ++i) {
        kx::message r = record("x", i);
        r.setU32(kx::STD_ID, 100 + i);
        batch.push_back(r);
    }
    device->notifyRecords(subscribe.getU32Array(kx::SYS_FROM)[1], batch);
    settle();
    // A credit request must have followed the batch, or sysTo would give its marker; the request
    // carries no hop.
    EXPECT_EQ(std::vector<unsigned int>{}, sysTo(kx::CMD_CREDIT));
    map->removeListener(events);
}

TEST_F(MapPollingTest, ViewsPassOnlyTheirObjects) {
    // Passes only odd ids, so of the table's ids 1, 2 and 3 the view shows 1 and 3.
    struct Odd : IObjectTest {
        bool test(IObject* o) override { return o->getID() % 2 == 1; }
    };
    Reference<MapView> view(map->createView(new Odd));
    map->open(false);
    Reference<EventLog> seen(new EventLog);
    view->addListener(seen);
    settle();
    vector<unsigned int> ids;
    view->getIDs(ids);
    EXPECT_EQ(2u, ids.size());
    // Drops the load's events so that only the changes below are compared.
    seen->take();
    kx::message even = record("even", 2), odd = record("odd", 3);
    // Object 2 changes to a record the view filters out, object 3's change passes, and the removal
    // of object 2 passes even though 2 is even.
    device->setObject(2, even);
    device->setObject(3, odd);
    device->removeObject(2);
    EXPECT_EQ((std::vector<Seen>{{CONTAINER_CHANGED, 3, false}, {CONTAINER_REMOVED, 2, false}}),
              seen->take())
        << "removals pass whatever the object was";
    view->removeListener(seen);
    EXPECT_FALSE(map->isSubscribed()) << "the view's last listener let the map go";
}

} // namespace
