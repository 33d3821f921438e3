// The login information without a device: the family rules, the
// daughterboard text, an identity reply that is an error, an adopted login
// that is replayed without traffic, and a new login after a reset.
#include "link_test_util.h"

#include "base/keys.h"
#include "data/login_info.h"
#include "link/session_proxy.h"

#include <gtest/gtest.h>

using namespace linktest;

namespace {

// Each case is board, name, arch and expected family. "MPC85XX" falls through to its arch (mips)
// because the exact board rules match case, while "QL-Tx" matches a prefix rule that ignores case.
// "450" gives ql-400 but "-450" gives x86. A 20-digit board still reaches ql-mips through its arch
// "smips", and an empty board with arch "powerpc" gives x86.
TEST(BoardFamily, RulesInTheirOrder) {
    struct Case {
        char const* board;
        char const* name;
        char const* arch;
        char const* family;
    };
    Case const cases[] = {
        {"quillane", "", "", "ql-core"},
        {"mpc85xx", "QL-1200", "", "QL-1200"},
        {"mpc85xx", "QL-1100", "", "ql-85"},
        {"MPC85XX", "", "mips", "ql-mips"}, // exact rules are case-sensitive
        {"amcc460", "", "", "ql-460"},
        {"mpc8343", "", "", "ql-834"},
        {"mpc8323", "", "", "ql-832"},
        {"tile", "", "", "ql-tile"},
        {"QL-Tx", "", "", "ql-tile"}, // prefixes ignore case
        {"ql-e9", "", "", "ql-arm64"},
        {"x", "qs-24", "", "ql-switch"},
        {"150", "", "", "ql-core"},
        {"450", "", "", "ql-400"},
        {" +750", "", "", "ql-mips"},
        {"550", "", "", "ql-500"},
        {"2011", "", "", "ql-2000"},
        {"951", "", "", "ql-mips"},
        {"3998", "", "", "ql-switch"},
        {"3999", "", "arm", "ql-arm"},
        {"-450", "", "", "x86"},
        {"99999999999999999999", "", "smips", "ql-mips"},
        {"", "", "powerpc", "x86"},
    };
    // The board is streamed with each expectation, so a failure names the case.
    for (Case const& c : cases)
        EXPECT_EQ(string(c.family), deriveBoardFamily(c.board, c.name, c.arch)) << c.board;
}

// "none" becomes empty and lower case is raised to upper case, but mixed case such as "Qd-lte" is
// left as it is.
TEST(BoardFamily, DaughterboardText) {
    EXPECT_EQ(string(""), normaliseDaughterboard("none"));
    EXPECT_EQ(string("QD-LTE"), normaliseDaughterboard("qd-lte"));
    EXPECT_EQ(string("Qd-lte"), normaliseDaughterboard("Qd-lte"));
}

// Keeps every message handed to send and counts key exchanges. The saved state and the agent are
// left empty.
class FakeProxy : public ISessionProxy {
public:
    void send(kx::message& message) override { sent.push_back(message); }
    kx::message saveState() override { return kx::message(); }
    void restoreState(kx::message const&) override {}
    unsigned int getAgent() override { return NO_AGENT; }
    void setAgent(unsigned int) override {}
    void startKeyExchange(string const&, string const&, EventListener*) override { ++exchanges; }
    std::vector<kx::message> sent;
    int exchanges = 0;
};

class LoginInfoTest : public ::testing::Test {
protected:
    // Installs a FakeConnection and the proxy on a fresh looper. It clears the boardFamily and
    // boardName globals, because the tests compare them after a login.
    void SetUp() override {
        releaseLooper();
        releaseLogin();
        setCurrentConnection(new FakeConnection);
        proxy = new FakeProxy;
        getLooper()->setProxy(proxy);
        boardFamily = boardName = string();
    }
    void TearDown() override {
        releaseLogin();
        releaseLooper();
        releaseConnection();
    }
    // The device's reply to the last request the proxy was given.
    void answer(kx::message reply) {
        // The answer is addressed back along the request's SYS_FROM hops and copies its SYS_REQID,
        // so the looper can pair it with that request. The last request sent is the one answered.
        kx::message const& request = proxy->sent.back();
        reply.setU32Array(kx::SYS_TO, request.getU32Array(kx::SYS_FROM));
        reply.setU32(kx::SYS_TYPE, 2);
        reply.setU32(kx::SYS_REQID, request.getU32(kx::SYS_REQID));
        getLooper()->fromRemote(reply);
    }

