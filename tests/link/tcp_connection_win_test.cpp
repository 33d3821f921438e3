// The TCP transport against a listening socket in this process: coming up,
// framed output, input split across reads, the hand-over pairs, output the
// socket cannot take at once with a close that waits for it, a peer that
// closes, a reset that meets a send, a read or an idle link, a send failure
// whose connection is let go before its report, a close with a reason, a
// send after close, a link that ends once however often it is closed, a name
// that does not resolve, and an owner that lets go while the name is looked
// up.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "link_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace linktest;

namespace {

// Runs the message loop until the condition holds or the time is up.
bool pumpUntil(std::function<bool()> done, DWORD ms = 10000) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms)
            return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    }
    return true;
}

class Listener {
public:
    Listener() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_listen = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A small receive buffer, inherited by the accepted socket, so that
        // a peer that reads nothing soon stops the sender.
        int small = 8192;
        setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char const*>(&small),
                   sizeof small);
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listen, 1);
        int length = sizeof address;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        u_long nonBlocking = 1;
        ioctlsocket(m_listen, FIONBIO, &nonBlocking);
    }
    ~Listener() {
        if (peer != INVALID_SOCKET)
            closesocket(peer);
        closesocket(m_listen);
    }
    bool accepted() {
        if (peer == INVALID_SOCKET)
            peer = accept(m_listen, nullptr, nullptr);
        if (peer != INVALID_SOCKET) {
            u_long nonBlocking = 1;
            ioctlsocket(peer, FIONBIO, &nonBlocking);
        }
        return peer != INVALID_SOCKET;
    }
    // Collects what arrived so far.
    std::vector<unsigned char>& received() {
        char buffer[4096];
        int n;
        while ((n = recv(peer, buffer, sizeof buffer, 0)) > 0)
            m_received.insert(m_received.end(), buffer, buffer + n);
        return m_received;
    }
    void sendRaw(std::vector<unsigned char> const& bytes) {
        send(peer, reinterpret_cast<char const*>(bytes.data()), static_cast<int>(bytes.size()), 0);
    }

    unsigned int port = 0;
    SOCKET peer = INVALID_SOCKET;

private:
    SOCKET m_listen;
    std::vector<unsigned char> m_received;
};

class Sink : public IChannelHandler {
public:
    void onData(unsigned int, unsigned char const* data, unsigned int length) override {
        got.insert(got.end(), data, data + length);
    }
    std::vector<unsigned char> got;
};

std::vector<std::pair<int, std::string>> states(Recorder const& r) {
    std::vector<std::pair<int, std::string>> out;
    for (Reference<IBase> const& e : r.events) {
        ConnectionEvent* c = asConnectionEvent(e.get());
        out.push_back({c->getState(), c->getText().c_str()});
    }
    return out;
}

class TcpTest : public ::testing::Test {
protected:
    void SetUp() override { releaseConnection(); }
    void TearDown() override { releaseConnection(); }
    Connection* open(char const* host, unsigned int port) {
        Connection* c = createConnection(false);
        c->addListener(recorder);
        c->connect(host, port);
        return c;
    }
    Reference<Recorder> recorder{new Recorder};
};

