// Field descriptors: the shared generic types, the byte strings of each kind
// of type, the pair form, and the reference counting of types.
#include "base/member.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

// The length is used, so embedded zero bytes are kept.
std::string bytesOf(string const& s) {
    return std::string(s.data(), s.length());
}
string sys(std::string const& s) {
    // The size is passed explicitly, so zero bytes inside the text survive the conversion.
    return string(s.data(), (unsigned int)s.size());
}

TEST(Member, GenericTypesAreSharedPerSize) {
    // Asking twice for the same size must give the same shared type, for sizes from 0 up and on
    // both sides of 32; the checks below show that neighbouring sizes get different types.
    for (unsigned int size : {0u, 4u, 31u, 32u, 100u, 33u}) {
        member_type* t = mbr_type_generic(size);
        EXPECT_EQ(t, mbr_type_generic(size)) << size;
        EXPECT_EQ(size, t->size);
    }
    EXPECT_NE(mbr_type_generic(31), mbr_type_generic(32));
    EXPECT_NE(mbr_type_generic(32), mbr_type_generic(33));
}

TEST(Member, GenericLoadTakesOnlyTheExactLength) {
    member_type* t = mbr_type_generic(4);
    unsigned char field[4] = {9, 9, 9, 9};
    // A generic type loads only input of exactly its size: 3 and 5 bytes leave the field as it
    // was, while 4 bytes with a zero inside are copied whole.
    t->load(t, field, sys("abc"));
    EXPECT_EQ(9, field[0]);
    t->load(t, field, sys("abcde"));
    EXPECT_EQ(9, field[0]);
    t->load(t, field, sys(std::string("a\0cd", 4)));
    EXPECT_EQ(std::string("a\0cd", 4), bytesOf(t->save(t, field)));
}

struct Record {
    unsigned int number;
    string text;
    vector<unsigned char> raw;
    vector<unsigned int> items;
    vector<unsigned long long> bigItems;
    unsigned int pair[2];
    vector<string> texts;
};

TEST(Member, EachStaticTypeSavesAndLoadsItsField) {
    Record r;
    r.number = 0x01020304;
    r.text = "hello";
    r.raw = vector<unsigned char>{0, 1, 2};
    r.items = vector<unsigned int>{1, 0x0a0b0c0d};
    r.bigItems = vector<unsigned long long>{0x0102030405060708ull};
    r.pair[0] = 1;
    r.pair[1] = 2;
    r.texts = vector<string>{"ab", "", "c"};

    // Each expected string is a saved form. The generic number is expected as its bytes 04 03 02
    // 01. String and Raw save their bytes as they are. Array and BigArray save 4- or 8-byte items
    // low byte first, with no count. NumberPair uses the pair form: a 2-byte length 4, then 1,
    // then the rest, 2. StringArray puts a 2-byte length before each entry, giving 2+2+2+0+2+1 = 9
    // bytes.
    struct Case {
        member_type* type;
        size_t offset;
        std::string saved;
    } const cases[] = {
        {mbr_type_generic(4), offsetof(Record, number), std::string("\x04\x03\x02\x01", 4)},
        {mbr_type_string(), offsetof(Record, text), "hello"},
        {mbr_type_Raw(), offsetof(Record, raw), std::string("\0\1\2", 3)},
        {mbr_type_Array(), offsetof(Record, items), std::string("\1\0\0\0\x0d\x0c\x0b\x0a", 8)},
        {mbr_type_BigArray(), offsetof(Record, bigItems),
         std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8)},
        {mbr_type_NumberPair(), offsetof(Record, pair),
         std::string("\x04\x00\x01\x00\x00\x00\x02\x00\x00\x00", 10)},
        {mbr_type_StringArray(), offsetof(Record, texts),
         std::string("\x02\x00"
                     "ab"
                     "\x00\x00"
                     "\x01\x00"
                     "c",
                     9)},
    };
    for (auto const& c : cases) {
        // init takes a reference on the case's type, and destroy gives it back at the end of each
        // pass.
        member m;
        init(m, (unsigned int)c.offset, c.type);
        string saved = saveMember(m, &r);
        EXPECT_EQ(c.saved, bytesOf(saved)) << c.offset;
        // The copy starts with other values, items 7,7,7 among them, so a load that appended or
        // kept old data would save differently from the original.
        Record copy;
        copy.number = 0;
        copy.pair[0] = copy.pair[1] = 0;
        copy.items = vector<unsigned int>{7, 7, 7};
        loadMember(m, &copy, saved);
        EXPECT_EQ(c.saved, bytesOf(saveMember(m, &copy))) << c.offset;
        destroy(m);
    }
}

TEST(Member, ArrayLoadIgnoresARemainder) {
    vector<unsigned int> items;
    // Six bytes hold one whole 4-byte item; the 2 bytes left over are dropped rather than read as
    // part of an item.
    mbr_type_Array()->load(mbr_type_Array(), &items, sys(std::string("\1\0\0\0\2\0", 6)));
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(1u, items[0]);
}

TEST(Member, StringArrayLoadStopsAtACutEntry) {
    vector<string> texts{"old"};
    member_type* t = mbr_type_StringArray();
    // The first entry, of length 1, is a. The second claims 5 bytes but only 2 remain, so loading
    // stops there. The old entry is gone, so load replaces the contents rather than appending to
    // them.
    t->load(t, &texts,
            sys(std::string("\x01\x00"
                            "a"
                            "\x05\x00"
                            "bc",
                            7)));
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(std::string("a"), std::string(texts[0].c_str()));
}

