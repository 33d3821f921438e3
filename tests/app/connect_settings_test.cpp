// The connect window's settings record: exact value lengths with defaults
// for anything else, fields filled only when empty, the password sealed for
// the user (never plain, plain old values still loading), zoom steps, and
// the managed table's layout per mode under "man" and "manalt".
#include "app/connect_layouts.h"
#include "app/connect_request.h"
#include "app/connect_settings.h"

#include "link/user_protect.h"
#include "uik/settings_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A stand-in for the platform's protection: sealed text is "SEALED:" + text.
bool fakeProtect(string const& secret, vector<unsigned char>& sealed) {
    // Sealing here never fails. The output is the prefix followed by the secret, built with an
    // explicit length so that NUL bytes in the secret are kept.
    std::string s = "SEALED:" + std::string(secret.c_str(), secret.size());
    sealed = vector<unsigned char>(reinterpret_cast<unsigned char const*>(s.data()),
                                   reinterpret_cast<unsigned char const*>(s.data()) + s.size());
    return true;
}
bool fakeUnprotect(vector<unsigned char> const& sealed, string& secret) {
    std::string s(sealed.begin(), sealed.end());
    // Bytes without the prefix fail to unseal, which is how the plain-old row reaches the
    // password's plain fallback. The 7 below is the prefix length.
    if (s.rfind("SEALED:", 0) != 0)
        return false;
    secret = string(s.c_str() + 7, static_cast<unsigned int>(s.size() - 7));
    return true;
}
// This always reports failure, to check that a password that cannot be sealed is written as empty.
bool failingProtect(string const&, vector<unsigned char>&) {
    return false;
}

// A missing value renders as "<absent>", so a key that was never written fails a comparison with
// "" instead of passing it.
std::string text(string const* value) {
    return value ? std::string(value->c_str(), value->size()) : std::string("<absent>");
}
std::string text(string const& value) {
    return std::string(value.c_str(), value.size());
}

class ConnectSettingsTest : public ::testing::Test {
protected:
    // The prefix sealing is installed before each test and TearDown clears the hooks again, so
    // failingProtect set by one test does not carry into the next.
    void SetUp() override { setUserProtection(fakeProtect, fakeUnprotect); }
    void TearDown() override {
        setUserProtection(nullptr, nullptr);
        releaseSettingsManager();
    }
    // gtest builds a new fixture object per test, so every test starts from a fresh empty record.
    Reference<IMessage> record = createMessage();
};

// Every row must yield the defaults: login admin, Keep Password and autosave on, no new window,
// Advanced and legacy modes off, zoom 0. The form and modes are preset to the opposite values, so
// a loader that left them untouched would fail.
TEST_F(ConnectSettingsTest, AbsentOrWrongLengthValuesGiveTheDefaults) {
    struct Case {
        char const* key;
        std::string value;
    };
    // Each row puts one damaged value in an otherwise empty record.
    Case const cases[] = {
        {"none", ""},
        {"keeppwd", std::string("\0\0", 2)},
        {"keeppwd", ""},
        {"autosave", "\0\0\0\0"},
        {"openinnew", std::string("\1\1", 2)},
        {"adv", "\1\1"},
        {"leg", "\1\1\1\1"},
        {"zoom", "\2"},
        {"zoom", "\2\0\0\0\0"},
    };
    // Flags are read only from exactly one byte and zoom only from exactly four, so two-byte flags
    // and one- or five-byte zoom values fall back. A char const* literal ends at its first NUL, so
    // rows that need NUL bytes pass an explicit length, and the four-NUL autosave row arrives as
    // an empty value.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.key + (" = " + std::to_string(c.value.size()) + " bytes"));
        Reference<IMessage> r = createMessage();
        // The string is built with its byte count so embedded NULs survive into the record.
        r->set(c.key, string(c.value.data(), static_cast<unsigned int>(c.value.size())));
        ConnectForm form;
        form.keepPassword = false;
        form.autosave = false;
        form.openInNewWindow = true;
        loadConnectForm(r, form);
        EXPECT_EQ("admin", text(form.login));
        EXPECT_TRUE(form.keepPassword);
        EXPECT_TRUE(form.autosave);
        EXPECT_FALSE(form.openInNewWindow);
        ConnectModes modes;
        modes.advanced = modes.legacy = true;
        modes.zoomSteps = 5;
        loadConnectModes(r, modes);
        EXPECT_FALSE(modes.advanced);
        EXPECT_FALSE(modes.legacy);
        EXPECT_EQ(0, modes.zoomSteps);
    }
}

