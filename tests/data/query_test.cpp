// Object queries against an in-process device: listing once and at an
// interval with the request's fields on every load, runs named by the start
// reply whose loads carry the run's id, the status record, the finish and
// the closing cancel, trimming to the limit, restarts, refusals, and runs
// that end with the connection.
#include "model_test_util.h"

#include "data/function_factory.h"
#include "data/object_map.h"
#include "data/object_query.h"

using namespace modeltest;

namespace {

// DEVICE is the id the scripted device is built with; PATH, which sits DEVICE between two other
// entries, is the path every query built by make is given.
unsigned int const DEVICE = 10;
unsigned int const PATH[] = {0, DEVICE, 0xFFFFFFFFu};
// RUN is the id the scripted start reply returns in STD_ID; tests that set a start command expect
// every later load and the closing cancel to carry it.
unsigned int const RUN = 33;

class QueryTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        device = new ScriptedDevice(DEVICE);
        // The start script checks refuseStart each time it is called, so a test can flip it
        // between two starts of the same query.
        device->script[kx::CMD_START] = [this](kx::message const&) {
            if (refuseStart)
                return errorMessage(kx::ERROR_NOTALLOWED, string());
            kx::message reply;
            reply.setU32(kx::STD_ID, RUN);
            return reply;
        };
        device->script[kx::CMD_GETALL] = [this](kx::message const& r) { return page(r); };
        request = new Item;
        request->name = "needle";
        status = new Item;
        results = new EventLog;
        state = new RunLog;
        done = new ResultLog;
        // The default query has limit 0; tests that need trimming rebuild it with make.
        make(0);
    }
    void TearDown() override {
        query = nullptr;
        device = nullptr;
        MapTest::TearDown();
    }
    void make(unsigned int limit) {
        // Clearing the old reference first drops the previous query before the new one exists. The
        // state and results listeners are attached again to the new query, while done is passed
        // only to start.
        query = nullptr;
        query = createObjectQuery(request, createFunctionObjectFactory(makeItem, NO_SELECTOR_KEY),
                                  status, PATH, false, limit);
        query->setStateListener(state);
        query->addResultListener(results);
    }
    // One load page: `found` results from id 1, `perPage` at a time.
    kx::message page(kx::message const& request) {
        if (failLoad)
            return errorMessage(kx::ERROR_FAILED, "scan failed");
        // A first load has no STD_GETALLID, so it starts at id 1. With found 130 and perPage 65
        // the first reply holds ids 1 to 65 and sends back 66. The next request starts at 66 and
        // ends at 130, and id stops at 131.
        unsigned int from = request.getU32(kx::STD_GETALLID, 1);
        std::vector<kx::message> records;
        unsigned int id = from;
        for (; id <= found && records.size() < perPage; ++id) {
            kx::message r = record(("r" + std::to_string(id)).c_str(), id);
            r.setU32(kx::STD_ID, id);
            records.push_back(r);
        }
        kx::message reply = nested(records);
        // The total is sent only when a test asks for it, so both paths of the query's batching
        // are covered.
        if (reportTotal)
            reply.setU32(kx::STD_TOTAL, found);
        // A continuation id is set while records remain; otherwise STD_FINISHED is set, but only
        // once finish is set.
        if (id <= found)
            reply.setU32(kx::STD_GETALLID, id);
        else if (finish)
            reply.setBool(kx::STD_FINISHED, true);
        return reply;
    }
    // The ids are copied into std::vector so EXPECT_EQ can compare them with literal lists.
    std::vector<unsigned int> ids() {
        vector<unsigned int> v;
        query->getResults()->getIDs(v);
        return std::vector<unsigned int>(v.begin(), v.end());
    }

    Reference<ScriptedDevice> device;
    // By default there are 3 records on one page, no total and no finished flag.
    unsigned int found = 3;
    unsigned int perPage = 200;
    bool reportTotal = false;
    bool finish = false;
    bool failLoad = false;
    bool refuseStart = false;
    Reference<Item> request;
    Reference<Item> status;
    Reference<IObjectQuery> query;
    Reference<EventLog> results;
    Reference<RunLog> state;
    Reference<ResultLog> done;
};

