// The settings message: its record bytes, the reading of damaged files, the
// packed form, the value helpers, the dump and the length refusals.
#include "uik/settings_message.h"

#include "log_capture.h"
#include "uik/png_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// Learns the byte count from the file position after the write, then rewinds and reads that many
// bytes back, so the bytes returned are exactly what write put into the temporary file.
Bytes writeToBytes(IMessage* message, unsigned int* result = nullptr) {
    FILE* file = tmpfile();
    unsigned int written = message->write(file);
    if (result)
        *result = written;
    Bytes out(static_cast<size_t>(ftell(file)));
    rewind(file);
    size_t n = fread(out.data(), 1, out.size(), file);
    fclose(file);
    out.resize(n);
    return out;
}

std::string dumpOf(IMessage* message) {
    // The dump goes to the library's own stream types, and its text is copied out through data()
    // and size() so embedded bytes survive.
    stringbuf buffer(string(), ios::out);
    ostream out(&buffer);
    message->dump(out);
    string text = buffer.str();
    return std::string(text.data(), text.size());
}

// Builds the library string from an explicit length, so keys holding bytes such as 0x80 or zero
// keep every byte.
string bytesOf(std::string const& s) {
    return string(s.data(), static_cast<unsigned int>(s.size()));
}

Bytes bytes(std::string const& s) {
    return Bytes(s.begin(), s.end());
}

TEST(SettingsMessage, WritesTheRecordsOfAMessageInKeyOrder) {
    Reference<IMessage> id = createMessage();
    id->set("id", packData(1u));
    unsigned int result = 0;
    // A record is a two-byte little-endian length, a key-length byte, the key and the value; here
    // 1 + 2 + 4 = 7, plus the length field makes 9, and the two zero bytes of the end record make
    // 11.
    EXPECT_EQ((Bytes{0x07, 0x00, 0x02, 'i', 'd', 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}),
              writeToBytes(id, &result));
    EXPECT_EQ(11u, result);

    Reference<IMessage> empty = createMessage();
    EXPECT_EQ((Bytes{0x00, 0x00}), writeToBytes(empty, &result));
    EXPECT_EQ(2u, result);

    // Keys compare as signed bytes, a prefix first: 0x80 sorts before ASCII.
    Reference<IMessage> keys = createMessage();
    // Empty values give records of length 2: the key-length byte plus a one-byte key.
    keys->set("b", string());
    keys->set("ab", string());
    keys->set("a", string());
    keys->set(bytesOf("\x80x"), string());
    EXPECT_EQ("\x80x=\na=\nab=\nb=\n", dumpOf(keys));
    EXPECT_EQ((Bytes{3, 0, 2, 0x80, 'x', 2, 0, 1, 'a', 3, 0, 2, 'a', 'b', 2, 0, 1, 'b', 0, 0}),
              writeToBytes(keys));
}

TEST(SettingsMessage, SetReplacesAndInsertKeeps) {
    Reference<IMessage> m = createMessage();
    // insert leaves an existing value alone, while set overwrites it; erasing a missing key is
    // allowed.
    m->insert("k", "one");
    m->insert("k", "two");
    EXPECT_EQ(string("one"), *m->get("k"));
    m->set("k", "three");
    EXPECT_EQ(string("three"), *m->get("k"));
    m->erase("k");
    EXPECT_EQ(nullptr, m->get("k"));
    m->erase("k");
}

TEST(SettingsMessage, RefusesEntriesTheRecordCannotHold) {
    LogCapture log;
    Reference<IMessage> m = createMessage();
    std::string longKey(256, 'k');
    // A key of 256 bytes cannot fit the one-byte key length, so both set and insert refuse it and
    // each logs one line naming the key.
    m->set(bytesOf(longKey), "v");
    m->insert(bytesOf(longKey), "v");
    EXPECT_EQ(nullptr, m->get(bytesOf(longKey)));
    EXPECT_EQ(2u, log.lines().size());
    EXPECT_NE(std::string::npos, log.lines()[0].find(longKey));

    std::string maxKey(255, 'k');
    // The record length is 1 + 255 + 65279 = 65535, the largest the two-byte length can hold, so
    // it is kept.
    m->set(bytesOf(maxKey), string(65534 - 255, 'v'));
    m->set("x", string(65533, 'v'));
    // 1 + 1 + 65534 = 65536 overflows the length field, so set and insert both refuse and log,
    // making four lines in all.
    m->set("y", string(65534, 'v'));
    m->insert("z", string(65534, 'v'));
    EXPECT_NE(nullptr, m->get(bytesOf(maxKey)));
    EXPECT_NE(nullptr, m->get("x"));
    EXPECT_EQ(nullptr, m->get("y"));
    EXPECT_EQ(nullptr, m->get("z"));
    EXPECT_EQ(4u, log.lines().size());

    // What was kept writes records that read back whole.
    Bytes file = writeToBytes(m);
    FILE* in = pngtest::openBytes(file);
    Reference<IMessage> back = createMessage();
    // read returns the byte count it consumed, which equals the whole written file when every
    // record was kept.
    EXPECT_EQ(file.size(), back->read(in));
    fclose(in);
    EXPECT_EQ(65534u - 255, back->get(bytesOf(maxKey))->size());
    EXPECT_EQ(65533u, back->get("x")->size());
}

