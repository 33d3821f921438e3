// Message dumps for the log never show passwords.
#include "link_test_util.h"

#include "base/keys.h"
#include "death_test_style.h"
#include "link/log_dump.h"

#include <gtest/gtest.h>

#include <stdlib.h>

using namespace linktest;

namespace {

TEST(LogDump, PasswordsAreMaskedAtTheTopAndInRecords) {
    kx::string_id const password(0x20000003);
    kx::string_id const other(0x20fd0077);
    kx::message record;
    record.setString(password, "record-secret");
    record.setString(kx::STD_DESCR, "router");
    vector<unsigned char> flat;
    record.flatten(flat);
    kx::message m;
    m.setString(password, "top-secret");
    m.setString(other, "also-secret");
    m.setMessageArray(kx::STD_OBJS, {flat});
    addSecretLogKey(other);

    LogCapture log;
    dumpForLog(logStream, m);
    EXPECT_FALSE(log.contains("secret")) << log.text();
    EXPECT_TRUE(log.contains("router"));
    EXPECT_TRUE(log.contains("********"));
    // The message itself keeps its values.
    EXPECT_EQ(string("top-secret"), m.getString(password));
}

} // namespace

namespace {

// The message nested `depth` levels deep under alternating message fields
// and message arrays (none of them STD_OBJS).
kx::message nestedIn(kx::message inner, int depth) {
    for (int level = 0; level < depth; ++level) {
        kx::message outer;
        if (level % 2 == 0) {
            outer.setMessage(kx::message_id(0x28fd0100), inner);
        } else {
            vector<unsigned char> flat;
            inner.flatten(flat);
            outer.setMessageArray(kx::message_array_id(0xa8fd0101), {flat});
        }
        inner = outer;
    }
    return inner;
}

TEST(LogDump, SecretsAreMaskedAtEveryDepthTheDumpShows) {
    kx::string_id const password(0x20000003);
    kx::string_id const token(0x20fd0042);
    addSecretLogKey(token);
    kx::message secrets;
    secrets.setString(password, "pw-secret");
    secrets.setString(token, "token-secret");
    secrets.setStringArray(kx::string_array_id(token), {"list-secret", "other-secret"});
    secrets.setStringArray(kx::string_array_id(password), {"pwlist-secret"});
    secrets.setString(kx::STD_DESCR, "visible");
    // 31 levels are the deepest the dump expands.
    for (int depth : {0, 1, 2, 9, 31}) {
        LogCapture log;
        dumpForLog(logStream, nestedIn(secrets, depth));
        EXPECT_FALSE(log.contains("secret")) << depth << "\n" << log.text();
        EXPECT_TRUE(log.contains("=visible")) << depth;
        EXPECT_TRUE(log.contains("=********, ********, \n")) << depth;
    }
}

// A key that is a password in one command's messages only is masked in a
// message of that command, at every depth, and shown in any other.
TEST(LogDump, ACommandsSecretIsMaskedInThatCommandsMessagesOnly) {
    unsigned int const command = 0x00fd0065;
    kx::string_id const key(0x20fd0001);
    addSecretLogKeyOfCommand(command, key.key());
    struct Case {
        bool withCommand;
        unsigned int command;
        int depth;
        bool masked;
    };
    Case const cases[] = {
        {true, command, 0, true}, {true, command, 2, true}, {true, command + 1, 0, false},
        {false, 0, 0, false},     {false, 0, 1, false},
    };
    for (Case const& c : cases) {
        kx::message inner;
        inner.setString(key, "value-1");
        kx::message m = nestedIn(inner, c.depth);
        if (c.withCommand)
            m.setU32(kx::SYS_CMD, c.command);
        LogCapture log;
        dumpForLog(logStream, m);
        EXPECT_EQ(!c.masked, log.contains("value-1")) << c.command << " " << c.depth;
    }
}

// A key of a nested record is masked inside the record's container, at
// whatever depth below it, and shown anywhere else: at the top, or in a
// message nested under another key.
TEST(LogDump, ARecordsSecretIsMaskedInsideItsContainerOnly) {
    kx::message_id const container(0x28fd0300);
    kx::message_id const elsewhere(0x28fd0301);
    kx::string_array_id const key(0xa0fd0005);
    addSecretLogKeyWithin(container.key(), key.key());
    kx::message record;
    record.setStringArray(key, vector<string>(1, "typed-1"));
    struct Case {
        char const* what;
        kx::message message;
        bool masked;
    };
    kx::message inside, deeper, other;
    inside.setMessage(container, record);
    deeper.setMessage(container, nestedIn(record, 2));
    other.setMessage(elsewhere, record);
    Case const cases[] = {
        {"in its container", inside, true},
        {"deeper in its container", deeper, true},
        {"at the top", record, false},
        {"in another message", other, false},
    };
    for (Case const& c : cases) {
        LogCapture log;
        dumpForLog(logStream, c.message);
        EXPECT_EQ(!c.masked, log.contains("typed-1")) << c.what << "\n" << log.text();
    }
}

// A reply names no command of its own: it is masked by the command of the
// request it answers, or, when that is not known (a reply routed nowhere),
// by every command's secrets. A message that is no reply and names no
// command shows the key.
TEST(LogDump, AReplyIsMaskedByTheRequestItAnswers) {
    unsigned int const command = 0x00fd0066;
    kx::string_id const key(0x20fd0002);
    addSecretLogKeyOfCommand(command, key.key());
    kx::message reply;
    reply.setU32(kx::SYS_STATUS, kx::STATUS_ERROR);
    reply.setString(key, "echo-1");
    kx::message typed = reply;
    typed.setU32(kx::SYS_TYPE, kx::TYPE_REPLY);
    struct {
        kx::message const* message;
        unsigned int answered; // 0: dumped as a message alone
        bool masked;
    } const cases[] = {
        {&reply, command, true},
        {&reply, command + 1, false},
        {&typed, 0, true},
        {&reply, 0, false},
    };
    for (auto const& c : cases) {
        LogCapture log;
        if (c.answered)
            dumpReplyForLog(logStream, *c.message, c.answered);
        else
            dumpForLog(logStream, *c.message);
        EXPECT_EQ(!c.masked, log.contains("echo-1")) << c.answered << "\n" << log.text();
    }
}

// The master password a new process's request may carry is masked before
// anything registered it.
TEST(LogDump, TheRequestsMasterPasswordIsMaskedFromTheStart) {
    kx::message request;
    request.setString(kx::string_id(0x200003f0), "master-secret");
    LogCapture log;
    dumpForLog(logStream, request);
    EXPECT_FALSE(log.contains("master-secret")) << log.text();
}

// A model kept by a static made before the first dump: its last message,
// routed nowhere at exit, is dumped after the secret keys would have ended.
struct DumpAtExit {
    ~DumpAtExit() {
        kx::message m;
        m.setString(kx::string_id(0x20000003), "exit-secret");
        ostringstream out;
        dumpForLog(out, m);
        string text = out.str();
        if (text.find("exit-secret") != string::npos)
            _Exit(3);
    }
};

// Runs in a child of its own, where nothing was dumped before.
void dumpAtExit() {
    static DumpAtExit dump;
    addSecretLogKey(0x20fd0077);
    exit(0);
}

TEST(LogDumpDeathTest, AMessageDumpedAtExitStillHidesItsPassword) {
    useRerunDeathTests();
    EXPECT_EXIT(dumpAtExit(), ::testing::ExitedWithCode(0), "");
}

} // namespace
