// A parsed message keeps its fields in its arena, and so does a copy of one.
// Every write to it must behave as on a message built by the setters: each
// case below runs on a parsed message and on the message it was written
// from, and the two must stay equal. The sanitizers check that nothing in
// the arena is freed or grown by the heap.
#include "base/message.h"
#include "message_test_util.h"

#include <gtest/gtest.h>

#include <functional>

using namespace msgtest;

namespace {

// Keys for the fields everyKind sets; each case below writes to these, so every write lands on a
// field that both the parse and the setters produced.
kx::string_id const NAME(0x20);
kx::string_id const DESCR(0x21);
kx::raw_id const MAC(0x60);
kx::message_id const NESTED(0x61);
kx::u64_id const BYTES(0x30);
kx::bool_array_id const FLAGS(0x70);
kx::u32_array_id const PORTS(0x71);
kx::u64_array_id const COUNTERS(0x72);
kx::addr6_array_id const ADDRESSES(0x73);
kx::string_array_id const TAGS(0x74);
kx::raw_array_id const BLOBS(0x75);
kx::message_array_id const RECORDS(0x76);

// Small message used three ways: as the nested message, flattened as each message-array item, and
// parsed as the message the merge case merges in.
kx::message inner() {
    kx::message m;
    m.setU32(kx::STD_ID, 7);
    m.setString(NAME, "inner");
    return m;
}

// Every field kind, with enough bools and u32 values to need both tables.
kx::message everyKind() {
    kx::message m;
    // Seven u32 fields with keys 1 to 7, each holding its key times 1000; for example, key 3 holds
    // 3000, which the remove-fields case deletes.
    for (unsigned int k = 1; k <= 7; ++k)
        m.setU32(kx::u32_id(k), k * 1000);
    m.setBool(kx::bool_id(0x10), true);
    m.setBool(kx::bool_id(0x11), false);
    m.setU64(BYTES, 0x123456789ull);
    m.setAddr6(kx::addr6_id(0x40), kx::addr6(0x0100a8c0u));
    m.setString(NAME, "ether1-uplink");
    // Left empty so that the fill case writes into a string that had no bytes.
    m.setString(DESCR, "");
    m.setRaw(MAC, {0x00, 0x0c, 0x42, 0x11, 0x22, 0x33});
    m.setMessage(NESTED, inner());
    m.setBoolArray(FLAGS, {true, false, true});
    m.setU32Array(PORTS, {80, 443});
    m.setU64Array(COUNTERS, {1, 2, 3});
    m.setAddr6Array(ADDRESSES, {kx::addr6(0x0200a8c0u)});
    m.setStringArray(TAGS, {"a", "", "bridge-local"});
    // One two-byte item and one empty item; the grow case pushes into the empty one at index 1.
    m.setRawArray(BLOBS, {{1, 2}, {}});
    // The same flattened inner message goes in twice, so erasing one record leaves an identical
    // one.
    vector<unsigned char> record;
    inner().flatten(record);
    m.setMessageArray(RECORDS, {record, record});
    return m;
}

// One named write; apply runs once on the parsed message and once on the built one, and name
// labels any failure.
struct Write {
    char const* name;
    std::function<void(kx::message&)> apply;
};

// Compares the messages directly, then flattens the parsed one and parses that again, so a write
// that reads back right but flattens wrong also fails.
void expectSame(kx::message const& parsed, kx::message const& built, char const* name) {
    EXPECT_EQ(built, parsed) << name;
    kx::message back(sysBytes(flat(parsed)));
    EXPECT_EQ(built, back) << name;
}

TEST(ParsedMessage, WritesBehaveAsOnABuiltMessage) {
    // Declared before the cases so it outlives them; the merge case captures it by reference.
    kx::message other(sysBytes(flat(inner())));
    Write const writes[] = {
        {"grow a string", [](kx::message& m) { m.editString(NAME).append(" to the core switch"); }},
        {"set a string", [](kx::message& m) { m.setString(NAME, "ether2"); }},
        {"fill the empty string", [](kx::message& m) { m.editString(DESCR) = "rack 4"; }},
        {"grow raw bytes", [](kx::message& m) { m.editRaw(MAC).push_back(0x44); }},
        {"replace the nested message", [](kx::message& m) { m.setMessage(NESTED, kx::message()); }},
        {"grow each array",
         [](kx::message& m) {
             m.editBoolArray(FLAGS).push_back(true);
             m.editU32Array(PORTS).push_back(8291);
             m.editU64Array(COUNTERS).push_back(4);
             m.editAddr6Array(ADDRESSES).push_back(kx::addr6(0x0300a8c0u));
             m.editStringArray(TAGS).push_back("new");
             // Edits an item in place: "a" becomes "abc".
             m.editStringArray(TAGS)[0].append("bc");
             // The empty raw item becomes the single byte 9.
             m.editRawArray(BLOBS)[1].push_back(9);
             // Drops the first of the two equal records.
             m.editMessageArray(RECORDS).erase(m.editMessageArray(RECORDS).begin());
         }},
        {"cut arrays the way the looper cuts hops",
         [](kx::message& m) {
             vector<unsigned int>& ports = m.editU32Array(PORTS);
             // Removes only the first item: {80, 443} becomes {443}.
             ports.erase(ports.begin(), ports.begin() + 1);
         }},
        {"replace whole arrays",
         [](kx::message& m) {
             // Replaces sizes both ways: three tags become one, and two ports become five.
             m.setStringArray(TAGS, {"x"});
             m.setU32Array(PORTS, {1, 2, 3, 4, 5});
         }},
        {"remove fields",
         [](kx::message& m) {
             // One removal per kind of store: single values, arrays, a bool and the u32 at key 3.
             m.removeValue(NAME);
             m.removeValue(MAC);
             m.removeArray(TAGS);
             m.removeArray(RECORDS);
             m.removeBool(kx::bool_id(0x10));
             m.removeU32(kx::u32_id(3));
         }},
        {"take raw bytes in, and use what the key held",
         [](kx::message& m) {
             // Copied first so that it keeps MAC's original six bytes to compare against later.
             kx::message before(m);
             vector<unsigned char> taken(3, 0x5a);
             // After the take, MAC holds three 0x5a bytes and taken holds the six bytes MAC had.
             m.takeRaw(MAC, taken);
             // What the key held is the caller's own now, to grow and give.
             taken.push_back(1);
             m.takeRaw(kx::raw_id(0x98), taken);
             // Key 0x98 held nothing, so the second take hands back an empty vector.
             EXPECT_TRUE(taken.empty());
             // The six original bytes plus 1 make seven, which must be exactly what key 0x98 now
             // holds.
             vector<unsigned char> held = before.getRaw(MAC);
             held.push_back(1);
             EXPECT_TRUE(held == m.getRaw(kx::raw_id(0x98)));
             EXPECT_TRUE(vector<unsigned char>(3, 0x5a) == m.getRaw(MAC));
             // Fails if the copy made at the start shared MAC's bytes with m, since the take would
             // then have changed it as well.
             EXPECT_FALSE(before.getRaw(MAC) == m.getRaw(MAC)) << "a copy shares the bytes";
         }},
        {"remove by pattern", [](kx::message& m) { m.removeMatching(0x70, 0xF0); }},
        {"add fields that grow the tables",
         [](kx::message& m) {
             // Forty more u32 and bool keys, from 20 to 59, with the even keys true, on top of the
             // seven u32 and two bool fields already set.
             for (unsigned int k = 20; k < 60; ++k) {
                 m.setU32(kx::u32_id(k), k);
                 m.setBool(kx::bool_id(k), k % 2 == 0);
             }
             m.setString(kx::string_id(0x99), "added");
         }},
        {"merge another parsed message", [&other](kx::message& m) { m.merge(other); }},
        {"write to a copy",
         [](kx::message& m) {
             // Writes go to a copy and are assigned back, so m ends up holding the copy's fields.
             kx::message copy(m);
             copy.editString(NAME).append("!");
             copy.editStringArray(TAGS).push_back("copied");
             copy.removeArray(BLOBS);
             m = copy;
         }},
        {"merge into a default message",
         [](kx::message& m) {
             kx::message fresh;
             fresh.merge(m);
             m = fresh;
             // Set after the merge, so the write lands on a field that the merge brought in from
             // m.
             m.setString(NAME, "after");
         }},
        {"parse more fields into it",
         [](kx::message& m) {
             // Parsing into a message that already has fields merges, and a later duplicate wins:
             // NAME and TAGS are replaced and u32 key 100 is added.
             kx::message more;
             more.setString(NAME, "parsed again");
             more.setStringArray(TAGS, {"p", "q"});
             more.setU32(kx::u32_id(100), 1);
             vector<unsigned char> bytes;
             more.flatten(bytes);
             ASSERT_TRUE(m.unflatten(bytes.data(), bytes.size()));
         }},
    };
    // Flattened once; each case parses its own fresh copy and builds its own fresh message, so no
    // case sees another's writes.
    vector<unsigned char> bytes;
    ASSERT_TRUE(everyKind().flatten(bytes));
    for (Write const& w : writes) {
        kx::message parsed(bytes);
        kx::message built = everyKind();
        w.apply(parsed);
        w.apply(built);
        expectSame(parsed, built, w.name);
    }
}

TEST(ParsedMessage, ReferencesToUntouchedFieldsOutliveOtherWrites) {
    vector<unsigned char> bytes;
    ASSERT_TRUE(everyKind().flatten(bytes));
    kx::message m(bytes);
    // References taken before the writes to other fields below, one of which adds u32 key 50.
    string const& name = m.getStringRef(NAME);
    vector<string> const& tags = m.getStringArrayRef(TAGS);
    m.setString(DESCR, "written");
    m.editU32Array(PORTS).push_back(1);
    m.removeValue(MAC);
    m.setU32(kx::u32_id(50), 1);
    // Both references still read the parsed values after those writes.
    EXPECT_EQ(text("ether1-uplink"), name);
    ASSERT_EQ(3u, tags.size());
    EXPECT_EQ(text("bridge-local"), tags[2]);
}

// The parse pushes each field to the front of its list, as the setters do;
// a copy of either reverses the lists once more.
TEST(ParsedMessage, ACopyHoldsTheListsInReverseAsACopyOfABuiltMessageDoes) {
    // Values are set NAME then DESCR, and arrays BLOBS then PORTS.
    kx::message built;
    built.setString(NAME, "1");
    built.setRawArray(BLOBS, {{1}});
    built.setString(DESCR, "2");
    built.setU32Array(PORTS, {3});
    built.setU32(kx::SYS_CMD, 4);
    std::vector<unsigned int> const inBuilt = wireKeys(flat(built));
    // The u32 comes first, then the values, then the arrays; each list is newest first, so DESCR
    // precedes NAME and PORTS precedes BLOBS.
    EXPECT_EQ((std::vector<unsigned int>{kx::SYS_CMD, DESCR, NAME, PORTS, BLOBS}), inBuilt);
    kx::message parsed(sysBytes(flat(built)));
    std::vector<unsigned int> const inParse = wireKeys(flat(parsed));
    // The parse reads DESCR, then NAME, pushing each to the front, so NAME comes out first again;
    // the arrays do the same.
    EXPECT_EQ((std::vector<unsigned int>{kx::SYS_CMD, NAME, DESCR, BLOBS, PORTS}), inParse);
    kx::message builtCopy(built), parsedCopy(parsed);
    EXPECT_EQ(inParse, wireKeys(flat(builtCopy)));
    EXPECT_EQ(inBuilt, wireKeys(flat(parsedCopy)));
    // parsedCopy owns its fields, so copying it shares its body, unlike copying the parsed message
    // itself.
    EXPECT_TRUE(kx::message(parsedCopy).sharesBody(parsedCopy)) << "a copy is shareable";
    // Equality holds even though the two hold their lists in opposite order.
    EXPECT_EQ(parsed, parsedCopy);
}

TEST(ParsedMessage, CopiesAndAssignmentsOwnTheirFields) {
    vector<unsigned char> bytes;
    ASSERT_TRUE(everyKind().flatten(bytes));
    kx::message copy;
    {
        kx::message parsed(bytes);
        copy = parsed; // unshareable: a private copy at once
        // copy is an ordinary message now, so a further copy shares its body.
        kx::message shared(copy);
        EXPECT_TRUE(shared.sharesBody(copy));
    }
    // The parsed message and the shared copy are gone by now, yet copy still holds every field.
    EXPECT_EQ(everyKind(), copy);
    copy.editString(NAME).append("!");
    EXPECT_EQ(text("ether1-uplink!"), copy.getString(NAME));
    kx::message assigned;
    // Assigning bytes parses them.
    assigned = bytes;
    assigned = bytes; // the first parse's body and arena go
    EXPECT_EQ(everyKind(), assigned);
}

// The older form appends array records to an array the message already has,
// whether the setters or an earlier parse made it.
TEST(ParsedMessage, OlderFormRecordsAppendToBuiltAndParsedArrays) {
    kx::message built;
    // Two items already present before any older-form records arrive.
    built.setStringArray(kx::string_array_id(0xfe001c), {"one", "two"});
    // One item is a count of 1: a plain string; two records append.
    Bytes const two = hex("0200"
                          "03 1C000001 0200 0000 0300 6869 00 0000"
                          "03 1C000001 0200 0000 0100 78 0100 79");
    // Each parse of these bytes appends four items: a three-byte item and an empty one from the
    // first record, then two one-byte items from the second.
    ASSERT_TRUE(parse(built, two));
    kx::message parsed;
    ASSERT_TRUE(parse(parsed, two));
    ASSERT_TRUE(parse(parsed, two));
    vector<string> b = built.getStringArray(kx::string_array_id(0xfe001c));
    vector<string> p = parsed.getStringArray(kx::string_array_id(0xfe001c));
    // Two set plus four parsed make six; two parses into an empty message make eight.
    ASSERT_EQ(6u, b.size());
    ASSERT_EQ(8u, p.size());
    EXPECT_EQ(text("one"), b[0]);
    EXPECT_EQ(3u, b[2].length()); // array items keep the terminator
    EXPECT_EQ(text("y"), b[5]);
    EXPECT_EQ(text("y"), p[7]);
}

} // namespace
