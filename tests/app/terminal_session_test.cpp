// The terminal window's rules apart from the window: the target's address
// text and titles from the open parameters, the interface scope, and the
// session protocol (acknowledgements, size messages, Ctrl+D, both ends)
// over a fake port with hand-fired timers.
#include "app/terminal_session.h"
#include "app/terminal_target.h"
#include "base/address.h"
#include "link/log_dump.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Copies by length, so embedded NUL bytes survive, as the saved kind data below needs.
std::string str(string const& s) {
    return std::string(s.c_str(), s.length());
}

// ipv4(10, 0, 0, 2) is 10 | 2 << 24, which is 0x0200000A.
unsigned int ipv4(unsigned a, unsigned b, unsigned c, unsigned d) {
    // Network order: the first octet in the lowest byte.
    return a | (b << 8) | (c << 16) | (d << 24);
}

// Builds the address the cases below expect to print as fe80::1; only the first two bytes and the
// last are set.
kx::addr6 ipv6LinkLocalOne() {
    IP6Address a;
    a.bytes[0] = 0xfe;
    a.bytes[1] = 0x80;
    a.bytes[15] = 1;
    return a;
}

// --- target ------------------------------------------------------------------------

TEST(TerminalTarget, AddressTextAndTitleFromTheOpenParameters) {
    // One set of open parameters with the address text, window title and start decision expected
    // from it; what labels failures.
    struct Case {
        char const* what;
        kx::message params;
        char const* address;
        char const* title;
        bool startsAtOnce;
    };
    // Applies each setter in turn to an empty message; an empty list gives the console case's
    // empty parameters.
    auto params = [](std::initializer_list<std::function<void(kx::message&)>> setters) {
        kx::message m;
        for (auto const& set : setters)
            set(m);
        return m;
    };
    auto kind = [](unsigned k) { return [k](kx::message& m) { m.setU32(termkey::KIND, k); }; };
    auto user = [](char const* u) {
        return [u](kx::message& m) { m.setString(termkey::USER, string(u)); };
    };
    auto v4 = [](unsigned a) { return [a](kx::message& m) { m.setU32(termkey::IPV4, a); }; };
    // A scope of 0 leaves the SCOPE key out rather than storing 0.
    auto v6 = [](unsigned scope) {
        return [scope](kx::message& m) {
            m.setAddr6(termkey::IPV6, ipv6LinkLocalOne());
            if (scope)
                m.setU32(termkey::SCOPE, scope);
        };
    };
    auto number = [](unsigned n) { return [n](kx::message& m) { m.setU32(termkey::NUMBER, n); }; };
    // Bytes count up from 0x10, so length 6 gives 10:11:12:13:14:15; lengths 5 and 7 show that
    // only six bytes make an address.
    auto mac = [](unsigned length) {
        return [length](kx::message& m) {
            vector<unsigned char> bytes;
            for (unsigned i = 0; i < length; ++i)
                bytes.push_back((unsigned char)(0x10 + i));
            m.setRaw(termkey::MAC, bytes);
        };
    };
    // An IPv4 of 0 counts as absent, so the IPv6 address is used. A KIND stored as a string under
    // the same key reads as no kind. An unknown kind is titled like the console, but its address
    // is still read. Without a usable address, the SSH and MAC kinds do not start at once, while
    // the console does.
    Case const cases[] = {
        {"console", params({}), "", "Terminal", true},
        {"ssh", params({kind(2), user("admin"), v4(ipv4(10, 0, 0, 2))}), "10.0.0.2",
         "SSH admin@10.0.0.2", true},
        {"ssh without target waits", params({kind(2), user("admin")}), "", "SSH admin@", false},
        {"telnet over v6 with scope", params({kind(1), v6(3)}), "fe80::1%3", "Telnet fe80::1%3",
         true},
        {"v6 without scope", params({kind(1), v6(0)}), "fe80::1", "Telnet fe80::1", true},
        {"v4 zero falls to v6", params({kind(1), v4(0), v6(0)}), "fe80::1", "Telnet fe80::1", true},
        {"number", params({kind(4), number(7)}), "7", "Lodestrand vm7", true},
        {"mac", params({kind(3), mac(6)}), "10:11:12:13:14:15", "MAC Telnet 10:11:12:13:14:15",
         true},
        {"mac of 5 bytes gives none", params({kind(3), mac(5)}), "", "MAC Telnet ", false},
        {"mac of 7 bytes gives none", params({kind(3), mac(7)}), "", "MAC Telnet ", false},
        {"kind of wrong type is absent",
         params({[](kx::message& m) { m.setString(kx::string_id(termkey::KIND.key()), "2"); }}), "",
         "Terminal", true},
        {"unknown kind titled as console", params({kind(9), v4(ipv4(1, 2, 3, 4))}), "1.2.3.4",
         "Terminal 1.2.3.4", true},
    };
    for (Case const& c : cases) {
        // The architecture "tile" is not x86, so kind 4 is titled "Lodestrand"; only that kind's
        // expected title includes the name "vm7".
        TerminalTarget target = readTerminalTarget(c.params);
        EXPECT_EQ(c.address, str(target.address)) << c.what;
        string title =
            terminalSessionTitle(terminalKindTitle(target.kind, string("tile")), target, "vm7");
        EXPECT_EQ(c.title, str(title)) << c.what;
        EXPECT_EQ(c.startsAtOnce, startsAtOnce(target)) << c.what;
    }
}

