// In-process handlers: replies after the sender's call and in order, paged
// loads of 19, a load's pages in one turn, hidden objects, unknown continuations, the first object,
// subscriptions and their notices, unimplemented commands and id reuse.
#include "link_test_util.h"

#include "base/keys.h"
#include "link/local_handler.h"
#include "uik/timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace linktest;

namespace {

// Key that Table::isHidden reads. fill writes 1 on every hiddenEvery-th object and 0 on the
// others.
kx::u32_id const MARK(0x40);

// Hides objects whose MARK is 1.
class Table : public LocalHandler {
public:
    explicit Table(unsigned int id) : LocalHandler(id) {}
    // getU32 falls back to 0, so an object that has no MARK at all counts as visible.
    bool isHidden(kx::message const& object) override { return object.getU32(MARK, 0) == 1; }
};

class LocalHandlerTest : public ::testing::Test {
protected:
    // The looper is released first, so each test starts with an empty queue. The 5 given to Table
    // is the same word that follows 0 in PATH, and every request travels along PATH.
    void SetUp() override {
        releaseLooper();
        table = new Table(5);
        replies = new Recorder;
        client = createHandler(nullptr, NO_HANDLER_ID);
    }
    // Drops the test's references to the client and the table before the looper is released, in
    // the opposite order to SetUp.
    void TearDown() override {
        client = nullptr;
        table = nullptr;
        releaseLooper();
    }
    // Every reply goes to the shared recorder. Each test reads the replies in the order the queue
    // delivered them.
    void request(unsigned int command, kx::message m = kx::message()) {
        client->request(command, PATH, m, replies, 0);
    }
    // at() throws when a reply is missing, so a test that expects a reply it never got fails
    // instead of reading past the end of the list.
    kx::message reply(unsigned int i) { return messageOf(replies->events.at(i)); }
    // Ids follow the loop index, so fill(30, 3) hides objects 3, 6, …, 30. With hiddenEvery 0 the
    // && stops before i % 0 is evaluated, so no object is hidden.
    void fill(unsigned int n, unsigned int hiddenEvery = 0) {
        for (unsigned int i = 1; i <= n; ++i) {
            kx::message o;
            o.setU32(MARK, hiddenEvery && i % hiddenEvery == 0 ? 1 : 0);
            table->addObject(o);
        }
    }

