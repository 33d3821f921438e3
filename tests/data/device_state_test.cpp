// The simulated device serving a device-state file: the project's fixture
// read whole (ids given to objects without one), loads in batches, writes
// with their notices and log lines, ordered tables, settings objects, the
// subscriber's credit, and state files the reader must refuse.
#include "devsim/core/control_input.h"
#include "devsim/core/device_state.h"
#include "devsim/core/state_service.h"

#include "gen/jsparser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// idsIn returns this for an object without STD_ID. The tests also send it as STD_NEXTID and expect
// it as the next id of a table's last object.
unsigned int const NO_ID = 0xFFFFFFFFu;
// Every request carries this route in SYS_FROM, and notices to the subscriber must carry it back
// in SYS_TO.
std::vector<unsigned int> const SUBSCRIBER = {7, 3};

// A session whose messages to the program are kept instead of sent.
struct Device : devsim::IMessageSender {
    // Each state path gets its own StateService, which answers getall in batches of batch objects;
    // the session owns the services.
    explicit Device(std::vector<devsim::StatePath> const& state, unsigned int batch = 50)
        : session(devsim::DeviceConfig()) {
        session.setMessageSender(this);
        for (devsim::StatePath const& path : state) {
            services.push_back(new devsim::StateService(path, batch));
            session.addService(services.back());
        }
    }
    // Every message the session sends, replies and notices alike, is appended to sent in send
    // order.
    void sendMessage(devsim::DeviceSession&, kx::message const& m) override { sent.push_back(m); }

    // The reply to one request; what went out before it stays in `sent`.
    kx::message ask(std::vector<unsigned int> const& path, unsigned int command,
                    kx::message fields = kx::message()) {
        // Each request is addressed to path, comes from SUBSCRIBER and expects a reply.
        fields.setU32Array(kx::SYS_TO, path.data(), path.size());
        fields.setU32Array(kx::SYS_FROM, SUBSCRIBER.data(), SUBSCRIBER.size());
        fields.setU32(kx::SYS_CMD, command);
        fields.setBool(kx::SYS_REPLYEXP, true);
        // sent is cleared first, so after the call it holds only what this request caused.
        sent.clear();
        session.handleRequest(fields);
        EXPECT_FALSE(sent.empty());
        // The reply is taken as the last message sent and popped off, so notices sent before it
        // stay in sent. If nothing was sent, the expectation fails and an empty message is
        // returned.
        kx::message reply = sent.empty() ? kx::message() : sent.back();
        if (!sent.empty())
            sent.pop_back();
        return reply;
    }
    // Copies the session's log lines into std::string so they compare directly with literals.
    std::vector<std::string> log() {
        std::vector<std::string> lines;
        for (string const& line : session.takeLog())
            lines.push_back(line.c_str());
        return lines;
    }

    devsim::DeviceSession session;
    std::vector<devsim::StateService*> services; // owned by the session
    std::vector<kx::message> sent;
};

// The text goes through JSParser and then readDeviceState. A feed that returns 0, a missing result
// or a reader failure all count as failure.
std::vector<devsim::StatePath> parse(std::string text, std::string* error = nullptr) {
    text += " ";
    JSParser parser;
    std::vector<devsim::StatePath> state;
    std::string why;
    bool ok = parser.feed(text.data(), static_cast<unsigned int>(text.size())) > 0 &&
              parser.result() && devsim::readDeviceState(parser.result(), state, why);
    // On failure the caller always gets an empty state, never a partial one.
    if (!ok)
        state.clear();
    // With an error pointer, the failure is reported instead of asserted: the reader's reason, or
    // "not parsed" when it gave none. Without the pointer, the test fails on any error.
    if (error)
        *error = ok ? "" : why.empty() ? "not parsed" : why;
    else
        EXPECT_TRUE(ok) << why;
    return state;
}

// A request body that names one object by STD_ID.
kx::message with(unsigned int id) {
    kx::message m;
    m.setU32(kx::STD_ID, id);
    return m;
}

