// The secure session against the simulated device in memory: login in both
// proof forms, refused and unanswered logins, the queue, the keep-alive,
// broken frames and garbage, the agent prefix, the hand-over of the keys,
// and a system random source that fails.
#include "link_test_util.h"

#include "base/keys.h"
#include "crypto/cbc.h"
#include "crypto/start_key.h"
#include "data/login_info.h"
#include "link/session_frame.h"
#include "link/session_proxy.h"
#include "link/system_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace linktest;

namespace {

// Records every request the device receives, and lets the built-in
// services answer them.
class Recording : public devsim::IDeviceService {
public:
    explicit Recording(std::vector<kx::message>* seen) : m_seen(seen) {}
    // Returning false leaves the request to the device's other services; the copy in m_seen is all
    // this service keeps.
    bool handle(devsim::DeviceSession&, kx::message const& request, kx::message&) override {
        m_seen->push_back(request);
        return false;
    }

private:
    // Points at the fixture's vector, which must outlive the device that owns this service.
    std::vector<kx::message>* m_seen;
};

// The policy and capabilities set here come back as getPolicy() and blCaps once a login has read
// the identity.
devsim::DeviceConfig deviceConfig(devsim::ProofForm form = devsim::PROOF_MSCHAP) {
    devsim::DeviceConfig config;
    config.user = "admin";
    config.password = "s3cret";
    config.form = form;
    config.identity.boardName = "QL-2011";
    config.identity.boardArch = "arm";
    config.identity.board = "2011";
    config.identity.daughterboard = "none";
    config.identity.policy = 0x1234;
    config.identity.capabilities = 0x21;
    return config;
}

bool hasLine(std::vector<std::string> const& lines, std::string const& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](std::string const& l) { return l.find(part) != std::string::npos; });
}

class SessionTest : public ::testing::Test {
protected:
    // Clears the login and the board globals that a login fills, so a value read in an earlier
    // loop pass cannot satisfy the next pass's checks. It then makes the simulated link the
    // current connection before getLooper builds the proxy on it.
    void start(devsim::DeviceConfig const& config) {
        releaseLooper();
        releaseLogin();
        blCaps = 0;
        boardName = boardFamily = daughter = string();
        link = new DeviceLink(config);
        link->device.addService(new Recording(&seen));
        setCurrentConnection(link);
        proxy = getLooper()->getProxy();
    }
    void TearDown() override {
        releaseLogin();
        releaseLooper();
        releaseConnection();
        link = nullptr;
        // Puts back the default random source after a test that replaced it.
        setRandomSource(nullptr);
    }
    void login(char const* user, char const* password) {
        // pump lets the device answer each step, so the whole handshake finishes within this call.
        getLogin()->login(user, password, outcome);
        link->pump();
    }
    LoginEvent* lastOutcome() {
        // Gives the newest login event, or null while the login has reported nothing.
        return outcome->events.empty() ? nullptr : asLoginEvent(outcome->events.back());
    }
    // A request from the global endpoint to a device path.
    void request(unsigned int cmd, std::vector<unsigned int> path) {
        // The path must end with PATH_END, so the marker is appended to the hops given.
        path.push_back(PATH_END);
        kx::message m;
        getGlobalHandler()->request(cmd, path.data(), m);
    }

    // Time in these tests moves only by clock.advance, which the timeout and keep-alive checks
    // rely on.
    ManualClock clock;
    Reference<DeviceLink> link;
    ISessionProxy* proxy = nullptr;
    Reference<Recorder> outcome{new Recorder};
    std::vector<kx::message> seen;
};

