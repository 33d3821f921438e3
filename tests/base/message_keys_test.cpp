// Key layout, typed key classes and the names of keys and codes.
#include "base/keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessageKeys, NamesOfKeys) {
    struct Case {
        unsigned int key;
        char const* name;
    } const cases[] = {
        {0x08fe0001, "STD_ID"},     {0x00fe0001, "STD_ID"},     {0x88ff0001, "SYS_TO"},
        {0x09fe0001, "STD_ID"}, // short-form bit set
        {0x20ff0009, "SYS_ERRSTR"}, {0x00ff0013, "SYS_RADDR6"}, {0x08fe0013, "STD_DEAD"},
        {0x08fe000c, "std(12)"},    {0x08ff0012, "sys(18)"},    {0x88ff0014, "sys(20)"},
        {0x00ff0017, "sys(23)"},    {0x28fe0015, "std(21)"},    {0x0800000b, "global(11)"},
        {0x00fd0005, "local(5)"},   {0x20120003, "ns(3)"},      {0x08ff000c, "sys(12)"},
        {0x08fe0000, "std(0)"},     {0x08feffff, "std(65535)"}, {0x08ff0101, "sys(257)"},
    };
    // The tag byte does not change the name: 0x08fe0001, 0x00fe0001 and 0x09fe0001 all give
    // STD_ID. Numbers without a table name fall back to the namespace and the decimal number, e.g.
    // 0x08feffff gives std(65535), and any namespace byte other than fe, ff, fd and 00 gives ns.
    for (auto const& c : cases)
        EXPECT_EQ(std::string(c.name), kx::keyName(c.key)) << std::hex << c.key;
}

TEST(MessageKeys, GenericNameBufferIsReusedButTableNamesAreNot) {
    // The second generic name overwrites the first's buffer, so first reads std(13), while the
    // table name keeps its own storage.
    char const* table = kx::keyName(0x08fe0001);
    char const* first = kx::keyName(0x08fe000c);
    EXPECT_EQ(first, kx::keyName(0x08fe000d));
    EXPECT_STREQ("std(13)", first);
    EXPECT_STREQ("STD_ID", table);
}

TEST(MessageKeys, TypedKeysRetagTheirNumber) {
    // Each typed key puts its own tag in the top bits: u32 0x08, message array 0xa8, and be32 the
    // same tags as u32.
    EXPECT_EQ(0x08fe000fu, kx::u32_id(0x28fe000f).key());
    EXPECT_EQ(0xa8fe0016u, kx::message_array_id(0xfe0016).key());
    EXPECT_EQ(0x08fe0001u, kx::be32_id(0xfe0001).key());
    EXPECT_EQ(0x88fe0001u, kx::be32_array_id(0xfe0001).key());
    // Bits 24-26 survive; the tag bits of the number do not.
    EXPECT_EQ(0x07fe0001u, kx::bool_id(0xFFfe0001).key());
    EXPECT_EQ(0xb0fe0001u, kx::raw_array_id(0x08fe0001).key());
    // A typed key converts to its key word: string tag 0x20 over namespace 0 and number 9.
    unsigned int word = kx::string_id(0x0009);
    EXPECT_EQ(0x20000009u, word);
}

TEST(MessageKeys, WellKnownKeysCarryTheirTypes) {
    EXPECT_EQ(0x88ff0001u, kx::SYS_TO.key());
    EXPECT_EQ(0x00ff0005u, kx::SYS_REPLYEXP.key());
    EXPECT_EQ(0xa8fe0002u, kx::STD_OBJS.key());
    EXPECT_EQ(0x28fe0015u, kx::STD_GETALLCTX.key());
    EXPECT_EQ(0x08fe0004u, kx::u32_id(kx::STD_GETALLNO).key());
}

TEST(MessageKeys, ValidTags) {
    for (unsigned int tag = 0; tag < 32; ++tag) {
        unsigned int key = (tag << 27) | 0xfe0001;
        // The tag is the top five bits; for example, tag 0x17 (top byte 0xb8) has low bits 7 and
        // is invalid.
        bool valid = (tag & 0x0F) <= 6; // 0x00-0x30 and 0x80-0xb0
        EXPECT_EQ(valid, kx::isValidTag(key)) << std::hex << key;
    }
}

TEST(MessageKeys, CommandAndErrorNames) {
    EXPECT_STREQ("CMD_GETALL", kx::commandName(0xfe0004));
    EXPECT_STREQ("CMD_RESET", kx::commandName(0xfe0016));
    // Names come only from the tables, so a std number with no entry, or a sys number, gives
    // nullptr.
    EXPECT_EQ(nullptr, kx::commandName(0xfe0012)); // subscribe has no table name
    EXPECT_EQ(nullptr, kx::commandName(0xfe0017));
    EXPECT_EQ(nullptr, kx::commandName(0xff0004));
    EXPECT_STREQ("ERROR_OK", kx::errorName(0));
    EXPECT_STREQ("ERROR_TIMEOUT", kx::errorName(0xfe000d));
    EXPECT_EQ(nullptr, kx::errorName(0xfe0008));
    EXPECT_EQ(nullptr, kx::errorName(0xfe000e));
    EXPECT_EQ(nullptr, kx::errorName(0xfe0000));
}

} // namespace