// Returns the ids of the objects in a reply's STD_OBJS, in reply order; it is empty when the reply
// carries no object array.
std::vector<unsigned int> idsIn(kx::message const& reply) {
    std::vector<unsigned int> ids;
    if (reply.hasArray(kx::STD_OBJS))
        for (auto const& bytes : reply.getMessageArrayRef(kx::STD_OBJS))
            ids.push_back(kx::message(bytes).getU32(kx::STD_ID, NO_ID));
    return ids;
}

// Both fields read as 0 when missing, so a reply without status never counts as an error.
bool isError(kx::message const& reply, unsigned int code) {
    return reply.getU32(kx::SYS_STATUS, 0) == kx::STATUS_ERROR &&
           reply.getU32(kx::SYS_ERRNO, 0) == code;
}

TEST(DeviceState, ServesTheProjectFixtureInBatches) {
    std::vector<devsim::StatePath> state;
    std::string error;
    ASSERT_TRUE(devsim::loadDeviceState(std::string(TOLVEX_SOURCE_DIR) +
                                            "/tests/fixtures/descriptors/model/state.jg",
                                        state, error))
        << error;
    // Batch size 1 makes each getall return one object plus a continuation id for the rest.
    Device device(state, 1);
    // Numbers' objects carry no id: the device numbers them in file order.
    kx::message first = device.ask({0x20, 1}, kx::CMD_GETALL);
    EXPECT_EQ(std::vector<unsigned int>{1}, idsIn(first));
    EXPECT_EQ(2u, first.getU32(kx::STD_TOTAL));
    // STD_GETALLID tells the next request where to continue, here at object 2.
    ASSERT_EQ(2u, first.getU32(kx::STD_GETALLID, 0));
    kx::message more;
    more.setU32(kx::STD_GETALLID, 2);
    kx::message second = device.ask({0x20, 1}, kx::CMD_GETALL, more);
    EXPECT_EQ(std::vector<unsigned int>{2}, idsIn(second));
    // The last batch carries no continuation id.
    EXPECT_FALSE(second.hasU32(kx::STD_GETALLID));
    kx::message object(second.getMessageArrayRef(kx::STD_OBJS)[0]);
    EXPECT_EQ(9000u, object.getU32(kx::u32_id(1)));
    EXPECT_EQ(7ull, object.getU64(kx::u64_id(0x11)));
    // Ids the file gives are kept.
    EXPECT_EQ((std::vector<unsigned int>{1}), idsIn(device.ask({0x10, 2}, kx::CMD_GETALL)));
    kx::message rule = device.ask({0x18, 1}, kx::CMD_GETOBJ, with(1));
    EXPECT_EQ("kept for the lab", std::string(rule.getString(kx::STD_DESCR).c_str()));
    EXPECT_TRUE(isError(device.ask({0x18, 1}, kx::CMD_GETOBJ, with(9)), kx::ERROR_UNKNOWNID));
    kx::message tooMany;
    tooMany.setU32(kx::STD_MAXOBJS, 1);
    // Asking for at most one object from a path that holds two is refused with ERROR_TOOMANY, not
    // cut down to one.
    EXPECT_TRUE(isError(device.ask({0x20, 1}, kx::CMD_GETALL, tooMany), kx::ERROR_TOOMANY));
    more.setU32(kx::STD_GETALLID, 44);
    // A continuation id that matches no object is refused as unknown.
    EXPECT_TRUE(isError(device.ask({0x20, 1}, kx::CMD_GETALL, more), kx::ERROR_UNKNOWNID));
    std::vector<std::string> log = device.log();
    // There were seven asks, so seven lines. log[3] and log[4] are the two single-object reads,
    // and the refused one ends with its error code.
    ASSERT_EQ(7u, log.size()) << "one line per request";
    EXPECT_EQ("state getall 32.1", log[0]);
    EXPECT_EQ("state getobj 24.1 id 1", log[3]);
    EXPECT_EQ("state getobj 24.1 id 9 refused: " + std::to_string(kx::ERROR_UNKNOWNID), log[4]);
}