TEST_F(ConnectSettingsTest, OneByteFlagsAndFourByteNumbersAreRead) {
    record->set("keeppwd", string(1, '\0'));
    record->set("autosave", string(1, '\0'));
    record->set("openinnew", string(1, '\1'));
    record->set("adv", string(1, '\1'));
    // Read low byte first, these four bytes give 0xFFFFFFFE, which as a signed count is -2 zoom
    // steps.
    record->set("zoom", string("\xFE\xFF\xFF\xFF", 4));
    ConnectForm form;
    loadConnectForm(record, form);
    EXPECT_FALSE(form.keepPassword);
    EXPECT_FALSE(form.autosave);
    EXPECT_TRUE(form.openInNewWindow);
    ConnectModes modes;
    loadConnectModes(record, modes);
    EXPECT_TRUE(modes.advanced);
    EXPECT_EQ(-2, modes.zoomSteps);
}

// Saved address and login are copied only into empty fields, so text the user already typed wins
// over the record.
TEST_F(ConnectSettingsTest, AddressAndLoginAreFilledOnlyWhenEmpty) {
    record->set("addr", "10.0.0.1");
    record->set("login", "saved");
    ConnectForm typed;
    typed.address = "given";
    typed.login = "user";
    loadConnectForm(record, typed);
    EXPECT_EQ("given", text(typed.address));
    EXPECT_EQ("user", text(typed.login));

    ConnectForm empty;
    loadConnectForm(record, empty);
    EXPECT_EQ("10.0.0.1", text(empty.address));
    EXPECT_EQ("saved", text(empty.login));
}

// With keep set, "pwd" holds the sealed bytes. With keep cleared, or when sealing fails, "pwd" is
// overwritten with empty rather than keeping its earlier sealed value or the clear text.
TEST_F(ConnectSettingsTest, PasswordIsStoredSealedOrEmptyNeverPlain) {
    ConnectForm form;
    form.password = "s3cret";

    storeConnectForm(record, form, true);
    EXPECT_EQ("SEALED:s3cret", text(record->get("pwd")));

    // Keep Password off, a master password or its prompt: nothing kept.
    storeConnectForm(record, form, false);
    EXPECT_EQ("", text(record->get("pwd")));

    // Sealing fails: empty, not the password in the clear.
    setUserProtection(failingProtect, fakeUnprotect);
    storeConnectForm(record, form, true);
    EXPECT_EQ("", text(record->get("pwd")));
}

// Loading unseals a sealed value and takes an unsealable one as the plain text it was written as.
// It leaves the password empty whenever the keeppwd byte is 0, whatever "pwd" holds.
TEST_F(ConnectSettingsTest, PasswordLoadsSealedOrPlainAndOnlyWithKeepPassword) {
    struct Case {
        char const* stored;
        bool keep;
        char const* loaded;
    };
    Case const cases[] = {
        {"SEALED:s3cret", true, "s3cret"},
        {"plain-old", true, "plain-old"}, // written in the plain form by an older version
        {"SEALED:s3cret", false, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.stored);
        Reference<IMessage> r = createMessage();
        r->set("pwd", c.stored);
        r->set("keeppwd", string(1, c.keep ? '\1' : '\0'));
        ConnectForm form;
        loadConnectForm(r, form);
        EXPECT_EQ(c.loaded, text(form.password));
    }
}

// On the round trip, blanks and tabs around address and login are trimmed, the note keeps its
// spaces, and zoom -1 is stored as four 0xFF bytes.
TEST_F(ConnectSettingsTest, StoreThenLoadRestoresEveryKey) {
    ConnectForm form;
    form.address = "  192.168.88.1 \t";
    form.login = " admin2 ";
    form.password = "pw";
    form.note = " note ";
    form.group = "lab";
    form.pelux = "agent";
    form.session = "s1";
    form.keepPassword = true;
    form.autosave = false;
    form.openInNewWindow = true;
    storeConnectForm(record, form, true);
    ConnectModes modes;
    modes.advanced = true;
    modes.legacy = true;
    modes.zoomSteps = -1;
    storeConnectModes(record, modes);

    EXPECT_EQ(std::string(1, '\1'), text(record->get("secure")));
    EXPECT_EQ(std::string("\xFF\xFF\xFF\xFF", 4), text(record->get("zoom")));

    ConnectForm back;
    loadConnectForm(record, back);
    EXPECT_EQ("192.168.88.1", text(back.address));
    EXPECT_EQ("admin2", text(back.login));
    EXPECT_EQ("pw", text(back.password));
    EXPECT_EQ(" note ", text(back.note)); // only address and login are trimmed
    EXPECT_EQ("lab", text(back.group));
    EXPECT_EQ("agent", text(back.pelux));
    EXPECT_EQ("s1", text(back.session));
    EXPECT_TRUE(back.keepPassword);
    EXPECT_FALSE(back.autosave);
    EXPECT_TRUE(back.openInNewWindow);
    ConnectModes modesBack;
    loadConnectModes(record, modesBack);
    EXPECT_TRUE(modesBack.advanced);
    EXPECT_TRUE(modesBack.legacy);
    EXPECT_EQ(-1, modesBack.zoomSteps);
}

