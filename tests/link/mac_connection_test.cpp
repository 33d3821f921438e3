// The MAC-layer transport over a port without sockets: the datagram header
// and the filter, probing adapter by adapter, coming up, cutting the output
// into packets one per acknowledgement, freeing acknowledged bytes, taking
// the device's packets in order, resends and the time-out, draining before a
// close, the hand-over description, and a login over a lossy link to the
// simulated device's MAC responder.
#include "link_test_util.h"

#include "base/keys.h"
#include "data/login_info.h"
#include "devsim/core/mac_responder.h"
#include "link/mac_connection.h"
#include "link/mac_header.h"
#include "link/session_proxy.h"

#include <gtest/gtest.h>

#include <deque>
#include <string.h>

using namespace linktest;

namespace {

// Raw datagram and payload bytes.
typedef std::vector<unsigned char> Bytes;

unsigned char const DEVICE[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
unsigned char const ADAPTER_A[6] = {0x0a, 0, 0, 0, 0, 0x0a};
unsigned char const ADAPTER_B[6] = {0x0b, 0, 0, 0, 0, 0x0b};
// DEVICE written as text. connect parses it, and a text that is not a MAC sends nothing.
char const* const DEVICE_TEXT = "02:11:22:33:44:55";

// Copies a, b, c, d into memory in that order, so the value's bytes keep network order whatever
// the host's byte order. The broadcast expectations are built the same way.
unsigned int ip(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
    unsigned char bytes[4] = {a, b, c, d};
    unsigned int value;
    memcpy(&value, bytes, 4);
    return value;
}

// The name is "if" plus the index (index 7 gives "if7", as the probe log expects). hasPrefix false
// gives an adapter with no subnet.
MacAdapterInfo adapter(unsigned int index, unsigned char const* mac, unsigned int address,
                       unsigned int prefix, bool hasPrefix = true) {
    MacAdapterInfo info;
    info.index = index;
    info.name = "if" + toString(index);
    memcpy(info.mac, mac, 6);
    info.hasPrefix = hasPrefix;
    info.address = address;
    info.prefixLength = prefix;
    return info;
}

// A port whose datagrams go to a list (and, when set, to a simulated
// device) and whose incoming datagrams the test queues.
class FakeMacPort : public IMacPort {
public:
    struct Sent {
        unsigned int address;
        Bytes bytes;
        // readMacHeader's result is not checked: every Sent in these tests came from the
        // connection, which writes a full header.
        MacHeader header() const {
            MacHeader h;
            readMacHeader(bytes.data(), bytes.size(), h);
            return h;
        }
    };

    void setOwner(IMacPortOwner* o) override { owner = o; }
    // Never fails and appends the test's adapters in their listed order.
    bool queryAdapters(vector<MacAdapterInfo>& out) override {
        for (MacAdapterInfo const& a : adapters)
            out.push_back(a);
        return true;
    }
    // Counts opens, because each probe is expected to open a fresh socket (20 probes, 20 opens).
    void open() override {
        isOpenNow = true;
        ++opens;
    }
    void close() override { isOpenNow = false; }
    // Unlike close, forget sets a flag that the test checks after handOver.
    void forget() override {
        isOpenNow = false;
        forgotten = true;
    }
    bool isOpen() override { return isOpenNow; }
    // Fails with -1 while closed. Otherwise it records the datagram and, when a simulated device
    // is set, queues the device's answers for the next deliver.
    int sendTo(unsigned int address, unsigned char const* data, unsigned int length) override {
        if (!isOpenNow)
            return -1;
        sent.push_back(Sent{address, Bytes(data, data + length)});
        if (device) {
            devsim::Datagrams answers;
            device->receive(data, length, answers);
            for (auto const& a : answers)
                incoming.push_back(a);
        }
        return static_cast<int>(length);
    }
    // -1 when nothing is queued. A datagram longer than the buffer is cut to the buffer's size.
    int receive(unsigned char* buffer, unsigned int size) override {
        if (incoming.empty())
            return -1;
        Bytes d = incoming.front();
        incoming.pop_front();
        unsigned int n = d.size() < size ? d.size() : size;
        memcpy(buffer, d.data(), n);
        return static_cast<int>(n);
    }
    // Fixed handle that reappears as the first field of the handed-over pair.
    unsigned long long handle() override { return 42; }
    // Keeps the description and counts the port as open, as after a hand-over.
    void adopt(kx::message const& description) override {
        adopted = description;
        isOpenNow = true;
    }

    // Hands the queued datagrams over with one notice each round.
    void deliver() {
        // A notice may take only some of the queue, since a foreign datagram holds back the ones
        // behind it. The 1000-round cap ends the loop if notices stop taking anything.
        for (int round = 0; round < 1000 && !incoming.empty() && owner; ++round)
            owner->onSocketNotice(0);
    }

    IMacPortOwner* owner = nullptr;
    std::vector<MacAdapterInfo> adapters;
    bool isOpenNow = false;
    bool forgotten = false;
    unsigned int opens = 0;
    std::vector<Sent> sent;
    std::deque<Bytes> incoming;
    kx::message adopted;
    devsim::MacResponder* device = nullptr;
};

// Header from DEVICE to the adapter `to`, then the payload. By default the datagram goes to
// ADAPTER_A with session 0.
Bytes datagram(unsigned char type, unsigned int sequence, Bytes payload = Bytes(),
               unsigned char const* to = ADAPTER_A, unsigned int session = 0) {
    Bytes d(MAC_HEADER_LENGTH);
    writeMacHeader(d.data(), type, DEVICE, to, session, sequence);
    d.insert(d.end(), payload.begin(), payload.end());
    return d;
}

// Layout shown by the bytes: version, type, source MAC, destination MAC, four session bytes, and
// the sequence high byte first. Only the session's low 16 bits read back (0x12345 gives 0x2345),
// and 21 bytes are too short to read.
TEST(MacHeader, WritesAndReadsEveryField) {
    unsigned char bytes[MAC_HEADER_LENGTH];
    writeMacHeader(bytes, MAC_DATA, ADAPTER_A, DEVICE, 0x12345, 0x01020304);
    EXPECT_EQ(Bytes({1,    1,    0x0a, 0,    0,    0,    0,    0x0a, 0x02, 0x11, 0x22,
                     0x33, 0x44, 0x55, 0x45, 0x23, 0x0f, 0x90, 1,    2,    3,    4}),
              Bytes(bytes, bytes + sizeof bytes));
    MacHeader h;
    EXPECT_FALSE(readMacHeader(bytes, 21, h));
    ASSERT_TRUE(readMacHeader(bytes, 22, h));
    EXPECT_EQ(0x2345u, h.session);
    EXPECT_EQ(0x01020304u, h.sequence);
    EXPECT_TRUE(isOurDatagram(h, ADAPTER_A, DEVICE, 0xf2345)) << "the session's low 16 bits";
}

class MacTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = new FakeMacPort;
        port->adapters = {adapter(7, ADAPTER_A, ip(10, 0, 0, 5), 24)};
        connection = createMacConnection(port);
        connection->addListener(states);
    }
    void TearDown() override { connection = nullptr; }