TEST(TerminalTarget, InstancesOnX86AreKvm) {
    // The instance title follows the architecture, with x86 giving KVM; SSH keeps its own title on
    // x86.
    EXPECT_EQ("KVM", str(terminalKindTitle(TERMINAL_INSTANCE, string("x86"))));
    EXPECT_EQ("Lodestrand", str(terminalKindTitle(TERMINAL_INSTANCE, string("arm"))));
    EXPECT_EQ("SSH", str(terminalKindTitle(TERMINAL_SSH, string("x86"))));
}

TEST(TerminalTarget, SavedKindData) {
    // A kind is saved as four bytes, lowest first, so SSH (kind 2) is "\x02\0\0\0".
    EXPECT_EQ(std::string("\x02\0\0\0", 4), str(terminalKindData(TERMINAL_SSH)));
    for (unsigned int kind = 0; kind < TERMINAL_KIND_COUNT; ++kind)
        EXPECT_EQ(kind, terminalKindFromData(terminalKindData(kind)));
    // Data of 0, 3 or 5 bytes, or a value that is no kind (5, or 0x01000002 from "\x02\0\0\x01"),
    // reads back as the console.
    struct Case {
        std::string data;
        unsigned int kind;
    } const cases[] = {
        {"", TERMINAL_CONSOLE},
        {std::string("\x02\0\0", 3), TERMINAL_CONSOLE},
        {std::string("\x02\0\0\0\0", 5), TERMINAL_CONSOLE},
        {std::string("\x05\0\0\0", 4), TERMINAL_CONSOLE},
        {std::string("\x02\0\0\x01", 4), TERMINAL_CONSOLE},
        {std::string("\x04\0\0\0", 4), TERMINAL_INSTANCE},
    };
    // The size is printed because the data holds NUL bytes.
    for (Case const& c : cases)
        EXPECT_EQ(c.kind, terminalKindFromData(string(c.data.data(), (unsigned int)c.data.size())))
            << c.data.size();
}

// Has the callback shape that resolveTerminalScope takes: context is the name map, and an unknown
// name returns false and leaves *link unset.
bool lookupInterface(string const& name, unsigned int* link, void* context) {
    auto* links = static_cast<std::map<std::string, unsigned>*>(context);
    auto found = links->find(str(name));
    if (found == links->end())
        return false;
    *link = found->second;
    return true;
}

TEST(TerminalTarget, ScopeNamesAnInterface) {
    // "7" is also a name here, so a numeric scope is looked up first and passes through as a
    // number only when no interface has that name.
    std::map<std::string, unsigned> links = {{"ether1", 5}, {"7", 12}};
    struct Case {
        char const* address;
        char const* resolved;
    } const cases[] = {
        {"fe80::1%ether1", "fe80::1%5"},
        // A number that names no interface passes unchanged.
        {"fe80::1%3", "fe80::1%3"},
        // One that does is looked up like any name.
        {"fe80::1%7", "fe80::1%12"},
        {"fe80::1%bridge", "fe80::1%0"},
        {"fe80::1%", "fe80::1%0"},
        {"fe80::1%ether1%x", "fe80::1%0"},
        {"10.0.0.2", "10.0.0.2"},
    };
    // An unknown name, an empty scope and a second % each give scope 0; an address without % is
    // left alone.
    for (auto const& c : cases)
        EXPECT_EQ(c.resolved, str(resolveTerminalScope(string(c.address), lookupInterface, &links)))
            << c.address;
    // No map yet: names become 0, numbers stay.
    EXPECT_EQ("fe80::1%0", str(resolveTerminalScope(string("fe80::1%ether1"), nullptr, nullptr)));
    EXPECT_EQ("fe80::1%3", str(resolveTerminalScope(string("fe80::1%3"), nullptr, nullptr)));
}

