// kx::message: copy-on-write sharing, the bool and u32 tables, the value and
// array lists, removal, merge and comparison.
#include "base/message.h"
#include "message_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace msgtest;

namespace {

kx::u32_id u32Key(unsigned int id) {
    return kx::u32_id(0xfe0000 | id);
}

// A default message and a copy of it share one empty body; writing to the copy must give it its
// own body, so the original still holds nothing.
TEST(Message, DefaultMessagesShareTheEmptyBodyUntilWritten) {
    kx::message a;
    kx::message b(a);
    EXPECT_TRUE(a.sharesBody(b));
    EXPECT_TRUE(a.sharesBody(kx::message()));
    b.setU32(kx::SYS_CMD, 7);
    EXPECT_FALSE(a.hasU32(kx::SYS_CMD));
    // The original flattens to the bare two-byte header, which shows that the setU32 on b never
    // reached the shared body.
    EXPECT_EQ(Bytes({0x4D, 0x32}), flat(a));
    EXPECT_EQ(7u, b.getU32(kx::SYS_CMD));
    EXPECT_TRUE(kx::message() == kx::message());
}

// Copy-on-write: the copy shares the body until its first write, and only the writer gets a new
// body.
TEST(Message, CopiesShareUntilOneWrites) {
    kx::message a;
    a.setString(kx::SYS_ERRSTR, "x");
    kx::message b = a;
    EXPECT_TRUE(a.sharesBody(b));
    b.setString(kx::SYS_ERRSTR, "y");
    // The write to b detached it, so a still reads "x" from the old body.
    EXPECT_FALSE(a.sharesBody(b));
    EXPECT_EQ(text("x"), a.getString(kx::SYS_ERRSTR));
    EXPECT_EQ(text("y"), b.getString(kx::SYS_ERRSTR));
}

// editU32 hands out a reference into the body, which leaves that body unshareable. Copies made by
// the constructor and by assignment must then take private bodies, or a later write through the
// reference would show in them.
TEST(Message, ACopyOfAnEditedBodyIsPrivateSoLaterEditsStayHome) {
    kx::message a;
    unsigned int& cmd = a.editU32(kx::SYS_CMD);
    cmd = 1;
    kx::message b(a);
    EXPECT_FALSE(a.sharesBody(b));
    // cmd still points into a's body, so only a sees 2 and b keeps the 1 it copied.
    cmd = 2; // through the reference handed out before the copy
    EXPECT_EQ(2u, a.getU32(kx::SYS_CMD));
    EXPECT_EQ(1u, b.getU32(kx::SYS_CMD));

    kx::message c;
    c = a;
    // Assignment keeps the same rule as the copy constructor.
    EXPECT_FALSE(c.sharesBody(a));
    // The private copy starts shareable again.
    kx::message d(b);
    // b's body was copied and nothing has handed out a reference into it since, so a copy of b
    // shares it again.
    EXPECT_TRUE(d.sharesBody(b));
}

// Self-assignment through an alias must not drop the body before reading from it; the text written
// through editString survives.
TEST(Message, SelfAssignmentKeepsTheBody) {
    kx::message a;
    a.editString(kx::SYS_ERRSTR) = "kept";
    kx::message& alias = a;
    a = alias;
    EXPECT_EQ(text("kept"), a.getString(kx::SYS_ERRSTR));
}

// setU32 writes a value without handing out a reference, so copies still share. After setU32Array,
// a copy gets a body of its own.
TEST(Message, SetterDoesNotMakeTheBodyUnshareableButArraySetterDoes) {
    kx::message a;
    a.setU32(kx::SYS_CMD, 1);
    EXPECT_TRUE(kx::message(a).sharesBody(a));
    a.setU32Array(kx::SYS_TO, vector<unsigned int>{1, 2});
    EXPECT_FALSE(kx::message(a).sharesBody(a));
}

// Two bools go into a table. Removing both leaves a message equal to a default one. Bools set
// after the table exists go into that table, and flatten writes them in slot order.
TEST(Message, TwoBoolsMoveIntoATable) {
    kx::bool_id A(0xfe0001), B(0xfe0002);
    kx::message m;
    m.setBool(A, true);
    m.setBool(B, false);
    EXPECT_TRUE(m.hasBool(A));
    EXPECT_TRUE(m.hasBool(B));
    EXPECT_TRUE(m.getBool(A));
    EXPECT_FALSE(m.getBool(B, true));
    m.removeBool(A);
    m.removeBool(B);
    EXPECT_FALSE(m.hasBool(A));
    EXPECT_FALSE(m.hasBool(B));
    // Comparison does not count the emptied table, so the message equals a fresh one.
    EXPECT_EQ(kx::message(), m);
    // A third bool after the table exists still lands in the table.
    m.setBool(A, true);
    m.setBool(kx::bool_id(0xfe0003), true);
    EXPECT_TRUE(m.getBool(A));
    // Slot order: 0x00fe0003 is home at 1, 0x00fe0001 at 10.
    EXPECT_EQ(hex("4D32 0300FE01 0100FE01"), flat(m));
}

// A u32 and a string with the same number 0xff0005 are separate fields; each type has its own
// store.
TEST(Message, SameIdWithDifferentTypesAreDifferentFields) {
    kx::message m;
    m.setU32(kx::u32_id(0xff0005), 9);
    m.setBool(kx::SYS_REPLYEXP, true);
    m.setString(kx::string_id(0xff0005), "s");
    EXPECT_EQ(9u, m.getU32(kx::u32_id(0xff0005)));
    EXPECT_TRUE(m.getBool(kx::SYS_REPLYEXP));
    EXPECT_EQ(text("s"), m.getString(kx::string_id(0xff0005)));
    // Removing by a u32 id touches only the u32 store, so the string with the same number and the
    // bool both stay.
    m.removeU32(kx::u32_id(0xff0005));
    EXPECT_TRUE(m.hasBool(kx::SYS_REPLYEXP));
    EXPECT_TRUE(m.hasValue(kx::string_id(0xff0005)));
}

// The u32 table's slot order is the order flatten writes: it shows where the
// table grows and which slots it reuses.
std::vector<unsigned int> u32Order(kx::message const& m) {
    // For a message holding only u32 fields, the keys that wireKeys reads are in the table's slot
    // order.
    return wireKeys(flat(m));
}

// Orders keys by key % capacity, their home slot in a table of that size. This predicts flatten
// order only when no two keys share a slot. With 0xfe0000 % 11 == 9, key 0xfe0001 lands at (9 + 1)
// % 11 = 10.
std::vector<unsigned int> sortedBySlot(std::vector<unsigned int> keys, unsigned int capacity) {
    std::sort(keys.begin(), keys.end(),
              [capacity](unsigned int a, unsigned int b) { return a % capacity < b % capacity; });
    return keys;
}

// Five keys sit in the 11-slot order. Rewriting an existing key while the table holds five still
// grows it to the 22-slot order. Adding a sixth key also ends in the 22-slot order.
TEST(Message, U32TableGrowsBeforeTheSixthEntryAndOnReinsertAtFive) {
    // Keys whose home slots differ both modulo 11 and modulo 22, and whose
    // order differs between the two.
    std::vector<unsigned int> keys;
    for (unsigned int id : {1, 4, 7, 10, 13, 16})
        keys.push_back(u32Key(id));
    std::vector<unsigned int> five(keys.begin(), keys.begin() + 5);
    // Guard: the test proves growth only if the two orders differ. Modulo 11 the ids come out as
    // 13, 4, 7, 10, 1 (slots 0, 2, 5, 8, 10). Modulo 22 they come out as 4, 7, 10, 13, 1 (slots 2,
    // 5, 8, 11, 21).
    ASSERT_NE(sortedBySlot(five, 11), sortedBySlot(five, 22));

    kx::message m;
    for (unsigned int k : five)
        m.setU32(kx::u32_id(k), 1000);
    EXPECT_EQ(sortedBySlot(five, 11), u32Order(m));

    // again shares m's body, so the write detaches it first; m keeps its 11-slot order for the
    // next step.
    kx::message again = m;
    again.setU32(kx::u32_id(five[0]), 1001); // present, but the table holds five
    EXPECT_EQ(sortedBySlot(five, 22), u32Order(again));

    // The sixth key forces growth. After the rehash every value must still be found.
    m.setU32(kx::u32_id(keys[5]), 1000);
    EXPECT_EQ(sortedBySlot(keys, 22), u32Order(m));
    for (unsigned int k : keys)
        EXPECT_EQ(1000u, m.getU32(kx::u32_id(k)));
}

// a, b and c differ by multiples of 11, so they share a home slot modulo 11. Removing a leaves a
// marker that lookups probe past, so b is still found; c then takes a's freed slot.
TEST(Message, RemovedU32SlotIsReusedByALaterProbe) {
    unsigned int a = u32Key(0x11), b = a + 11, c = a + 22; // all at home slot 0
    kx::message m;
    m.setU32(kx::u32_id(a), 1);
    m.setU32(kx::u32_id(b), 2);
    m.removeU32(kx::u32_id(a));
    EXPECT_EQ(2u, m.getU32(kx::u32_id(b))); // found past the deleted slot
    m.setU32(kx::u32_id(c), 3);
    // c sits in the slot a held, ahead of b, so flatten writes c first.
    EXPECT_EQ((std::vector<unsigned int>{c, b}), u32Order(m));
    EXPECT_FALSE(m.hasU32(kx::u32_id(a)));
}

TEST(Message, GettersGiveDefaultsForAbsentFields) {
    kx::message m;
    EXPECT_EQ(42u, m.getU32(kx::SYS_CMD, 42));
    EXPECT_EQ(0u, m.getU32(kx::SYS_CMD));
    EXPECT_EQ(5ull, m.getU64(kx::u64_id(1), 5));
    EXPECT_EQ(kx::addr6(), m.getAddr6(kx::addr6_id(1)));
    kx::addr6 def(0x0100007fu);
    EXPECT_EQ(def, m.getAddr6(kx::addr6_id(1), def));
    EXPECT_EQ(text("d"), m.getString(kx::SYS_ERRSTR, "d"));
    EXPECT_TRUE(m.getString(kx::SYS_ERRSTR).empty());
    // For an absent bool, the reference getter reads false.
    EXPECT_FALSE(m.getBoolRef(kx::SYS_REPLYEXP));
    EXPECT_EQ(0u, m.countU32Array(kx::SYS_TO));
    EXPECT_EQ(0u, m.getStringArrayRef(kx::string_array_id(1)).size());
}

// Each value and array type is set and read back through its own accessors. Then the whole message
// goes through flatten and the byte constructor.
TEST(Message, EveryValueAndArrayTypeRoundTripsThroughItsAccessors) {
    kx::message m;
    kx::addr6 a6;
    a6.bytes[0] = 0x20;
    a6.bytes[15] = 1;
    vector<unsigned char> raw{1, 2, 3};
    m.setU64(kx::u64_id(1), 0x0123456789abcdefull);
    m.setAddr6(kx::addr6_id(2), a6);
    m.setRaw(kx::raw_id(3), raw);
    kx::message inner;
    inner.setU32(kx::SYS_CMD, 4);
    m.setMessage(kx::message_id(4), inner);
    m.setBoolArray(kx::bool_array_id(5), vector<bool>{true, false});
    m.setU64Array(kx::u64_array_id(6), vector<unsigned long long>{1, 2, 3});
    m.setAddr6Array(kx::addr6_array_id(7), vector<kx::addr6>{a6});
    m.setStringArray(kx::string_array_id(8), vector<string>{"p", "q"});
    m.setRawArray(kx::raw_array_id(9), vector<vector<unsigned char>>{raw, raw});
    unsigned int hops[] = {3, 4, 5};
    m.setU32Array(kx::SYS_FROM, hops, 3);

    EXPECT_EQ(0x0123456789abcdefull, m.getU64Ref(kx::u64_id(1)));
    EXPECT_EQ(a6, m.getAddr6Ref(kx::addr6_id(2)));
    EXPECT_EQ(raw, m.getRaw(kx::raw_id(3)));
    // getMessage's result is turned back into a message before the comparison.
    EXPECT_EQ(inner, kx::message(m.getMessage(kx::message_id(4))));
    EXPECT_EQ(2u, m.countBoolArray(kx::bool_array_id(5)));
    EXPECT_FALSE(m.getBoolArray(kx::bool_array_id(5))[1]);
    EXPECT_EQ(3u, m.countU64Array(kx::u64_array_id(6)));
    EXPECT_EQ(1u, m.countAddr6Array(kx::addr6_array_id(7)));
    EXPECT_EQ(text("q"), m.getStringArray(kx::string_array_id(8))[1]);
    EXPECT_EQ(2u, m.countRawArray(kx::raw_array_id(9)));
    // The array stored under SYS_FROM is read back through a be32 array id with the number
    // 0xff0002, and it gives the same three values.
    EXPECT_EQ((std::vector<unsigned int>{3, 4, 5}),
              stdv(m.getBe32Array(kx::be32_array_id(0xff0002))));
    // A shorter array through the pointer form leaves no stale items.
    m.setU32Array(kx::SYS_FROM, hops, 1);
    EXPECT_EQ(1u, m.countU32Array(kx::SYS_FROM));

    // Flattening and rebuilding from the bytes gives an equal message, so every type here survives
    // the wire form.
    EXPECT_EQ(m, kx::message(sysBytes(flat(m))));
}

// Each new string goes to the front of its list. Detaching a copy rebuilds the lists in reverse,
// and flatten shows the new order.
TEST(Message, ADetachedCopyHoldsItsListsInReverse) {
    kx::string_id first(1), second(2);
    kx::message a;
    a.setString(first, "1");
    a.setString(second, "2"); // pushed at the front: written first
    EXPECT_EQ((std::vector<unsigned int>{second, first}), wireKeys(flat(a)));
    kx::message b = a;
    b.setU32(kx::SYS_CMD, 1); // detaches b
    std::vector<unsigned int> keys = wireKeys(flat(b));
    // After detaching, b writes first before second, the reverse of a. Equality ignores order, so
    // the two still compare equal elsewhere.
    EXPECT_EQ((std::vector<unsigned int>{kx::SYS_CMD, first, second}), keys);
}

// removeMatching takes a value and a mask. The mask 0x00ff0000 with the same value takes the SYS
// fields out of the bool, u32, string and array stores, and the STD fields stay.
TEST(Message, RemoveMatchingClearsEveryStore) {
    kx::message m;
    m.setBool(kx::SYS_REPLYEXP, true);
    m.setBool(kx::STD_FINISHED, true);
    m.setU32(kx::SYS_CMD, 1);
    m.setU32(kx::STD_ID, 2);
    m.setString(kx::SYS_ERRSTR, "e");
    m.setU32Array(kx::SYS_TO, vector<unsigned int>{1});
    m.setMessageArray(kx::STD_OBJS, vector<vector<unsigned char>>{});
    m.removeMatching(0x00ff0000, 0x00ff0000); // the SYS namespace
    kx::message expected;
    expected.setBool(kx::STD_FINISHED, true);
    expected.setU32(kx::STD_ID, 2);
    expected.setMessageArray(kx::STD_OBJS, vector<vector<unsigned char>>{});
    EXPECT_EQ(expected, m);

    kx::message single;
    single.setBool(kx::SYS_REPLYEXP, true);
    // A full mask with one field's key takes out just that field, which leaves a message equal to
    // a default one.
    single.removeMatching(kx::SYS_REPLYEXP, 0xFFFFFFFF);
    EXPECT_EQ(kx::message(), single);
    kx::message empty;
    empty.removeMatching(0, 0);
    // With nothing to remove, the empty message keeps the shared empty body and is not detached.
    EXPECT_TRUE(empty.sharesBody(kx::message()));
}

// Merge overwrites fields that have the same key, adds fields the base lacks, and replaces a whole
// array instead of joining it. Fields only in the base, such as SYS_REQID, stay.
TEST(Message, MergeReplacesSameKeysAndWholeArrays) {
    kx::message base;
    base.setBool(kx::SYS_REPLYEXP, false);
    base.setU32(kx::SYS_CMD, 1);
    base.setU32(kx::SYS_REQID, 5);
    base.setString(kx::SYS_ERRSTR, "old");
    base.setU32Array(kx::SYS_TO, vector<unsigned int>{1, 2, 3});

    kx::message other;
    other.setBool(kx::SYS_REPLYEXP, true);
    other.setBool(kx::STD_FINISHED, true);
    other.setU32(kx::SYS_CMD, 2);
    other.setString(kx::SYS_ERRSTR, "new");
    other.setU32Array(kx::SYS_TO, vector<unsigned int>{9});

    base.merge(other);
    EXPECT_TRUE(base.getBool(kx::SYS_REPLYEXP));
    EXPECT_TRUE(base.getBool(kx::STD_FINISHED));
    EXPECT_EQ(2u, base.getU32(kx::SYS_CMD));
    EXPECT_EQ(5u, base.getU32(kx::SYS_REQID));
    EXPECT_EQ(text("new"), base.getString(kx::SYS_ERRSTR));
    EXPECT_EQ(std::vector<unsigned int>{9}, stdv(base.getU32Array(kx::SYS_TO)));
    // After the merge, base holds every field of other with equal values.
    EXPECT_TRUE(base.contains(other));

    kx::message fresh;
    fresh.merge(other);
    EXPECT_EQ(other, fresh);
    kx::message shareable;
    shareable.setU32(kx::SYS_CMD, 3);
    kx::message fresh2;
    fresh2.merge(shareable);
    EXPECT_TRUE(fresh2.sharesBody(shareable)); // merge into a default message assigns
    kx::message before = base;
    // Merging an empty message changes nothing.
    base.merge(kx::message());
    EXPECT_EQ(before, base);
}

// Equality compares contents regardless of insertion order. contains accepts extra fields in the
// receiver but not in the argument.
TEST(Message, EqualityIgnoresInsertionOrderAndContainsAllowsMore) {
    kx::message a, b;
    a.setU32(kx::SYS_CMD, 1);
    a.setString(kx::SYS_ERRSTR, "e");
    a.setBool(kx::SYS_REPLYEXP, true);
    b.setBool(kx::SYS_REPLYEXP, true);
    b.setString(kx::SYS_ERRSTR, "e");
    b.setU32(kx::SYS_CMD, 1);
    EXPECT_EQ(a, b);

    b.setU32(kx::SYS_REQID, 3);
    EXPECT_NE(a, b);
    EXPECT_TRUE(b.contains(a));
    EXPECT_FALSE(a.contains(b));

    // Each change is applied to its own copy of a and must break equality with a. Even an empty
    // array created by editU32Array counts as an extra field.
    struct Change {
        char const* what;
        void (*apply)(kx::message&);
    } const changes[] = {
        {"bool value", [](kx::message& m) { m.setBool(kx::SYS_REPLYEXP, false); }},
        {"u32 value", [](kx::message& m) { m.setU32(kx::SYS_CMD, 2); }},
        {"string bytes", [](kx::message& m) { m.setString(kx::SYS_ERRSTR, "f"); }},
        {"string length", [](kx::message& m) { m.setString(kx::SYS_ERRSTR, "ee"); }},
        {"extra array", [](kx::message& m) { m.editU32Array(kx::SYS_TO); }},
        {"extra value", [](kx::message& m) { m.setU64(kx::u64_id(1), 0); }},
        {"removed bool", [](kx::message& m) { m.removeBool(kx::SYS_REPLYEXP); }},
    };
    for (auto const& c : changes) {
        kx::message changed = a;
        c.apply(changed);
        EXPECT_NE(a, changed) << c.what;
    }
}

} // namespace