TEST_F(TcpTest, ComesUpCarriesChunksAndDescribesItself) {
    Listener server;
    Connection* c = open("127.0.0.1", server.port);
    ASSERT_TRUE(pumpUntil([&] { return !recorder->events.empty(); }));
    ASSERT_TRUE(server.accepted());
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{1, ""}}), states(*recorder));
    EXPECT_EQ(server.port, c->getPort());

    std::vector<unsigned char> payload(600, 0x42);
    c->send(6, payload.data(), payload.size());
    ASSERT_TRUE(pumpUntil([&] { return server.received().size() >= 606; }));
    EXPECT_EQ(606u, server.received().size());
    EXPECT_EQ(255, server.received()[0]);
    EXPECT_EQ(6, server.received()[1]);

    // A chunk cut across two reads arrives whole.
    Sink sink;
    c->addChannel(2, &sink);
    server.sendRaw({5, 2, 'a', 'b'});
    pumpUntil([] { return false; }, 200);
    EXPECT_TRUE(sink.got.empty());
    server.sendRaw({'c', 'd', 'e', 1, 0xFF, 'f'});
    ASSERT_TRUE(pumpUntil([&] { return sink.got.size() == 6; }));
    EXPECT_EQ(std::string("abcdef"), std::string(sink.got.begin(), sink.got.end()));
    c->removeChannel(2, &sink);

    kx::message d = c->describe();
    EXPECT_EQ(string("127.0.0.1"), d.getString(conn::CONN_ADDRESS));
    EXPECT_EQ(server.port, d.getU32(conn::CONN_PORT));
    EXPECT_FALSE(d.getBool(conn::CONN_IS_MAC, true));
    char const* pairs[4];
    c->handOver(pairs, false);
    EXPECT_STREQ("rfile", pairs[0]);
    EXPECT_EQ(std::to_string(d.getU64(conn::CONN_SOCKET)), pairs[1]);
    EXPECT_STREQ("rport", pairs[2]);
    EXPECT_EQ(std::to_string(server.port), pairs[3]);

    // Closing reports its reason at once; later sends go nowhere.
    c->close(false, "done here");
    EXPECT_EQ(2u, recorder->events.size());
    EXPECT_EQ(std::string("done here"), states(*recorder).back().second);
    size_t before = server.received().size();
    c->send(6, payload.data(), 10);
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(before, server.received().size());
}

TEST_F(TcpTest, OutputTheSocketCannotTakeLeavesWhenThePeerReadsAndThenTheWaitingCloseEnds) {
    Listener server;
    Connection* c = open("127.0.0.1", server.port);
    ASSERT_TRUE(pumpUntil([&] { return !recorder->events.empty(); }));
    ASSERT_TRUE(pumpUntil([&] { return server.accepted(); }));
    // Far more than the socket buffers hold while the peer reads nothing:
    // the rest waits in the output buffer for the socket's next notice.
    std::vector<unsigned char> payload(255 * 64);
    unsigned int const PAYLOADS = 512;
    std::vector<unsigned char> expected;
    for (unsigned int i = 0; i < PAYLOADS; ++i) {
        for (unsigned int j = 0; j < payload.size(); ++j)
            payload[j] = static_cast<unsigned char>(i * 7 + j);
        c->send(6, payload.data(), payload.size());
        for (unsigned int at = 0; at < payload.size(); at += 255) {
            expected.push_back(255);
            expected.push_back(at == 0 ? 6 : 0xFF);
            expected.insert(expected.end(), payload.begin() + at, payload.begin() + at + 255);
        }
    }
    pumpUntil([] { return false; }, 200);
    ASSERT_FALSE(c->outputBuffer().empty()) << "the socket took it all: nothing was tested";
    c->close(true, "drained");
    EXPECT_EQ(1u, recorder->events.size()) << "a waiting close ends only once the output left";
    ASSERT_TRUE(pumpUntil([&] { return server.received().size() >= expected.size(); }, 20000));
    EXPECT_TRUE(server.received() == expected);
    ASSERT_TRUE(pumpUntil([&] { return recorder->events.size() == 2; }));
    EXPECT_EQ(CONNECTION_CLOSED, states(*recorder).back().first);
}

TEST_F(TcpTest, APeerThatClosesEndsTheLinkAtOnce) {
    Listener server;
    open("127.0.0.1", server.port);
    ASSERT_TRUE(pumpUntil([&] { return !recorder->events.empty(); }));
    ASSERT_TRUE(pumpUntil([&] { return server.accepted(); }));
    closesocket(server.peer);
    server.peer = INVALID_SOCKET;
    ASSERT_TRUE(pumpUntil([&] { return recorder->events.size() == 2; }, 5000));
    EXPECT_EQ((std::pair<int, std::string>{0, "peer closed connection"}), states(*recorder).back());
}