TEST_F(SessionTest, LogsInWithEitherProofAndReadsTheIdentity) {
    for (devsim::ProofForm form : {devsim::PROOF_MSCHAP, devsim::PROOF_VERIFIER}) {
        start(deviceConfig(form));
        outcome->events.clear();
        // The device log below shows that the user name reaches the device with the +r suffix
        // kept.
        login("admin+r", "s3cret");
        ASSERT_NE(nullptr, lastOutcome()) << form;
        EXPECT_TRUE(lastOutcome()->ok());
        EXPECT_FALSE(lastOutcome()->timedOut());
        EXPECT_TRUE(link->closes.empty());
        EXPECT_TRUE(getLogin()->isLoggedIn());
        EXPECT_EQ(0x1234u, getLogin()->getPolicy());
        EXPECT_EQ(string("QL-2011"), boardName);
        // The family comes from the login reading the identity; it is not one of the configured
        // fields.
        EXPECT_EQ(string("ql-2000"), boardFamily);
        EXPECT_EQ(string(""), daughter);
        EXPECT_EQ(0x21u, blCaps);
        std::vector<std::string> log = link->deviceLog();
        EXPECT_TRUE(hasLine(log, "first challenge from admin+r"));
        EXPECT_TRUE(hasLine(log, "login ok"));
        // The handshake went as raw payloads: the user name, a 0 and the point.
        ASSERT_GE(link->payloads.size(), 2u);
        // The eight bytes are the seven characters and the terminating 0, followed by a 33-byte
        // point.
        EXPECT_EQ(std::string("admin+r", 8),
                  std::string(link->payloads[0].begin(), link->payloads[0].begin() + 8));
        EXPECT_EQ(8u + 33u, link->payloads[0].size());
        // The proof payload is 24 bytes in the MSCHAP form and 32 bytes in the verifier form.
        EXPECT_EQ(form == devsim::PROOF_MSCHAP ? 24u : 32u, link->payloads[1].size());
    }
}

TEST_F(SessionTest, RefusedProofClosesWithTheRefusalAndSendsNothingMore) {
    struct Case {
        char const* password;
        bool refuseAll;
        devsim::ProofForm form;
    };
    for (Case c :
         {Case{"wrong", false, devsim::PROOF_MSCHAP}, Case{"wrong", false, devsim::PROOF_VERIFIER},
          Case{"s3cret", true, devsim::PROOF_MSCHAP}}) {
        devsim::DeviceConfig config = deviceConfig(c.form);
        config.refuseAll = c.refuseAll;
        start(config);
        outcome->events.clear();
        login("admin", c.password);
        ASSERT_NE(nullptr, lastOutcome());
        EXPECT_FALSE(lastOutcome()->ok());
        EXPECT_FALSE(lastOutcome()->timedOut());
        EXPECT_EQ(std::vector<std::string>{"wrong username or password"}, link->closes);
        // First challenge and proof, and then nothing: the queued identity
        // request never left.
        EXPECT_EQ(2u, link->payloads.size());
        // A request made after the refusal, even a minute later, adds no payload to the two
        // handshake payloads.
        request(kx::CMD_GET, {1});
        clock.advance(60000);
        EXPECT_EQ(2u, link->payloads.size());
        EXPECT_FALSE(getLogin()->isLoggedIn());
    }
}

TEST_F(SessionTest, UnansweredFirstChallengeIsReportedAfterThreeSeconds) {
    devsim::DeviceConfig config = deviceConfig();
    config.silent = true;
    start(config);
    login("admin", "s3cret");
    // The timeout is exactly 3000 ms: nothing at 2999 and a timed-out outcome at 3000, without
    // closing the link.
    clock.advance(2999);
    EXPECT_EQ(nullptr, lastOutcome());
    clock.advance(1);
    ASSERT_NE(nullptr, lastOutcome());
    EXPECT_FALSE(lastOutcome()->ok());
    EXPECT_TRUE(lastOutcome()->timedOut());
    EXPECT_TRUE(link->closes.empty());
}

TEST_F(SessionTest, DeviceMisbehaviourAfterLogin) {
    struct Case {
        unsigned int corruptFrame;
        unsigned int closeAfterFrames;
        char const* closedWith;
    };
    // The first case garbles the device's first frame after the keys; the second has the device
    // close after one frame. The identity is never read, so blCaps stays 0.
    for (Case c : {Case{1, 0, "decryption failed"}, Case{0, 1, "peer closed connection"}}) {
        devsim::DeviceConfig config = deviceConfig();
        config.corruptFrame = c.corruptFrame;
        config.closeAfterFrames = c.closeAfterFrames;
        start(config);
        login("admin", "s3cret");
        EXPECT_EQ(std::vector<std::string>{c.closedWith}, link->closes);
        EXPECT_EQ(0u, blCaps);
    }
}

