// Doit and terminal objects: runs sent with the record's fields, replies
// reaching their own runs, failures shown with the error prefix, cancelled
// runs, the terminal opener, and runs that end with the connection.
#include "model_test_util.h"

#include "data/object_doit.h"

using namespace modeltest;

namespace {

unsigned int const DEVICE = 14;
unsigned int const PATH[] = {0, DEVICE, 0xFFFFFFFFu};
// The scripted device answers this command through the script set in SetUp.
unsigned int const COMMAND = 0x42;

class DoitTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        device = new ScriptedDevice(DEVICE);
        // The runs' outcomes in order: true fails.
        device->script[COMMAND] = [this](kx::message const&) {
            // Each request takes the next outcome. true gives an ERROR_FAILED reply with the text
            // "no route"; false, or no outcome left, gives a plain reply.
            bool fail = !outcomes.empty() && outcomes.front();
            if (!outcomes.empty())
                outcomes.erase(outcomes.begin());
            return fail ? errorMessage(kx::ERROR_FAILED, "no route") : kx::message();
        };
        record = new Item;
        record->name = "ping";
        // The doit sends COMMAND on PATH with the record's fields.
        doit = createObjectDoit(record, PATH, COMMAND);
        a = new ResultLog;
        b = new ResultLog;
    }
    void TearDown() override {
        // doit and device are released before MapTest::TearDown runs.
        doit = nullptr;
        device = nullptr;
        MapTest::TearDown();
    }

    Reference<ScriptedDevice> device;
    std::vector<bool> outcomes;
    Reference<Item> record;
    Reference<IObjectDoit> doit;
    Reference<ResultLog> a;
    Reference<ResultLog> b;
};

TEST_F(DoitTest, SendsTheRecordAndShowsFailures) {
    outcomes = {true, true};
    // With no listener the failure is still shown in a box, under the default "Couldn't perform
    // action" prefix.
    doit->perform(nullptr);
    settle();
    ASSERT_EQ(1u, device->of(COMMAND).size());
    EXPECT_EQ("ping", text(device->of(COMMAND)[0].getString(NAME_KEY)));
    doit->setErrorPrefix("Couldn't ping");
    // Committing the record through its owner runs the doit again. a is told of the failure, and
    // the box uses the new prefix.
    record->getOwner()->commit(record, a);
    settle();
    EXPECT_EQ((std::vector<std::string>{"Couldn't perform action - no route (6)",
                                        "Couldn't ping - no route (6)"}),
              BoxCapture::boxes());
    EXPECT_EQ(std::vector<bool>{true}, a->failed);

    Reference<Item> other(new Item);
    // Committing an item other than the record sends nothing and tells a nothing, so the counts of
    // two requests and one result stay.
    doit->commit(other, a);
    settle();
    EXPECT_EQ(2u, device->requests.size());
    EXPECT_EQ(1u, a->failed.size());
}

TEST_F(DoitTest, RepliesReachTheirOwnRuns) {
    outcomes = {true, false};
    doit->perform(a);
    doit->perform(b);
    // Both runs are pending at once, and each listener gets its own run's outcome: a the failure,
    // b the success.
    settle();
    EXPECT_EQ(std::vector<bool>{true}, a->failed);
    EXPECT_EQ(std::vector<bool>{false}, b->failed);

    // A cancelled run hears nothing and shows nothing, even though its
    // reply fails; the next run gets its own reply, not the cancelled one's.
    BoxCapture::boxes().clear();
    outcomes = {true, false};
    doit->perform(a);
    doit->perform(b);
    // a is cancelled before its reply and hears nothing; b still receives the second outcome,
    // false, not a's failure.
    doit->cancel(a);
    settle();
    EXPECT_EQ(1u, a->failed.size());
    EXPECT_EQ((std::vector<bool>{false, false}), b->failed);
    EXPECT_TRUE(BoxCapture::boxes().empty());
}

TEST_F(DoitTest, RunsEndWithTheConnection) {
    Reference<linktest::FakeConnection> connection(new linktest::FakeConnection);
    setCurrentConnection(connection);
    // The device holds its replies, so both runs are still pending when the connection closes.
    device->holding = true;
    doit->perform(a);
    doit->perform(nullptr);
    settle();
    // Closing the connection fails pending runs at once with "connection lost"; the run without a
    // listener shows no box.
    connection->close(false, "peer closed connection");
    EXPECT_EQ(std::vector<bool>{true}, a->failed);
    EXPECT_EQ("connection lost", a->texts[0]);
    device->holding = false;
    // Replies released after the close reach nobody, so a is not told twice.
    device->release();
    settle();
    EXPECT_EQ(1u, a->failed.size());
    EXPECT_TRUE(BoxCapture::boxes().empty());
    releaseConnection();
}

std::vector<std::string>& opened() {
    // A function-local static; the test that uses it clears it first.
    static std::vector<std::string> names;
    return names;
}

void openTerminal(kx::message const& fields) {
    opened().push_back(text(fields.getString(NAME_KEY)));
}

// Records whether the opener ran before the listener was told.
class AfterOpen : public EventListener {
public:
    void onEvent(IBase* event) override {
        // Records how many terminals had opened when the result arrived. failed starts true, so a
        // result that never comes reads as a failure.
        openedBefore = opened().size();
        failed = asResultEvent(event)->failed();
    }
    size_t openedBefore = 0;
    bool failed = true;
};

TEST_F(DoitTest, TerminalsOpenWithTheRecord) {
    opened().clear();
    Reference<Item> line(new Item);
    line->name = "console";
    Reference<IObjectDoit> terminal(createObjectTerminal(line, openTerminal));
    Reference<AfterOpen> told(new AfterOpen);
    // The opener runs inside commit, with no settle needed, and before the listener is told.
    line->getOwner()->commit(line, told);
    EXPECT_EQ(std::vector<std::string>{"console"}, opened());
    EXPECT_EQ(1u, told->openedBefore);
    EXPECT_FALSE(told->failed);
    terminal->setConfirm("sure?");
    // A terminal keeps no confirm text, uses the provider name "term" and sends no request to the
    // device.
    EXPECT_TRUE(terminal->getConfirm().empty());
    EXPECT_EQ("term", text(terminal->getProviderName()));
    IBase* base = terminal.get();
    EXPECT_EQ(terminal.get(), asObjectDoit(base));
    EXPECT_EQ(nullptr, base->cast(110));
    EXPECT_TRUE(device->requests.empty());
}

TEST_F(DoitTest, NamedByPathWithTheDoitMarker) {
    unsigned int const other[] = {1, 4, 0xFFFFFFFFu};
    Reference<Item> r(new Item);
    Reference<IObjectDoit> named(createObjectDoit(r, other, COMMAND));
    // Unlike a terminal, a doit created for this path has this six-byte provider name.
    EXPECT_EQ(std::string("\x01\x00\x04\x00\xfc\xff", 6), text(named->getProviderName()));
    named->setConfirm("Reboot?");
    // A doit, unlike a terminal, keeps its confirm text.
    EXPECT_EQ("Reboot?", text(named->getConfirm()));
    IBase* base = named.get();
    EXPECT_EQ(named.get(), asObjectDoit(base));
    EXPECT_EQ(nullptr, base->cast(110));
}

} // namespace
