// Object actions against an in-process device: a run from its start through
// polls one interval apart to STD_FINISHED and the closing cancel, a start
// during a run, cancels while idle and while starting, refused starts and
// polls, odd replies, and runs that end with the connection or the action.
#include "model_test_util.h"

#include "data/object_action.h"

using namespace modeltest;

namespace {

unsigned int const DEVICE = 9;
unsigned int const PATH[] = {0, DEVICE, 0xFFFFFFFFu};
// Every start reply carries RUN, and each later poll and cancel must send it back.
unsigned int const RUN = 77;

class ActionTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        device = new ScriptedDevice(DEVICE);
        // The start script zeroes the poll count, so each run finishes after its own pollsToFinish
        // polls; refuseStart answers with a busy error instead.
        device->script[kx::CMD_START] = [this](kx::message const&) {
            polls = 0;
            if (refuseStart)
                return errorMessage(kx::ERROR_BUSY, string());
            kx::message reply;
            reply.setU32(kx::STD_ID, RUN);
            return reply;
        };
        // Each poll answers with the next progress count and sets STD_FINISHED only on poll number
        // pollsToFinish, 3 by default.
        device->script[kx::CMD_POLL] = [this](kx::message const&) {
            if (refusePoll)
                return errorMessage(kx::ERROR_FAILED, "gone");
            kx::message reply = record("progress", ++polls);
            reply.setBool(kx::STD_FINISHED, polls == pollsToFinish);
            return reply;
        };
        request = new Item;
        request->name = "target";
        reply = new Item;
        action = createObjectAction(request, reply, PATH);
        results = new EventLog;
        state = new RunLog;
        done = new ResultLog;
        // Listeners are attached before any test starts the action, so the logs see every answer
        // and state change.
        action->addListener(reply, results);
        action->setStateListener(state);
    }
    void TearDown() override {
        // The action is released while the device still exists, so any request its release sends
        // still reaches the device.
        action = nullptr;
        device = nullptr;
        MapTest::TearDown();
    }

    Reference<ScriptedDevice> device;
    unsigned int polls = 0;
    unsigned int pollsToFinish = 3;
    bool refuseStart = false;
    bool refusePoll = false;
    Reference<Item> request;
    Reference<Item> reply;
    Reference<IObjectAction> action;
    Reference<EventLog> results;
    Reference<RunLog> state;
    Reference<ResultLog> done;
};

TEST_F(ActionTest, PollsOneIntervalApartUntilFinishedThenClosesTheRun) {
    // Committing the request starts the action through its owner; settle runs the start and the
    // first poll.
    request->getOwner()->commit(request, done);
    settle();
    ASSERT_EQ(1u, device->of(kx::CMD_START).size());
    EXPECT_EQ("target", text(device->of(kx::CMD_START)[0].getString(NAME_KEY)));
    EXPECT_EQ(std::vector<bool>{false}, done->failed);
    EXPECT_EQ(1u, device->of(kx::CMD_POLL).size());
    EXPECT_EQ(1u, reply->value);
    // Polls come 1000 ticks apart: 999 ticks bring none, the 1000th brings the second.
    clock.advance(999);
    EXPECT_EQ(1u, device->of(kx::CMD_POLL).size());
    clock.advance(1);
    EXPECT_EQ(2u, device->of(kx::CMD_POLL).size());
    // The log is emptied so only the events of the third, finishing poll remain.
    results->take();
    clock.advance(1000);
    EXPECT_EQ(3u, reply->value);
    EXPECT_EQ((std::vector<unsigned int>{kx::CMD_START, kx::CMD_POLL, kx::CMD_POLL, kx::CMD_POLL,
                                         kx::CMD_CANCEL}),
              device->commands());
    for (unsigned int command : {kx::CMD_POLL, kx::CMD_CANCEL})
        for (kx::message const& r : device->of(command))
            EXPECT_EQ(RUN, r.getU32(kx::STD_ID, 0));
    // The last answer reached the listeners, then the run ended (told again).
    EXPECT_EQ(2u, results->take().size());
    EXPECT_EQ((std::vector<bool>{true, false}), state->seen);
    // Five requests stay five: after STD_FINISHED and the cancel nothing more is polled.
    clock.advance(5000);
    EXPECT_EQ(5u, device->requests.size());
}

TEST_F(ActionTest, IntervalZeroPollsOnTheNextTurn) {
    // With interval 0 all three polls, and the cancel after the third, happen within one settle.
    action->setInterval(0);
    action->start(done);
    settle();
    EXPECT_EQ(3u, device->of(kx::CMD_POLL).size());
    EXPECT_EQ(1u, device->of(kx::CMD_CANCEL).size());
}

TEST_F(ActionTest, AStartDuringARunCancelsItFirst) {
    action->start(nullptr);
    settle();
    // Forgetting the recorded requests leaves only what the second start sends.
    device->forget();
    action->start(nullptr);
    settle();
    std::vector<unsigned int> commands = device->commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(kx::CMD_CANCEL, commands[0]);
    EXPECT_EQ(RUN, device->requests[0].getU32(kx::STD_ID, 0));
    EXPECT_EQ(kx::CMD_START, commands[1]);
    // Running, then stopped by the cancel, then running again.
    EXPECT_EQ((std::vector<bool>{true, false, true}), state->seen);
}