TEST_F(SessionTest, MessagesWaitForTheKeysInOrder) {
    start(deviceConfig());
    LogCapture log;
    request(kx::CMD_GET, {7, 1});
    kx::message toNobody;
    // A message with no address is only logged and never queued.
    proxy->send(toNobody);
    EXPECT_TRUE(log.contains("message to me - I don't whant to handle it\n--- kx::message"));
    login("admin", "s3cret");
    request(kx::CMD_GET, {7, 2});
    link->pump();
    // The early request, then the login's identity request (sent right after
    // the exchange started), then what came after the keys.
    ASSERT_EQ(4u, seen.size());
    // The early request went out first, so requests held until the keys were up keep the order
    // they were made in.
    EXPECT_EQ((std::vector<unsigned int>{7, 1}), hopsOf(seen[0], kx::SYS_TO));
    EXPECT_EQ((std::vector<unsigned int>{13, 4}), hopsOf(seen[1], kx::SYS_TO));
    EXPECT_EQ((std::vector<unsigned int>{120}), hopsOf(seen[2], kx::SYS_TO));
    EXPECT_EQ((std::vector<unsigned int>{7, 2}), hopsOf(seen[3], kx::SYS_TO));

    // With an agent set, each path gets 2 and the agent put in front of it, so {1} becomes {2, 7,
    // 1}.
    proxy->setAgent(7);
    request(kx::CMD_GET, {1});
    link->pump();
    EXPECT_EQ((std::vector<unsigned int>{2, 7, 1}), hopsOf(seen.back(), kx::SYS_TO));
}

TEST_F(SessionTest, KeepAliveAfterTwentySecondsIdle) {
    start(deviceConfig());
    login("admin", "s3cret");
    ASSERT_TRUE(lastOutcome()->ok());
    size_t before = seen.size();
    // The keep-alive is a NOOP to {1}, sent once the link has been idle for 20000 ms after the
    // login.
    clock.advance(19999);
    EXPECT_EQ(before, seen.size());
    clock.advance(1);
    link->pump();
    ASSERT_EQ(before + 1, seen.size());
    EXPECT_EQ(kx::CMD_NOOP, seen.back().getU32(kx::SYS_CMD));
    EXPECT_EQ((std::vector<unsigned int>{1}), hopsOf(seen.back(), kx::SYS_TO));
    // The answer came: no close at the end of the ten seconds.
    clock.advance(10000);
    EXPECT_TRUE(link->closes.empty());
    // A deaf link: the next keep-alive goes unanswered.
    link->deaf = true;
    // At 10 s after the answered keep-alive it has been 20 s again, so a second keep-alive goes
    // out, this time to a deaf device. Exactly 10000 ms later the session closes.
    clock.advance(10000);
    link->pump();
    EXPECT_EQ(before + 2, seen.size());
    clock.advance(9999);
    EXPECT_TRUE(link->closes.empty());
    clock.advance(1);
    EXPECT_EQ(std::vector<std::string>{"other end is not responding"}, link->closes);
    // The failed session stops its timers: no second report later.
    clock.advance(120000);
    EXPECT_EQ(1u, link->closes.size());
}

// The transport ends the link (a reset): the proxy's timers end with it, so
// no keep-alive asks the dead link and nothing ends it a second time; and a
// close after the end is not told again.
TEST_F(SessionTest, ALinkTheTransportEndsIsReportedOnceAndTheKeepAliveStops) {
    start(deviceConfig());
    login("admin", "s3cret");
    ASSERT_TRUE(lastOutcome()->ok());
    Reference<Recorder> states(new Recorder);
    // The listener joins after the login, so the only event it can see is the close.
    link->addListener(states);
    clock.advance(5000);
    request(kx::CMD_GET, {1});
    link->deaf = true;
    link->pump();
    size_t before = seen.size();
    // The transport closes while a request sent 5 s in is still unanswered.
    link->close(false, "connection was reset");
    clock.advance(120000);
    link->pump();
    EXPECT_EQ(std::vector<std::string>{"connection was reset"}, link->closes);
    EXPECT_EQ(before, seen.size()) << "a keep-alive went to the ended link";
    // A second close after the end must add no event.
    link->close(false, "a late close");
    ASSERT_EQ(1u, states->events.size());
    EXPECT_EQ(CONNECTION_CLOSED, asConnectionEvent(states->events[0].get())->getState());
    EXPECT_EQ("connection was reset",
              std::string(asConnectionEvent(states->events[0].get())->getText().c_str()));
}

