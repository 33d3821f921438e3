// The "M2" byte form: exact bytes of each field kind, the reader's failures
// and leftovers, duplicates, the older record form, and modes 1 and 2.
#include "base/message.h"
#include "message_test_util.h"

#include <gtest/gtest.h>

#include <functional>

using namespace msgtest;

namespace {

// Repeats a two-digit hex byte n times, for the long-string forms.
std::string repeatHex(char const* byte, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += byte;
    return s;
}

// One case: a name, a builder and the expected bytes in hex.
struct Vector {
    char const* name;
    std::function<void(kx::message&)> build;
    std::string bytes;
};

// Each message writes to exactly these bytes and reads back to itself.
TEST(MessageBytes, ExactFormOfEachFieldKind) {
    kx::addr6 a6;
    a6.bytes[0] = 0xfe;
    a6.bytes[1] = 0x80;
    a6.bytes[15] = 0x01;
    // Bit 24 of the key marks a short form. SYS_CMD 0x08ff0007 is written little-endian as
    // 0700FF08 with four value bytes, or as 0700FF09 with one byte when the value fits: 7 and 255
    // fit, 256 does not. Strings use tag 0x21 with a one-byte length up to 255, and 0x20 with a
    // two-byte length from 256 up to 65535.
    Vector const vectors[] = {
        {"empty", [](kx::message&) {}, "4D32"},
        {"bool true", [](kx::message& m) { m.setBool(kx::SYS_REPLYEXP, true); }, "4D32 0500FF01"},
        {"bool false", [](kx::message& m) { m.setBool(kx::SYS_REPLYEXP, false); }, "4D32 0500FF00"},
        {"u32 long", [](kx::message& m) { m.setU32(kx::SYS_CMD, 0xfe0004); },
         "4D32 0700FF08 0400FE00"},
        {"u32 short", [](kx::message& m) { m.setU32(kx::SYS_CMD, 7); }, "4D32 0700FF09 07"},
        {"u32 255 short", [](kx::message& m) { m.setU32(kx::SYS_CMD, 255); }, "4D32 0700FF09 FF"},
        {"u32 256 long", [](kx::message& m) { m.setU32(kx::SYS_CMD, 256); },
         "4D32 0700FF08 00010000"},
        {"string", [](kx::message& m) { m.setString(kx::SYS_ERRSTR, "ab"); },
         "4D32 0900FF21 02 6162"},
        {"empty string", [](kx::message& m) { m.setString(kx::SYS_ERRSTR, ""); },
         "4D32 0900FF21 00"},
        {"u32 array",
         [](kx::message& m) {
             // Tag 0x88, a two-byte count, then each item as four little-endian bytes.
             m.setU32Array(kx::SYS_TO, {2, 0});
         },
         "4D32 0100FF88 0200 02000000 00000000"},
        {"u64", [](kx::message& m) { m.setU64(kx::u64_id(0xfe0020), 0x1122334455667788ull); },
         "4D32 2000FE10 8877665544332211"},
        {"addr6", [&a6](kx::message& m) { m.setAddr6(kx::addr6_id(0xfe0021), a6); },
         "4D32 2100FE18 FE80000000000000 0000000000000001"},
        {"raw",
         [](kx::message& m) {
             // Raw bytes take the short tag 0x31 with a one-byte length.
             m.setRaw(kx::raw_id(0xfe0022), {0, 1, 2});
         },
         "4D32 2200FE31 03 000102"},
        {"nested message",
         [](kx::message& m) {
             // The inner form is 4D32, a four-byte key and one value byte: the seven bytes that
             // the length 07 counts.
             kx::message inner;
             inner.setU32(kx::STD_ID, 1);
             m.setMessage(kx::STD_GETALLCTX, inner);
         },
         "4D32 1500FE29 07 4D32 0100FE09 01"},
        {"bool array",
         [](kx::message& m) {
             // Each bool item takes one byte.
             m.setBoolArray(kx::bool_array_id(0xfe0023), {true, false});
         },
         "4D32 2300FE80 0200 0100"},
        {"u64 array", [](kx::message& m) { m.setU64Array(kx::u64_array_id(0xfe0024), {1}); },
         "4D32 2400FE90 0100 0100000000000000"},
        {"addr6 array",
         [&a6](kx::message& m) { m.setAddr6Array(kx::addr6_array_id(0xfe0025), {a6}); },
         "4D32 2500FE98 0100 FE80000000000000 0000000000000001"},
        {"string array",
         [](kx::message& m) {
             // Each string item is a two-byte length and its bytes, so the empty item is just
             // 0000.
             m.setStringArray(kx::string_array_id(0xfe001c), {"a", ""});
         },
         "4D32 1C00FEA0 0200 0100 61 0000"},
        {"raw array", [](kx::message& m) { m.setRawArray(kx::raw_array_id(0xfe0026), {{9}}); },
         "4D32 2600FEB0 0100 0100 09"},
        {"message array",
         [](kx::message& m) {
             // Each item is a two-byte length and then the item bytes as given.
             m.setMessageArray(kx::STD_OBJS, {{0x4D, 0x32}, {0x4D, 0x32}});
         },
         "4D32 0200FEA8 0200 0200 4D32 0200 4D32"},
        {"empty array", [](kx::message& m) { m.editU32Array(kx::SYS_TO); }, "4D32 0100FF88 0000"},
        {"string of 255 bytes",
         [](kx::message& m) { m.setString(kx::SYS_ERRSTR, string(255, 'x')); },
         "4D32 0900FF21 FF" + repeatHex("78", 255)},
        {"string of 256 bytes",
         [](kx::message& m) { m.setString(kx::SYS_ERRSTR, string(256, 'x')); },
         "4D32 0900FF20 0001" + repeatHex("78", 256)},
        {"string of 65535 bytes",
         [](kx::message& m) { m.setString(kx::SYS_ERRSTR, string(65535, 'x')); },
         "4D32 0900FF20 FFFF" + repeatHex("78", 65535)},
        {"fields in store order",
         [](kx::message& m) {
             // Set array first and bool last, yet the bytes run bool, u32, string, array.
             m.setU32Array(kx::SYS_TO, {1});
             m.setString(kx::SYS_ERRSTR, "e");
             m.setU32(kx::SYS_CMD, 4);
             m.setBool(kx::SYS_REPLYEXP, true);
         },
         "4D32 0500FF01 0700FF09 04 0900FF21 01 65 0100FF88 0100 01000000"},
    };
    for (auto const& v : vectors) {
        kx::message m;
        v.build(m);
        Bytes expected = hex(v.bytes);
        EXPECT_EQ(toHex(expected), toHex(flat(m))) << v.name;
        // The size estimate may exceed the real one, since short forms shrink the output.
        EXPECT_GE(m.getFlatSize(), expected.size()) << v.name;

        // A buffer of exactly the expected size is enough, and length comes back as the count
        // written.
        unsigned int length = (unsigned int)expected.size();
        std::vector<unsigned char> exact(length);
        EXPECT_TRUE(m.flatten(exact.data(), &length)) << v.name;
        EXPECT_EQ(expected.size(), length) << v.name;

        kx::message back;
        EXPECT_TRUE(parse(back, expected)) << v.name;
        EXPECT_EQ(m, back) << v.name;
    }
}

TEST(MessageBytes, FlatSizeIsExactWithoutShortForms) {
    kx::message m;
    // Nothing here can take a short form: the u32 is over 255, the string over 255 bytes, and u64
    // and string-array fields have none, so the estimate is exact.
    m.setU32(kx::SYS_CMD, 0x10000);
    m.setU64(kx::u64_id(1), 1);
    m.setString(kx::SYS_ERRSTR, string(300, 'a'));
    m.setStringArray(kx::string_array_id(2), {"abc"});
    EXPECT_EQ(flat(m).size(), m.getFlatSize());
    // An empty message is just the two magic bytes.
    EXPECT_EQ(2u, kx::message().getFlatSize());
}

TEST(MessageBytes, TooSmallBufferWritesNothingAndTellsTheNeed) {
    kx::message m;
    // The short u32 form makes 4D32 0700FF09 07, seven bytes; the buffer offers six.
    m.setU32(kx::SYS_CMD, 7);
    unsigned char buf[8];
    memset(buf, 0xAA, sizeof buf);
    unsigned int length = 6;
    EXPECT_FALSE(m.flatten(buf, &length));
    EXPECT_EQ(7u, length);
    // On failure no byte of the buffer is touched.
    for (unsigned char b : buf)
        EXPECT_EQ(0xAA, b);
}

TEST(MessageBytes, FieldsTooLongForTheFormAreRefused) {
    struct Case {
        char const* name;
        std::function<void(kx::message&)> build;
    } const cases[] = {
        {"string", [](kx::message& m) { m.setString(kx::SYS_ERRSTR, string(65536, 'x')); }},
        {"raw item",
         [](kx::message& m) {
             m.setRawArray(kx::raw_array_id(1), {vector<unsigned char>(65536)});
         }},
        {"array count",
         [](kx::message& m) { m.editBoolArray(kx::bool_array_id(1)).resize(65536); }},
    };
    for (auto const& c : cases) {
        kx::message m;
        c.build(m);
        // Starts with two bytes so the test can show that a failed flatten empties the vector.
        vector<unsigned char> out{1, 2};
        EXPECT_FALSE(m.flatten(out)) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

TEST(MessageBytes, MalformedInputFails) {
    struct Case {
        char const* name;
        std::string bytes;
    } const cases[] = {
        {"one byte", "4D"},
        {"neither magic nor record count", "0001"},
        {"other magic", "4D33"},
        {"one stray byte", "4D32 01"},
        {"three stray bytes", "4D32 010203"},
        {"stray bytes after a field", "4D32 0700FF09 07 0102"},
        {"u32 short payload missing", "4D32 0700FF09"},
        {"u32 long payload cut", "4D32 0700FF08 040000"},
        {"u64 cut", "4D32 2000FE10 01020304050607"},
        {"addr6 cut", "4D32 2100FE18 000000000000000000000000000000"},
        {"string length missing", "4D32 0900FF21"},
        {"string bytes cut", "4D32 0900FF21 03 6162"},
        {"long string length cut", "4D32 0900FF20 01"},
        {"message bytes cut", "4D32 1500FE29 05 4D32"},
        {"invalid tag 0x38", "4D32 010000 38"},
        {"invalid tag 0xb8", "4D32 010000 B8 0000"},
        {"invalid tag 0xf8", "4D32 FFFFFFFF"},
        {"array count cut", "4D32 0100FF88 01"},
        {"array items cut", "4D32 0100FF88 0200 01000000"},
        {"huge array count", "4D32 2400FE90 FFFF 0000000000000000"},
        {"string array item cut", "4D32 1C00FEA0 0100 0500 6162"},
        {"string array count past data", "4D32 1C00FEA0 FFFF 0000"},
        {"older form: record header cut", "0100 02 010000FE 0100 00"},
        {"older form: type 0", "0100 00 01000001 0100 0000 00"},
        {"older form: type 6", "0100 06 01000001 0100 0000 00"},
        {"older form: u32 cut", "0100 02 01000001 0100 0000 010203"},
        {"older form: string cut", "0100 03 01000001 0100 0000 0500 616263"},
        {"older form: array items cut", "0100 02 01000001 0300 0000 01000000"},
        {"older form: fewer records than counted", "0200 01 01000001 0100 0000 01"},
    };
    // Every case fails: too short, a wrong magic, bytes left after the last field, payloads or
    // counts that run past the end, tags whose low four bits exceed 6 (top bytes 0x38, 0xB8,
    // 0xF8), and older-form records that are cut short, are of type 0 or 6, or are fewer than
    // counted.
    for (auto const& c : cases) {
        kx::message m;
        EXPECT_FALSE(parse(m, hex(c.bytes))) << c.name;
    }
}

TEST(MessageBytes, ShortValidInputs) {
    kx::message m;
    // The magic alone parses to an empty message.
    EXPECT_TRUE(parse(m, hex("4D32")));
    EXPECT_EQ(kx::message(), m);
    // A null pointer with zero length also succeeds and leaves the message empty.
    EXPECT_TRUE(m.unflatten(nullptr, 0));
    EXPECT_EQ(kx::message(), m);
}

TEST(MessageBytes, AFailedParseKeepsWhatWasRead) {
    kx::message m;
    m.setString(kx::SYS_ERRSTR, "old");
    m.setU32Array(kx::SYS_TO, {7, 8});
    // A u32, then the string whose bytes run past the end.
    EXPECT_FALSE(parse(m, hex("4D32 0700FF09 04 0900FF21 09 61")));
    // The u32 read before the failure stays, and the old string survives because its replacement
    // failed.
    EXPECT_EQ(4u, m.getU32(kx::SYS_CMD));
    EXPECT_EQ(text("old"), m.getString(kx::SYS_ERRSTR));
    // A new string field is left present and empty.
    EXPECT_FALSE(parse(m, hex("4D32 0A00FF21 09 61")));
    EXPECT_TRUE(m.hasValue(kx::string_id(0xff000a)));
    // An array loses its old items once the count was read.
    EXPECT_FALSE(parse(m, hex("4D32 0100FF88 0200 01000000")));
    EXPECT_TRUE(m.hasArray(kx::SYS_TO));
    EXPECT_EQ(0u, m.countU32Array(kx::SYS_TO));
}

TEST(MessageBytes, ParseMergesAndTheLastDuplicateWins) {
    kx::message m;
    // Fields already present and not in the bytes are kept.
    m.setU32(kx::SYS_REQID, 9);
    ASSERT_TRUE(parse(m, hex("4D32"
                             "0700FF09 01 0700FF08 02000000" // u32 twice
                             "0900FF21 01 61 0900FF21 01 62" // string twice
                             "0100FF88 0100 01000000"        // array twice
                             "0100FF88 0200 02000000 03000000"
                             "0500FF01 0500FF00"))); // bool twice
    // For each duplicate the last one wins, and in this form a second array replaces the first
    // rather than appending.
    kx::message expected;
    expected.setU32(kx::SYS_REQID, 9);
    expected.setU32(kx::SYS_CMD, 2);
    expected.setString(kx::SYS_ERRSTR, "b");
    expected.setU32Array(kx::SYS_TO, {2, 3});
    expected.setBool(kx::SYS_REPLYEXP, false);
    EXPECT_EQ(expected, m);
}

TEST(MessageBytes, ReaderToleratesWhatTheWriterNeverWrites) {
    kx::message m;
    // Non-zero bool items are true; bit 24 is ignored on u64 and arrays.
    ASSERT_TRUE(parse(m, hex("4D32 2300FE80 0300 00027F"
                             "2000FE11 0100000000000000"
                             "0100FF89 0100 05000000")));
    EXPECT_EQ((std::vector<bool>{false, true, true}),
              stdv(m.getBoolArray(kx::bool_array_id(0xfe0023))));
    EXPECT_EQ(1ull, m.getU64(kx::u64_id(0xfe0020)));
    EXPECT_EQ(std::vector<unsigned int>{5}, stdv(m.getU32Array(kx::SYS_TO)));
    // Keys with the keep-raw bit are stored as they are outside mode 1.
    kx::message k;
    // The top byte 0x0B carries the short bit 0x01 and bit 25, 0x02; the field reads back through
    // u32_id with bit 25 set, since typed keys keep bits 24-26.
    ASSERT_TRUE(parse(k, hex("4D32 0700FF0B 07")));
    EXPECT_EQ(7u, k.getU32(kx::u32_id(0x02ff0007)));
}

TEST(MessageBytes, AParsedMessageIsEqualAndUnshareable) {
    kx::message m;
    m.setU32(kx::SYS_CMD, 0xfe0004);
    m.setString(kx::SYS_ERRSTR, "x");
    kx::message back(sysBytes(flat(m)));
    EXPECT_EQ(m, back);
    // A parsed message is never shared by its copies.
    EXPECT_FALSE(kx::message(back).sharesBody(back));
    kx::message assigned;
    assigned = sysBytes(flat(m));
    EXPECT_EQ(m, assigned);
}

TEST(MessageBytes, OlderRecordForm) {
    kx::message m;
    // Record count 6, then per record a type byte, a four-byte key whose last byte selects the
    // namespace (3 sys, 1 std, 2 local, 0 global), a count, two zero bytes and the payload. The
    // single string drops its sixth byte while array items keep all six, and bytes after the sixth
    // record are ignored.
    ASSERT_TRUE(parse(m, hex("0600"
                             "01 05000003 0100 0000 01"                 // sys bool
                             "02 01000001 0100 0000 2A000000"           // std u32
                             "03 09000002 0100 0000 0600 6869746865 00" // local string
                             "04 03000000 0100 0000 0200 AABB"          // global raw
                             "03 1C000001 0200 0000 0600 6869746865 00 0000"
                             "02 01000003 0000 0000" // empty array
                             "FFFF")));              // ignored tail
    EXPECT_TRUE(m.getBool(kx::SYS_REPLYEXP));
    EXPECT_EQ(42u, m.getU32(kx::STD_ID));
    EXPECT_EQ(text("hithe"), m.getString(kx::string_id(0xfd0009)));
    EXPECT_EQ((vector<unsigned char>{0xAA, 0xBB}), m.getRaw(kx::raw_id(0x000003)));
    vector<string> items = m.getStringArray(kx::string_array_id(0xfe001c));
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ(6u, items[0].length()); // array items keep the terminator
    EXPECT_EQ(0u, items[1].length());
    // A count of 0 still leaves an empty array present.
    EXPECT_TRUE(m.hasArray(kx::SYS_TO));
    EXPECT_EQ(0u, m.countU32Array(kx::SYS_TO));
}

TEST(MessageBytes, OlderFormSelectorsAndArrayRecordsAppend) {
    kx::message m;
    // Only the low bits of the selector byte count: F1 acts as 1 (std). Selector 4 lands in the
    // global namespace. A count of 2 makes an array, and a count of 1 makes a plain value at
    // 0xff0001.
    ASSERT_TRUE(parse(m, hex("0500"
                             "02 0700ABF1 0100 0000 01000000"  // selector 1, junk bits
                             "02 07000004 0100 0000 02000000"  // selector 4: global
                             "05 15000001 0100 0000 0200 4D32" // message
                             "02 01000003 0200 0000 01000000 02000000"
                             "02 01000003 0100 0000 03000000"))); // count 1: a plain u32
    EXPECT_EQ(1u, m.getU32(kx::u32_id(0xfe0007)));
    EXPECT_EQ(2u, m.getU32(kx::u32_id(0x000007)));
    EXPECT_EQ(kx::message(), kx::message(m.getMessage(kx::STD_GETALLCTX)));
    EXPECT_EQ((std::vector<unsigned int>{1, 2}), stdv(m.getU32Array(kx::SYS_TO)));
    EXPECT_EQ(3u, m.getU32(kx::u32_id(0xff0001)));

    kx::message twice;
    ASSERT_TRUE(parse(twice, hex("0200"
                                 "01 17000003 0200 0000 0100"
                                 "01 17000003 0000 0000")));
    // The second record has count 0 and adds nothing, so the two one-byte items remain.
    EXPECT_EQ(2u, twice.countBoolArray(kx::bool_array_id(0xff0017)));
    ASSERT_TRUE(parse(twice, hex("0100 01 17000003 0100 0000 00")));
    EXPECT_TRUE(twice.hasBool(kx::SYS_SUBFLAG));
}

TEST(MessageBytes, KeepRawModeCollectsMarkedFieldsAsBytes) {
    kx::message m;
    // In mode 1, fields with bit 25 set are not stored; their bytes, key included, are collected
    // in order into pendingBytes.
    ASSERT_TRUE(parse(m,
                      hex("4D32 0700FF09 04"
                          "0900FF23 02 6162"             // string with keep-raw
                          "1C00FEA2 0200 0100 61 0000"), // string array, keep-raw
                      1));
    EXPECT_EQ(4u, m.getU32(kx::SYS_CMD));
    EXPECT_FALSE(m.hasValue(kx::string_id(0x02ff0009)));
    ASSERT_NE(nullptr, m.pendingBytes());
    EXPECT_EQ(toHex(hex("0900FF23 02 6162 1C00FEA2 0200 0100 61 0000")),
              toHex(stdBytes(*m.pendingBytes())));

    kx::message cut;
    // A keep-raw field that runs past the end still fails the parse.
    EXPECT_FALSE(parse(cut, hex("4D32 0900FF23 05 6162"), 1));

    // Parsing again in mode 0 clears the collected bytes.
    ASSERT_TRUE(parse(m, hex("4D32"), 0));
    EXPECT_EQ(nullptr, m.pendingBytes());
}

TEST(MessageBytes, BareModeReadsFieldsWithoutTheMagic) {
    kx::message m;
    ASSERT_TRUE(parse(m, hex("0700FF09 04"), 2));
    EXPECT_EQ(4u, m.getU32(kx::SYS_CMD));
    EXPECT_FALSE(parse(m, hex("4D32 0700FF09 04"), 2)); // the magic reads as a key
    // Mode 3 fails even on the bare magic.
    EXPECT_FALSE(parse(m, hex("4D32"), 3));
}

TEST(MessageBytes, NestedMessagesAreStoredAsBytesNotParsed) {
    // A nested form that is itself malformed does not fail the outer parse.
    kx::message m;
    // The nested field's three bytes are a magic plus one stray byte, yet the outer parse
    // succeeds.
    ASSERT_TRUE(parse(m, hex("4D32 1500FE29 03 4D3201")));
    kx::message inner;
    EXPECT_FALSE(inner.unflatten(m.getMessageRef(kx::STD_GETALLCTX).data(), 3));
}

} // namespace
