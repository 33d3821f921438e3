// Object holders against an in-process device: opening (subscription,
// policies, one read), writes that the device takes or refuses, notices with
// and without a whole record, polling that runs only while somebody watches,
// permissions from the login, the selector, the provider name and registry,
// and waits that end when the connection is lost.
#include "model_test_util.h"

#include "data/command_table.h"
#include "data/object_holder.h"
#include "uik/provider.h"

using namespace modeltest;

namespace {

// PATH carries DEVICE as its second element, the same number the scripted device is built with in
// SetUp, so the holder's requests reach that device.
unsigned int const DEVICE = 8;
unsigned int const PATH[] = {0, DEVICE, 0xFFFFFFFFu};

// The holder under test watches one Item through a scripted device whose replies come from the
// `settings` record, so what a read returns is always what the last accepted write left there.
class HolderTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        device = new ScriptedDevice(DEVICE);
        // Each GET answers with a copy of `settings` as it stands when the request is handled, so
        // a read sent after a write sees that write.
        device->script[kx::CMD_GET] = [this](kx::message const&) { return settings; };
        // A SET copies only the name and value into `settings`; with refuseSet it returns the
        // error before copying, so a refused write leaves the device's record untouched.
        device->script[kx::CMD_SET] = [this](kx::message const& r) {
            if (refuseSet)
                return errorMessage(kx::ERROR_NOTALLOWED, "read only");
            settings.setString(NAME_KEY, r.getString(NAME_KEY));
            settings.setU32(VALUE_KEY, r.getU32(VALUE_KEY));
            return kx::message();
        };
        // The device starts holding name "eth" and value 5, which the first read puts into the
        // object.
        settings = record("eth", 5);
        object = new Item;
        holder = createObjectHolder(object, PATH, false);
        events = new EventLog;
        results = new ResultLog;
    }
    void TearDown() override {
        holder = nullptr;
        device = nullptr;
        MapTest::TearDown();
    }
    // Counts the GETs recorded since the last device->forget(), which the tests call just before
    // the step they measure.
    unsigned int gets() const { return device->of(kx::CMD_GET).size(); }

    Reference<ScriptedDevice> device;
    kx::message settings;
    bool refuseSet = false;
    Reference<Item> object;
    Reference<IObjectHolder> holder;
    Reference<EventLog> events;
    Reference<ResultLog> results;
};

TEST_F(HolderTest, OpensOnceReadsAndWritesBack) {
    holder->addListener(object, events);
    EXPECT_TRUE(holder->open());
    // A second open returns false and sends nothing more: the command list below holds one
    // subscribe, one policy read and one read.
    EXPECT_FALSE(holder->open());
    settle();
    EXPECT_EQ((std::vector<unsigned int>{kx::CMD_SUBSCRIBE, kx::CMD_GETPOLICIES, kx::CMD_GET}),
              device->commands());
    EXPECT_EQ("eth", text(object->name));
    EXPECT_EQ(5u, object->value);
    // The opening read tells the listener once, with no argument.
    EXPECT_EQ((std::vector<Seen>{{CONTAINER_CHANGED, NO_EVENT_ARG, false}}), events->take());
    EXPECT_TRUE(holder->isReady());
    EXPECT_TRUE(holder->canChange());

    // The edit goes out with the commit, is copied into `settings` by the script, and is reported
    // to the listener once.
    object->value = 9;
    holder->commit(object, results);
    settle();
    ASSERT_EQ(1u, device->of(kx::CMD_SET).size());
    EXPECT_EQ(9u, device->of(kx::CMD_SET)[0].getU32(VALUE_KEY));
    EXPECT_EQ(9u, settings.getU32(VALUE_KEY));
    EXPECT_EQ(std::vector<bool>{false}, results->failed);
    EXPECT_EQ(1u, events->take().size());

    EXPECT_TRUE(holder->unsubscribe());
    // Like open, a second unsubscribe returns false.
    EXPECT_FALSE(holder->unsubscribe());
    settle();
    EXPECT_EQ(kx::CMD_UNSUBSCRIBE, device->commands().back());
}

TEST_F(HolderTest, ARefusedWriteRereadsShowsTheErrorAndFails) {
    holder->addListener(object, events);
    holder->open();
    settle();
    events->take();
    // Clears the commands from the opening so the list below holds only what the refused commit
    // sets off.
    device->forget();
    refuseSet = true;
    object->value = 42;
    holder->commit(object, results);
    settle();
    EXPECT_EQ((std::vector<unsigned int>{kx::CMD_SET, kx::CMD_GET}), device->commands());
    // The refused SET never reached `settings`, so the GET that follows it brings back 5 and
    // undoes the local 42.
    EXPECT_EQ(5u, object->value);
    EXPECT_EQ(std::vector<bool>{true}, results->failed);
    ASSERT_EQ(1u, BoxCapture::boxes().size());
    EXPECT_EQ("Couldn't change eth - read only (9)", BoxCapture::boxes()[0]);
    // Told once, by the read that followed.
    EXPECT_EQ(1u, events->take().size());
}