// --- session -----------------------------------------------------------------------

struct Sent {
    unsigned int command;
    kx::message message;
};

// Records what the session does instead of acting on it: timers are map entries that fire only
// when a test calls fire, and the screen size is whatever the test sets.
class FakePort : public ITerminalPort {
public:
    void sendCommand(unsigned int command, kx::message& message) override {
        sent.push_back({command, message});
    }
    void writeToScreen(string const& bytes) override { screen += str(bytes); }
    void getScreenSize(unsigned int* c, unsigned int* r) override {
        *c = columns;
        *r = rows;
    }
    // Ids count up from 0 and are never reused, so a stopped timer's id cannot match a later
    // timer.
    unsigned int startTimer(unsigned int ms, TerminalTimer which) override {
        timers[nextTimer] = {ms, which};
        return nextTimer++;
    }
    // Erasing an id that is not armed does nothing.
    void stopTimer(unsigned int id) override { timers.erase(id); }
    void appendToTitle(string const& text) override { title += str(text); }
    void closeWindow() override { ++closes; }

    // Fires every armed timer of the kind, as the loop would.
    void fire(TerminalSession& session, TerminalTimer which) {
        // Erases each timer before calling timerFired, so the session finds it gone, as it would
        // with a one-shot timer.
        for (auto it = timers.begin(); it != timers.end();) {
            if (it->second.second == which) {
                it = timers.erase(it);
                session.timerFired(which);
            } else {
                ++it;
            }
        }
    }
    unsigned armed(TerminalTimer which) const {
        unsigned n = 0;
        for (auto const& t : timers)
            n += t.second.second == which;
        return n;
    }

    std::vector<Sent> sent;
    std::string screen, title = "Terminal";
    unsigned int columns = 80, rows = 24;
    std::map<unsigned int, std::pair<unsigned int, TerminalTimer>> timers;
    unsigned int nextTimer = 0;
    int closes = 0;
};

// A start reply carrying only the session id.
kx::message reply(unsigned int id) {
    kx::message m;
    m.setU32(kx::STD_ID, id);
    return m;
}

// An incoming DATA command whose raw bytes are the given text.
kx::message data(std::string const& bytes) {
    kx::message m;
    m.setU32(kx::SYS_CMD, TERMINAL_CMD_DATA);
    unsigned char const* p = reinterpret_cast<unsigned char const*>(bytes.data());
    m.setRaw(termmsg::DATA, vector<unsigned char>(p, p + bytes.size()));
    return m;
}

kx::message command(unsigned int cmd) {
    kx::message m;
    m.setU32(kx::SYS_CMD, cmd);
    return m;
}

string bytesOf(Sent const& s) {
    vector<unsigned char> const& raw = s.message.getRawRef(termmsg::DATA);
    return string(reinterpret_cast<char const*>(raw.data()), (unsigned int)raw.size());
}

// port is declared before session, so it is built first and outlives the session that is given its
// address.
class TerminalSessionTest : public ::testing::Test {
protected:
    TerminalSessionTest() : session(&port) {}
    // Started and past the first data (which sends nothing at the same size).
    void run(unsigned int id = 42) {
        // A console start (kind 0) with reply id 42; "hello" adds 5 to the received count, which
        // is why later totals start at 5.
        session.startRequest(string("pw"), 0, string(), string());
        ASSERT_TRUE(session.started(reply(id), 0));
        session.receive(data("hello"));
    }
    FakePort port;
    TerminalSession session;
};

