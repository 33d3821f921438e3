// The setup manager against an in-process wizard: steps forward with the
// data gathered so far, back and forward again without asking, the history
// cut when an earlier step is sent again, failed steps and other errors,
// completion, and waits that end with a reset or the connection.
#include "model_test_util.h"

#include "data/setup_manager.h"
#include "uik/provider.h"

using namespace modeltest;

namespace {

// The scripted device's id, also the second element of PATH.
unsigned int const DEVICE = 11;
unsigned int const PATH[] = {0, DEVICE, 0xFFFFFFFFu};
// The script adds one to this key of the data on each step it answers, counting the passes through
// the device.
kx::u32_id const SEEN_STEPS(0x20);

// EXPECT_EQ compares and prints these through operator== and operator<<.
struct Step {
    bool final;
    std::string text;
    bool operator==(Step const& o) const { return final == o.final && text == o.text; }
};

std::ostream& operator<<(std::ostream& out, Step const& s) {
    return out << "{" << s.final << ",\"" << s.text << "\"}";
}

// Records every event sent to the step listener, each taken to be a setup-step event.
class StepLog : public EventListener {
public:
    void onEvent(IBase* event) override {
        SetupStepEvent* e = asSetupStepEvent(event);
        seen.push_back(Step{e->isFinal(), text(e->getText())});
    }
    // Empties the log, so each check sees only the events since the previous take.
    std::vector<Step> take() {
        std::vector<Step> out;
        out.swap(seen);
        return out;
    }
    std::vector<Step> seen;
};

class SetupTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        device = new ScriptedDevice(DEVICE);
        // Step n answers with step n + 1 titled "step n+1", counting the
        // steps in the data it returns; step 4 completes.
        device->script[CMD_SETUP] = [this](kx::message const& r) {
            // A nonzero errorCode fails every setup request with errorText before any step is
            // read.
            if (errorCode)
                return errorMessage(errorCode, errorText.c_str());
            // A request without a step id counts as step 0.
            unsigned int step = r.getU32(STD_SETUPSTEP, 0);
            kx::message reply;
            // Step 4 completes: only the finished flag and the final event's text, no data and no
            // next step.
            if (step == 4) {
                reply.setBool(kx::STD_FINISHED, true);
                reply.setString(kx::STD_DESCR, "all set");
                return reply;
            }
            // The request's data with SEEN_STEPS plus one and VALUE_KEY ten times the step: step 2
            // sent with SEEN_STEPS 1 gives back 2 and 20.
            kx::message data(r.getMessageRef(STD_SETUPDATA));
            data.setU32(SEEN_STEPS, data.getU32(SEEN_STEPS, 0) + 1);
            data.setU32(VALUE_KEY, step * 10);
            if (wrongTypes) {
                // The data and the step's id as texts: neither is read.
                reply.setString(kx::string_id(STD_SETUPDATA.key()), "junk");
                reply.setString(kx::string_id(STD_SETUPSTEP.key()), "7");
                return reply;
            }
            if (sendData)
                reply.setMessage(STD_SETUPDATA, data);
            reply.setU32(STD_SETUPSTEP, step + 1);
            reply.setString(kx::STD_DESCR, ("step " + std::to_string(step + 1)).c_str());
            return reply;
        };
        object = new Item;
        manager = createSetupManager(object, PATH);
        steps = new StepLog;
        manager->setStepListener(steps);
    }
    void TearDown() override {
        manager = nullptr;
        device = nullptr;
        MapTest::TearDown();
    }
    // Data of the latest setup request; at least one must have been sent.
    kx::message lastData() {
        return kx::message(device->of(CMD_SETUP).back().getMessageRef(STD_SETUPDATA));
    }

    Reference<ScriptedDevice> device;
    // Read by the script on each request, so tests switch them between steps.
    bool sendData = true;
    bool wrongTypes = false;
    unsigned int errorCode = 0;
    std::string errorText;
    Reference<Item> object;
    Reference<ISetupManager> manager;
    Reference<StepLog> steps;
};

TEST_F(SetupTest, StepsForwardBackAndForwardAgain) {
    EXPECT_TRUE(manager->isFirstStep());
    EXPECT_EQ(1u, manager->getStepId());
    object->name = "first";
    // Step 1 goes out with the object's fields; VALUE_KEY 1 * 10 comes back to the object.
    manager->next(false);
    settle();
    EXPECT_EQ(2u, manager->getStepId());
    EXPECT_EQ("step 2", text(manager->getStepTitle()));
    EXPECT_EQ(10u, object->value);
    manager->next(false);
    settle();
    EXPECT_EQ(3u, manager->getStepId());
    // The device got the data of the earlier step with this step's fields.
    EXPECT_EQ(1u, lastData().getU32(SEEN_STEPS, 0));
    EXPECT_EQ("first", text(lastData().getString(NAME_KEY)));
    EXPECT_EQ(2u, device->of(CMD_SETUP).back().getU32(STD_SETUPSTEP, 0));

    // Back, then next(true), reuses the step already received: the device still has only two
    // requests.
    manager->back();
    EXPECT_EQ(2u, manager->getStepId());
    manager->next(true);
    settle();
    EXPECT_EQ(3u, manager->getStepId());
    EXPECT_EQ(2u, device->of(CMD_SETUP).size());
    // Four moves, four events, none final and none with text.
    EXPECT_EQ(std::vector<Step>(4, Step{false, ""}), steps->take());

    // Sending an earlier step again forgets the steps after it.
    manager->back();
    manager->back();
    manager->back();
    EXPECT_TRUE(manager->isFirstStep());
    // Sending step 1 again drops the later steps, so the next(true) after it must ask the device
    // too: four requests.
    manager->next(false);
    settle();
    EXPECT_EQ(1u, device->of(CMD_SETUP).back().getU32(STD_SETUPSTEP, 0));
    EXPECT_EQ(2u, manager->getStepId());
    manager->next(true);
    settle();
    EXPECT_EQ(4u, device->of(CMD_SETUP).size());
    EXPECT_EQ(3u, manager->getStepId());
}