TEST(DeviceState, WritesReachTheObjectTheSubscriberAndTheLog) {
    // The first object has no id and is numbered 1; the second takes 7 from its ufe0001 field.
    Device device(parse("[{path:[5], objects:[{u1:1, s2:'a'}, {ufe0001:7, u1:2, s2:'b'}]}]"));
    kx::message subscribe;
    // A credit of 100 lets every notice in this test go out at once.
    subscribe.setU32(kx::SYS_CREDIT, 100);
    device.ask({5}, kx::CMD_SUBSCRIBE, subscribe);
    kx::message set = with(1);
    set.setU32(kx::u32_id(1), 40);
    set.setString(kx::string_id(2), "z");
    // A successful write is answered without SYS_STATUS.
    EXPECT_FALSE(device.ask({5}, kx::CMD_SETOBJ, set).hasU32(kx::SYS_STATUS));
    // The notice left before the reply, with the whole object.
    ASSERT_EQ(1u, device.sent.size());
    EXPECT_EQ(kx::CMD_NOTIFY, device.sent[0].getU32(kx::SYS_CMD));
    vector<unsigned int> const& to = device.sent[0].getU32ArrayRef(kx::SYS_TO);
    EXPECT_EQ(SUBSCRIBER, std::vector<unsigned int>(to.begin(), to.end()));
    EXPECT_EQ(2u, device.sent[0].getU32(kx::STD_TOTAL, NO_ID)) << "a table's notice has its total";
    kx::message notified(device.sent[0].getMessageArrayRef(kx::STD_OBJS)[0]);
    EXPECT_EQ(40u, notified.getU32(kx::u32_id(1)));
    EXPECT_EQ(1u, notified.getU32(kx::STD_ID));

    kx::message add;
    add.setU32(kx::u32_id(1), 5);
    // With ids 1 and 7 present, the new id is 8: one past the largest id, not past the object
    // count.
    EXPECT_EQ(8u, device.ask({5}, kx::CMD_ADDOBJ, add).getU32(kx::STD_ID)) << "past the largest id";
    EXPECT_EQ(5u, device.ask({5}, kx::CMD_GETOBJ, with(8)).getU32(kx::u32_id(1)));
    device.ask({5}, kx::CMD_REMOVEOBJ, with(7));
    // A removal sends one notice whose object is marked STD_DEAD, and its total already leaves
    // that object out: 1, 7 and 8 minus 7 is 2.
    ASSERT_EQ(1u, device.sent.size());
    EXPECT_EQ(1u,
              kx::message(device.sent[0].getMessageArrayRef(kx::STD_OBJS)[0]).getU32(kx::STD_DEAD));
    EXPECT_EQ(2u, device.sent[0].getU32(kx::STD_TOTAL, NO_ID)) << "the total after the removal";
    EXPECT_EQ((std::vector<unsigned int>{1, 8}), idsIn(device.ask({5}, kx::CMD_GETALL)));
    // The removed id is gone, so a second removal of it and a write to it are both refused as
    // unknown.
    EXPECT_TRUE(isError(device.ask({5}, kx::CMD_REMOVEOBJ, with(7)), kx::ERROR_UNKNOWNID));
    EXPECT_TRUE(isError(device.ask({5}, kx::CMD_SETOBJ, with(7)), kx::ERROR_UNKNOWNID));
    EXPECT_TRUE(isError(device.ask({5}, kx::CMD_MOVEOBJ, with(1)), kx::ERROR_NOTIMP))
        << "an unordered table does not move";
    std::vector<std::string> log = device.log();
    // log[3] is the getobj of id 8. Each write line lists only the fields its request set.
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ("state subscribe 5", log[0]);
    EXPECT_EQ("state setobj 5 id 1: u1=40 s2='z'", log[1]);
    EXPECT_EQ("state add 5: new id 8 u1=5", log[2]);
    EXPECT_EQ("state remove 5 id 7", log[4]);
}

