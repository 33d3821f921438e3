// Endpoints and the looper: the endpoint table, hop paths on the way out and
// back, requests with ids, replies, time-outs and late replies, the one
// subscription, cancelling, error replies, what the device may reach, and
// requests that end with their link.
#include "link_test_util.h"

#include "base/keys.h"
#include "link/handler.h"
#include "link/looper.h"
#include "link/session_proxy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace linktest;

namespace {

unsigned int const END = PATH_END;

class FakeProxy : public ISessionProxy {
public:
    void send(kx::message& message) override { sent.push_back(message); }
    kx::message saveState() override { return kx::message(); }
    void restoreState(kx::message const&) override {}
    unsigned int getAgent() override { return agent; }
    void setAgent(unsigned int a) override { agent = a; }
    void startKeyExchange(string const& user, string const&, EventListener*) override {
        exchanges.push_back(user.c_str());
    }
    std::vector<kx::message> sent;
    std::vector<std::string> exchanges;
    unsigned int agent = NO_AGENT;
};

class Hooks : public IHandlerHooks {
public:
    void receive(kx::message const& m) override { received.push_back(m); }
    void onReply(unsigned int id, kx::message const& m) override {
        replyIds.push_back(id);
        replies.push_back(m);
    }
    std::vector<kx::message> received;
    std::vector<unsigned int> replyIds;
    std::vector<kx::message> replies;
};

class RoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        releaseLooper();
        proxy = new FakeProxy;
        getLooper()->setProxy(proxy);
    }
    void TearDown() override {
        releaseLooper();
        releaseConnection();
    }
    // An endpoint with hooks at a fixed or free slot.
    Reference<Handler> endpoint(Hooks* hooks, unsigned int id = NO_HANDLER_ID) {
        return Reference<Handler>(createHandler(hooks, id));
    }
    void connect() { setCurrentConnection(new FakeConnection); }

    ManualClock clock;
    FakeProxy* proxy = nullptr;
};

TEST_F(RoutingTest, EndpointTableSlots) {
    Hooks h;
    Reference<Handler> a = endpoint(&h), b = endpoint(&h);
    EXPECT_EQ(0u, a->getID());
    EXPECT_EQ(1u, b->getID());
    Reference<Handler> fixed = endpoint(&h, 5);
    EXPECT_EQ(6u, getLooper()->tableSize());
    Reference<Handler> c = endpoint(&h);
    EXPECT_EQ(2u, c->getID());
    // A second endpoint with a taken fixed id gets nothing, and its
    // departure leaves the owner in place.
    Reference<Handler> twin = endpoint(&h, 5);
    EXPECT_EQ(6u, getLooper()->tableSize());
    twin->detach();
    kx::message m;
    m.setU32Array(kx::SYS_TO, {5});
    a->send(0u, m);
    EXPECT_EQ(1u, h.received.size());
    // Leaving from the middle keeps the size; from the end trims every
    // empty slot behind the last endpoint.
    b->detach();
    EXPECT_EQ(6u, getLooper()->tableSize());
    fixed->detach();
    EXPECT_EQ(3u, getLooper()->tableSize());
    EXPECT_EQ(NO_HANDLER_ID, fixed->getID());
}

TEST_F(RoutingTest, InProcessSendsCarryTheReturnPath) {
    Hooks sender, target;
    Reference<Handler> s = endpoint(&sender);
    Reference<Handler> filler1 = endpoint(nullptr), filler2 = endpoint(nullptr);
    Reference<Handler> t = endpoint(&target);
    ASSERT_EQ(3u, t->getID());
    kx::message m;
    m.setU32Array(kx::SYS_FROM, {7});
    unsigned int const path[] = {0, 3, END};
    s->send(path, m);
    ASSERT_EQ(1u, target.received.size());
    EXPECT_EQ((std::vector<unsigned int>{0, 0, 7}), hopsOf(target.received[0], kx::SYS_FROM));
    EXPECT_EQ(std::vector<unsigned int>{}, hopsOf(target.received[0], kx::SYS_TO));
    LogCapture log;
    kx::message lost;
    unsigned int const nowhere[] = {0, 42, END};
    s->send(nowhere, lost);
    EXPECT_TRUE(log.contains("ERROR: no where to route message to=42, size=4\n--- kx::message"));
}