TEST_F(SessionTest, EachSentMessageStartsTheIdleTimeAgain) {
    start(deviceConfig());
    login("admin", "s3cret");
    ASSERT_TRUE(lastOutcome()->ok());
    size_t before = seen.size();
    // Sent 15 s and 30 s in: the keep-alive waits for 20 s after the last.
    for (int i = 0; i < 2; ++i) {
        // The requests go out at 15 s and 30 s, so the keep-alive is due at 50 s rather than at 20
        // s.
        clock.advance(15000);
        request(kx::CMD_GET, {1});
        link->pump();
    }
    ASSERT_EQ(before + 2, seen.size());
    clock.advance(19999);
    link->pump();
    EXPECT_EQ(before + 2, seen.size());
    clock.advance(1);
    link->pump();
    ASSERT_EQ(before + 3, seen.size());
    EXPECT_EQ(kx::CMD_NOOP, seen.back().getU32(kx::SYS_CMD));
    // Answered, the next one follows 20 s after it.
    clock.advance(19999);
    link->pump();
    EXPECT_EQ(before + 3, seen.size());
    clock.advance(1);
    link->pump();
    EXPECT_EQ(before + 4, seen.size());
    EXPECT_TRUE(link->closes.empty());
}

// A link that takes bytes and never answers, while the user keeps typing
// (a send every few seconds): the sends do not hold off the keep-alive, and
// the session ends 30 s after the first send that nothing answered.
TEST_F(SessionTest, SendsThatNothingAnswersEndTheSessionWhateverTheTyping) {
    start(deviceConfig());
    login("admin", "s3cret");
    ASSERT_TRUE(lastOutcome()->ok());
    link->deaf = true;
    size_t before = seen.size();
    unsigned int const typingMs = 4000;
    unsigned int elapsed = 0;
    // The first unanswered send at 0, then one every 4 s.
    while (link->closes.empty() && elapsed < 120000) {
        // Unanswered requests do not reset the idle time, so the keep-alive still fires 20 s after
        // the first one.
        if (elapsed % typingMs == 0) {
            request(kx::CMD_GET, {1});
            link->pump();
        }
        clock.advance(1000);
        elapsed += 1000;
    }
    EXPECT_EQ(std::vector<std::string>{"other end is not responding"}, link->closes);
    EXPECT_EQ(KEEPALIVE_IDLE_MS + KEEPALIVE_ANSWER_MS, elapsed);
    // The keep-alive was asked 20 s after the first unanswered send, among the keys.
    std::vector<unsigned int> noops;
    for (size_t i = before; i < seen.size(); ++i)
        if (seen[i].getU32(kx::SYS_CMD) == kx::CMD_NOOP)
            noops.push_back(static_cast<unsigned int>(i - before));
    // Five requests come before the keep-alive, so it sits at index 20000 / 4000 = 5 among the new
    // requests.
    EXPECT_EQ(std::vector<unsigned int>{KEEPALIVE_IDLE_MS / typingMs}, noops);
}

TEST_F(SessionTest, KeysHandedOverToANewProxyContinueTheSession) {
    start(deviceConfig(devsim::PROOF_VERIFIER));
    login("admin", "s3cret");
    ASSERT_TRUE(lastOutcome()->ok());
    ASSERT_TRUE(hasLine(link->deviceLog(), "first challenge from admin"));
    // Once the keys are up, the saved state holds both 36-byte key materials.
    kx::message state = proxy->saveState();
    EXPECT_EQ(36u, state.getRaw(proxy::PROXY_RECV_KEY).size());
    EXPECT_EQ(36u, state.getRaw(proxy::PROXY_SEND_KEY).size());
    // Releasing the login and the looper drops the proxy that made the keys; getLooper then builds
    // a new one on the same link.
    releaseLogin();
    releaseLooper();

    ISessionProxy* successor = getLooper()->getProxy();
    successor->restoreState(state);
    Reference<Recorder> answer(new Recorder);
    kx::message noop;
    getGlobalHandler()->request(kx::CMD_NOOP, 1u, noop, answer, 0);
    link->pump();
    ASSERT_EQ(1u, answer->events.size());
    EXPECT_FALSE(isError(messageOf(answer->events[0]), nullptr, nullptr));
    EXPECT_TRUE(link->closes.empty());
    std::vector<std::string> log = link->deviceLog();
    EXPECT_TRUE(hasLine(log, "keep-alive request"));
    // No handshake took place after the hand-over; the new proxy worked from the restored keys
    // alone.
    EXPECT_FALSE(hasLine(log, "first challenge"));
}