TEST(DeviceState, NoticesWaitForCredit) {
    Device device(parse("[{path:[5], objects:[{u1:1}]}]"));
    kx::message subscribe;
    // A single credit: the first notice uses it up, and the second is held.
    subscribe.setU32(kx::SYS_CREDIT, 1);
    device.ask({5}, kx::CMD_SUBSCRIBE, subscribe);
    kx::message set = with(1);
    // A write that names only the id still causes a notice.
    device.ask({5}, kx::CMD_SETOBJ, set);
    EXPECT_EQ(1u, device.sent.size());
    device.ask({5}, kx::CMD_SETOBJ, set);
    EXPECT_TRUE(device.sent.empty()) << "no credit left";
    kx::message grant;
    grant.setU32(kx::SYS_CREDIT, 5);
    // ask pops the reply to the credit request, so the one message left in sent is the held
    // notice.
    device.ask({5}, kx::CMD_CREDIT, grant);
    EXPECT_EQ(1u, device.sent.size()) << "the held notice goes out with the grant";
    // After unsubscribe, a write sends only its reply.
    device.ask({5}, kx::CMD_UNSUBSCRIBE);
    device.ask({5}, kx::CMD_SETOBJ, set);
    EXPECT_TRUE(device.sent.empty());
}

TEST(DeviceState, OrderedTablesPlaceAddsAndMoves) {
    // The objects are numbered 1, 2 and 3 in file order and kept in that order.
    Device device(parse("[{path:[6], ordered:1, objects:[{u1:1}, {u1:2}, {u1:3}]}]"));
    auto nextOf = [&](unsigned int id) {
        // A missing STD_NEXTID reads as 0.
        return device.ask({6}, kx::CMD_GETOBJ, with(id)).getU32(kx::STD_NEXTID, 0);
    };
    EXPECT_EQ(2u, nextOf(1));
    EXPECT_EQ(NO_ID, nextOf(3));
    kx::message add;
    // An add with STD_NEXTID 2 places the new object just before object 2; it gets id 4, past the
    // largest id.
    add.setU32(kx::STD_NEXTID, 2);
    EXPECT_EQ(4u, device.ask({6}, kx::CMD_ADDOBJ, add).getU32(kx::STD_ID));
    EXPECT_EQ((std::vector<unsigned int>{1, 4, 2, 3}), idsIn(device.ask({6}, kx::CMD_GETALL)));
    kx::message move = with(3);
    move.setU32(kx::STD_NEXTID, 1);
    // Moving 3 before 1 gives 3,1,4,2; moving 4 with NO_ID then puts it last, giving 3,1,2,4.
    device.ask({6}, kx::CMD_MOVEOBJ, move);
    move = with(4);
    move.setU32(kx::STD_NEXTID, NO_ID);
    device.ask({6}, kx::CMD_MOVEOBJ, move);
    EXPECT_EQ((std::vector<unsigned int>{3, 1, 2, 4}), idsIn(device.ask({6}, kx::CMD_GETALL)));
    move.setU32(kx::STD_NEXTID, 99);
    // A move or add whose next id is unknown is refused; the order stays the same and no object is
    // added.
    EXPECT_TRUE(isError(device.ask({6}, kx::CMD_MOVEOBJ, move), kx::ERROR_UNKNOWNNEXTID));
    add.setU32(kx::STD_NEXTID, 99);
    EXPECT_TRUE(isError(device.ask({6}, kx::CMD_ADDOBJ, add), kx::ERROR_UNKNOWNNEXTID));
    EXPECT_EQ((std::vector<unsigned int>{3, 1, 2, 4}), idsIn(device.ask({6}, kx::CMD_GETALL)));
}