TEST_F(RoutingTest, DevicePathsReachTheProxyOnlyWithAConnection) {
    Hooks h;
    Reference<Handler> e = endpoint(&h);
    kx::message m;
    unsigned int const path[] = {2, 2, END};
    e->send(path, m);
    EXPECT_TRUE(proxy->sent.empty());
    EXPECT_EQ((std::vector<unsigned int>{0}), hopsOf(m, kx::SYS_FROM));
    connect();
    kx::message out;
    e->send(path, out);
    ASSERT_EQ(1u, proxy->sent.size());
    EXPECT_EQ((std::vector<unsigned int>{2, 2}), hopsOf(proxy->sent[0], kx::SYS_TO));
    EXPECT_EQ((std::vector<unsigned int>{0, 0}), hopsOf(proxy->sent[0], kx::SYS_FROM));
    // One hop: SYS_TO is created empty, then the looper adds the hop.
    kx::message single;
    unsigned int const one[] = {5, END};
    e->send(one, single);
    EXPECT_EQ((std::vector<unsigned int>{5}), hopsOf(proxy->sent[1], kx::SYS_TO));
}

TEST_F(RoutingTest, RequestsCountIdsAndRepliesGoBackAlongTheSenderPath) {
    connect();
    Hooks h;
    Reference<Handler> e = endpoint(&h);
    kx::message a, b;
    EXPECT_EQ(1u, e->request(kx::CMD_GET, 9u, a));
    EXPECT_EQ(2u, e->request(kx::CMD_GET, 9u, b));
    EXPECT_TRUE(b.getBool(kx::SYS_REPLYEXP));
    EXPECT_EQ(2u, b.getU32(kx::SYS_REQID));

    kx::message request;
    request.setU32Array(kx::SYS_FROM, {0, 9});
    request.setBool(kx::SYS_REPLYEXP, true);
    request.setU32(kx::SYS_REQID, 77);
    kx::message reply;
    e->reply(request, reply);
    // Hop 0 then endpoint 9, which does not exist: routed and logged.
    EXPECT_EQ((std::vector<unsigned int>{}), hopsOf(reply, kx::SYS_TO));
    EXPECT_EQ(77u, reply.getU32(kx::SYS_REQID));
    EXPECT_EQ(2u, reply.getU32(kx::SYS_TYPE));
    // No reply to a request that expects none, nor to a reply.
    kx::message quiet(request);
    quiet.setBool(kx::SYS_REPLYEXP, false);
    kx::message none;
    e->reply(quiet, none);
    EXPECT_FALSE(none.hasU32(kx::SYS_TYPE));
    EXPECT_EQ((std::vector<unsigned int>{9}), hopsOf(none, kx::SYS_TO));
    // A device request is answered through the proxy.
    request.setU32Array(kx::SYS_FROM, {4, 1});
    e->replyError(request, kx::ERROR_NOTALLOWED, "");
    ASSERT_EQ(3u, proxy->sent.size());
    kx::message const& sentError = proxy->sent[2];
    EXPECT_EQ((std::vector<unsigned int>{4, 1}), hopsOf(sentError, kx::SYS_TO));
    EXPECT_EQ(2u, sentError.getU32(kx::SYS_STATUS));
    EXPECT_FALSE(sentError.hasValue(kx::SYS_ERRSTR));
}