// One damaged-file case: the bytes to read, the count read must return, and the dump and log text
// expected afterwards.
struct ReadCase {
    char const* name;
    std::string file;
    unsigned int result;
    char const* dump;
    char const* log;
};

TEST(SettingsMessage, ReadsWhatItCanOfDamagedFiles) {
    const std::string id1("\x07\x00\x02id\x01\x00\x00\x00", 9);
    const std::string end("\x00\x00", 2);
    // A record whose key length is not below its length is logged and skipped, and its 4 bytes are
    // left out of the count: 9 + 2 = 11 of 15; a repeated key keeps its first value, and a file
    // cut short returns only the 9 bytes of the whole record before the cut.
    const ReadCase cases[] = {
        {"end of file", "", 0, "", ""},
        {"empty message", end, 2, "", ""},
        {"one record", id1 + end, 11, "id= 1 0 0 0\n", ""},
        {"zero bytes in a value", std::string("\x04\x00\x01z\x00\x00", 6) + end, 8, "z= 0 0\n", ""},
        {"keyLen not below len", std::string("\x02\x00\x02z", 4) + id1 + end, 11, "id= 1 0 0 0\n",
         "bad record - skipping\n"},
        {"same key twice", std::string("\x03\x00\x01kA\x03\x00\x01kB", 10) + end, 12, "k= 65\n",
         ""},
        {"no end record", id1, 9, "id= 1 0 0 0\n", ""},
        {"cut in len", id1 + "\x07", 9, "id= 1 0 0 0\n", ""},
        {"cut after len", id1 + std::string("\x07\x00", 2), 9, "id= 1 0 0 0\n",
         "keyLen read failed\n"},
        {"cut in key", id1 + std::string("\x07\x00\x02i", 4), 9, "id= 1 0 0 0\n",
         "key read failed\n"},
        {"cut in value", id1 + std::string("\x07\x00\x02xy\x01", 6), 9, "id= 1 0 0 0\n",
         "value read failed\n"},
    };
    for (ReadCase const& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        FILE* file = pngtest::openBytes(bytes(c.file));
        Reference<IMessage> m = createMessage();
        EXPECT_EQ(c.result, m->read(file));
        fclose(file);
        EXPECT_EQ(c.dump, dumpOf(m));
        EXPECT_EQ(c.log, log.text());
    }
}

TEST(SettingsMessage, ReadsMessagesOneAfterTheOther) {
    const std::string file("\x03\x00\x01"
                           "aA\x00\x00\x03\x00\x01"
                           "bB\x00\x00",
                           14);
    FILE* in = pngtest::openBytes(bytes(file));
    Reference<IMessage> first = createMessage(), second = createMessage(), third = createMessage();
    // Each read stops after its end record (3 + 2 for the record, 2 for the end), so the next read
    // starts on the following message; at end of file it returns 0.
    EXPECT_EQ(7u, first->read(in));
    EXPECT_EQ(7u, second->read(in));
    EXPECT_EQ(0u, third->read(in));
    fclose(in);
    EXPECT_EQ("a= 65\n", dumpOf(first));
    EXPECT_EQ("b= 66\n", dumpOf(second));
}

TEST(SettingsMessage, PacksInKeyOrderWithBigEndianLengths) {
    LogCapture log;
    Reference<IMessage> m = createMessage();
    unsigned char buffer[512];
    // With no entries there is nothing to pack, so zero bytes of space give a result of 0.
    EXPECT_EQ(0, m->pack(buffer, 0));
    m->set("b", string(0x102, 'v'));
    m->set("a", "xy");
    // The packed entry is a key-length byte, the key, a big-endian two-byte value length and the
    // value: 1 + 1 + 2 + 2 = 6 for "a", and 1 + 1 + 2 + 0x102 for "b".
    ASSERT_EQ(6 + 4 + 0x102, m->pack(buffer, sizeof(buffer)));
    EXPECT_EQ((Bytes{1, 'a', 0, 2, 'x', 'y', 1, 'b', 0x01, 0x02, 'v'}), Bytes(buffer, buffer + 11));
    // A record that fills the space exactly fits; one byte less does not, and
    // the log names the key but never the value.
    EXPECT_EQ(6 + 4 + 0x102, m->pack(buffer, 6 + 4 + 0x102));
    EXPECT_EQ("", log.text());
    m->set("b", "secret");
    // "secret" needs 1 + 1 + 2 + 6 = 10 bytes after the 6 of "a", one more than the 15 given, so
    // pack returns -1.
    EXPECT_EQ(-1, m->pack(buffer, 6 + 4 + 5));
    EXPECT_EQ("shit: b\n", log.text());
}