TEST(Member, NumberPairPadsShortParts) {
    unsigned int pair[2] = {9, 9};
    member_type* t = mbr_type_NumberPair();
    // The prefix 01 00 gives a one byte, 05, and b gets the rest, 07. Each short part is padded
    // with zero bytes to a full number, so they read as 5 and 7.
    t->load(t, pair, sys(std::string("\x01\x00\x05\x07", 4))); // a = 05, b = 07
    EXPECT_EQ(5u, pair[0]);
    EXPECT_EQ(7u, pair[1]);
    t->load(t, pair, sys("")); // no prefix: a is empty, b is empty
    EXPECT_EQ(0u, pair[0]);
    EXPECT_EQ(0u, pair[1]);
}

TEST(Member, SplittingThePairForm) {
    struct Case {
        std::string in, a, b;
    } const cases[] = {
        {std::string("\x02\x00"
                     "abcd",
                     6),
         "ab", "cd"},
        {std::string("\x00\x00"
                     "xy",
                     4),
         "", "xy"},
        {std::string("\x02\x00", 2), std::string("\x02\x00", 2), ""}, // only the prefix
        {std::string("\x09\x00"
                     "abc",
                     5),
         std::string("\x09\x00"
                     "abc",
                     5),
         ""}, // past the end
        {std::string("\x03\x00"
                     "abc",
                     5),
         "abc", ""},
        {"", "", ""},
    };
    // A valid prefix splits the rest at that length. When only the prefix is present, or it claims
    // more bytes than follow, the whole input goes to a and b is empty; an empty input empties
    // both. The junk starting values show that both outputs are overwritten in every case.
    for (auto const& c : cases) {
        string a("junk"), b("junk");
        splitPair(sys(c.in), a, b);
        EXPECT_EQ(c.a, bytesOf(a));
        EXPECT_EQ(c.b, bytesOf(b));
    }
    // joinPair writes the first part's length, 2, as two bytes with the low byte first, and then
    // both parts.
    EXPECT_EQ(std::string("\x02\x00"
                          "abc",
                          5),
              bytesOf(joinPair("ab", "c")));
}

TEST(Member, PairAndTripleOverRecordFields) {
    struct Three {
        unsigned int a;
        string b;
        unsigned short c;
    } r{0x11223344, "xy", 0x5566};
    member ma, mb, mc;
    init(ma, offsetof(Three, a), mbr_type_generic(4));
    init(mb, offsetof(Three, b), mbr_type_string());
    init(mc, offsetof(Three, c), mbr_type_generic(2));
    // The triple is a pair whose second part is itself a pair of b and c, and it sits at offset 0
    // of the record. Its saved form is the length 4, a's bytes 44 33 22 11, then the inner pair 02
    // 00 xy followed by c's bytes 66 55, for 12 bytes in all.
    member triple = mbr_type_triple(ma, mb, mc);
    EXPECT_EQ(0u, triple.offset);
    string saved = saveMember(triple, &r);
    EXPECT_EQ(std::string("\x04\x00\x44\x33\x22\x11\x02\x00xy\x66\x55", 12), bytesOf(saved));

    Three back{0, "", 0};
    loadMember(triple, &back, saved);
    EXPECT_EQ(r.a, back.a);
    EXPECT_EQ(bytesOf(r.b), bytesOf(back.b));
    EXPECT_EQ(r.c, back.c);
    destroy(triple); // frees both pair types; the sanitizer checks the rest
    // The three field members hold their own references, so each is released separately.
    destroy(ma);
    destroy(mb);
    destroy(mc);
}

TEST(Member, TypeCountsAcrossInitAssignAndDestroy) {
    member ma, mb;
    init(ma, 0, mbr_type_generic(4));
    init(mb, 4, mbr_type_string());
    member pair = mbr_type_pair(ma, mb);
    member_type* type = pair.type;
    // A new pair type starts with one reference, which is held by pair.
    EXPECT_EQ(1, type->refCount);

    member copy;
    // Copying a member shares its type and adds one reference.
    init(copy, pair);
    EXPECT_EQ(2, type->refCount);
    assign(copy, copy); // self-assignment keeps it alive
    EXPECT_EQ(2, type->refCount);
    EXPECT_EQ(type, copy.type);
    // Assigning mb drops the reference to the pair type and takes mb's type together with its
    // offset of 4.
    assign(copy, mb);
    EXPECT_EQ(1, type->refCount);
    EXPECT_EQ(4u, copy.offset);
    destroy(copy);
    destroy(pair); // the last reference frees the pair type

    member none;
    init(none);
    // init with nothing leaves the member without a type.
    EXPECT_EQ(nullptr, none.type);
    destroy(none); // releasing null does nothing

    // A static type survives its count reaching zero.
    member_type* s = mbr_type_Raw();
    // Whatever count the static type holds is released in full and then given back afterwards, so
    // other tests still find the count as it was.
    int before = s->refCount;
    for (int i = 0; i < before; ++i)
        release(s);
    EXPECT_EQ(0, s->refCount);
    // The same static object is still returned after its count has reached zero.
    EXPECT_EQ(s, mbr_type_Raw());
    for (int i = 0; i < before; ++i)
        addRef(s);
    destroy(ma);
    destroy(mb);
}

} // namespace