TEST_F(RoutingTest, TimeoutsLateRepliesAndCancelling) {
    connect();
    Hooks h;
    Reference<Handler> e = endpoint(&h);
    Reference<Recorder> waiting(new Recorder), patient(new Recorder);
    kx::message m1, m2;
    e->request(kx::CMD_GET, 9u, m1, waiting, 500);
    e->request(kx::CMD_GET, 9u, m2, patient, 0);
    clock.advance(499);
    EXPECT_TRUE(waiting->events.empty());
    clock.advance(1);
    ASSERT_EQ(1u, waiting->events.size());
    kx::message timeout = messageOf(waiting->events[0]);
    EXPECT_EQ(2u, timeout.getU32(kx::SYS_STATUS));
    EXPECT_EQ(kx::ERRNO_TIMEOUT, timeout.getU32(kx::SYS_ERRNO));
    EXPECT_FALSE(timeout.hasU32(kx::SYS_TYPE));
    EXPECT_FALSE(timeout.hasU32(kx::SYS_REQID));
    clock.advance(100000);
    EXPECT_TRUE(patient->events.empty());

    // The late reply goes to the hooks; the awaited one to its listener.
    for (unsigned int id : {1u, 2u}) {
        kx::message reply;
        reply.setU32Array(kx::SYS_TO, {0, e->getID()});
        reply.setU32(kx::SYS_TYPE, 2);
        reply.setU32(kx::SYS_REQID, id);
        getLooper()->fromRemote(reply);
    }
    EXPECT_EQ((std::vector<unsigned int>{1}), h.replyIds);
    EXPECT_EQ(1u, patient->events.size());

    // Cancelling drops only the lowest pending request of that listener.
    kx::message m3b, m4;
    e->request(kx::CMD_GET, 9u, m3b, patient, 0);
    e->request(kx::CMD_GET, 9u, m4, patient, 0);
    e->cancelRequest(patient);
    for (unsigned int id : {3u, 4u}) {
        kx::message reply;
        reply.setU32Array(kx::SYS_TO, {0, e->getID()});
        reply.setU32(kx::SYS_TYPE, 2);
        reply.setU32(kx::SYS_REQID, id);
        getLooper()->fromRemote(reply);
    }
    EXPECT_EQ(2u, patient->events.size());
    EXPECT_EQ((std::vector<unsigned int>{1, 3}), h.replyIds);
}

// An endpoint that ends its requests with the link: when the connection
// closes, each device request still waiting hears a lost-link reply (its
// time-out gone with it), not its in-process ones, and not the endpoints
// that did not ask. A request made once the link has ended hears so from
// the message loop, not inside the call.
TEST_F(RoutingTest, RequestsEndWithTheirLinkWhereTheEndpointAsks) {
    connect();
    Hooks h;
    Reference<Handler> ending = endpoint(&h);
    Reference<Handler> plain = endpoint(&h);
    ending->endRequestsWithLink();
    Reference<Recorder> device(new Recorder), timed(new Recorder), local(new Recorder),
        other(new Recorder);
    unsigned int const files[] = {2, 2, END};
    unsigned int const inProcess[] = {0, 1, END};
    kx::message m1, m2, m3, m4;
    ending->request(kx::CMD_GET, files, m1, device, 0);
    ending->request(kx::CMD_GET, 9u, m2, timed, 500);
    ending->request(kx::CMD_GET, inProcess, m3, local, 0);
    plain->request(kx::CMD_GET, files, m4, other, 0);
    getConnection()->close(false, "connection was reset");
    ASSERT_EQ(1u, device->events.size());
    ASSERT_EQ(1u, timed->events.size());
    EXPECT_TRUE(isLinkLostReply(messageOf(device->events[0])));
    EXPECT_EQ(std::string(LINK_LOST_TEXT),
              std::string(messageOf(device->events[0]).getString(kx::SYS_ERRSTR).c_str()));
    clock.advance(1000);
    EXPECT_EQ(1u, timed->events.size()) << "the time-out came after the link's end";
    EXPECT_TRUE(local->events.empty());
    EXPECT_TRUE(other->events.empty());

    Reference<Recorder> late(new Recorder);
    kx::message m5;
    ending->request(kx::CMD_GET, files, m5, late, 0);
    EXPECT_TRUE(late->events.empty()) << "told inside the request";
    clock.advance(0);
    ASSERT_EQ(1u, late->events.size());
    EXPECT_TRUE(isLinkLostReply(messageOf(late->events[0])));
    // A device error with another text is not a lost link.
    kx::message refused;
    refused.setU32(kx::SYS_STATUS, kx::STATUS_ERROR);
    refused.setU32(kx::SYS_ERRNO, kx::ERROR_FAILED);
    refused.setString(kx::SYS_ERRSTR, "no such file");
    EXPECT_FALSE(isLinkLostReply(refused));
}