TEST(DeviceState, SettingsObjectsAnswerGetAndSet) {
    // A path given object instead of objects holds one settings object, which is read with CMD_GET
    // and written with CMD_SET.
    Device device(parse("[{path:[9,1], object:{u1:5, s2:'x', b3:1}}]"));
    EXPECT_EQ(5u, device.ask({9, 1}, kx::CMD_GET).getU32(kx::u32_id(1)));
    // The subscription has no SYS_CREDIT, yet the next write's notice still goes out.
    device.ask({9, 1}, kx::CMD_SUBSCRIBE);
    kx::message set;
    set.setU32(kx::u32_id(1), 6);
    // SYS_UNSET lists the keys to remove, here s2's key, while the same write changes u1.
    set.editU32Array(kx::SYS_UNSET).push_back(kx::string_id(2).key());
    EXPECT_FALSE(device.ask({9, 1}, kx::CMD_SET, set).hasU32(kx::SYS_STATUS));
    ASSERT_EQ(1u, device.sent.size());
    kx::message notified(device.sent[0].getMessageArrayRef(kx::STD_OBJS)[0]);
    EXPECT_EQ(6u, notified.getU32(kx::u32_id(1)));
    EXPECT_FALSE(notified.hasU32(kx::STD_ID)) << "a settings object has no id";
    EXPECT_FALSE(device.sent[0].hasU32(kx::STD_TOTAL)) << "nor a total";
    kx::message now = device.ask({9, 1}, kx::CMD_GET);
    // s2 is gone, and b3, which the write did not touch, keeps its value.
    EXPECT_FALSE(now.hasValue(kx::string_id(2)));
    EXPECT_TRUE(now.getBool(kx::bool_id(3)));
    // A settings object refuses the table command getall as not implemented.
    EXPECT_TRUE(isError(device.ask({9, 1}, kx::CMD_GETALL), kx::ERROR_NOTIMP));
    std::vector<std::string> log = device.log();
    // There were five asks: get, subscribe, set, get, getall. The set's line names the changed
    // fields first, then the unset ones.
    ASSERT_EQ(5u, log.size());
    EXPECT_EQ("state set 9.1: u1=6 unset s2", log[2]);
}

// A value the state refuses fails the write and changes nothing; other
// values of the same field go through.
TEST(DeviceState, RefusedValuesFailTheWriteAndChangeNothing) {
    // refuse lists, for each path, values a write may not set: u1 of 13 on 9.1 and s1 of 'bad' on
    // 9.2.
    Device device(parse("[{path:[9,1], object:{u1:5}, refuse:{u1:13}},"
                        " {path:[9,2], objects:[{s1:'a'}], refuse:{s1:'bad'}}]"));
    kx::message refused;
    refused.setU32(kx::u32_id(1), 13);
    EXPECT_TRUE(isError(device.ask({9, 1}, kx::CMD_SET, refused), kx::ERROR_FAILED));
    // The refused write left u1 at 5.
    EXPECT_EQ(5u, device.ask({9, 1}, kx::CMD_GET).getU32(kx::u32_id(1)));
    kx::message bad = with(1);
    bad.setString(kx::string_id(1), "bad");
    EXPECT_TRUE(isError(device.ask({9, 2}, kx::CMD_SETOBJ, bad), kx::ERROR_FAILED));
    kx::message good = with(1);
    good.setString(kx::string_id(1), "good");
    EXPECT_FALSE(device.ask({9, 2}, kx::CMD_SETOBJ, good).hasU32(kx::SYS_STATUS));
    std::vector<std::string> log = device.log();
    // Four lines: the refused set, the get, the refused setobj and the accepted setobj. Refused
    // lines end with the error code.
    ASSERT_EQ(4u, log.size());
    EXPECT_EQ("state set 9.1 refused: " + std::to_string(kx::ERROR_FAILED), log[0]);
    EXPECT_EQ("state setobj 9.2 id 1: s1='good'", log[3]);
}

// Returns the SYS_TO route as a std::vector, or an empty one when the message has no route.
std::vector<unsigned int> routeOf(kx::message const& m) {
    if (!m.hasArray(kx::SYS_TO))
        return {};
    vector<unsigned int> const& to = m.getU32ArrayRef(kx::SYS_TO);
    return std::vector<unsigned int>(to.begin(), to.end());
}