TEST_F(SessionTest, SavedStateCarriesKeysOnlyOnceTheyAreUp) {
    start(deviceConfig());
    kx::message early = proxy->saveState();
    // Before any keys exist, the saved state holds no agent and no keys.
    EXPECT_EQ(NO_AGENT, early.getU32(proxy::PROXY_AGENT));
    EXPECT_FALSE(early.hasValue(proxy::PROXY_RECV_KEY));
    EXPECT_FALSE(early.hasValue(proxy::PROXY_SEND_KEY));
    // Half a key pair, or key material of the wrong length, brings no keys.
    kx::message half;
    half.setRaw(proxy::PROXY_SEND_KEY, vector<unsigned char>(36, 1));
    half.setRaw(proxy::PROXY_RECV_KEY, vector<unsigned char>(35, 1));
    // One key of 35 bytes makes the state unusable, so the proxy stays without keys. The request
    // below is held back instead of being sent, and the agent is left unset.
    proxy->restoreState(half);
    request(kx::CMD_GET, {1});
    EXPECT_TRUE(link->payloads.empty());
    EXPECT_EQ(NO_AGENT, proxy->getAgent());
}

// A proxy with restored fixed keys on a plain fake transport.
class FrameTest : public ::testing::Test {
protected:
    // Fixes the send material to 0..35 and the receive material to 100..135. Restoring them gives
    // the proxy keys at once, so frames can be sealed and opened here directly.
    void SetUp() override {
        releaseLooper();
        connection = new FakeConnection;
        setCurrentConnection(connection);
        for (unsigned int i = 0; i < 36; ++i) {
            programSend.push_back(static_cast<unsigned char>(i));
            programReceive.push_back(static_cast<unsigned char>(100 + i));
        }
        kx::message state;
        state.setRaw(proxy::PROXY_RECV_KEY, programReceive);
        state.setRaw(proxy::PROXY_SEND_KEY, programSend);
        getLooper()->getProxy()->restoreState(state);
        target = createHandler(&hooks, NO_HANDLER_ID);
    }
    void TearDown() override {
        target = nullptr;
        releaseLooper();
        releaseConnection();
        connection = nullptr;
    }
    // A device frame carrying a message to the endpoint.
    std::vector<unsigned char> deviceFrame(unsigned int cmd) {
        kx::message m;
        m.setU32Array(kx::SYS_TO, {0, target->getID()});
        m.setU32(kx::SYS_CMD, cmd);
        vector<unsigned char> plain;
        m.flatten(plain);
        // Seals with the proxy's receive material, as the device side would, using an IV of 9
        // followed by zeros.
        CbcCipher* cipher = makeSessionCipher(programReceive);
        unsigned char iv[16] = {9};
        vector<unsigned char> frame;
        sealFrame(*cipher, iv, plain.data(), plain.size(), frame);
        delete cipher;
        return bytes(frame);
    }
    // Chunks of channel 6 for one payload, cut where asked.
    void deliver(std::vector<unsigned char> const& payload, unsigned int cut = 255) {
        // Every chunk is marked as channel 6 and cut every cut bytes, so the proxy has to join the
        // pieces into frames by itself. With cut 40, a frame is spread over as many chunks as it
        // needs.
        for (unsigned int pos = 0; pos < payload.size(); pos += cut) {
            unsigned int n = std::min<unsigned int>(cut, payload.size() - pos);
            std::vector<unsigned char> chunk{static_cast<unsigned char>(n), 6};
            chunk.insert(chunk.end(), payload.begin() + pos, payload.begin() + pos + n);
            connection->receive(chunk);
        }
    }

    class Hooks : public IHandlerHooks {
    public:
        void receive(kx::message const& m) override { commands.push_back(m.getU32(kx::SYS_CMD)); }
        void onReply(unsigned int, kx::message const&) override {}
        std::vector<unsigned int> commands;
    } hooks;
    Reference<FakeConnection> connection;
    Reference<Handler> target;
    vector<unsigned char> programSend, programReceive;
};

TEST_F(FrameTest, FramesAreTakenWholeAndEveryCompleteOneIsDelivered) {
    std::vector<unsigned char> frame = deviceFrame(kx::CMD_GET);
    // Split over two chunks: delivered with the second.
    deliver(frame, 40);
    EXPECT_EQ(std::vector<unsigned int>{kx::CMD_GET}, hooks.commands);
    // Two frames in one payload: both are delivered.
    std::vector<unsigned char> two = deviceFrame(kx::CMD_SET);
    std::vector<unsigned char> more = deviceFrame(kx::CMD_START);
    two.insert(two.end(), more.begin(), more.end());
    deliver(two);
    EXPECT_EQ((std::vector<unsigned int>{kx::CMD_GET, kx::CMD_SET, kx::CMD_START}), hooks.commands);
    EXPECT_TRUE(connection->closes.empty());
}