    // The session is read from the first datagram sent, the probe, since the connection picks it.
    unsigned int session() { return port->sent.at(0).header().session; }
    // An acknowledgement 0 carrying the probe's session brings the connection up. The sent list is
    // then cleared, so tests count only their own datagrams.
    void connectUp() {
        LogCapture quiet;
        connection->connect(DEVICE_TEXT, 0);
        session_ = session();
        answer(datagram(MAC_ACK, 0, Bytes(), ADAPTER_A, session_));
        ASSERT_EQ(1u, states->events.size());
        port->sent.clear();
    }
    void answer(Bytes const& d) {
        port->incoming.push_back(d);
        port->deliver();
    }
    void ack(unsigned int sequence) {
        answer(datagram(MAC_ACK, sequence, Bytes(), ADAPTER_A, session_));
    }
    void data(unsigned int sequence, Bytes payload) {
        answer(datagram(MAC_DATA, sequence, payload, ADAPTER_A, session_));
    }
    int lastState() { return asConnectionEvent(states->events.back())->getState(); }
    std::string lastText() { return asConnectionEvent(states->events.back())->getText().c_str(); }

    ManualClock clock;
    Reference<FakeMacPort> port;
    Reference<Connection> connection;
    Reference<Recorder> states{new Recorder};
    unsigned int session_ = 0;
};

