// The device's announcements as the main window reads them: the default
// configuration's text with the fixed notice about the buttons and its
// script, and the system note shown only when asked for and not empty.
#include "app/main_window_announcements.h"

#include "base/keys.h"

#include <gtest/gtest.h>

namespace {

// A reply whose status is the error value and that holds nothing else. Both readers return false
// for it.
kx::message errorReply() {
    kx::message m;
    m.setU32(kx::SYS_STATUS, kx::STATUS_ERROR);
    return m;
}

// The text read from the reply is followed by the fixed notice about the buttons. The script is
// copied unchanged.
TEST(DefaultConfigurationReply, TextGetsTheButtonsNoticeAndTheScriptIsKept) {
    kx::message reply;
    reply.setString(kx::string_id(0x20000002), "address 10.20.0.1/24");
    reply.setString(kx::string_id(0x20000003), "address add 10.20.0.1/24");
    DefaultConfiguration out;
    ASSERT_TRUE(readDefaultConfiguration(reply, out));
    EXPECT_STREQ(out.text.c_str(),
                 "address 10.20.0.1/24\r\n"
                 "You can click on \"Show Script\" to see the exact commands that are used to "
                 "add and remove this default configuration.To remove this default "
                 "configuration click on \"Remove Configuration\" or click on \"OK\" to "
                 "continue. \r\n\r\nNOTE: If you are connected using the above IP and you "
                 "remove it, you will be disconnected.\r\n");
    EXPECT_STREQ(out.script.c_str(), "address add 10.20.0.1/24");

    // A reply with no values still succeeds. Its text is then the notice alone, which starts with
    // "\r\n", so the first character is '\r'.
    DefaultConfiguration empty;
    ASSERT_TRUE(readDefaultConfiguration(kx::message(), empty));
    EXPECT_EQ(empty.text.c_str()[0], '\r') << "a missing text is empty";
    EXPECT_TRUE(empty.script.empty());
    EXPECT_FALSE(readDefaultConfiguration(errorReply(), empty));
}

// The note is returned only when the shown flag is true, the text is non-empty and the status is
// not an error. The error case sets both the flag and a text, so its false result comes from the
// status alone.
TEST(SystemNoteReply, ShownOnlyWhenAskedForWithAText) {
    struct Case {
        bool error;
        bool shown;
        char const* text;
        bool expected;
    } const cases[] = {
        {false, true, "maintenance at 22:00", true},
        {false, false, "maintenance at 22:00", false},
        {false, true, "", false},
        {true, true, "maintenance at 22:00", false},
    };
    for (Case const& c : cases) {
        kx::message reply = c.error ? errorReply() : kx::message();
        reply.setBool(kx::bool_id(502), c.shown);
        reply.setString(kx::string_id(501), c.text);
        string text;
        EXPECT_EQ(readSystemNote(reply, text), c.expected) << c.shown << " " << c.text;
        // The text is checked only on success, since the test sets no expectation for it on a
        // false result.
        if (c.expected) {
            EXPECT_STREQ(text.c_str(), c.text);
        }
    }
}

} // namespace