TEST_F(SetupTest, AReplyWithoutUsableDataKeepsTheDataAndReloadsTheObject) {
    manager->next(false);
    settle();
    EXPECT_EQ(10u, object->value);
    // No data in the reply: the step still moves to 3 and the object reloads from the kept data,
    // 99 back to 10.
    sendData = false;
    object->value = 99;
    manager->next(false);
    settle();
    EXPECT_EQ(3u, manager->getStepId());
    EXPECT_EQ(10u, object->value);
    // Data and step id sent as texts are not read: step id 0, an empty title, and the object again
    // holds 10.
    wrongTypes = true;
    object->value = 99;
    manager->next(false);
    settle();
    EXPECT_EQ(0u, manager->getStepId());
    EXPECT_EQ(10u, object->value);
    EXPECT_EQ("", text(manager->getStepTitle()));
}

TEST_F(SetupTest, ErrorsStayOnTheStep) {
    struct Case {
        unsigned int code;
        char const* text;
        Step event;
    } cases[] = {
        {ERROR_STEPFAILED, "", {false, "failed"}},
        {ERROR_STEPFAILED, "bad address", {false, "bad address"}},
        {kx::ERROR_NOTALLOWED, "", {true, "failed"}},
        {kx::ERROR_BUSY, "later", {true, "later"}},
    };
    // Reach step 2 and drop its event, so each case sees only its own.
    manager->next(false);
    settle();
    steps->take();
    // Failed-step errors give a non-final event, the not-allowed and busy errors a final one;
    // empty texts show as "failed"; the step stays 2.
    for (Case const& c : cases) {
        errorCode = c.code;
        errorText = c.text;
        manager->next(false);
        settle();
        EXPECT_EQ(std::vector<Step>{c.event}, steps->take()) << c.code;
        EXPECT_EQ(2u, manager->getStepId());
    }
}

TEST_F(SetupTest, CompletionResetsThenTellsTheText) {
    Reference<ResultLog> done(new ResultLog);
    // Each commit sends the current step: three commits reach step 4.
    for (int i = 0; i < 3; ++i) {
        object->getOwner()->commit(object, done);
        settle();
    }
    EXPECT_EQ(4u, manager->getStepId());
    steps->take();
    // Completion sends a reset event, then a final one with the device's text, and returns to step
    // 1; no commit is reported failed.
    object->getOwner()->commit(object, done);
    settle();
    EXPECT_EQ((std::vector<Step>{{false, ""}, {true, "all set"}}), steps->take());
    EXPECT_TRUE(manager->isFirstStep());
    EXPECT_EQ(1u, manager->getStepId());
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), done->failed);
}

// Keeps the last object handed to it.
class Consumer : public IObjectConsumer {
public:
    void consume(IBase* object) override { got = object; }
    IBase* got = nullptr;
};

TEST_F(SetupTest, NamedByPathAndFoundByName) {
    unsigned int const other[] = {1, 0xFFFFFFFFu};
    // The owner of this manager's object is the second manager itself.
    Reference<ISetupManager> named(createSetupManager(makeItem, other));
    EXPECT_EQ(std::string("\x01\x00\xfb\xff", 4), text(named->getProviderName()));
    EXPECT_EQ(named.get(), asSetupManager(named->getObject()->getOwner()));
    Reference<Consumer> consumer(new Consumer);
    // A lookup by provider name hands back the fixture's object and sends no request.
    lookupObject(manager->getProviderName(), "", 0, consumer);
    EXPECT_EQ(static_cast<IBase*>(object.get()), consumer->got);
    settle();
    EXPECT_TRUE(device->requests.empty());
    manager->back();
    EXPECT_TRUE(steps->seen.empty()) << "back on the first step does nothing";
    // Clearing a listener that was never set keeps the log attached; clearing the log itself
    // silences the next reset.
    Reference<StepLog> stranger(new StepLog);
    manager->clearStepListener(stranger);
    manager->reset();
    EXPECT_EQ(1u, steps->take().size());
    manager->clearStepListener(steps);
    manager->reset();
    EXPECT_TRUE(steps->seen.empty());
}

TEST_F(SetupTest, WaitsEndWithAResetOrTheConnection) {
    Reference<ResultLog> done(new ResultLog);
    // Reset fails the commit a holding device keeps waiting; its late answer leaves the manager on
    // the first step.
    device->holding = true;
    object->getOwner()->commit(object, done);
    manager->reset();
    EXPECT_EQ(std::vector<bool>{true}, done->failed);
    device->holding = false;
    device->release();
    settle();
    EXPECT_TRUE(manager->isFirstStep());

    Reference<linktest::FakeConnection> connection(new linktest::FakeConnection);
    setCurrentConnection(connection);
    device->holding = true;
    steps->take();
    object->getOwner()->commit(object, done);
    // Losing the connection fails the commit and ends the setup with a final "connection lost"
    // event.
    connection->close(false, "peer closed connection");
    EXPECT_EQ((std::vector<bool>{true, true}), done->failed);
    EXPECT_EQ("connection lost", done->texts[1]);
    EXPECT_EQ((std::vector<Step>{{true, "connection lost"}}), steps->take());
    releaseConnection();
}

} // namespace