TEST_F(MacTest, ProbesEveryAdapterByBothBroadcastsThenGivesUp) {
    port->adapters = {adapter(7, ADAPTER_A, ip(10, 0, 0, 5), 24),
                      adapter(8, (unsigned char const*)"\0\0\0\0\0\0", ip(10, 1, 0, 1), 8),
                      adapter(9, ADAPTER_B, ip(192, 168, 1, 7), 16),
                      adapter(10, ADAPTER_B, 0, 0, false)};
    LogCapture log;
    connection->connect("not a mac", 0);
    EXPECT_TRUE(port->sent.empty()) << "an invalid text does nothing";
    EXPECT_TRUE(states->events.empty());
    connection->connect(DEVICE_TEXT, 0);
    // Up to 25 probe periods, stopping at the first state event, which is the failure.
    for (int i = 0; i < 25 && states->events.empty(); ++i)
        clock.advance(MAC_PROBE_MS);
    ASSERT_EQ(1u, states->events.size());
    EXPECT_EQ(CONNECTION_CLOSED, lastState());
    EXPECT_EQ("Could not connect", lastText());
    ASSERT_EQ(20u, port->sent.size()) << "ten rounds of two adapters";
    EXPECT_EQ(20u, port->opens) << "a fresh socket for every probe";
    unsigned int const global = 0xFFFFFFFFu, subnetA = ip(10, 0, 0, 255),
                       subnetB = ip(192, 168, 255, 255);
    unsigned int expected[4] = {global, global, subnetA, subnetB};
    for (unsigned int i = 0; i < 20; ++i) {
        MacHeader h = port->sent[i].header();
        EXPECT_EQ(expected[i % 4], port->sent[i].address) << i;
        EXPECT_EQ(MAC_PROBE, h.type);
        EXPECT_EQ(0, memcmp(h.source, i % 2 ? ADAPTER_B : ADAPTER_A, 6)) << i;
        EXPECT_EQ(0, memcmp(h.destination, DEVICE, 6));
    }
    EXPECT_TRUE(log.contains("7: if7\nprefix=10.0.0.255\n9: if9\nprefix=192.168.255.255\n"))
        << log.text();
}

TEST_F(MacTest, ComesUpOnceAndFiltersForeignDatagrams) {
    connection->connect(DEVICE_TEXT, 0);
    session_ = session();
    struct Case {
        char const* what;
        Bytes bytes;
    };
    Bytes good = datagram(MAC_ACK, 0, Bytes(), ADAPTER_A, session_);
    Bytes wrongVersion = good, wrongSource = good, wrongTarget = good, wrongSession = good;
    wrongVersion[0] = 2;
    wrongSource[7] ^= 1;
    wrongTarget[13] ^= 1;
    wrongSession[14] ^= 1;
    // Each foreign copy of the good datagram changes one thing: 21 bytes, version byte 0, the last
    // source byte (7), the last destination byte (13), or the first session byte (14).
    Case const foreign[] = {{"short", Bytes(good.begin(), good.begin() + 21)},
                            {"version", wrongVersion},
                            {"source", wrongSource},
                            {"destination", wrongTarget},
                            {"session", wrongSession}};
    for (Case const& c : foreign) {
        answer(c.bytes);
        EXPECT_TRUE(states->events.empty()) << c.what;
        // Drops anything left over, so one case cannot feed the next.
        port->incoming.clear();
    }
    // A foreign datagram holds the ones behind it back until the next notice.
    port->incoming.push_back(wrongSource);
    port->incoming.push_back(good);
    // Two notices by hand: the first meets the foreign datagram and reports nothing, and the
    // second brings the good one.
    port->owner->onSocketNotice(0);
    EXPECT_TRUE(states->events.empty());
    port->owner->onSocketNotice(0);
    ASSERT_EQ(1u, states->events.size());
    EXPECT_EQ(CONNECTION_UP, lastState());
    answer(good);
    EXPECT_EQ(1u, states->events.size()) << "acknowledgement 0 after coming up";
    // Only the first probe was ever sent: probing stops once the connection is up.
    clock.advance(MAC_PROBE_MS * 3);
    EXPECT_EQ(1u, port->sent.size()) << "no more probes once up";
}

