// The text dump of a message: line layout, key and value names, number
// bases, nested messages and the nesting limit.
#include "base/message.h"
#include "base/stream.h"
#include "message_test_util.h"

#include <gtest/gtest.h>

using namespace msgtest;

namespace {

// Copies the dump text into a std::string through c_str and length, so the EXPECT_EQ comparisons
// are made on std::string.
std::string dumpOf(kx::message const& m, char const* prefix = "", int indent = 0) {
    ostringstream out;
    m.dump(out, prefix, indent);
    string s = out.str();
    return std::string(s.c_str(), s.length());
}

TEST(MessageDump, EmptyMessage) {
    // Even an empty message prints the header and the footer, each 24 characters.
    EXPECT_EQ("--- kx::message --------\n------------------------\n", dumpOf(kx::message()));
    // The prefix comes first, then four spaces per indent level; indent 2 gives eight spaces.
    EXPECT_EQ(">        --- kx::message --------\n>        ------------------------\n",
              dumpOf(kx::message(), ">", 2));
}

TEST(MessageDump, RequestWithNamedValues) {
    // The bool line comes first, then the u32 lines, then the array line; a u32 with a known name
    // prints only that name, and other u32 values print three forms.
    kx::message m;
    m.setBool(kx::SYS_REPLYEXP, true);
    m.setU32(kx::SYS_CMD, 0xfe0004);
    m.setU32(kx::SYS_REQID, 5);
    m.setU32Array(kx::SYS_TO, {2, 0});
    // u32 lines come in slot order: 0x08ff0006 % 11 == 0, 0x08ff0007 % 11 == 1.
    EXPECT_EQ("--- kx::message --------\n"
              " bool [SYS_REPLYEXP]=true\n"
              " u32 [SYS_REQID]=5 0x5 5.0.0.0\n"
              " u32 [SYS_CMD]=CMD_GETALL\n"
              " u32[] [SYS_TO]=2, 0, \n"
              "------------------------\n",
              dumpOf(m));
}

TEST(MessageDump, U32ValueTexts) {
    // Each case is one u32 key and value with the single line it must print.
    struct Case {
        unsigned int key;
        unsigned int value;
        char const* line;
    } const cases[] = {
        {0x08fe000c, 0xc0a80001, " u32 [std(12)]=-1062731775 0xc0a80001 1.0.168.192"},
        {0x08ff0007, 0xfe0009, " u32 [SYS_CMD]=ERROR_NOTALLOWED"}, // no command of that value
        {0x08ff0007, 0xfe0012, " u32 [SYS_CMD]=16646162 0xfe0012 18.0.254.0"},
        {0x08ff0003, 0, " u32 [SYS_TYPE]=ERROR_OK"},
        {0x08ff0003, 2, " u32 [SYS_TYPE]=TYPE_REPLY"},
        {0x08ff0003, 0xfe000b, " u32 [SYS_TYPE]=CMD_NOTIFY"},
        {0x08ff0004, 1, " u32 [SYS_STATUS]=STATUS_OK"},
        {0x08ff0004, 2, " u32 [SYS_STATUS]=STATUS_ERROR"},
        {0x08ff0008, 0xfe000d, " u32 [SYS_ERRNO]=ERROR_TIMEOUT"},
        {0x08ff0008, 0xfe0004, " u32 [SYS_ERRNO]=ERROR_UNKNOWNID"}, // not CMD_GETALL
        {0x08ff0008, 0xfe0008, " u32 [SYS_ERRNO]=16646152 0xfe0008 8.0.254.0"},
        {0x08fe0001, 1, " u32 [STD_ID]=1 0x1 1.0.0.0"},
    };
    // Plain u32 values print as signed decimal, hex and four dotted bytes, lowest byte first, so
    // 0xc0a80001 gives -1062731775 and 1.0.168.192. SYS_CMD falls back to an error name when no
    // command matches, SYS_TYPE takes error, type or command names, and SYS_ERRNO takes only error
    // names; when no name matches, the value prints as numbers.
    for (auto const& c : cases) {
        kx::message m;
        m.setU32(kx::u32_id(c.key), c.value);
        EXPECT_EQ(std::string("--- kx::message --------\n") + c.line +
                      "\n------------------------\n",
                  dumpOf(m));
    }
}

TEST(MessageDump, ValueAndArrayLines) {
    kx::message m;
    // fe80 followed by zeros, with a last byte of 0x0a; addr6 values print as 16 colon-separated
    // hex bytes.
    kx::addr6 a6;
    a6.bytes[0] = 0xfe;
    a6.bytes[1] = 0x80;
    a6.bytes[15] = 0x0a;
    // Pushed to the front of their lists: dumped in reverse order of setting.
    m.setRaw(kx::raw_id(0xfe0022), {1, 2, 3});
    m.setU64(kx::u64_id(0xfe0020), 10);
    m.setString(kx::STD_DESCR, "text");
    m.setAddr6(kx::addr6_id(0xfe0021), a6);
    m.setRawArray(kx::raw_array_id(0xfe0026), {{1}, {}});
    m.setStringArray(kx::string_array_id(0xfe001c), {"a", "b"});
    m.setAddr6Array(kx::addr6_array_id(0xfe0025), {a6});
    m.setU64Array(kx::u64_array_id(0xfe0024), {7, 8});
    m.setBoolArray(kx::bool_array_id(0xfe0023), {true, false});
    // The value lines precede the array lines; raw fields print only their byte count after #, and
    // every array item is followed by ", ", including the last.
    EXPECT_EQ("--- kx::message --------\n"
              " addr6 [std(33)]=fe:80:00:00:00:00:00:00:00:00:00:00:00:00:00:0a\n"
              " string [STD_DESCR]=text\n"
              " u64 [std(32)]=10\n"
              " raw [std(34)]=#3\n"
              " bool[] [std(35)]=true, false, \n"
              " u64[] [std(36)]=7, 8, \n"
              " addr6[] [std(37)]=fe:80:00:00:00:00:00:00:00:00:00:00:00:00:00:0a, \n"
              " string[] [std(28)]=a, b, \n"
              " raw[] [std(38)]=#1, #0, \n"
              "------------------------\n",
              dumpOf(m));
}

TEST(MessageDump, NumbersFollowTheStreamBaseExceptU32Values) {
    kx::message m;
    m.setU64(kx::u64_id(0xfe0020), 255);
    m.setU32(kx::STD_ID, 255);
    ostringstream out;
    out << hex;
    m.dump(out, "", 0);
    string s = out.str();
    // The u64 line comes after the u32 line, which set the base to decimal.
    EXPECT_NE(std::string::npos, std::string(s.c_str()).find(" u64 [std(32)]=255\n"));

    // With no u32 line before it, the stream's hex base stays in effect, so 255 prints as ff.
    kx::message only64;
    only64.setU64(kx::u64_id(0xfe0020), 255);
    ostringstream hexOut;
    hexOut << hex;
    only64.dump(hexOut, "", 0);
    EXPECT_NE(std::string::npos, std::string(hexOut.str().c_str()).find("=ff\n"));
}

TEST(MessageDump, NestedMessagesIndentOneLevel) {
    kx::message inner;
    inner.setU32(kx::STD_ID, 3);
    kx::message m;
    m.setMessage(kx::STD_GETALLCTX, inner);
    vector<unsigned char> form;
    inner.flatten(form);
    m.setMessageArray(kx::STD_OBJS, {form});
    // Every line carries the prefix; a nested value line ends in "..." and a message-array line in
    // "..", each followed by the inner block indented four spaces.
    EXPECT_EQ("#--- kx::message --------\n"
              "# message [std(21)]...\n"
              "#    --- kx::message --------\n"
              "#     u32 [STD_ID]=3 0x3 3.0.0.0\n"
              "#    ------------------------\n"
              "# message[] [STD_OBJS]..\n"
              "#    --- kx::message --------\n"
              "#     u32 [STD_ID]=3 0x3 3.0.0.0\n"
              "#    ------------------------\n"
              "#------------------------\n",
              dumpOf(m, "#"));
}

TEST(MessageDump, DeepNestingStopsExpanding) {
    // Forty levels, each the only field of the one around it.
    kx::message m;
    // Each pass wraps the message built so far as the only field of a new outer one.
    for (int level = 0; level < 40; ++level) {
        kx::message outer;
        outer.setMessage(kx::STD_GETALLCTX, m);
        m = outer;
    }
    std::string text = dumpOf(m);
    EXPECT_NE(std::string::npos, text.find("(nested too deep)"));
    size_t blocks = 0;
    // Counts header lines by searching again from one past each match.
    for (size_t at = text.find("--- kx::message --------"); at != std::string::npos;
         at = text.find("--- kx::message --------", at + 1))
        ++blocks;
    EXPECT_EQ(33u, blocks); // the top block and 32 nested levels
}

} // namespace