// A reset (RST) that a send meets: the link says it was reset, and the
// send never tells the link's listeners from inside itself (its caller, a
// login step or a window starting up, is still on the stack).
TEST_F(TcpTest, ASendThatMeetsAResetEndsTheLinkFromTheMessageLoop) {
    Listener server;
    Connection* c = open("127.0.0.1", server.port);
    ASSERT_TRUE(pumpUntil([&] { return !recorder->events.empty(); }));
    ASSERT_TRUE(pumpUntil([&] { return server.accepted(); }));
    linger reset = {1, 0};
    setsockopt(server.peer, SOL_SOCKET, SO_LINGER, reinterpret_cast<char const*>(&reset),
               sizeof reset);
    closesocket(server.peer);
    server.peer = INVALID_SOCKET;
    // The reset has arrived; its notice waits in the queue.
    Sleep(300);
    unsigned char const bytes[3] = {1, 2, 3};
    c->send(6, bytes, sizeof bytes);
    c->send(6, bytes, sizeof bytes);
    EXPECT_EQ(1u, recorder->events.size()) << "told inside the send";
    ASSERT_TRUE(pumpUntil([&] { return recorder->events.size() >= 2; }, 5000));
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{1, ""}, {0, "connection was reset"}}),
              states(*recorder));
}

// The peer resets the link while this side idles, or while bytes it sent
// wait to be read: either way the link says it was reset, once.
TEST_F(TcpTest, AResetWhileIdleOrReadingSaysTheConnectionWasReset) {
    for (bool withData : {false, true}) {
        SCOPED_TRACE(withData ? "reading" : "idle");
        Reference<Recorder> fresh(new Recorder);
        recorder = fresh;
        Listener server;
        Reference<Connection> c(open("127.0.0.1", server.port));
        ASSERT_TRUE(pumpUntil([&] { return !recorder->events.empty(); }));
        ASSERT_TRUE(pumpUntil([&] { return server.accepted(); }));
        if (withData)
            server.sendRaw(std::vector<unsigned char>(3000, 7));
        linger reset = {1, 0};
        setsockopt(server.peer, SOL_SOCKET, SO_LINGER, reinterpret_cast<char const*>(&reset),
                   sizeof reset);
        closesocket(server.peer);
        server.peer = INVALID_SOCKET;
        ASSERT_TRUE(pumpUntil([&] { return recorder->events.size() >= 2; }, 5000));
        pumpUntil([] { return false; }, 300);
        EXPECT_EQ((std::vector<std::pair<int, std::string>>{{1, ""}, {0, "connection was reset"}}),
                  states(*recorder));
        c->close(false, "closed again");
        EXPECT_EQ(2u, recorder->events.size()) << "a close after the end was told";
        releaseConnection();
    }
}

// A send meets a reset and the owner lets the connection go before the
// posted report arrives: the socket is closed all the same.
TEST_F(TcpTest, ASendFailureClosesItsSocketEvenWhenTheConnectionGoesFirst) {
    Listener server;
    Connection* c = open("127.0.0.1", server.port);
    ASSERT_TRUE(pumpUntil([&] { return !recorder->events.empty(); }));
    ASSERT_TRUE(pumpUntil([&] { return server.accepted(); }));
    SOCKET own = static_cast<SOCKET>(c->describe().getU64(conn::CONN_SOCKET));
    linger reset = {1, 0};
    setsockopt(server.peer, SOL_SOCKET, SO_LINGER, reinterpret_cast<char const*>(&reset),
               sizeof reset);
    closesocket(server.peer);
    server.peer = INVALID_SOCKET;
    Sleep(300);
    unsigned char const bytes[3] = {1, 2, 3};
    c->send(6, bytes, sizeof bytes);
    c->send(6, bytes, sizeof bytes);
    releaseConnection();
    pumpUntil([] { return false; }, 300);
    int type = 0;
    int length = sizeof type;
    EXPECT_EQ(SOCKET_ERROR,
              getsockopt(own, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length))
        << "the socket is still open";
    EXPECT_EQ(WSAENOTSOCK, WSAGetLastError());
}

TEST_F(TcpTest, DefaultPortAndAnOwnerThatLetsGoWhileResolving) {
    LogCapture log;
    Connection* c = open("localhost", 0);
    EXPECT_EQ(8291u, c->getPort());
    releaseConnection();
    ASSERT_TRUE(pumpUntil([&] { return log.contains("~Connection"); }));
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(TcpTest, ANameThatDoesNotResolve) {
    open("no-such-host.invalid", 1);
    ASSERT_TRUE(pumpUntil([&] { return !recorder->events.empty(); }, 30000));
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(
        (std::vector<std::pair<int, std::string>>{{0, "could not resolve no-such-host.invalid"}}),
        states(*recorder));
}

} // namespace
