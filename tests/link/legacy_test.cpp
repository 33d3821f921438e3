// The legacy secure layer: its cipher against the simulated device's own
// implementation, the handshake and the queue, frames split and joined in
// any way, damaged check values, bogus handshake replies, the agent prefix,
// the keep-alive and the hand-over of the cipher states.
#include "link_test_util.h"

#include "base/keys.h"
#include "crypto/bigint.h"
#include "crypto/field.h"
#include "crypto/legacy_cipher.h"
#include "devsim/core/legacy_device.h"
#include "link/legacy_proxy.h"
#include "link/system_random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace linktest;

namespace {

typedef std::vector<unsigned char> Bytes;

Bytes seeded(unsigned int n, unsigned int seed) {
    Bytes b(n);
    for (unsigned int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        b[i] = static_cast<unsigned char>(seed >> 24);
    }
    return b;
}

TEST(LegacyCipher, AgreesWithTheDevicesImplementationCallAfterCall) {
    for (unsigned int round = 0; round < 20; ++round) {
        Bytes key = seeded(1 + round * 13 % 124, round);
        unsigned int discard = round % 3 == 0 ? 0 : LEGACY_DISCARD;
        LegacyCipher ours;
        ours.init(key.data(), key.data() + key.size(), discard);
        devsim::DeviceLegacyCipher theirs;
        theirs.key(key, discard);
        devsim::DeviceLegacyCipher theirsBack;
        theirsBack.key(key, discard);
        LegacyCipher oursBack;
        oursBack.init(key.data(), key.data() + key.size(), discard);
        for (unsigned int call = 0; call < 5; ++call) {
            Bytes plain = seeded((round * 37 + call * 101) % 700, round * 10 + call);
            Bytes a = plain, b = plain;
            unsigned char tag[LegacyCipher::TAG_LENGTH];
            ours.encrypt(a.data(), a.size(), tag);
            Bytes theirTag = theirs.seal(b);
            ASSERT_EQ(b, a) << "round " << round << " call " << call;
            ASSERT_EQ(theirTag, Bytes(tag, tag + sizeof tag));
            // Each side opens what the other sealed.
            Bytes opened = a;
            ASSERT_EQ(theirTag, theirsBack.open(opened));
            ASSERT_EQ(plain, opened);
            EXPECT_TRUE(oursBack.decrypt(tag, b.data(), b.size()));
            EXPECT_EQ(plain, b);
        }
        EXPECT_EQ(theirs.state(), bytes(ours.copyState()));
    }
}

TEST(LegacyCipher, DamagedCheckValueFailsAndStateTravels) {
    Bytes key = seeded(124, 9);
    LegacyCipher sender, receiver;
    sender.init(key.data(), key.data() + key.size(), LEGACY_DISCARD);
    receiver.init(key.data(), key.data() + key.size(), LEGACY_DISCARD);
    Bytes data = seeded(50, 1);
    unsigned char tag[10];
    sender.encrypt(data.data(), data.size(), tag);
    tag[9] ^= 1;
    EXPECT_FALSE(receiver.decrypt(tag, data.data(), data.size()));

    LegacyCipher copy;
    EXPECT_FALSE(copy.loadState(vector<unsigned char>(258)));
    ASSERT_TRUE(copy.loadState(sender.copyState()));
    Bytes next = seeded(30, 2), same = next;
    unsigned char t1[10], t2[10];
    sender.encrypt(next.data(), next.size(), t1);
    copy.encrypt(same.data(), same.size(), t2);
    EXPECT_EQ(next, same);
    EXPECT_EQ(Bytes(t1, t1 + 10), Bytes(t2, t2 + 10));
}

// A device made by hand on the far side of a fake connection: its own
// Diffie-Hellman and cipher, and full control of how its bytes arrive.
class LegacyProxyTest : public ::testing::Test {
public:
    void SetUp() override {
        releaseLooper();
        connection = new FakeConnection;
        setCurrentConnection(connection);
        installLegacyProxy();
        proxy = getLooper()->getProxy();
        endpoint = createHandler(nullptr, NO_HANDLER_ID);
    }
    void TearDown() override {
        endpoint = nullptr;
        releaseLooper();
        releaseConnection();
        connection = nullptr;
    }
    void request(std::vector<unsigned int> path, unsigned int command = 9) {
        path.push_back(PATH_END);
        kx::message m;
        endpoint->request(command, path.data(), m, replies, 0);
    }
    // The device's reply to the program's handshake message, and the keys.
    Bytes answerHandshake() {
        EXPECT_FALSE(connection->payloads.empty());
        Bytes x = connection->payloads.at(0);
        EXPECT_EQ(LEGACY_NUMBER_LENGTH, x.size());
        BigInt m = BigInt::fromBytes(LEGACY_MODULUS, LEGACY_NUMBER_LENGTH);
        Bytes secret = seeded(LEGACY_NUMBER_LENGTH, 77);
        BigInt s = BigInt::fromBytes(secret.data(), secret.size());
        vector<unsigned char> k = modPow(BigInt::fromBytes(x.data(), x.size()), s, m).toBytes(248);
        Bytes key(k.begin(), k.end());
        fromProgram.key(Bytes(key.begin(), key.begin() + 124), LEGACY_DISCARD);
        toProgram.key(Bytes(key.begin() + 124, key.end()), LEGACY_DISCARD);
        return bytes(modPow(BigInt::fromWord(2), s, m).toBytes(248));
    }
    // Chunks of a payload on channel 5, cut at the given sizes.
    static Bytes chunks(Bytes const& payload, std::vector<unsigned int> cuts = {}) {
        Bytes out;
        unsigned int at = 0;
        bool first = true;
        for (unsigned int i = 0; at < payload.size(); ++i) {
            unsigned int n = i < cuts.size() ? cuts[i] : 255;
            if (n > payload.size() - at)
                n = payload.size() - at;
            out.push_back(static_cast<unsigned char>(n));
            out.push_back(first ? 5 : 0xff);
            out.insert(out.end(), payload.begin() + at, payload.begin() + at + n);
            at += n;
            first = false;
        }
        return out;
    }
    Bytes frameFor(kx::message const& m) {
        vector<unsigned char> flat;
        m.flatten(flat);
        Bytes body(flat.begin(), flat.end());
        Bytes check = toProgram.seal(body);
        // Sized up front: GCC 12 at -O3 misreads an insert that grows a
        // two-byte vector as a copy out of bounds.
        Bytes frame;
        frame.reserve(2 + check.size() + body.size());
        frame.push_back(static_cast<unsigned char>(body.size() >> 8));
        frame.push_back(static_cast<unsigned char>(body.size()));
        frame.insert(frame.end(), check.begin(), check.end());
        frame.insert(frame.end(), body.begin(), body.end());
        return frame;
    }
    // The reply the device gives to the program's n-th request.
    kx::message replyTo(unsigned int n, unsigned int value) {
        kx::message r;
        r.setU32Array(kx::SYS_TO, vector<unsigned int>{0, endpoint->getID()});
        r.setU32(kx::SYS_TYPE, kx::TYPE_REPLY);
        r.setU32(kx::SYS_REQID, n);
        r.setU32(kx::u32_id(0x40), value);
        return r;
    }
    // The messages in the program's frames after the handshake.
    std::vector<kx::message> programFrames() {
        std::vector<kx::message> out;
        Bytes stream;
        for (unsigned int i = 1; i < connection->payloads.size(); ++i)
            stream.insert(stream.end(), connection->payloads[i].begin(),
                          connection->payloads[i].end());
        while (stream.size() >= 12) {
            unsigned int n = (stream[0] << 8) | stream[1];
            Bytes check(stream.begin() + 2, stream.begin() + 12);
            Bytes body(stream.begin() + 12, stream.begin() + 12 + n);
            stream.erase(stream.begin(), stream.begin() + 12 + n);
            EXPECT_EQ(check, fromProgram.open(body));
            out.push_back(
                kx::message(vector<unsigned char>(body.data(), body.data() + body.size())));
        }
        return out;
    }

