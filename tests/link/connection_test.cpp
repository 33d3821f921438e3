// The transport base: chunk framing of payloads, demultiplexing of a byte
// stream however it was split into reads, the channel table, state
// listeners that change the list while they are told, and the activity
// meter.
#include "link_test_util.h"

#include "link/connection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace linktest;

namespace {

// One recorded onData call; the equality operator compares both channel and bytes, so whole
// vectors of deliveries can be compared with == against an expected list.
struct Delivery {
    unsigned int channel;
    std::vector<unsigned char> payload;
    bool operator==(Delivery const& o) const {
        return channel == o.channel && payload == o.payload;
    }
};

// Records every chunk it is handed, then runs the optional action, which lets a test act from
// inside a delivery while the connection is still walking its input.
class Sink : public IChannelHandler {
public:
    void onData(unsigned int channel, unsigned char const* data, unsigned int length) override {
        got.push_back(Delivery{channel, std::vector<unsigned char>(data, data + length)});
        if (action)
            action();
    }
    std::vector<Delivery> got;
    std::function<void()> action;
};

// Byte i is seed + 7*i truncated to a byte; for example, seed 3 gives 3, 10, 17, 24. Bytes at
// different offsets differ, so a misplaced chunk boundary shows up as a content mismatch.
std::vector<unsigned char> payloadOf(unsigned int n, unsigned char seed) {
    std::vector<unsigned char> p(n);
    for (unsigned int i = 0; i < n; ++i)
        p[i] = static_cast<unsigned char>(seed + i * 7);
    return p;
}

// Captures exactly the bytes sendFramed writes for one payload on a fresh connection: each chunk
// is a length byte, a channel byte, then that many data bytes.
std::vector<unsigned char> framed(unsigned int channel, std::vector<unsigned char> const& p) {
    Reference<FakeConnection> c(new FakeConnection);
    c->sendFramed(channel, p.data(), p.size());
    return bytes(c->outputBuffer());
}

// A zero-length payload still yields one empty chunk, and 600 bytes become 255 + 255 + 90. Only
// the first chunk names the channel; each later chunk carries 0xFF as a continuation mark.
TEST(ChunkFraming, CutsPayloadsIntoChunksOfAtMost255Bytes) {
    struct Case {
        unsigned int length;
        std::vector<unsigned int> chunks;
    };
    for (Case const& c :
         std::vector<Case>{{0, {0}}, {255, {255}}, {256, {255, 1}}, {600, {255, 255, 90}}}) {
        std::vector<unsigned char> p = payloadOf(c.length, 3);
        std::vector<unsigned char> out = framed(6, p);
        unsigned int pos = 0, done = 0;
        for (unsigned int i = 0; i < c.chunks.size(); ++i) {
            // Both header bytes must exist before out[pos] and out[pos + 1] are read.
            ASSERT_LT(pos + 1, out.size()) << c.length;
            EXPECT_EQ(c.chunks[i], out[pos]) << c.length << " chunk " << i;
            EXPECT_EQ(i == 0 ? 6u : 0xFFu, out[pos + 1]) << c.length << " chunk " << i;
            EXPECT_TRUE(
                std::equal(p.begin() + done, p.begin() + done + out[pos], out.begin() + pos + 2));
            done += out[pos];
            // Skip the two header bytes plus the data to reach the next header.
            pos += 2 + out[pos];
        }
        // Nothing may follow the last expected chunk.
        EXPECT_EQ(out.size(), pos) << c.length;
    }
}

// Every way of cutting the same stream into two reads, and a few into many,
// gives the same deliveries.
TEST(ChunkFraming, AnySplitOfTheStreamGivesTheSameDeliveries) {
    std::vector<unsigned char> stream;
    std::vector<Delivery> expected;
    struct Part {
        unsigned int channel;
        unsigned int length;
    };
    // The lengths sit on and around the 255 boundary, and the two channels alternate so that a
    // continuation follows each kind of chunk.
    for (Part const& part : std::vector<Part>{{6, 0}, {6, 255}, {2, 256}, {6, 600}, {2, 1}}) {
        std::vector<unsigned char> p = payloadOf(part.length, part.length & 0xFF);
        std::vector<unsigned char> f = framed(part.channel, p);
        stream.insert(stream.end(), f.begin(), f.end());
        // Expectations are built per chunk, not per payload: a continuation is delivered with
        // channel 0xFF, exactly as its header byte says.
        for (unsigned int pos = 0, done = 0; pos < f.size(); pos += 2 + f[pos]) {
            unsigned int n = f[pos];
            expected.push_back(Delivery{
                f[pos + 1], std::vector<unsigned char>(p.begin() + done, p.begin() + done + n)});
            done += n;
        }
    }
    // Feeds the stream as pieces between successive cut offsets, then the remainder. The cuts must
    // ascend and stay within the stream. Afterwards no partial chunk may be left buffered.
    auto run = [&](std::vector<unsigned int> const& cuts) {
        Reference<FakeConnection> c(new FakeConnection);
        Sink sink;
        c->addChannel(6, &sink);
        c->addChannel(2, &sink);
        unsigned int from = 0;
        for (unsigned int cut : cuts) {
            c->receive(std::vector<unsigned char>(stream.begin() + from, stream.begin() + cut));
            from = cut;
        }
        c->receive(std::vector<unsigned char>(stream.begin() + from, stream.end()));
        EXPECT_TRUE(sink.got == expected);
        EXPECT_TRUE(c->inputBuffer().empty());
        EXPECT_EQ(expected.size(), c->chunkCount());
    };
    // Cut 0 and cut == stream.size() each produce an empty read, which must be harmless.
    for (unsigned int cut = 0; cut <= stream.size(); ++cut)
        run({cut});
    run({1, 2, 3, 300, 301, 302, 1000});
    std::vector<unsigned int> byteByByte;
    for (unsigned int i = 1; i < stream.size(); ++i)
        byteByByte.push_back(i);
    run(byteByByte);
}

TEST(ChunkFraming, ChannelTableRules) {
    Reference<FakeConnection> c(new FakeConnection);
    Sink first, second, stray;
    c->addChannel(6, &first);
    c->addChannel(6, &second);
    c->addChannel(0xFF, &stray);
    // A continuation before any chunk goes to channel 0xFF's entry.
    c->receive({1, 0xFF, 9});
    ASSERT_EQ(1u, stray.got.size());
    // Only the first of two entries receives; a chunk for nobody is dropped.
    c->receive({1, 6, 1, 1, 0xFF, 2, 1, 3, 5});
    ASSERT_EQ(2u, first.got.size());
    EXPECT_EQ(6u, first.got[0].channel);
    EXPECT_EQ(0xFFu, first.got[1].channel);
    EXPECT_TRUE(second.got.empty());
    EXPECT_TRUE(c->inputBuffer().empty());
    // Once first is removed, the second entry for channel 6 starts receiving.
    c->removeChannel(6, &first);
    c->receive({1, 6, 4});
    EXPECT_EQ(1u, second.got.size());
    EXPECT_TRUE(c->hasSessionChannel());
}

// The only reference is held through the current-connection pointer, and the handler drops it
// during the first chunk. Both chunks must still arrive, so receive has to keep the object alive
// until its walk ends.
TEST(ChunkFraming, HandlerMayReleaseTheLastReferenceWhileChunksAreWalked) {
    FakeConnection* c = new FakeConnection;
    setCurrentConnection(c);
    Sink sink;
    sink.action = [] { releaseConnection(); };
    c->addChannel(6, &sink);
    c->receive({1, 6, 1, 1, 6, 2});
    EXPECT_EQ(2u, sink.got.size());
    EXPECT_EQ(nullptr, getConnection());
}

// While being told, a removes itself and b. The test expects b to get nothing, d to still get the
// event, and a to get no later events.
TEST(ConnectionListeners, ListenersMayRemoveThemselvesAndOthersWhileTold) {
    Reference<FakeConnection> c(new FakeConnection);
    Reference<Recorder> a(new Recorder), b(new Recorder), d(new Recorder);
    a->action = [&](IBase*) {
        c->removeListener(a);
        c->removeListener(b);
    };
    c->addListener(a);
    c->addListener(b);
    c->addListener(d);
    c->setState(CONNECTION_CLOSED, "peer closed connection");
    EXPECT_EQ(1u, a->events.size());
    EXPECT_TRUE(b->events.empty());
    ASSERT_EQ(1u, d->events.size());
    EXPECT_EQ(0, asConnectionEvent(d->events[0])->getState());
    EXPECT_EQ(string("peer closed connection"), asConnectionEvent(d->events[0])->getText());
    c->setState(CONNECTION_UP, string());
    EXPECT_EQ(1u, a->events.size());
    EXPECT_EQ(2u, d->events.size());
}

// Nine chunks within one 200-tick period give level (9 + 1) / 2 = 5. A quiet period then reports
// 0, and a second quiet period reports nothing because the level is unchanged.
TEST(ConnectionActivity, LevelFollowsChunksAndStopsWithTheListener) {
    ManualClock clock;
    Reference<FakeConnection> c(new FakeConnection);
    Sink sink;
    c->addChannel(6, &sink);
    Reference<Recorder> meter(new Recorder);
    c->setActivityListener(meter);
    for (int i = 0; i < 9; ++i)
        c->receive({0, 6});
    clock.advance(200);
    ASSERT_EQ(1u, meter->events.size());
    EXPECT_EQ(5, asActivityEvent(meter->events[0])->getLevel()); // (9 + 1) / 2
    clock.advance(200);
    ASSERT_EQ(2u, meter->events.size());
    EXPECT_EQ(0, asActivityEvent(meter->events[1])->getLevel());
    clock.advance(200);
    EXPECT_EQ(2u, meter->events.size());
    for (int i = 0; i < 300; ++i)
        c->receive({0, 6});
    // With the listener cleared, the 300 chunks just received produce no report.
    c->setActivityListener(nullptr);
    clock.advance(1000);
    EXPECT_EQ(2u, meter->events.size());
}

TEST(ConnectionErrors, WinsockCodesHaveTheirTexts) {
    EXPECT_EQ(string("bad router address"), Connection::socketErrorText(10049));
    EXPECT_EQ(string("network is not up"), Connection::socketErrorText(10050));
    EXPECT_EQ(string("network is unreachable"), Connection::socketErrorText(10051));
    EXPECT_EQ(string("no response"), Connection::socketErrorText(10060));
    EXPECT_EQ(string("connection refused"), Connection::socketErrorText(10061));
    // A reset (RST) is named as one.
    EXPECT_EQ(string("connection was reset"), Connection::socketErrorText(10054));
    EXPECT_EQ(string("fatal error"), Connection::socketErrorText(10053));
}

// setCurrentConnection holds its own reference, so the count is 2. releaseConnection drops that
// reference and clears the pointer, while mine keeps the object alive.
TEST(CurrentConnection, ReleaseClearsThePointerWhileOthersHoldTheObject) {
    Reference<FakeConnection> mine(new FakeConnection);
    setCurrentConnection(mine);
    EXPECT_EQ(mine.get(), getConnection());
    EXPECT_EQ(2, mine->refCount());
    releaseConnection();
    EXPECT_EQ(nullptr, getConnection());
    EXPECT_EQ(1, mine->refCount());
}

} // namespace