// 3000 bytes become 12 chunks of 250, each with a 2-byte header: 3024 bytes in the buffer. Packets
// carry 1450 bytes at most, so they start at 0, 1450 and 2900, the last carrying 124. Each one
// leaves only after the acknowledgement of the one before.
TEST_F(MacTest, SendsOnePacketPerAcknowledgementAndFreesWhatIsAcknowledged) {
    connectUp();
    Bytes payload(3000, 0x33);
    connection->send(CHANNEL_SESSION, payload.data(), payload.size());
    EXPECT_TRUE(port->sent.empty()) << "packets leave after the pass through the loop";
    EXPECT_EQ(3024u, connection->outputBuffer().size()) << "12 chunks of 2 + 3000 bytes";
    clock.advance(1);
    ASSERT_EQ(1u, port->sent.size());
    ack(1450);
    ack(2900);
    ASSERT_EQ(3u, port->sent.size());
    unsigned int const sequences[3] = {0, 1450, 2900}, lengths[3] = {1450, 1450, 124};
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_EQ(sequences[i], port->sent[i].header().sequence);
        EXPECT_EQ(MAC_HEADER_LENGTH + lengths[i], port->sent[i].bytes.size());
    }
    EXPECT_EQ(124u, connection->outputBuffer().size()) << "acknowledged bytes are gone";
    // 3024 acknowledges the last byte, so the buffer is empty and nothing is resent.
    ack(3024);
    EXPECT_TRUE(connection->outputBuffer().empty());
    clock.advance(MAC_RESEND_MS * 2);
    EXPECT_EQ(3u, port->sent.size()) << "nothing left to resend";
}

TEST_F(MacTest, OneAcknowledgementFreesEveryPacketUpToIt) {
    connectUp();
    Bytes part(1000, 1);
    for (int i = 0; i < 3; ++i) {
        connection->send(CHANNEL_SESSION, part.data(), part.size());
        clock.advance(1);
    }
    ASSERT_EQ(3u, port->sent.size()) << "one pump per pass, each adds a packet";
    // The end offset of the second packet is its sequence plus its length minus the 22 header
    // bytes. Acknowledging it frees everything up to there.
    unsigned int second = port->sent[1].header().sequence + port->sent[1].bytes.size() - 22;
    unsigned int total = connection->outputBuffer().size();
    ack(second);
    EXPECT_EQ(total - second, connection->outputBuffer().size());
    LogCapture log;
    // 7 is not the end of any packet sent, so it is logged as out of order.
    ack(7);
    EXPECT_TRUE(log.contains("out of order ack seq 7, expected ")) << log.text();
}

TEST_F(MacTest, TwoSendsInOnePassLeaveAsOnePacket) {
    connectUp();
    unsigned char a[100] = {0}, b[200] = {0};
    connection->send(CHANNEL_SESSION, a, sizeof a);
    connection->send(CHANNEL_SESSION, b, sizeof b);
    clock.advance(1);
    ASSERT_EQ(1u, port->sent.size());
    // One 22-byte header, then each send's bytes with its 2-byte chunk header.
    EXPECT_EQ(22u + 102 + 202, port->sent[0].bytes.size());
}