    ManualClock clock;
    Reference<FakeConnection> connection;
    ISessionProxy* proxy = nullptr;
    Reference<Handler> endpoint;
    Reference<Recorder> replies{new Recorder};
    devsim::DeviceLegacyCipher fromProgram;
    devsim::DeviceLegacyCipher toProgram;
};

TEST_F(LegacyProxyTest, QueuedMessagesFollowTheHandshakeInOrder) {
    EXPECT_TRUE(isLegacyProxy(proxy));
    LogCapture log;
    request({3});
    request({4, 1});
    request({5});
    ASSERT_EQ(1u, connection->payloads.size()) << "one handshake message only";
    EXPECT_TRUE(log.contains("sending first handshake"));
    connection->receive(chunks(answerHandshake()));
    std::vector<kx::message> sent = programFrames();
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ((std::vector<unsigned int>{3}), hopsOf(sent[0], kx::SYS_TO));
    EXPECT_EQ((std::vector<unsigned int>{4, 1}), hopsOf(sent[1], kx::SYS_TO));
    EXPECT_EQ((std::vector<unsigned int>{5}), hopsOf(sent[2], kx::SYS_TO));
    EXPECT_EQ(4u, connection->payloads.size()) << "each in its own frame";
}

TEST_F(LegacyProxyTest, FramesArriveWhateverTheSplitAndEveryWholeOneIsDelivered) {
    request({3});
    request({3});
    request({3});
    connection->receive(chunks(answerHandshake()));
    // Two frames in one chunk, then one cut across three chunks.
    Bytes two = frameFor(replyTo(1, 11));
    Bytes second = frameFor(replyTo(2, 22));
    two.insert(two.end(), second.begin(), second.end());
    connection->receive(chunks(two));
    ASSERT_EQ(2u, replies->events.size()) << "both frames of the chunk at once";
    Bytes big = frameFor(replyTo(3, 33));
    connection->receive(chunks(big, {12, 3}));
    ASSERT_EQ(3u, replies->events.size());
    for (unsigned int i = 0; i < 3; ++i)
        EXPECT_EQ(11u * (i + 1), messageOf(replies->events[i]).getU32(kx::u32_id(0x40)));
    EXPECT_TRUE(connection->closes.empty());
}

TEST_F(LegacyProxyTest, BrokenInputClosesWithItsReason) {
    struct Case {
        char const* what;
        std::function<Bytes(LegacyProxyTest&)> input;
        char const* reason;
    };
    Case const cases[] = {
        {"handshake reply in two chunks",
         [](LegacyProxyTest& t) {
             return chunks(t.answerHandshake(), {100, 148});
         },
         "recvd bogus data"},
        {"handshake reply of 1",
         [](LegacyProxyTest& t) {
             t.answerHandshake();
             Bytes one(248, 0);
             one[247] = 1;
             return chunks(one);
         },
         "recvd bogus data"},
        {"damaged check value",
         [](LegacyProxyTest& t) {
             Bytes in = chunks(t.answerHandshake());
             Bytes frame = t.frameFor(t.replyTo(1, 1));
             frame[5] ^= 0x10;
             Bytes good = t.frameFor(t.replyTo(1, 2));
             Bytes c = chunks(frame);
             in.insert(in.end(), c.begin(), c.end());
             c = chunks(good);
             in.insert(in.end(), c.begin(), c.end());
             return in;
         },
         "decryption failed"},
        {"a chunk of less than a frame header",
         [](LegacyProxyTest& t) {
             Bytes in = chunks(t.answerHandshake());
             Bytes c = chunks(Bytes(5, 0));
             in.insert(in.end(), c.begin(), c.end());
             return in;
         },
         "received garbage"},
    };
    for (Case const& c : cases) {
        TearDown();
        SetUp();
        request({3});
        LogCapture quiet;
        connection->receive(c.input(*this));
        EXPECT_EQ(std::vector<std::string>{c.reason}, connection->closes) << c.what;
        EXPECT_TRUE(replies->events.empty()) << c.what << ": chunks after the failure are ignored";
        replies->events.clear();
    }
}

TEST_F(LegacyProxyTest, KeepAliveAfterTwentySecondsAndNoAnswer) {
    request({3});
    connection->receive(chunks(answerHandshake()));
    clock.advance(KEEPALIVE_IDLE_MS);
    std::vector<kx::message> sent = programFrames();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(kx::CMD_NOOP, sent[1].getU32(kx::SYS_CMD));
    clock.advance(KEEPALIVE_ANSWER_MS);
    EXPECT_EQ(std::vector<std::string>{"other end is not responding"}, connection->closes);
}

// An answered send starts the idle time again: the keep-alive waits for
// 20 s after it.
TEST_F(LegacyProxyTest, AnAnsweredSendStartsTheIdleTimeAgain) {
    request({3});
    connection->receive(chunks(answerHandshake()));
    clock.advance(KEEPALIVE_IDLE_MS - 5000);
    connection->receive(chunks(frameFor(replyTo(1, 1))));
    request({3});
    clock.advance(KEEPALIVE_IDLE_MS - 1);
    // The handshake and two requests: no keep-alive yet.
    EXPECT_EQ(3u, connection->payloads.size());
    clock.advance(1);
    std::vector<kx::message> sent = programFrames();
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ(kx::CMD_NOOP, sent[2].getU32(kx::SYS_CMD));
}

// A link that takes bytes and never answers while the user keeps typing (a
// send every 4 s): the sends do not hold off the keep-alive, and the session
// ends 30 s after the first send that nothing answered.
TEST_F(LegacyProxyTest, SendsThatNothingAnswersEndTheSessionWhateverTheTyping) {
    request({3});
    connection->receive(chunks(answerHandshake()));
    connection->receive(chunks(frameFor(replyTo(1, 1))));
    unsigned int const typingMs = 4000;
    unsigned int elapsed = 0;
    while (connection->closes.empty() && elapsed < 120000) {
        if (elapsed % typingMs == 0)
            request({3});
        clock.advance(1000);
        elapsed += 1000;
    }
    EXPECT_EQ(std::vector<std::string>{"other end is not responding"}, connection->closes);
    EXPECT_EQ(KEEPALIVE_IDLE_MS + KEEPALIVE_ANSWER_MS, elapsed);
    // The keep-alive was asked 20 s after the first unanswered send.
    std::vector<kx::message> sent = programFrames();
    unsigned int noops = 0;
    for (size_t i = 0; i < sent.size(); ++i) {
        if (sent[i].getU32(kx::SYS_CMD) != kx::CMD_NOOP)
            continue;
        ++noops;
        // After the answered request and the five typed in the 20 s.
        EXPECT_EQ(1u + KEEPALIVE_IDLE_MS / typingMs, i);
    }
    EXPECT_EQ(1u, noops);
}

// The transport ends the link while a send waits for its answer: the
// keep-alive's timers end with it, so nothing asks the dead link or ends it
// a second time.
TEST_F(LegacyProxyTest, TheKeepAliveEndsWithTheLink) {
    request({3});
    connection->receive(chunks(answerHandshake()));
    request({3});
    connection->close(false, "connection was reset");
    clock.advance(120000);
    EXPECT_EQ(std::vector<std::string>{"connection was reset"}, connection->closes);
}

TEST_F(LegacyProxyTest, AgentPrefixAndHandOver) {
    proxy->setAgent(7);
    request({3});
    connection->receive(chunks(answerHandshake()));
    std::vector<kx::message> sent = programFrames();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ((std::vector<unsigned int>{2, 7, 3}), hopsOf(sent[0], kx::SYS_TO));

    // The cipher states go to a successor, which reads the next frame.
    kx::message state = proxy->saveState();
    EXPECT_EQ(7u, state.getU32(proxy::PROXY_AGENT));
    EXPECT_EQ(259u, state.getRaw(proxy::PROXY_RECV_KEY).size());
    ISessionProxy* successor = createLegacyProxy(getLooper());
    successor->restoreState(state);
    getLooper()->setProxy(successor); // the first one goes, with its channel
    connection->receive(chunks(frameFor(replyTo(1, 5))));
    ASSERT_EQ(1u, replies->events.size());
    EXPECT_EQ(5u, messageOf(replies->events[0]).getU32(kx::u32_id(0x40)));
}

} // namespace