TEST_F(QueryTest, ListsOnceWithTheRequestsFields) {
    // With interval 0 the query loads once and stops by itself. The status item takes the last
    // record's name, and the state listener reports nothing, even after cancel.
    query->setRefresh(0, 0);
    query->start(done);
    settle();
    EXPECT_FALSE(query->isRunning());
    std::vector<kx::message> loads = device->of(kx::CMD_GETALL);
    ASSERT_EQ(1u, loads.size());
    EXPECT_EQ("needle", text(loads[0].getString(NAME_KEY)));
    EXPECT_EQ((std::vector<unsigned int>{1, 2, 3}), ids());
    EXPECT_EQ("r3", text(status->name));
    EXPECT_EQ(std::vector<bool>{false}, done->failed);
    query->cancel(nullptr);
    clock.advance(5000);
    EXPECT_EQ(1u, device->of(kx::CMD_GETALL).size());
    EXPECT_TRUE(state->seen.empty());
}

TEST_F(QueryTest, ListsAtTheIntervalUntilCancelled) {
    // A 500 ms interval gives loads at 0, 500 and 1000 ms, which is three. After cancel, 5000 ms
    // more adds none.
    query->setRefresh(500, 0);
    query->start(nullptr);
    settle();
    EXPECT_TRUE(query->isRunning());
    clock.advance(1000);
    EXPECT_EQ(3u, device->of(kx::CMD_GETALL).size());
    for (kx::message const& load : device->of(kx::CMD_GETALL))
        EXPECT_EQ("needle", text(load.getString(NAME_KEY)));
    query->cancel(nullptr);
    clock.advance(5000);
    EXPECT_EQ(3u, device->of(kx::CMD_GETALL).size());
    // No run id: no cancel command.
    EXPECT_EQ(0u, device->of(kx::CMD_CANCEL).size());
    EXPECT_EQ((std::vector<bool>{true, false}), state->seen);
}

TEST_F(QueryTest, RunsFetchByTheRunIdUntilFinished) {
    query->setStartCommand(kx::CMD_START, true);
    query->setCancelCommand(kx::CMD_CANCEL, true);
    // Loads run at 0, 1000 and 2000 ms. Before the third, finish is set and found is raised to 4,
    // so that reply carries STD_FINISHED. The query then sends a cancel naming RUN, and later
    // ticks load nothing. Each load must have the bit with value 2 set in STD_REFRESHFILTER.
    query->setRefresh(1000, 2);
    query->start(done);
    settle();
    ASSERT_EQ(1u, device->of(kx::CMD_START).size());
    EXPECT_EQ("needle", text(device->of(kx::CMD_START)[0].getString(NAME_KEY)));
    EXPECT_EQ(std::vector<bool>{false}, done->failed);
    clock.advance(1000);
    finish = true;
    found = 4;
    clock.advance(1000);
    std::vector<kx::message> loads = device->of(kx::CMD_GETALL);
    // At once, then one interval apart.
    ASSERT_EQ(3u, loads.size());
    for (kx::message const& load : loads) {
        EXPECT_EQ(RUN, load.getU32(kx::STD_ID, 0));
        EXPECT_EQ(2u, load.getU32(kx::STD_REFRESHFILTER, 0) & 2);
    }
    EXPECT_EQ((std::vector<unsigned int>{1, 2, 3, 4}), ids());
    EXPECT_EQ("r4", text(status->name));
    EXPECT_EQ(kx::CMD_CANCEL, device->commands().back());
    EXPECT_EQ(RUN, device->requests.back().getU32(kx::STD_ID, 0));
    EXPECT_EQ((std::vector<bool>{true, false}), state->seen);
    clock.advance(5000);
    EXPECT_EQ(3u, device->of(kx::CMD_GETALL).size());
}

TEST_F(QueryTest, KeepsTheLastResultsUpToTheLimit) {
    struct Case {
        unsigned int perPage;
        bool reportTotal;
        std::vector<Seen> events;
    } cases[] = {
        // One reply of 130: the batch's all-changed, then the trim's.
        {200, false, {{4, NO_EVENT_ARG, false}, {4, NO_EVENT_ARG, false}}},
        // Batches of 65 with the device's total: trimmed once all are in;
        // the first batch says that more of its load follow.
        {65, true, {{4, NO_EVENT_ARG, true}, {4, NO_EVENT_ARG, false}, {4, NO_EVENT_ARG, false}}},
    };
    for (Case const& c : cases) {
        // With limit 100 and 130 found, the oldest 30 are dropped, so ids 31 to 130 are kept
        // whether the records arrive in one page or two. Each case builds a fresh query, and the
        // listener is removed at the end so it does not carry over.
        make(100);
        found = 130;
        perPage = c.perPage;
        reportTotal = c.reportTotal;
        query->setRefresh(0, 0);
        query->start(nullptr);
        // The event log is drained right after start so that only the events of this load are
        // compared.
        results->take();
        settle();
        std::vector<unsigned int> kept = ids();
        ASSERT_EQ(100u, kept.size()) << c.perPage;
        EXPECT_EQ(31u, kept.front());
        EXPECT_EQ(130u, kept.back());
        EXPECT_EQ(c.events, results->take()) << c.perPage;
        query->removeResultListener(results);
    }
}