// One unpack case: the packed bytes, whether unpack must succeed, and the dump expected
// afterwards.
struct UnpackCase {
    char const* name;
    std::string buffer;
    bool result;
    char const* dump;
};

TEST(SettingsMessage, UnpacksAndKeepsWhatCameBeforeAFault) {
    const std::string a("\x01"
                        "a\x00\x01z",
                        5);
    // unpack overwrites a value that is already there, keeps entries made before a cut, and fails
    // on an empty buffer; in every case the prior "old" entry stays unless its key is unpacked.
    const UnpackCase cases[] = {
        {"empty buffer", "", false, "old= 1\n"},
        {"one entry", a, true, "a= 122\nold= 1\n"},
        {"replaces a value", std::string("\x03old\x00\x01\x02", 7), true, "old= 2\n"},
        {"cut in a value",
         a + std::string("\x01"
                         "b\x00\x05zz",
                         6),
         false, "a= 122\nold= 1\n"},
        {"cut in a length",
         a + std::string("\x01"
                         "b\x00",
                         3),
         false, "a= 122\nold= 1\n"},
        {"cut in a key",
         a + "\x03"
             "bc",
         false, "a= 122\nold= 1\n"},
        {"empty key and value", std::string("\x00\x00\x00", 3), true, "=\nold= 1\n"},
    };
    for (UnpackCase const& c : cases) {
        SCOPED_TRACE(c.name);
        Reference<IMessage> m = createMessage();
        m->set("old", string("\x01", 1));
        EXPECT_EQ(c.result, m->unpack(reinterpret_cast<unsigned char const*>(c.buffer.data()),
                                      static_cast<unsigned int>(c.buffer.size())));
        EXPECT_EQ(c.dump, dumpOf(m));
    }
}

TEST(SettingsMessage, DumpsShortValuesByteByByteAndLongOnesByLength) {
    Reference<IMessage> m = createMessage();
    m->set("a", string("\x01\xff", 2));
    m->set("b", string(31, '\x07'));
    m->set("c", string(32, '\x07'));
    std::string b31;
    for (int i = 0; i < 31; ++i)
        b31 += " 7";
    // Values under 32 bytes dump as space-separated decimal bytes; from 32 bytes on, only "#" and
    // the length are shown.
    EXPECT_EQ("a= 1 255\nb=" + b31 + "\nc=#32\n", dumpOf(m));
}

TEST(SettingsMessage, PacksAndUnpacksValues) {
    EXPECT_EQ(string("\x78\x56\x34\x12", 4), packData(0x12345678u));
    EXPECT_EQ(string("text"), packData(string("text")));
    EXPECT_EQ(string("\x01\x00\x34\x12", 4), packArray16({1, 0x1234}));
    // packArray8 keeps the low byte of each number and packArray16 the low two bytes,
    // little-endian, so 0x101 packs as 1 and 0x1234 as 0x34.
    EXPECT_EQ(string("\x01\x34", 2), packArray8({0x101, 0x1234}));
    EXPECT_EQ(string("\x01\x00\x00\x00\x78\x56\x34\xF2", 8), packArray32({1, 0xF2345678u}));

    string text;
    unsigned int number = 7;
    vector<unsigned int> numbers;
    // Every unpack helper returns false for a missing value.
    EXPECT_FALSE(unpackData(nullptr, text));
    EXPECT_FALSE(unpackData(nullptr, number));
    EXPECT_FALSE(unpackArray8(nullptr, numbers));
    EXPECT_FALSE(unpackArray16(nullptr, numbers));
    EXPECT_FALSE(unpackArray32(nullptr, numbers));

    string four("\x78\x56\x34\x12", 4), three("\x01\x02\x03", 3);
    EXPECT_TRUE(unpackData(&four, number));
    EXPECT_EQ(0x12345678u, number);
    // A value that is not four bytes long still returns true, but sets the number to 0.
    EXPECT_TRUE(unpackData(&three, number));
    EXPECT_EQ(0u, number);
    EXPECT_TRUE(unpackData(&three, text));
    EXPECT_EQ(three, text);

    numbers.push_back(99);
    // The earlier 99 is gone: the vector is replaced, and the odd third byte is dropped, leaving
    // one number, 0x0201.
    EXPECT_TRUE(unpackArray16(&three, numbers));
    EXPECT_EQ(std::vector<unsigned int>{0x0201},
              std::vector<unsigned int>(numbers.begin(), numbers.end()));
    EXPECT_TRUE(unpackArray8(&three, numbers));
    EXPECT_EQ((std::vector<unsigned int>{1, 2, 3}),
              std::vector<unsigned int>(numbers.begin(), numbers.end()));
    // A word and a half: the partial word is dropped, the high bit kept.
    string sixBytes("\x78\x56\x34\xF2\x01\x02", 6);
    EXPECT_TRUE(unpackArray32(&sixBytes, numbers));
    EXPECT_EQ(std::vector<unsigned int>{0xF2345678u},
              std::vector<unsigned int>(numbers.begin(), numbers.end()));
}

} // namespace