TEST_F(HolderTest, NoticesApplyTheRecordWithoutIdOrReadAgain) {
    holder->addListener(object, events);
    holder->open();
    settle();
    events->take();
    // The holder's endpoint subscribed: SYS_FROM [0, its id].
    unsigned int client = device->of(kx::CMD_SUBSCRIBE)[0].getU32Array(kx::SYS_FROM)[1];
    kx::message withId = record("other", 1);
    withId.setU32(kx::STD_ID, 3);
    // Tracing the cases: a record with STD_ID is passed over; with ("wan", 7) also in the array,
    // that record is applied and no GET follows; with only the id record, or with no array, the
    // holder reads again and keeps "eth" from `settings`; each case tells the listener once.
    struct Case {
        std::vector<kx::message> records;
        bool hasArray;
        unsigned int getsAfter;
        char const* name;
    } cases[] = {
        {{withId, record("wan", 7)}, true, 0, "wan"},
        {{withId}, true, 1, "eth"},
        {{}, false, 1, "eth"},
    };
    for (Case const& c : cases) {
        device->forget();
        device->notifyClient(client, c.hasArray ? nested(c.records) : kx::message());
        settle();
        EXPECT_EQ(c.getsAfter, gets()) << c.name;
        EXPECT_EQ(c.name, text(object->name));
        EXPECT_EQ(1u, events->take().size()) << c.name;
    }
}

TEST_F(HolderTest, PollsOnlyWhileWatched) {
    // A refresh of 1000 ms with filter 0; with a refresh set, opening sends no subscribe.
    holder->setRefresh(1000, 0);
    holder->open();
    settle();
    EXPECT_EQ(0u, device->of(kx::CMD_SUBSCRIBE).size());
    device->forget();
    // No listener yet, so 3000 ms pass without a single read.
    clock.advance(3000);
    EXPECT_EQ(0u, gets());

    Reference<EventLog> second(new EventLog);
    holder->addListener(object, events);
    holder->addListener(object, second);
    // With two listeners, each 1000 ms sends one GET: 3 in 3000 ms.
    clock.advance(3000);
    EXPECT_EQ(3u, gets());
    holder->removeListener(object, events);
    // One listener left still keeps polling: one more read in 1000 ms.
    clock.advance(1000);
    EXPECT_EQ(4u, gets());
    holder->removeListener(object, second);
    clock.advance(3000);
    // With the last listener gone, the timer reads no more.
    EXPECT_EQ(4u, gets());
}

TEST_F(HolderTest, ATimerReadWaitsForThePendingOneAndCarriesTheFilter) {
    struct Case {
        unsigned int filter;
        bool hasFilter;
        unsigned int sent;
    } cases[] = {{0, false, 0}, {2, true, 7}, {8, true, 13}};
    for (Case const& c : cases) {
        holder->setRefresh(1000, c.filter);
        holder->addListener(object, events);
        device->forget();
        clock.advance(1000);
        ASSERT_EQ(1u, gets()) << c.filter;
        kx::message get = device->of(kx::CMD_GET)[0];
        EXPECT_EQ(c.hasFilter, get.hasU32(kx::STD_REFRESHFILTER));
        EXPECT_EQ(c.sent, get.getU32(kx::STD_REFRESHFILTER, 0));
        holder->removeListener(object, events);
    }
    // While the device holds its replies, the first timer read stays out and later ticks send
    // nothing, so 3000 ms yield one GET; after the release the next tick sends the second.
    device->holding = true;
    holder->addListener(object, events);
    device->forget();
    clock.advance(3000);
    EXPECT_EQ(1u, gets());
    device->holding = false;
    device->release();
    clock.advance(1000);
    EXPECT_EQ(2u, gets());
}

// A value put into the object while a read is out (a context menu's link
// into a form it opens) is newer than that read's reply; a later read wins.
TEST_F(HolderTest, AReadSentBeforeALocalChangeLeavesTheChangeAlone) {
    holder->addListener(object, events);
    holder->open();
    settle();
    device->holding = true;
    holder->refresh(object, 0);
    settle();
    object->value = 9;
    // The change is marked after the read was sent, so that read's reply, released below, must not
    // overwrite the 9.
    holder->changed(object);
    device->holding = false;
    device->release();
    settle();
    EXPECT_EQ(9u, object->value);
    // A read sent after the change wins: `settings` still holds 5.
    holder->refresh(object, 0);
    settle();
    EXPECT_EQ(5u, object->value);
}

TEST_F(HolderTest, WithoutTheWriteBitAndNoVerdictsNothingMayChange) {
    // The holder is neither opened nor settled here; with this policy the set command stays
    // enabled but canChange and isReady are both false.
    setPolicy(0x40);
    EXPECT_EQ(object.get(), holder->getObject());
    EXPECT_TRUE(holder->isSetEnabled());
    EXPECT_FALSE(holder->canChange());
    EXPECT_FALSE(holder->isReady());
}