TEST_F(TerminalSessionTest, StartRequestCarriesTheTargetAndNeverLogsThePassword) {
    LogCapture log;
    port.columns = 100;
    port.rows = 30;
    // The request takes the size the port reports when it is built, here 100 by 30.
    kx::message request =
        session.startRequest(string("s3cret"), 2, string("10.0.0.2"), string("admin"));
    EXPECT_EQ("s3cret", str(request.getString(termmsg::PASSWORD)));
    EXPECT_EQ("vt102", str(request.getString(termmsg::TERM)));
    EXPECT_EQ(100u, request.getU32(termmsg::COLUMNS));
    EXPECT_EQ(30u, request.getU32(termmsg::ROWS));
    EXPECT_EQ(2u, request.getU32(termmsg::KIND));
    EXPECT_EQ("10.0.0.2", str(request.getString(termmsg::ADDRESS)));
    EXPECT_EQ("admin", str(request.getString(termmsg::USER)));
    // For the console, the empty address and user are left out rather than sent as empty strings.
    kx::message console = session.startRequest(string("s3cret"), 0, string(), string());
    EXPECT_FALSE(console.hasValue(termmsg::ADDRESS));
    EXPECT_FALSE(console.hasValue(termmsg::USER));
    // Dumped as sent (or as a device echoes it), the password stays hidden;
    // its key in another command's message is no secret.
    request.setU32(kx::SYS_CMD, TERMINAL_CMD_START);
    dumpForLog(logStream, request);
    EXPECT_TRUE(log.contains("admin"));
    kx::message other;
    other.setU32(kx::SYS_CMD, TERMINAL_CMD_SIZE);
    other.setString(termmsg::PASSWORD, string("visible-name"));
    dumpForLog(logStream, other);
    EXPECT_TRUE(log.contains("visible-name"));

    kx::message refused;
    refused.setU32(kx::SYS_STATUS, 2);
    refused.setU32(kx::SYS_ERRNO, 13);
    refused.setString(kx::SYS_ERRSTR, string("not allowed"));
    // An error reply that echoes the request: a reply names no command.
    refused.setString(termmsg::PASSWORD, string("s3cret"));
    EXPECT_FALSE(session.started(refused, 2));
    EXPECT_TRUE(log.contains("sending login msg"));
    EXPECT_TRUE(log.contains("ERROR: could not login (13)"));
    EXPECT_TRUE(log.contains("not allowed"));
    EXPECT_FALSE(log.contains("s3cret"));
    EXPECT_FALSE(session.hasSession());
}

TEST_F(TerminalSessionTest, StartReplyTakesTheIdAndGreetsTheConsoleOnly) {
    EXPECT_TRUE(session.started(reply(7), 0));
    EXPECT_EQ(7u, session.sessionId());
    // The console (kind 0) gets two newlines on screen; SSH (kind 2) gets none.
    EXPECT_EQ("\n\n", port.screen);
    FakePort other;
    TerminalSession ssh(&other);
    EXPECT_TRUE(ssh.started(reply(8), 2));
    EXPECT_EQ("", other.screen);
    // A reply without an id leaves the window without a session.
    FakePort third;
    TerminalSession noId(&third);
    // A reply without an id still counts as started, yet it leaves no session, so input sends
    // nothing.
    EXPECT_TRUE(noId.started(kx::message(), 0));
    EXPECT_FALSE(noId.hasSession());
    noId.input(string("ls\r"));
    EXPECT_TRUE(third.sent.empty());
}

TEST_F(TerminalSessionTest, AcknowledgementsGatherWithinTheDelay) {
    run();
    port.fire(session, TIMER_ACK);
    port.sent.clear();
    session.receive(data(std::string(100, 'a')));
    session.receive(data(std::string(50, 'b')));
    session.receive(data(std::string(10, 'c')));
    // Three data messages within the delay arm one timer, not three.
    EXPECT_EQ(1u, port.armed(TIMER_ACK));
    EXPECT_EQ(TERMINAL_ACK_DELAY_MS, port.timers.begin()->second.first);
    EXPECT_TRUE(port.sent.empty());
    port.fire(session, TIMER_ACK);
    ASSERT_EQ(1u, port.sent.size());
    EXPECT_EQ(TERMINAL_CMD_DATA, port.sent[0].command);
    // RECEIVED is a running total, not a count since the last ack: the 5 bytes of "hello", already
    // acknowledged, plus 100 + 50 + 10.
    EXPECT_EQ(5u + 160u, port.sent[0].message.getU32(termmsg::RECEIVED));
    EXPECT_EQ(42u, port.sent[0].message.getU32(kx::STD_ID));
    EXPECT_FALSE(port.sent[0].message.hasValue(termmsg::DATA));
}

TEST_F(TerminalSessionTest, KeystrokeCarriesTheCountAndCancelsThePendingAck) {
    run();
    session.receive(data(std::string(100, 'a')));
    port.sent.clear();
    session.input(string("x"));
    ASSERT_EQ(1u, port.sent.size());
    EXPECT_EQ("x", str(bytesOf(port.sent[0])));
    // The keystroke carries the running total, 5 + 100, so the pending ack timer is stopped.
    EXPECT_EQ(105u, port.sent[0].message.getU32(termmsg::RECEIVED));
    EXPECT_EQ(0u, port.armed(TIMER_ACK));
    // Data without bytes counts nothing and arms nothing.
    session.receive(command(TERMINAL_CMD_DATA));
    EXPECT_EQ(0u, port.armed(TIMER_ACK));
    EXPECT_EQ(105u, session.receivedBytes());
}