TEST_F(FrameTest, GarbageAndBrokenFramesCloseTheConnection) {
    // Ten zero bytes are refused at once as garbage.
    deliver(std::vector<unsigned char>(10, 0));
    EXPECT_EQ(std::vector<std::string>{"received garbage"}, connection->closes);
}

TEST_F(FrameTest, AFrameWaitsForItsLengthBeforeItFails) {
    std::vector<unsigned char> frame(18, 0);
    // This header announces 100 bytes of ciphertext, so the frame needs 118 bytes. After 117 the
    // proxy waits, and the 118th byte makes it try to decrypt, which fails.
    frame[1] = 100;
    deliver(frame);
    deliver(std::vector<unsigned char>(99, 7));
    EXPECT_TRUE(connection->closes.empty());
    deliver(std::vector<unsigned char>(1, 7));
    EXPECT_EQ(std::vector<std::string>{"decryption failed"}, connection->closes);
    // After the failure the session stays silent.
    kx::message m;
    // A command after the failure produces no payload.
    getGlobalHandler()->command(kx::CMD_GET, 1u, m);
    EXPECT_TRUE(connection->payloads.empty());
}

TEST_F(FrameTest, SentFramesHaveTheLengthTheCipherGives) {
    kx::message m;
    getGlobalHandler()->command(kx::CMD_GET, 1u, m);
    ASSERT_EQ(1u, connection->payloads.size());
    std::vector<unsigned char> const& frame = connection->payloads[0];
    unsigned int c = frame[0] << 8 | frame[1];
    EXPECT_EQ(frame.size(), c + 18u);
    // The ciphertext length is a whole number of 16-byte blocks, and openFrame consumes exactly
    // the one frame.
    EXPECT_EQ(0u, c % 16);
    vector<unsigned char> plain;
    unsigned int taken = 0;
    CbcCipher* cipher = makeSessionCipher(programSend);
    EXPECT_EQ(FRAME_OPENED, openFrame(*cipher, frame.data(), frame.size(), plain, &taken));
    delete cipher;
    EXPECT_EQ(frame.size(), taken);
    EXPECT_EQ(kx::CMD_GET, kx::message(plain).getU32(kx::SYS_CMD));
}

TEST(SessionStart, HandshakeFailures) {
    ManualClock clock;
    releaseLooper();
    struct Case {
        std::vector<unsigned char> chunk;
        char const* closedWith;
    };
    for (Case const& c :
         std::vector<Case>{{std::vector<unsigned char>(40, 1), "bogus challenge"},
                           {std::vector<unsigned char>(33, 0), "bogus challenge"}}) {
        Reference<FakeConnection> connection(new FakeConnection);
        setCurrentConnection(connection);
        ISessionProxy* proxy = getLooper()->getProxy();
        proxy->startKeyExchange("admin", "pw", nullptr);
        std::vector<unsigned char> chunk{static_cast<unsigned char>(c.chunk.size()), 6};
        chunk.insert(chunk.end(), c.chunk.begin(), c.chunk.end());
        connection->receive(chunk);
        EXPECT_EQ(std::vector<std::string>{c.closedWith}, connection->closes);
        releaseLooper();
        releaseConnection();
    }
    // Data before any exchange is garbage.
    Reference<FakeConnection> connection(new FakeConnection);
    setCurrentConnection(connection);
    getLooper()->getProxy();
    // One byte on channel 6 arriving before any exchange has started is garbage.
    connection->receive({1, 6, 0});
    EXPECT_EQ(std::vector<std::string>{"received garbage"}, connection->closes);
    releaseLooper();
    releaseConnection();
}

TEST(SessionStart, NoExchangeWithoutSystemRandomBytes) {
    ManualClock clock;
    releaseLooper();
    Reference<FakeConnection> connection(new FakeConnection);
    setCurrentConnection(connection);
    // A random source that always fails makes the exchange close the link before sending anything.
    // The source is put back right away because this test has no TearDown to do it.
    setRandomSource([](unsigned char*, unsigned int) { return false; });
    getLooper()->getProxy()->startKeyExchange("admin", "pw", nullptr);
    setRandomSource(nullptr);
    EXPECT_TRUE(connection->payloads.empty());
    EXPECT_EQ(std::vector<std::string>{"could not get random bytes for the key exchange"},
              connection->closes);
    releaseLooper();
    releaseConnection();
}

} // namespace