// In Pelux mode the record remembers the agent's request, not the form.
TEST_F(ConnectSettingsTest, AgentRequestGivesTheRecordOfAPeluxConnection) {
    struct Case {
        bool keepPassword;
        bool noSaveSession;
        char const* pwd;
    };
    // With Keep Password on, the agent's password is stored sealed; with it off it is stored
    // empty. Autosave becomes the inverse of no-save-session.
    Case const cases[] = {{true, false, "SEALED:agent-pw"}, {false, true, ""}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.keepPassword);
        kx::message agent;
        agent.setString(req::REQ_CONNECT_TO, "10.7.7.7");
        agent.setString(req::REQ_LOGIN, "agent");
        agent.setString(req::REQ_PASSWORD, "agent-pw");
        agent.setBool(req::REQ_KEEP_PASSWORD, c.keepPassword);
        agent.setBool(req::REQ_NO_SAVE_SESSION, c.noSaveSession);
        agent.setBool(req::REQ_SECURE, false);
        agent.setString(req::REQ_SESSION, "s9");
        // The record takes address, login, session and secure from the agent's keys, while pelux
        // and note are written as empty strings.
        ConnectForm form = connectFormOfAgent(agent, true);
        storeConnectForm(record, form, form.keepPassword);
        EXPECT_EQ("10.7.7.7", text(record->get("addr")));
        EXPECT_EQ("agent", text(record->get("login")));
        EXPECT_EQ(c.pwd, text(record->get("pwd")));
        EXPECT_EQ("", text(record->get("pelux")));
        EXPECT_EQ("", text(record->get("note"))); // absent keys: empty
        EXPECT_EQ("s9", text(record->get("session")));
        EXPECT_EQ(std::string(1, '\0'), text(record->get("secure")));
        EXPECT_EQ(std::string(1, '\1'), text(record->get("openinnew")));
        EXPECT_EQ(std::string(1, c.noSaveSession ? '\0' : '\1'), text(record->get("autosave")));
    }
}

// The rows show a ladder of 72, 96, 120, 144 and 192 dpi. Steps start from the window's DPI and
// clamp at both ends: 96 by +9 stops at 192, 96 by -4 stops at 72, and 120 by +1 is 144.
TEST(ConnectZoomTest, StepsWalkTheZoomLadderBothWays) {
    struct Case {
        unsigned int windowDPI;
        int steps;
        unsigned int dpi;
    };
    Case const cases[] = {
        {96, 0, 96},  {96, 1, 120}, {96, 2, 144},  {96, 3, 192},  {96, 9, 192}, // stops at the top
        {96, -1, 72}, {96, -4, 72}, {144, -2, 96}, {120, 1, 144},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowDPI) + " by " + std::to_string(c.steps));
        EXPECT_EQ(c.dpi, zoomedDPI(c.windowDPI, c.steps));
    }
    // Storing counts the steps back from the window's own DPI.
    struct Back {
        unsigned int windowDPI, current;
        int steps;
    };
    // zoomStepsBetween counts the steps back. A window DPI of 100, which is off the ladder, still
    // counts 144 as one step.
    Back const backs[] = {{96, 96, 0},  {96, 144, 2},  {96, 192, 3},
                          {96, 72, -1}, {144, 96, -2}, {100, 144, 1}};
    for (Back const& b : backs) {
        SCOPED_TRACE(std::to_string(b.windowDPI) + " to " + std::to_string(b.current));
        EXPECT_EQ(b.steps, zoomStepsBetween(b.windowDPI, b.current));
    }
}

// A table whose layout is one text, its column widths.
class FakeTable : public ILayoutHolder {
public:
    // Starting at "default" lets a test tell an untouched table from one that loaded a layout.
    std::string widths = "default";
    // The second argument is ignored; only the widths text is written, under key "w".
    void storeLayout(IMessage* layout, unsigned int) override { layout->set("w", widths.c_str()); }
    void loadLayout(IMessage* layout) override {
        // A layout without "w" leaves the widths as they were.
        if (string const* w = layout->get("w"))
            widths = text(*w);
    }
};