TEST_F(TerminalSessionTest, SizeMessagesOnlyForAChangedSize) {
    LogCapture log;
    session.startRequest(string("pw"), 0, string(), string());
    ASSERT_TRUE(session.started(reply(42), 0));
    // The size changed between the request and the first data.
    port.columns = 120;
    // The first data sends SIZE because the size differs from the 80 by 24 of the start request;
    // run relies on no SIZE being sent at an equal size.
    session.receive(data("x"));
    ASSERT_EQ(1u, port.sent.size());
    EXPECT_EQ(TERMINAL_CMD_SIZE, port.sent[0].command);
    EXPECT_EQ(120u, port.sent[0].message.getU32(termmsg::COLUMNS));
    EXPECT_EQ(24u, port.sent[0].message.getU32(termmsg::ROWS));
    EXPECT_TRUE(log.contains("sending winch 120x24"));
    // Later data sends no size; the same size sends nothing.
    session.receive(data("y"));
    session.sizeChanged();
    EXPECT_EQ(1u, port.sent.size());
    // Only a real change sends a size: rows 30 gives 120 by 30 under session id 42.
    port.rows = 30;
    session.sizeChanged();
    ASSERT_EQ(2u, port.sent.size());
    EXPECT_EQ(120u, port.sent[1].message.getU32(termmsg::COLUMNS));
    EXPECT_EQ(30u, port.sent[1].message.getU32(termmsg::ROWS));
    EXPECT_EQ(42u, port.sent[1].message.getU32(kx::STD_ID));
}

TEST_F(TerminalSessionTest, CtrlDAloneClosesPastedCtrlDIsData) {
    run();
    port.sent.clear();
    // A Ctrl+D (\x04) inside a longer input is sent as plain data.
    session.input(string("a\x04"
                         "b"));
    ASSERT_EQ(1u, port.sent.size());
    EXPECT_EQ("a\x04"
              "b",
              str(bytesOf(port.sent[0])));
    port.sent.clear();
    session.input(string("\x04"));
    // A lone Ctrl+D sends nothing and arms the close timer; a second one arms no further timer.
    session.input(string("\x04"));
    EXPECT_TRUE(port.sent.empty());
    EXPECT_EQ(1u, port.armed(TIMER_CLOSE));
    // Firing the timer closes the window; only the window's destruction sends END with the session
    // id.
    port.fire(session, TIMER_CLOSE);
    EXPECT_EQ(1, port.closes);
    session.windowDestroyed();
    ASSERT_EQ(1u, port.sent.size());
    EXPECT_EQ(TERMINAL_CMD_END, port.sent[0].command);
    EXPECT_EQ(42u, port.sent[0].message.getU32(kx::STD_ID));
}

TEST_F(TerminalSessionTest, ClosingStopsPendingTimersAndSendsNothingMore) {
    run();
    session.receive(data("abc"));
    session.input(string("\x04"));
    // Destruction stops both the ack armed by "abc" and the close timer armed by the lone Ctrl+D.
    session.windowDestroyed();
    EXPECT_TRUE(port.timers.empty());
    port.sent.clear();
    // The END from the first destruction was cleared above; after it, neither input nor a second
    // destruction sends anything.
    session.input(string("late"));
    session.windowDestroyed();
    EXPECT_TRUE(port.sent.empty());
}

TEST_F(TerminalSessionTest, DeviceEndMarksTheTitleOnceAndStopsTraffic) {
    LogCapture log;
    run();
    session.receive(data("abc"));
    session.receive(command(TERMINAL_CMD_END));
    // A second END from the device adds nothing more to the title.
    session.receive(command(TERMINAL_CMD_END));
    EXPECT_EQ("Terminal (Disconnected)", port.title);
    port.sent.clear();
    // Data after the end is shown but never acknowledged; input is dropped.
    session.receive(data("after"));
    port.fire(session, TIMER_ACK);
    session.input(string("ls\r"));
    port.rows = 40;
    // After the device has ended, a size change and the window's destruction also send nothing.
    session.sizeChanged();
    session.windowDestroyed();
    EXPECT_TRUE(port.sent.empty());
    EXPECT_NE(std::string::npos, port.screen.find("after"));
    // An unrecognised command value is only logged as a warning.
    session.receive(command(0x000A0069));
    EXPECT_TRUE(log.contains("WARNING: Terminal unknown cmd recvd"));
}

} // namespace