TEST_F(QueryTest, StartingAgainClearsAndClosesTheOldRun) {
    query->setStartCommand(kx::CMD_START, true);
    query->setCancelCommand(kx::CMD_CANCEL, true);
    query->start(nullptr);
    settle();
    clock.advance(1000);
    EXPECT_EQ(3u, ids().size());
    // The device forgets earlier commands and holds its replies, so the restart's own traffic can
    // be checked before any answer arrives.
    device->forget();
    device->holding = true;
    results->take();
    // The restart empties the results at once and raises one event. It sends a cancel for the old
    // run before the new start, and the state listener sees running again.
    query->start(done);
    EXPECT_TRUE(ids().empty());
    EXPECT_EQ((std::vector<Seen>{{4, NO_EVENT_ARG, false}}), results->take());
    settle();
    EXPECT_EQ((std::vector<unsigned int>{kx::CMD_CANCEL, kx::CMD_START}), device->commands());
    EXPECT_EQ((std::vector<bool>{true, false, true}), state->seen);

    // Cancelled before its reply: the start hears so, the late reply is lost.
    query->cancel(nullptr);
    // A cancel while the start reply is held makes done report failure. The reply released later
    // starts no loads.
    EXPECT_EQ(std::vector<bool>{true}, done->failed);
    device->holding = false;
    device->release();
    clock.advance(3000);
    EXPECT_EQ(0u, device->of(kx::CMD_GETALL).size());
}

TEST_F(QueryTest, RefusalsEndTheRun) {
    query->setStartCommand(kx::CMD_START, true);
    refuseStart = true;
    query->start(done);
    settle();
    EXPECT_EQ(std::vector<bool>{true}, done->failed);
    // The start's not-allowed error reaches the user as one box, and the run is reported as
    // started and then stopped.
    EXPECT_EQ(std::vector<std::string>{"Couldn't start - not permitted (9)"}, BoxCapture::boxes());
    EXPECT_EQ((std::vector<bool>{true, false}), state->seen);

    refuseStart = false;
    failLoad = true;
    // A failed load ends the run instead of retrying. The error text becomes the results' status,
    // and only one load is ever sent.
    query->start(nullptr);
    settle();
    clock.advance(1000);
    EXPECT_FALSE(query->isRunning());
    EXPECT_EQ("ERROR: scan failed", text(query->getResults()->getStatus(nullptr)));
    clock.advance(5000);
    EXPECT_EQ(1u, device->of(kx::CMD_GETALL).size());
}

TEST_F(QueryTest, NamedByPathAndEndedByTheConnection) {
    unsigned int const other[] = {1, 0xFFFFFFFFu};
    Reference<Item> r(new Item);
    Reference<IObjectQuery> named(createObjectQuery(
        r, createFunctionObjectFactory(makeItem, NO_SELECTOR_KEY), nullptr, other, true, 0));
    // A query built with no status item and the other path is checked for its provider name
    // against a fixed four-byte string, for recognition through asObjectQuery, and for ordered,
    // read-only results.
    EXPECT_EQ(std::string("\x01\x00\xfd\xff", 4), text(named->getProviderName()));
    EXPECT_EQ(named.get(), asObjectQuery(named.get()));
    EXPECT_TRUE(named->getResults()->isOrdered());
    EXPECT_TRUE(named->getResults()->isReadOnly());
    EXPECT_FALSE(named->getResults()->isAddEnabled());

    Reference<linktest::FakeConnection> connection(new linktest::FakeConnection);
    setCurrentConnection(connection);
    query->setStartCommand(kx::CMD_START, true);
    // The start reply is held so the run is still waiting when the connection closes. done then
    // fails with "connection lost", and the state listener sees the run end.
    device->holding = true;
    query->start(done);
    connection->close(false, "peer closed connection");
    EXPECT_EQ(std::vector<bool>{true}, done->failed);
    EXPECT_EQ("connection lost", done->texts[0]);
    EXPECT_EQ((std::vector<bool>{true, false}), state->seen);
    releaseConnection();
}

} // namespace
