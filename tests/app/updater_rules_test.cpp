// The updater's rules: the version file's first line, newer or not, the
// progress texts, the update server's URLs, the two settings and what the
// signature check's revocation pass decides.
#include "app/parse_version.h"
#include "app/updater_rules.h"
#include "uik/settings_message.h"

#include <gtest/gtest.h>

namespace {

TEST(UpdaterRules, VersionFileFirstLine) {
    struct {
        char const* body;
        char const* line;
        unsigned int code;
    } const cases[] = {
        {"3.25\n", "3.25", 0x03196600},
        {"3.25\r\n6.0\r\n", "3.25", 0x03196600}, // the CR before the LF is dropped
        {"3.25", "3.25", 0x03196600},            // no line feed: the whole body
        {"3.25\r", "3.25\r", 0},                 // a CR alone stays: no version
        {"3.25\r\r\n", "3.25\r", 0},             // only the one CR before the LF goes
        {"\n3.25\n", "", 0},
        {"", "", 0},
        {"<html>not found</html>\n", "<html>not found</html>", 0},
        {"4.0beta1\nlater lines\n", "4.0beta1", 0x04006201},
    };
    for (auto const& c : cases) {
        string line = versionFileLine(c.body);
        EXPECT_EQ(string(c.line), line) << c.body;
        EXPECT_EQ(c.code, parseVersion(line)) << c.body;
    }
}

TEST(UpdaterRules, NewerThanTheRunningVersion) {
    struct {
        char const* version;
        bool newer;
    } const cases[] = {
        {"3.24", false},    {"3.24final", false}, {"3.23", false},
        {"3.24rc1", false}, {"3.24.1", true},     {"3.25", true},
        {"4.0beta1", true}, {"3.25alpha1", true}, {"bad", false}, // a malformed text is code 0
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.newer, isNewerVersion(parseVersion(c.version))) << c.version;
    EXPECT_LT(parseVersion("3.25beta9"), parseVersion("3.25rc1"));
    EXPECT_LT(parseVersion("3.25rc1"), parseVersion("3.25"));
}

TEST(UpdaterRules, UpgradeCommandAnswer) {
    unsigned int const newer = parseVersion("3.25");
    unsigned int const same = parseVersion("3.24");
    struct {
        bool lookingUp, fetching;
        unsigned int latest;
        UpgradeAnswer answer;
    } const cases[] = {
        {true, true, 0, UPGRADE_WAIT},
        // The look-up ended without a version: nothing is left to wait for,
        // even with a newer version known from an earlier look-up.
        {true, false, 0, UPGRADE_NOTHING_NEWER},
        {true, false, newer, UPGRADE_NOTHING_NEWER},
        {false, true, newer, UPGRADE_DOWNLOAD}, // the change log is still on its way
        {false, false, newer, UPGRADE_DOWNLOAD},
        {false, false, same, UPGRADE_NOTHING_NEWER},
        {false, true, same, UPGRADE_NOTHING_NEWER},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.answer, upgradeAnswer(c.lookingUp, c.fetching, c.latest))
            << c.lookingUp << c.fetching << c.latest;
}

TEST(UpdaterRules, FailureStatuses) {
    struct {
        char const* status;
        bool failure;
    } const cases[] = {
        {"failed: no update server set", true},
        {"ERROR: Upgrade file was corrupted", true},
        {"ERROR: failed to start updated version", true},
        {"failed", false}, // shorter than the prefix
        {"", false},
        {"Downloaded", false},
        {"There is a new version - 3.25", false},
        {"Downloaded 50% (4kiB) failed: ", false}, // only at the start
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.failure, isUpdateFailure(c.status)) << c.status;
}

// Every answer that says revoked refuses, whichever part of the system
// gives it; an answer that only says the state is unknown passes (logged).
TEST(UpdaterRules, RevocationAnswers) {
    struct {
        unsigned long result;
        unsigned long chainErrors;
        RevocationState state;
    } const cases[] = {
        {0, 0, REVOCATION_CLEAR},
        {0x800B010Cul, 0, REVOCATION_REVOKED},         // the policy: certificate revoked
        {0x80092010ul, 0, REVOCATION_REVOKED},         // the revocation provider: revoked
        {0x800B010Eul, 0x4, REVOCATION_REVOKED},       // a failure, with the chain's revoked bit
        {0x800B010Eul, 0x40, REVOCATION_UNKNOWN},      // revocation status unknown
        {0x80092012ul, 0, REVOCATION_UNKNOWN},         // no revocation check
        {0x80092013ul, 0x1000040, REVOCATION_UNKNOWN}, // offline
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.state, revocationState(c.result, c.chainErrors)) << std::hex << c.result;
}

TEST(UpdaterRules, DownloadProgressTexts) {
    struct {
        unsigned int downloaded, length;
        char const* text;
    } const cases[] = {
        {12 * 1024, 0, "Downloaded 12kiB"},
        {511, 0, "Downloaded 0kiB"},
        {512, 0, "Downloaded 1kiB"}, // rounded to the nearest kiB
        {4096, 1000000, "Downloaded 0% (4kiB)"},
        {500000, 1000000, "Downloaded 50% (488kiB)"},
        {1000000, 1000000, "Downloaded 100% (977kiB)"},
        // Large files: the percentage does not wrap.
        {60000000, 60000000, "Downloaded 100% (58594kiB)"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(string(c.text), downloadProgressText(c.downloaded, c.length)) << c.text;
}

TEST(UpdaterRules, UpdateServerUrls) {
    EXPECT_EQ(string("http://up.example/dalmarth/tolvex/LATEST.3"),
              updateUrl("up.example", UPDATE_VERSION_FILE, "3.25"));
    EXPECT_EQ(string("http://up.example/dalmarth/tolvex/3.25/CHANGELOG"),
              updateUrl("up.example", UPDATE_CHANGE_LOG, "3.25"));
    EXPECT_EQ(string("http://up.example/dalmarth/tolvex/3.25/tolvex.exe"),
              updateUrl("up.example", UPDATE_PROGRAM_FILE, "3.25"));
}

TEST(UpdaterRules, SettingsDefaultsAndRoundTrip) {
    Reference<IMessage> record(createMessage());
    UpdaterSettings read;
    loadUpdaterSettings(record, read);
    EXPECT_EQ(string(""), read.server); // no server: no traffic
    EXPECT_EQ(string("Quillane"), read.publisher);

    UpdaterSettings stored;
    stored.server = "updates.example";
    stored.publisher = "Another Name";
    storeUpdaterSettings(record, stored);
    UpdaterSettings again;
    loadUpdaterSettings(record, again);
    EXPECT_EQ(stored.server, again.server);
    EXPECT_EQ(stored.publisher, again.publisher);
}

} // namespace