TEST_F(RoutingTest, OneSubscriptionPerEndpoint) {
    connect();
    Hooks h;
    Reference<Handler> e = endpoint(&h);
    Reference<Recorder> first(new Recorder), other(new Recorder);
    unsigned int const path[] = {2, 2, END};
    kx::message s1, s2, u1;
    EXPECT_TRUE(e->subscribe(first, path, s1));
    EXPECT_FALSE(e->subscribe(other, path, s2));
    EXPECT_EQ(1u, proxy->sent.size());
    EXPECT_EQ(kx::CMD_SUBSCRIBE, proxy->sent[0].getU32(kx::SYS_CMD));
    EXPECT_FALSE(e->unsubscribe(other, path, u1));

    kx::message notify;
    notify.setU32Array(kx::SYS_TO, {0, e->getID()});
    notify.setU32(kx::SYS_CMD, kx::CMD_NOTIFY);
    getLooper()->fromRemote(notify);
    EXPECT_EQ(1u, first->events.size());
    EXPECT_EQ(1u, h.received.size());

    kx::message u2;
    EXPECT_TRUE(e->unsubscribe(first, path, u2));
    EXPECT_FALSE(e->isSubscribed());
    EXPECT_EQ(kx::CMD_UNSUBSCRIBE, proxy->sent[1].getU32(kx::SYS_CMD));
    EXPECT_FALSE(proxy->sent[1].getBool(kx::SYS_REPLYEXP));
}

TEST_F(RoutingTest, DeviceMessagesRouteByTheirPath) {
    Hooks h;
    std::vector<Reference<Handler>> endpoints;
    for (int i = 0; i < 5; ++i)
        endpoints.push_back(endpoint(i == 4 ? &h : nullptr));
    kx::message m;
    m.setU32Array(kx::SYS_TO, {0, 4, 9});
    getLooper()->fromRemote(m);
    ASSERT_EQ(1u, h.received.size());
    EXPECT_EQ((std::vector<unsigned int>{9}), hopsOf(h.received[0], kx::SYS_TO));

    for (std::vector<unsigned int> to : std::vector<std::vector<unsigned int>>{{0}, {1, 4}}) {
        LogCapture log;
        kx::message bad;
        bad.setU32Array(kx::SYS_TO, vector<unsigned int>(to.data(), to.data() + to.size()));
        getLooper()->fromRemote(bad);
        EXPECT_TRUE(log.contains("WARNING: routing back message:\n--- kx::message"));
    }
    EXPECT_EQ(1u, h.received.size());
}