// switchMode(false) enters Advanced Mode and switchMode(true) returns to simple. Each switch keeps
// the table's widths for the mode being left and loads the kept widths of the mode entered, and it
// changes nothing when that mode has none yet.
TEST_F(ConnectSettingsTest, ModeSwitchesRestoreEachModesWidths) {
    FakeTable table;
    ManagedLayouts layouts;
    table.widths = "simple 250,100";
    layouts.switchMode(false, table); // into Advanced Mode: nothing kept yet
    EXPECT_EQ("simple 250,100", table.widths);
    table.widths = "advanced 300,90,120";
    layouts.switchMode(true, table); // back to simple
    EXPECT_EQ("simple 250,100", table.widths);
    layouts.switchMode(false, table);
    EXPECT_EQ("advanced 300,90,120", table.widths);
}

// For store and restore the bool is the Advanced Mode flag, the reverse sense of switchMode's
// argument. "man" holds the layout of the mode it names and "manalt" the other mode's, each as a
// settings id.
TEST_F(ConnectSettingsTest, ManagedLayoutsGoUnderManAndManaltPerMode) {
    FakeTable table;
    ManagedLayouts session;
    table.widths = "advanced";
    session.switchMode(true, table); // a session in Advanced Mode ends in simple mode
    table.widths = "simple";
    session.store(record, false, table, 0);

    unsigned int man = 0, manalt = 0;
    ASSERT_TRUE(readSettingsNumber(record, "man", man));
    ASSERT_TRUE(readSettingsNumber(record, "manalt", manalt));
    EXPECT_EQ("simple", text(getSettings(man, nullptr, 0)->get("w")));
    EXPECT_EQ("advanced", text(getSettings(manalt, nullptr, 0)->get("w")));

    // The next start, "adv" false: "man" goes to the table, "manalt" is kept.
    FakeTable restarted;
    ManagedLayouts next;
    // Restore puts the "man" layout on the table and keeps "manalt" aside, and the following
    // switch into Advanced Mode applies it.
    next.restore(record, false, restarted);
    EXPECT_EQ("simple", restarted.widths);
    next.switchMode(false, restarted);
    EXPECT_EQ("advanced", restarted.widths);

    // Storing again replaces the old ids instead of piling up messages.
    next.store(record, true, restarted, 0);
    unsigned int man2 = 0, manalt2 = 0;
    readSettingsNumber(record, "man", man2);
    readSettingsNumber(record, "manalt", manalt2);
    // The ids from the first store no longer resolve, so the messages they named are gone. With
    // Advanced Mode now current, the two layouts swap keys.
    EXPECT_EQ(nullptr, getSettings(man, nullptr, 0));
    EXPECT_EQ(nullptr, getSettings(manalt, nullptr, 0));
    EXPECT_EQ("advanced", text(getSettings(man2, nullptr, 0)->get("w")));
    EXPECT_EQ("simple", text(getSettings(manalt2, nullptr, 0)->get("w")));
}

// An id that names no stored message, kNoLayoutId, and a number of the wrong length are all passed
// over. The table keeps "default" and neither mode has a layout.
TEST_F(ConnectSettingsTest, MissingLayoutsAreIgnored) {
    FakeTable table;
    ManagedLayouts layouts;
    writeSettingsNumber(record, "man", 4711);
    writeSettingsNumber(record, "manalt", kNoLayoutId);
    record->set("neigh", "\1\0"); // wrong length
    layouts.restore(record, false, table);
    restoreTableLayout(record, "neigh", table);
    EXPECT_EQ("default", table.widths);
    EXPECT_EQ(nullptr, layouts.layoutOf(true));
    EXPECT_EQ(nullptr, layouts.layoutOf(false));

    // No layout of the other mode: "manalt" says so.
    layouts.store(record, false, table, 0);
    unsigned int manalt = 0;
    readSettingsNumber(record, "manalt", manalt);
    EXPECT_EQ(kNoLayoutId, manalt);

    // A neighbour table round-trips through its own id.
    table.widths = "neighbours";
    // A single table's layout is stored and restored under the given key, apart from the man and
    // manalt pair.
    storeTableLayout(record, "neigh", table, 0);
    FakeTable other;
    restoreTableLayout(record, "neigh", other);
    EXPECT_EQ("neighbours", other.widths);
}

} // namespace