    unsigned int const PATH[3] = {0, 5, PATH_END};
    // Time moves only through clock.advance. advance(0) runs whatever the queue holds without any
    // time passing.
    ManualClock clock;
    Reference<Table> table;
    Reference<Recorder> replies;
    Reference<Handler> client;
};

// A descriptor's path may hold no word: the request goes nowhere and reads
// nothing past the path's end.
TEST_F(LocalHandlerTest, AnEmptyPathSendsNothing) {
    // The path is allocated on the heap with exactly one word, so any read past PATH_END would
    // leave the allocation.
    unsigned int* empty = new unsigned int[1]{PATH_END};
    kx::message m;
    client->request(kx::CMD_GET, empty, m, replies, 0);
    delete[] empty;
    clock.advance(10);
    EXPECT_TRUE(replies->events.empty());
}

// The single object added by fill(1) gets id 1, so the CMD_GET reply names id 1. The second reply
// being the policies proves that the replies keep the order of the requests.
TEST_F(LocalHandlerTest, AnswersAfterTheSendersCallInArrivalOrder) {
    fill(1);
    request(kx::CMD_GET);
    request(kx::CMD_GETPOLICIES);
    EXPECT_TRUE(replies->events.empty()) << "never inside the send";
    clock.advance(0);
    ASSERT_EQ(2u, replies->events.size());
    EXPECT_EQ(1u, reply(0).getU32(kx::STD_ID));
    EXPECT_EQ(6u, reply(1).countMessageArray(kx::STD_OBJS));
}

// 45 objects: the first page holds ids 1–19 and names 20 as the next start. The page from 20 holds
// 20–38 and names 39. The page from 39 holds the last 7 and names no next start.
TEST_F(LocalHandlerTest, LoadsInPagesOfNineteen) {
    fill(45);
    request(kx::CMD_GETALL);
    clock.advance(0);
    EXPECT_EQ(19u, reply(0).countMessageArray(kx::STD_OBJS));
    EXPECT_EQ(20u, reply(0).getU32(kx::STD_GETALLID));
    kx::message next;
    next.setU32(kx::STD_GETALLID, 20);
    request(kx::CMD_GETALL, next);
    next.setU32(kx::STD_GETALLID, 39);
    request(kx::CMD_GETALL, next);
    clock.advance(0);
    EXPECT_EQ(19u, reply(1).countMessageArray(kx::STD_OBJS));
    EXPECT_EQ(39u, reply(1).getU32(kx::STD_GETALLID));
    EXPECT_EQ(7u, reply(2).countMessageArray(kx::STD_OBJS));
    EXPECT_FALSE(reply(2).hasU32(kx::STD_GETALLID));
    EXPECT_EQ(20u, kx::message(reply(1).getMessageArray(kx::STD_OBJS)[0]).getU32(kx::STD_ID))
        << "the next page starts with the named object";
}

// Asks for the next page from the reply's listener, as an object map does,
// and notes each page in the shared record.
class PageReader : public EventListener {
public:
    // The path pointer is kept, not copied, so the path must outlive the reader. In the test it is
    // the fixture's PATH.
    PageReader(Handler* client, unsigned int const* path, std::vector<std::string>& seen)
        : m_client(client), m_path(path), m_seen(seen) {}
    void onEvent(IBase* event) override {
        kx::message page = asMessageEvent(event)->getMessage();
        m_seen.push_back("page");
        // A page without STD_GETALLID is the last one, so the reader stops asking.
        if (!page.hasU32(kx::STD_GETALLID))
            return;
        kx::message next;
        next.setU32(kx::STD_GETALLID, page.getU32(kx::STD_GETALLID));
        // The next page is requested from inside the reply's handler. The test then expects that
        // page in the same turn of the queue.
        m_client->request(kx::CMD_GETALL, m_path, next, this, 0);
    }

private:
    Handler* m_client;
    unsigned int const* m_path;
    std::vector<std::string>& m_seen;
};

class TimerNote : public EventListener {
public:
    explicit TimerNote(std::vector<std::string>& seen) : m_seen(seen) {}
    void onEvent(IBase*) override { m_seen.push_back("timer"); }

private:
    std::vector<std::string>& m_seen;
};

// The pages of a load come in one turn of the queue, before a timer that
// was due beside the first: a turn a page made a long list fill at the
// pace of the window's timer ticks.
TEST_F(LocalHandlerTest, ALoadsPagesComeInOneTurn) {
    fill(45);
    std::vector<std::string> seen;
    Reference<PageReader> reader(new PageReader(client, PATH, seen));
    kx::message first;
    client->request(kx::CMD_GETALL, PATH, first, reader, 0);
    Reference<TimerNote> other(new TimerNote(seen));
    // A timer due at 0, the same moment as the first reply. The expected record puts it after all
    // three pages.
    addTimer(0, other, nullptr, false);
    clock.advance(0);
    EXPECT_EQ((std::vector<std::string>{"page", "page", "page", "timer"}), seen);
}

TEST_F(LocalHandlerTest, HiddenObjectsDoNotCountAndUnknownStartsAreRefused) {
    // Ten objects are hidden and twenty are visible. The visible ids skip the multiples of 3, so
    // the 19th visible id is 28 and the 20th is 29, which is the next start.
    fill(30, 3); // every third hidden: 20 visible
    request(kx::CMD_GETALL);
    kx::message gone;
    // No object has id 99, so this start is refused with ERROR_UNKNOWNID.
    gone.setU32(kx::STD_GETALLID, 99);
    request(kx::CMD_GETALL, gone);
    clock.advance(0);
    EXPECT_EQ(19u, reply(0).countMessageArray(kx::STD_OBJS));
    EXPECT_EQ(29u, reply(0).getU32(kx::STD_GETALLID)) << "the 20th visible object";
    unsigned int code = 0;
    EXPECT_TRUE(isError(reply(1), &code, nullptr));
    EXPECT_EQ(kx::ERROR_UNKNOWNID, code);
}

// On an empty table, CMD_GET answers with no STD_ID and no error, and CMD_GETALL answers with an
// empty array. MOVEOBJ and ADDOBJ both get ERROR_NOTIMP with no error text.
TEST_F(LocalHandlerTest, EmptyTablesAndUnimplementedCommands) {
    request(kx::CMD_GET);
    request(kx::CMD_GETALL);
    request(kx::CMD_MOVEOBJ);
    request(kx::CMD_ADDOBJ);
    clock.advance(0);
    EXPECT_FALSE(reply(0).hasU32(kx::STD_ID));
    EXPECT_FALSE(isError(reply(0), nullptr, nullptr));
    EXPECT_TRUE(reply(1).hasArray(kx::STD_OBJS)) << "always an array, even empty";
    for (unsigned int i : {2u, 3u}) {
        unsigned int code = 0;
        EXPECT_TRUE(isError(reply(i), &code, nullptr));
        EXPECT_EQ(kx::ERROR_NOTIMP, code);
        EXPECT_FALSE(reply(i).hasValue(kx::SYS_ERRSTR));
    }
}

TEST_F(LocalHandlerTest, SubscribersHearEveryChangeOncePerSubscription) {
    Reference<Recorder> notices(new Recorder);
    kx::message sub;
    client->subscribe(notices, PATH, sub);
    kx::message again; // the same client once more, by hand
    // A second subscription by the same client, sent as a plain request. After it, each change is
    // noticed twice.
    client->request(kx::CMD_SUBSCRIBE, PATH, again);
    clock.advance(0);
    EXPECT_EQ(2u, table->subscriberCount());
    kx::message o;
    // addObject notifies the subscribers at once: the two notices are counted without advancing
    // the clock.
    unsigned int id = table->addObject(o);
    EXPECT_EQ(2u, notices->events.size());
    kx::message notice = messageOf(notices->events[0]);
    EXPECT_EQ(kx::CMD_NOTIFY, notice.getU32(kx::SYS_CMD));
    EXPECT_EQ(id, kx::message(notice.getMessageArray(kx::STD_OBJS)[0]).getU32(kx::STD_ID));
    kx::message unsub;
    // One unsubscribe removes one of the two subscriptions. Each later change then gives one
    // notice, which is why the counts go 2, 3, 4.
    client->command(kx::CMD_UNSUBSCRIBE, PATH, unsub);
    clock.advance(0);
    EXPECT_EQ(1u, table->subscriberCount());
    table->removeObject(id);
    ASSERT_EQ(3u, notices->events.size());
    kx::message dead(messageOf(notices->events[2]).getMessageArray(kx::STD_OBJS)[0]);
    EXPECT_EQ(1u, dead.getU32(kx::STD_DEAD));
    // notifyChanged sends a notice that carries no object array.
    table->notifyChanged();
    ASSERT_EQ(4u, notices->events.size());
    EXPECT_FALSE(messageOf(notices->events[3]).hasArray(kx::STD_OBJS));
}

// Ids 1–3 are given out. Removing 2 succeeds once and then fails. The next add gets 4, not the
// freed 2, and the id is also written into the message that was passed in.
TEST_F(LocalHandlerTest, IdsContinueFromTheLastOneGiven) {
    fill(3);
    EXPECT_TRUE(table->removeObject(2));
    EXPECT_FALSE(table->removeObject(2));
    kx::message o;
    EXPECT_EQ(4u, table->addObject(o));
    EXPECT_EQ(4u, o.getU32(kx::STD_ID));
}

TEST_F(LocalHandlerTest, QueuedRequestsDieWithTheHandler) {
    request(kx::CMD_GET);
    // The table goes before the queued CMD_GET runs, so nothing answers. LogCapture keeps whatever
    // that logs out of the test output.
    table = nullptr;
    LogCapture quiet;
    clock.advance(0);
    EXPECT_TRUE(replies->events.empty());
}

} // namespace