// Every endpoint registered at a fixed id is one of the program's own
// services: the device reaches none of them unless it opted in, while
// in-process senders reach them all.
TEST_F(RoutingTest, DeviceMessagesToFixedIdsAreRefusedUnlessAccepted) {
    Hooks free0, free6;
    Reference<Handler> first = endpoint(&free0);
    Hooks fixedHooks[6];
    std::vector<Reference<Handler>> fixed;
    for (unsigned int id = 1; id <= 5; ++id)
        fixed.push_back(endpoint(&fixedHooks[id], id));
    Reference<Handler> last = endpoint(&free6);
    ASSERT_EQ(6u, last->getID());
    auto fromDevice = [](unsigned int id) {
        kx::message m;
        m.setU32Array(kx::SYS_TO, {0, id});
        m.setU32(kx::SYS_CMD, kx::CMD_GETALL);
        getLooper()->fromRemote(m);
    };
    for (unsigned int id = 1; id <= 5; ++id) {
        LogCapture log;
        fromDevice(id);
        EXPECT_TRUE(fixedHooks[id].received.empty()) << id;
        EXPECT_TRUE(log.contains(("WARNING: refused device message for in-process handler " +
                                  std::to_string(id) + "\n--- kx::message")
                                     .c_str()))
            << log.text();
        kx::message inside;
        inside.setU32Array(kx::SYS_TO, {id});
        first->send(0u, inside);
        EXPECT_EQ(1u, fixedHooks[id].received.size()) << id;
    }
    // Endpoints in free slots hear the device.
    fromDevice(0);
    fromDevice(6);
    EXPECT_EQ(1u, free0.received.size());
    EXPECT_EQ(1u, free6.received.size());
    // Opting in opens one fixed id, and only that one.
    fixed[2]->acceptDeviceMessages();
    fromDevice(3);
    fromDevice(4);
    EXPECT_EQ(2u, fixedHooks[3].received.size());
    EXPECT_EQ(1u, fixedHooks[4].received.size());
    // The refusal belongs to the registration: a free-slot endpoint that
    // later takes a released fixed slot hears the device.
    fixed[0]->detach();
    Hooks reuse;
    Reference<Handler> taker = endpoint(&reuse);
    ASSERT_EQ(1u, taker->getID());
    fromDevice(1);
    EXPECT_EQ(1u, reuse.received.size());
}

TEST_F(RoutingTest, OverlayDisconnectClosesOnlyForTheAgentInUse) {
    Reference<FakeConnection> c(new FakeConnection);
    setCurrentConnection(c);
    kx::message notice;
    notice.setU32(kx::SYS_CMD, kx::CMD_DISCONNECT);
    notice.setU32Array(kx::SYS_FROM, {2, 7});
    getLooper()->fromRemote(notice);
    EXPECT_TRUE(c->closes.empty());
    proxy->agent = 8;
    getLooper()->fromRemote(notice);
    EXPECT_TRUE(c->closes.empty());
    proxy->agent = 7;
    LogCapture log;
    getLooper()->fromRemote(notice);
    EXPECT_EQ(1u, c->closes.size());
    EXPECT_TRUE(log.contains("pelux disconnected us"));
}

TEST_F(RoutingTest, EndpointsOutlivingTheLooperLeaveQuietly) {
    Hooks h;
    Reference<Handler> e = endpoint(&h);
    Handler* global = getGlobalHandler();
    EXPECT_EQ(global, getGlobalHandler());
    releaseLooper();
    EXPECT_EQ(NO_HANDLER_ID, e->getID());
    e = nullptr;
    EXPECT_EQ(nullptr, findLooper());
}

TEST(ErrorReplies, IsErrorReadsStatusCodeAndText) {
    struct Case {
        bool hasStatus;
        unsigned int status;
        bool error;
    };
    for (Case c :
         {Case{false, 0, false}, Case{true, 1, false}, Case{true, 2, true}, Case{true, 3, true}}) {
        kx::message m;
        if (c.hasStatus)
            m.setU32(kx::SYS_STATUS, c.status);
        unsigned int code = 99;
        string text("unchanged");
        EXPECT_EQ(c.error, isError(m, &code, &text)) << c.status;
        if (c.error) {
            EXPECT_EQ(0u, code);
            EXPECT_TRUE(text.empty());
        }
    }
    kx::message m;
    m.setU32(kx::SYS_STATUS, 2);
    m.setU32(kx::SYS_ERRNO, kx::ERROR_EXISTS);
    m.setString(kx::SYS_ERRSTR, "duplicate");
    unsigned int code = 0;
    string text;
    EXPECT_TRUE(isError(m, &code, &text));
    EXPECT_EQ(kx::ERROR_EXISTS, code);
    EXPECT_EQ(string("duplicate"), text);
    EXPECT_TRUE(isError(m, nullptr, nullptr));
}

} // namespace