TEST_F(HolderTest, WritesThatCannotBeSentFailWithAText) {
    object->name = "eth";
    // With no set command, commit fails without sending anything.
    holder->setSetCommand(NO_COMMAND, true);
    EXPECT_FALSE(holder->isSetEnabled());
    holder->commit(object, results);
    holder->setSetCommand(kx::CMD_SET, true);
    // With the selector at 0xFFFFFFFFu, neither the commit nor the refresh sends a request; both
    // commits failed, the first with the text below.
    holder->setSelector(kx::STD_ID.key(), 0xFFFFFFFFu);
    holder->commit(object, results);
    holder->refresh(0u);
    settle();
    EXPECT_TRUE(device->requests.empty());
    EXPECT_EQ((std::vector<bool>{true, true}), results->failed);
    EXPECT_EQ("Couldn't change eth: cannot write this object", results->texts[0]);

    // A real selector value goes into each request: the refresh and the commit both carry STD_ID
    // 12.
    holder->setSelector(kx::STD_ID.key(), 12);
    holder->refresh(0u);
    holder->commit(object, results);
    settle();
    ASSERT_EQ(2u, device->requests.size());
    for (kx::message const& r : device->requests)
        EXPECT_EQ(12u, r.getU32(kx::STD_ID, 0));

    // Without a get command, refresh sends nothing.
    holder->setGetCommand(NO_COMMAND, false);
    device->forget();
    holder->refresh(0u);
    settle();
    EXPECT_TRUE(device->requests.empty());
}

// Counts its calls and keeps the last object handed over, so the test can see that a lookup
// delivers once and not at all after close.
class Consumer : public IObjectConsumer {
public:
    void consume(IBase* object) override {
        ++calls;
        got = object;
    }
    IBase* got = nullptr;
    int calls = 0;
};

TEST_F(HolderTest, NamedByPathSharedByRegistryAndLookedUp) {
    unsigned int const other[] = {1, 4, 0xFFFFFFFFu};
    Reference<Item> o(new Item);
    Reference<IObjectHolder> named(createObjectHolder(o, other, true));
    EXPECT_EQ(std::string("\x01\x00\x04\x00\xff\xff", 6), text(named->getProviderName()));
    // The holder made with true is not found by its path; the fixture's holder, made with false,
    // is.
    EXPECT_EQ(nullptr, getObjectHolder(other));
    EXPECT_EQ(static_cast<void*>(holder.get()), getObjectHolder(PATH));
    EXPECT_EQ(holder.get(), asObjectHolder(holder.get()));
    EXPECT_EQ(nullptr, holder->cast(OBJECT_MAP_ID));

    Reference<Consumer> consumer(new Consumer);
    // The lookup by provider name hands the holder's object to the consumer once the looper
    // settles, already read from the device.
    lookupObject(holder->getProviderName(), "any", 0, consumer);
    settle();
    EXPECT_EQ(1, consumer->calls);
    EXPECT_EQ(static_cast<IBase*>(object.get()), consumer->got);
    EXPECT_EQ("eth", text(object->name));

    // close takes the holder out of the path lookup, clears the object's owner and drops the
    // object; a lookup after it never calls the consumer.
    holder->close();
    EXPECT_EQ(nullptr, getObjectHolder(PATH));
    EXPECT_EQ(nullptr, object->getOwner());
    EXPECT_EQ(nullptr, holder->getObject());
    lookupObject(holder->getProviderName(), "any", 0, consumer);
    EXPECT_EQ(1, consumer->calls);
}

TEST_F(HolderTest, RepliesAfterTheHolderIsGoneReachNothing) {
    holder->addListener(object, events);
    holder->open();
    // The open's replies and the write's are held, then the holder is dropped before any of them
    // arrive.
    device->holding = true;
    settle();
    holder->commit(object, results);
    settle();
    holder = nullptr;
    device->holding = false;
    {
        // Captures the log lines from replies sent to an endpoint that no longer exists.
        linktest::LogCapture quiet; // the replies find no endpoint
        device->release();
        settle();
    }
    EXPECT_TRUE(events->seen.empty());
    // The closing holder failed the write that was still out.
    ASSERT_EQ(1u, results->failed.size());
    EXPECT_TRUE(results->failed[0]);
}

TEST_F(HolderTest, ALostConnectionFailsTheWritesStillOut) {
    Reference<linktest::FakeConnection> connection(new linktest::FakeConnection);
    setCurrentConnection(connection);
    holder->open();
    settle();
    device->holding = true;
    holder->commit(object, results);
    holder->commit(object, results);
    settle();
    // Both writes held at the device fail at once with "connection lost" when the connection
    // closes.
    connection->close(false, "peer closed connection");
    EXPECT_EQ((std::vector<bool>{true, true}), results->failed);
    EXPECT_EQ("connection lost", results->texts[0]);
    device->holding = false;
    device->release();
    settle();
    // Replies released after the loss add no result: still two.
    EXPECT_EQ(2u, results->failed.size());
    releaseConnection();
}

} // namespace