TEST_F(MacTest, TakesTheDevicesPacketsInOrderOnly) {
    connectUp();
    struct Collect : IChannelHandler {
        Bytes got;
        void onData(unsigned int, unsigned char const* d, unsigned int n) override {
            got.insert(got.end(), d, d + n);
        }
    } channel;
    connection->addChannel(CHANNEL_SESSION, &channel);
    // Five bytes, of which the channel receives "abc". The sequence the device must use next
    // becomes 5.
    data(0, {3, 6, 'a', 'b', 'c'});
    data(0, {3, 6, 'a', 'b', 'c'}); // repeated
    LogCapture log;
    // Sequence 9 leaves a gap after 5, so it is dropped and not acknowledged.
    data(9, {1, 6, 'z'}); // beyond a gap
    connection->removeChannel(CHANNEL_SESSION, &channel);
    EXPECT_EQ(Bytes({'a', 'b', 'c'}), channel.got) << "a repeat is not taken twice";
    ASSERT_EQ(2u, port->sent.size()) << "the gap is not acknowledged";
    for (auto const& s : port->sent) {
        EXPECT_EQ(MAC_ACK, s.header().type);
        // Both the first datagram and its repeat are acknowledged with 5, the next byte expected.
        EXPECT_EQ(5u, s.header().sequence);
    }
    EXPECT_TRUE(log.contains("out of order data recvd seq=9, expected=5"));
}

// Ten bytes sent and never acknowledged: 30 resends, one per MAC_RESEND_MS. The next period closes
// the connection with "timed out" and closes the port.
TEST_F(MacTest, ResendsEveryHundredMillisecondsAndTimesOut) {
    connectUp();
    unsigned char b[10] = {0};
    connection->send(CHANNEL_SESSION, b, sizeof b);
    clock.advance(1);
    LogCapture log;
    for (int i = 0; i < 30; ++i)
        clock.advance(MAC_RESEND_MS);
    EXPECT_EQ(31u, port->sent.size()) << "the packet and 30 resends";
    EXPECT_EQ(1u, states->events.size());
    clock.advance(MAC_RESEND_MS);
    EXPECT_EQ(CONNECTION_CLOSED, lastState());
    EXPECT_EQ("timed out", lastText());
    EXPECT_FALSE(port->isOpen());
}

TEST_F(MacTest, ClosingWaitsUntilTheOutputIsAcknowledged) {
    connectUp();
    unsigned char b[10] = {0};
    connection->send(CHANNEL_SESSION, b, sizeof b);
    // close(true, …) waits: no state changes until the 12 bytes (10 plus a 2-byte header) are
    // acknowledged. The close then reports an empty text.
    connection->close(true, "bye");
    EXPECT_EQ(1u, states->events.size());
    clock.advance(1);
    ack(12);
    EXPECT_EQ(CONNECTION_CLOSED, lastState());
    EXPECT_EQ("", lastText());
}