    FakeProxy* proxy = nullptr;
    Reference<Recorder> outcome{new Recorder};
};

// The login starts with one key exchange and sends command 7. An identity reply with SYS_STATUS 2
// leaves boardName as it was, yet the login goes on to command 5 at hop 120. The outcome arrives
// only with the capabilities reply, which sets blCaps to 6.
TEST_F(LoginInfoTest, ErrorIdentityKeepsValuesAndStillAsksForCapabilities) {
    boardName = "kept";
    getLogin()->login("admin", "pw", outcome);
    EXPECT_EQ(1, proxy->exchanges);
    ASSERT_EQ(1u, proxy->sent.size());
    EXPECT_EQ(7u, proxy->sent[0].getU32(kx::SYS_CMD));
    kx::message error;
    error.setU32(kx::SYS_STATUS, 2);
    // Captures the log so the "logged in" and "got bl caps" lines can be checked.
    LogCapture log;
    answer(error);
    EXPECT_EQ(string("kept"), boardName);
    ASSERT_EQ(2u, proxy->sent.size());
    EXPECT_EQ(5u, proxy->sent[1].getU32(kx::SYS_CMD));
    EXPECT_EQ((std::vector<unsigned int>{120}), hopsOf(proxy->sent[1], kx::SYS_TO));
    EXPECT_TRUE(outcome->events.empty());
    kx::message caps;
    caps.setU32(identity::CAPABILITIES, 6);
    answer(caps);
    ASSERT_EQ(1u, outcome->events.size());
    EXPECT_TRUE(asLoginEvent(outcome->events[0])->ok());
    EXPECT_EQ(6u, blCaps);
    EXPECT_TRUE(log.contains("logged in!!!\ngot bl caps=6\n"));
}

// setLogin stores an identity, so the next login with the same user makes no key exchange. It
// takes name, family and policy from the adopted message and sends only command 5.
TEST_F(LoginInfoTest, AdoptedLoginReplaysItsIdentityWithoutTraffic) {
    kx::message adopted;
    adopted.setString(identity::NAME, "QL-900");
    adopted.setString(identity::FAMILY, "given");
    adopted.setU32(identity::POLICY, 3);
    getLogin()->setLogin("admin", "pw", adopted);
    LogCapture log;
    getLogin()->login("admin", "pw", outcome);
    EXPECT_EQ(0, proxy->exchanges);
    EXPECT_EQ(string("QL-900"), boardName);
    EXPECT_EQ(string("given"), boardFamily);
    EXPECT_EQ(3u, getLogin()->getPolicy());
    // The adopted identity is applied without the board line that a read identity logs.
    EXPECT_FALSE(log.contains("board=<"));
    ASSERT_EQ(1u, proxy->sent.size());
    EXPECT_EQ(5u, proxy->sent[0].getU32(kx::SYS_CMD));
    // After a reset the same user logs in through the session layer again.
    getLogin()->reset();
    getLogin()->login("admin", "pw", outcome);
    EXPECT_EQ(1, proxy->exchanges);
    EXPECT_EQ(7u, proxy->sent.back().getU32(kx::SYS_CMD));
}

// Logging in again as the same user reads again what the first login read
// (or keeps what it has), with no traffic but the capability request.
TEST_F(LoginInfoTest, ASecondLoginAsTheSameUserKeepsTheIdentity) {
    // The fixture is rebuilt by hand on each pass, because the loop runs inside a single test.
    for (bool identityFailed : {false, true}) {
        SCOPED_TRACE(identityFailed ? "identity refused" : "identity read");
        TearDown();
        SetUp();
        boardName = "before";
        getLogin()->login("admin", "pw", outcome);
        kx::message identity;
        identity.setString(identity::NAME, "QL-2011");
        identity.setString(identity::FAMILY, "ql-2000");
        identity.setU32(identity::POLICY, 77);
        // SYS_STATUS 2 makes the identity reply an error. The values it carries are then not
        // taken: boardName stays "before" and the policy 0.
        if (identityFailed)
            identity.setU32(kx::SYS_STATUS, 2);
        answer(identity);
        kx::message caps;
        caps.setU32(identity::CAPABILITIES, 33);
        answer(caps);
        string name = boardName, family = boardFamily;
        unsigned int policy = getLogin()->getPolicy();

        // The second login makes no new exchange: the one counted is from the first login, and the
        // only new message is the capability request at sent[2].
        getLogin()->login("admin", "pw", outcome);
        EXPECT_EQ(1, proxy->exchanges);
        ASSERT_EQ(3u, proxy->sent.size());
        EXPECT_EQ(5u, proxy->sent[2].getU32(kx::SYS_CMD));
        answer(caps);
        EXPECT_EQ(name, boardName);
        EXPECT_EQ(family, boardFamily);
        EXPECT_EQ(policy, getLogin()->getPolicy());
        EXPECT_EQ(string(identityFailed ? "before" : "QL-2011"), boardName);
        EXPECT_EQ(identityFailed ? 0u : 77u, getLogin()->getPolicy());
        EXPECT_TRUE(getLogin()->isLoggedIn());
    }
}

// A login reply that does not say what the user may do grants nothing, and
// the login information knows it was not told (the main window says so).
TEST_F(LoginInfoTest, AnIdentityWithoutPolicyGrantsNoRights) {
    // known is what hasPolicy reports. It is true only when the reply carried a policy and was not
    // refused.
    struct Case {
        char const* what;
        bool withPolicy;
        bool refused;
        unsigned int policy;
        bool known;
    } const cases[] = {
        {"policy given", true, false, 0x4000, true},
        {"policy left out", false, false, 0, false},
        {"identity refused", true, true, 0, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        getLogin()->login("admin", "pw", outcome);
        kx::message identity;
        identity.setString(identity::NAME, "QL-2011");
        if (c.withPolicy)
            identity.setU32(identity::POLICY, 0x4000);
        if (c.refused)
            identity.setU32(kx::SYS_STATUS, 2);
        LogCapture log;
        answer(identity);
        EXPECT_EQ(c.policy, getLogin()->getPolicy());
        EXPECT_EQ(c.known, getLogin()->hasPolicy());
        // The "no rights" line is logged exactly when the reply lacks POLICY. A refused reply that
        // has POLICY does not log it.
        EXPECT_EQ(!c.withPolicy, log.contains("no policy in the identity: no rights"));
    }
    // An adopted login reads its identity the same way.
    kx::message adopted;
    adopted.setString(identity::NAME, "QL-900");
    // After the loop the login holds the last case's state, so it is reset before an identity is
    // adopted.
    getLogin()->reset();
    getLogin()->setLogin("admin", "pw", adopted);
    getLogin()->login("admin", "pw", outcome);
    EXPECT_EQ(0u, getLogin()->getPolicy());
    EXPECT_FALSE(getLogin()->hasPolicy());
}

// The login information is released before its identity reply comes in. The reply is still handled
// and sets boardName, without a crash.
TEST_F(LoginInfoTest, AReplyAfterTheLoginInformationWentIsHarmless) {
    getLogin()->login("admin", "pw", outcome);
    releaseLogin();
    kx::message identity;
    identity.setString(identity::NAME, "late");
    answer(identity);
    EXPECT_EQ(string("late"), boardName);
}

} // namespace