TEST_F(ActionTest, CancelsWhileIdleOrStarting) {
    // Cancelling with no run sends nothing and changes no state, yet reports success and one
    // result event.
    action->cancel(done);
    settle();
    EXPECT_TRUE(device->requests.empty());
    EXPECT_EQ(1u, results->take().size());
    EXPECT_EQ(std::vector<bool>{false}, done->failed);
    EXPECT_TRUE(state->seen.empty());

    Reference<ResultLog> started(new ResultLog);
    // Holding keeps the start request unanswered, so the cancel lands while the action is
    // starting: the pending start fails at once and the cancel succeeds.
    device->holding = true;
    action->start(started);
    action->cancel(done);
    EXPECT_EQ(std::vector<bool>{true}, started->failed);
    EXPECT_EQ("Couldn't start: the run was cancelled", started->texts[0]);
    EXPECT_EQ((std::vector<bool>{false, false}), done->failed);
    device->holding = false;
    device->release();
    settle();
    // The start answer released after the cancel starts no polling and reports nothing more to
    // started.
    EXPECT_EQ(0u, device->of(kx::CMD_POLL).size());
    EXPECT_EQ(1u, started->failed.size());
    EXPECT_EQ((std::vector<bool>{true, false}), state->seen);
}

TEST_F(ActionTest, RefusedStartsAndPollsEndTheRunWithABox) {
    // A refused start fails done and never polls; a refused poll later cancels its run, and each
    // refusal shows a message box.
    refuseStart = true;
    action->start(done);
    settle();
    EXPECT_EQ(std::vector<bool>{true}, done->failed);
    EXPECT_EQ(0u, device->of(kx::CMD_POLL).size());
    EXPECT_EQ((std::vector<bool>{true, false}), state->seen);

    refuseStart = false;
    refusePoll = true;
    action->start(nullptr);
    settle();
    EXPECT_EQ(1u, device->of(kx::CMD_CANCEL).size());
    EXPECT_EQ(
        (std::vector<std::string>{"Couldn't start - busy (12)", "Couldn't continue - gone (6)"}),
        BoxCapture::boxes());
    EXPECT_EQ((std::vector<bool>{true, false, true, false}), state->seen);
}

TEST_F(ActionTest, OddRepliesKeepTheRunGoing) {
    // The start reply names no run: the request's own id stays; the poll's
    // STD_FINISHED comes as a number, which is not the flag.
    device->script[kx::CMD_START] = [](kx::message const&) { return kx::message(); };
    device->script[kx::CMD_POLL] = [](kx::message const&) {
        kx::message reply;
        // STD_FINISHED is written as a u32 under the same key, so reading it as the flag finds
        // nothing and the run keeps polling.
        reply.setU32(kx::u32_id(kx::STD_FINISHED.key()), 1);
        return reply;
    };
    // With no id in the start reply, the id set here is the one the start sends and the polls keep
    // using.
    action->setId(5);
    action->start(nullptr);
    settle();
    clock.advance(1000);
    std::vector<kx::message> sent = device->of(kx::CMD_POLL);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(5u, sent[1].getU32(kx::STD_ID, 0));
    EXPECT_EQ(5u, device->of(kx::CMD_START)[0].getU32(kx::STD_ID, 0));
    EXPECT_EQ(std::vector<bool>{true}, state->seen);
}

TEST_F(ActionTest, NamedByPathAndAnswersItsInterface) {
    unsigned int const other[] = {1, 0xFFFFFFFFu};
    Reference<Item> a(new Item), b(new Item);
    Reference<IObjectAction> named(createObjectAction(a, b, other));
    EXPECT_EQ(std::string("\x01\x00\xfe\xff", 4), text(named->getProviderName()));
    EXPECT_EQ(named.get(), asObjectAction(named.get()));
    EXPECT_EQ(nullptr, named->cast(1004));
}

TEST_F(ActionTest, ARunEndsWithTheConnectionOrTheAction) {
    Reference<linktest::FakeConnection> connection(new linktest::FakeConnection);
    setCurrentConnection(connection);
    action->start(nullptr);
    settle();
    device->holding = true;
    clock.advance(1000);
    // The connection closes while the second poll is held: the run ends at once, and the late poll
    // answer neither restarts polling nor sends a cancel.
    connection->close(false, "peer closed connection");
    EXPECT_EQ((std::vector<bool>{true, false}), state->seen);
    device->holding = false;
    device->release();
    clock.advance(5000);
    EXPECT_EQ(2u, device->of(kx::CMD_POLL).size());
    EXPECT_EQ(0u, device->of(kx::CMD_CANCEL).size());

    // A link ends once: the next run goes over a link of its own.
    Reference<linktest::FakeConnection> next(new linktest::FakeConnection);
    setCurrentConnection(next);
    device->holding = true;
    action->start(done);
    // A start still pending when its link closes fails with the text connection lost.
    next->close(false, "peer closed connection");
    EXPECT_EQ(std::vector<bool>{true}, done->failed);
    EXPECT_EQ("connection lost", done->texts[0]);
    releaseConnection();

    device->holding = false;
    device->release();
    action->start(nullptr);
    settle();
    device->forget();
    // Dropping the last reference to a running action sends its closing cancel, and nothing is
    // polled after it.
    action = nullptr;
    settle();
    EXPECT_EQ(std::vector<unsigned int>{kx::CMD_CANCEL}, device->commands());
    clock.advance(5000);
    EXPECT_EQ(1u, device->requests.size());
}

} // namespace