// The control line "stray" sends an object where the program has no
// endpoint for it: a notice to one it never had, and the last write's echo
// as an error reply whose route leads back.
TEST(DeviceState, AStrayObjectTakesRoutesTheProgramCannot) {
    Device device(parse("[{path:[5,2], objects:[{s1:'a', s7:'stored'}]}]"));
    devsim::ControlTargets targets;
    // The control line reaches the state services through targets.states.
    targets.states = device.services;
    // The line is refused while the path has had no request at all.
    EXPECT_EQ("control refused: stray 5.2 1", devsim::applyControl("stray 5.2 1", targets))
        << "before the program asked anything of the path";
    kx::message set = with(1);
    set.setString(kx::string_id(7), "typed");
    // This write is the one a later stray line echoes.
    device.ask({5, 2}, kx::CMD_SETOBJ, set);
    // Whatever the write itself sent is dropped, so only the stray line's messages are counted.
    device.sent.clear();
    EXPECT_EQ("control: stray 5.2 1", devsim::applyControl("stray 5.2 1", targets));
    // Two messages in this order: the notice, then the echo.
    ASSERT_EQ(2u, device.sent.size());
    kx::message const& notice = device.sent[0];
    EXPECT_EQ((std::vector<unsigned int>{0, devsim::STRAY_ENDPOINT}), routeOf(notice));
    EXPECT_EQ(kx::CMD_NOTIFY, notice.getU32(kx::SYS_CMD));
    kx::message record(notice.getMessageArrayRef(kx::STD_OBJS)[0]);
    // The notice carries the stored object: the write applied, plus the untouched s1.
    EXPECT_EQ("typed", std::string(record.getString(kx::string_id(7)).c_str()));
    EXPECT_EQ("a", std::string(record.getString(kx::string_id(1)).c_str()));
    kx::message const& echo = device.sent[1];
    EXPECT_EQ((std::vector<unsigned int>{1, 7}), routeOf(echo));
    EXPECT_TRUE(isError(echo, kx::ERROR_FAILED));
    EXPECT_EQ("typed", std::string(echo.getString(kx::string_id(7)).c_str()));
    // The echo is an ERROR_FAILED reply that carries the last write's fields only.
    EXPECT_FALSE(echo.hasValue(kx::string_id(1).key())) << "the write's fields, not the object";
    // Unknown object 9, unknown path 6, a missing id, a non-numeric or empty path, and extra words
    // are all refused, and none of them sends anything.
    for (char const* line : {"stray 5.2 9", "stray 6 1", "stray 5.2", "stray 5.x 1",
                             "stray 5.2 1 more", "stray . 1"}) {
        device.sent.clear();
        EXPECT_EQ(std::string("control refused: ") + line, devsim::applyControl(line, targets));
        EXPECT_TRUE(device.sent.empty()) << line;
    }
}

TEST(DeviceState, BrokenStateFilesAreRefusedWithAReason) {
    // Each case pairs a broken text with part of the reason the reader must give.
    struct Case {
        char const* text;
        char const* reason;
    } const cases[] = {
        {"{path:[1], objects:[]}", "not a list"},
        {"[{objects:[]}]", "without a path"},
        {"[{path:[1]}]", "either object or objects"},
        {"[{path:[1], object:{}, objects:[]}]", "either object or objects"},
        {"[{path:[1], objects:{}}]", "not an array"},
        {"[{path:[1], objects:[5]}]", "not an object"},
        {"[{path:[1], objects:[{x1:5}]}]", "unknown type x"},
        {"[{path:[1], objects:[{u:5}]}]", "typed key"},
        {"[{path:[1], objects:[{U1:5}]}]", "has no array"},
        {"[{path:[1], objects:[{m1:[]}]}]", "not an object"},
        {"[{path:[1], objects:[{M1:[5]}]}]", "a nested object that is not an object (key M1)"},
        {"[{path:[1], object:{ufe0001:2}}]", "takes no id"},
        {"[{path:[1], objects:[{ufe0001:4294967295}]}]", "id ffffffff"},
        {"[{path:[1], objects:[]}, {path:[1], objects:[]}]", "given twice"},
        {"[{path:[1], objects:[], refuse:5}]", "refuse: not an object"},
    };
    for (Case const& c : cases) {
        std::string error;
        // parse is given an error pointer, so a refused text fails only these checks, not parse's
        // own assertion.
        EXPECT_TRUE(parse(c.text, &error).empty()) << c.text;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << c.text << ": " << error;
    }
    std::string error;
    std::vector<devsim::StatePath> none;
    // A file that cannot be read fails with its own reason.
    EXPECT_FALSE(devsim::loadDeviceState("/nonexistent/state.jg", none, error));
    EXPECT_NE(std::string::npos, error.find("cannot read"));
}

} // namespace