TEST_F(MacTest, DescriptionCarriesTheStreamOverToAnotherConnection) {
    connectUp();
    Bytes out(5000, 1);
    connection->send(CHANNEL_SESSION, out.data(), out.size());
    clock.advance(1);
    for (unsigned int acked = 1450; connection->outputBuffer().size(); acked += 1450)
        ack(acked < 5040 ? acked : 5040);
    Bytes in(698, 2);
    // Two bytes at sequence 0 and 698 at sequence 2 put the receive offset at 700.
    data(0, Bytes{255, 9});
    data(2, Bytes(in.begin(), in.end()));
    kx::message d = connection->describe();
    EXPECT_EQ(5040u, d.getU32(conn::CONN_SEND_OFFSET));
    EXPECT_EQ(700u, d.getU32(conn::CONN_RECEIVE_OFFSET));
    EXPECT_EQ(session_, d.getU32(conn::CONN_SESSION_ID));
    EXPECT_TRUE(d.getBool(conn::CONN_IS_MAC));
    EXPECT_EQ(Bytes(DEVICE, DEVICE + 6), bytes(d.getRaw(conn::CONN_DEVICE_MAC)));
    EXPECT_EQ(Bytes(ADAPTER_A, ADAPTER_A + 6), bytes(d.getRaw(conn::CONN_ADAPTER_MAC)));
    char const* pairs[4];
    // The pair holds the port handle, send offset, receive offset and session, and the adapter MAC
    // in upper case. Handing over makes the port forget its socket.
    connection->handOver(pairs, true);
    EXPECT_STREQ("macrfile", pairs[0]);
    EXPECT_EQ("42,5040,700," + std::string(toString(session_).c_str()), pairs[1]);
    EXPECT_STREQ("0A:00:00:00:00:0A", pairs[3]);
    EXPECT_TRUE(port->forgotten);

    Reference<FakeMacPort> childPort(new FakeMacPort);
    // Adapter B is listed first, yet the child keeps sending from ADAPTER_A as the description
    // says, at sequence 5040 and in the same session.
    childPort->adapters = {adapter(3, ADAPTER_B, ip(10, 9, 0, 1), 24),
                           adapter(7, ADAPTER_A, ip(10, 0, 0, 5), 24)};
    Reference<Connection> child(createMacConnection(childPort));
    child->attach(d);
    EXPECT_EQ(d, childPort->adopted);
    unsigned char b[3] = {0};
    child->send(CHANNEL_SESSION, b, sizeof b);
    clock.advance(1);
    ASSERT_EQ(1u, childPort->sent.size());
    MacHeader h = childPort->sent[0].header();
    EXPECT_EQ(5040u, h.sequence) << "the byte sequence goes on";
    EXPECT_EQ(0, memcmp(h.source, ADAPTER_A, 6)) << "the same adapter";
    EXPECT_EQ(session_, h.session);
}

// A login and a request over a link that loses and repeats datagrams.
TEST(MacLink, LogsInOverALossyLink) {
    ManualClock clock;
    releaseLooper();
    releaseLogin();
    devsim::DeviceConfig device;
    device.password = "pw";
    device.identity.boardName = "QL-MAC";
    devsim::MacConfig mac;
    memcpy(mac.mac, DEVICE, 6);
    // The simulated device drops every fifth datagram and repeats every third, so the login must
    // rely on resends.
    mac.dropEvery = 5;
    mac.duplicateEvery = 3;
    devsim::MacResponder responder(mac, device, nullptr);
    Reference<FakeMacPort> port(new FakeMacPort);
    port->adapters = {adapter(7, ADAPTER_A, ip(10, 0, 0, 5), 24)};
    port->device = &responder;
    Connection* connection = createMacConnection(port);
    // The connection is made current here and released by releaseConnection at the end.
    setCurrentConnection(connection);
    Reference<Recorder> states(new Recorder);
    connection->addListener(states);
    LogCapture log;
    connection->connect(DEVICE_TEXT, 0);
    Reference<Recorder> outcome(new Recorder);
    bool asked = false;
    boardName = string();
    // Each simulated millisecond delivers what is queued. Login is asked once, after the first
    // state event. Every 100 ms the device's own resends are queued. The loop stops when boardName
    // is set or after 20000 ms.
    for (int ms = 0; ms < 20000 && boardName.empty(); ++ms) {
        port->deliver();
        if (!states->events.empty() && !asked) {
            asked = true;
            getLogin()->login("admin", "pw", outcome);
        }
        clock.advance(1);
        if (ms % 100 == 0) {
            devsim::Datagrams resent;
            responder.tick(resent);
            for (auto const& d : resent)
                port->incoming.push_back(d);
        }
    }
    std::vector<std::string> deviceLog = responder.takeLog();
    // True when any line of the device's log contains part.
    auto said = [&](char const* part) {
        for (std::string const& line : deviceLog)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(getLogin()->isLoggedIn()) << log.text();
    EXPECT_EQ(std::string("QL-MAC"), boardName.c_str());
    // The device's log proves that the login succeeded and that drops in both directions and
    // duplicates really happened.
    EXPECT_TRUE(said("login ok: admin"));
    EXPECT_TRUE(said("dropping an incoming datagram"));
    EXPECT_TRUE(said("dropping an outgoing datagram"));
    EXPECT_TRUE(said("duplicating a datagram"));
    releaseLogin();
    releaseLooper();
    releaseConnection();
}

} // namespace
