// Packers and their field kinds: the load and save lists, each kind's rule in
// both directions with absent keys, masks, scales, defaults, optional fields
// and SYS_UNSET, pairs, bits, ranges, networks and address values.
#include "base/keys.h"
#include "base/member.h"
#include "base/message.h"
#include "data/field_kinds.h"
#include "data/field_values.h"
#include "data/packer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One member for each field kind under test; flag, flag2 and flag3 are separate bytes so three
// mask fields can share one key.
struct Record {
    unsigned char flag = 0;
    unsigned char flag2 = 0;
    unsigned char flag3 = 0;
    unsigned int number = 0;
    unsigned long long big = 0;
    IP6Address addr;
    string text;
    vector<unsigned char> raw;
    NumberPair pair{0, 0};
    vector<unsigned int> numbers;
    vector<unsigned long long> bigs;
    vector<string> strings;
    vector<vector<unsigned char>> raws;
    vector<IP6Address> addrs;
    NumberRangeList ranges;
    RawListPair rawLists;
    vector<Network6> nets;
    AddressValue address;
    ZonedAddress zoned;
    RawPair rawPair;
};

// Never read or written: it exists only so mbr can measure member offsets against a real object.
Record g_layout;

// Turns a pointer to member into a byte offset by subtracting the whole object's address in
// g_layout from the member's, then binds it to the kind's member_type; every Record has the same
// layout, so the member works on any instance.
template <class T> member mbr(T Record::*field, member_type* type) {
    member m;
    unsigned int offset = (unsigned int)(reinterpret_cast<char*>(&(g_layout.*field)) -
                                         reinterpret_cast<char*>(&g_layout));
    init(m, offset, type);
    return m;
}

// The width given to mbr_type_generic is the member's size, 1 for the byte flag here and 4 for
// number below; the death test at the end shows that a mismatched width stops the program.
member flagM() {
    return mbr(&Record::flag, mbr_type_generic(1));
}
member numberM() {
    return mbr(&Record::number, mbr_type_generic(4));
}
member pairM() {
    return mbr(&Record::pair, mbr_type_NumberPair());
}

// A failed parse is recorded as a test failure naming the text, and the address is still returned.
IP6Address ip(char const* text) {
    IP6Address a;
    EXPECT_TRUE(a.parse(text, (unsigned int)strlen(text))) << text;
    return a;
}

// Copies the SYS_UNSET array into std::vector so it can be compared against a braced list.
std::vector<unsigned int> unsetList(kx::message const& m) {
    vector<unsigned int> v = m.getU32Array(kx::SYS_UNSET);
    return std::vector<unsigned int>(v.begin(), v.end());
}

// The same copy for any number list, so EXPECT_EQ can compare and print it.
std::vector<unsigned int> u32s(vector<unsigned int> const& v) {
    return std::vector<unsigned int>(v.begin(), v.end());
}

// One field, held for the test's duration.
struct Field {
    // The Reference holds the created field until the Field leaves scope; operator-> lets tests
    // call f->load and f->save directly.
    explicit Field(IField* f) : field(f) {}
    Reference<IField> field;
    IField* operator->() const { return field.get(); }
};

// Passed where a kind takes an extra key the test does not want, as in the pair, list and network
// kinds below.
kx::bool_id const NO_BOOL(0xFFFFFFFFu);
kx::u32_id const NO_U32(0xFFFFFFFFu);

// add registers a field under a packer key for both load and save, and addLoadOnly for load alone;
// get and set reach one field by that key.
TEST(Packer, LoadListSaveListAndKeyedAccess) {
    Reference<IPacker> packer(createPacker());
    packer->add(1, createU32Element(numberM(), kx::u32_id(0x10)));
    packer->add(2, createStringElement(mbr(&Record::text, mbr_type_string()), kx::string_id(0x11)));
    packer->addLoadOnly(3, createBoolElement(flagM(), kx::bool_id(0x12)));

    Record r;
    r.number = 7;
    r.text = "seven";
    r.flag = 1;
    kx::message out;
    packer->save(out, &r);
    EXPECT_EQ(7u, out.getU32(kx::u32_id(0x10)));
    EXPECT_EQ(string("seven"), out.getString(kx::string_id(0x11)));
    EXPECT_FALSE(out.hasBool(kx::bool_id(0x12))) << "a load-only field is never saved";

    kx::message in;
    in.setU32(kx::u32_id(0x10), 9);
    in.setString(kx::string_id(0x11), "nine");
    in.setBool(kx::bool_id(0x12), false);
    // Load reads every registered field, including the load-only flag, which the false key clears
    // to 0.
    packer->load(in, &r);
    EXPECT_EQ(9u, r.number);
    EXPECT_EQ(string("nine"), r.text);
    EXPECT_EQ(0, r.flag);

    EXPECT_TRUE(packer->has(3));
    EXPECT_FALSE(packer->isSaved(3));
    EXPECT_TRUE(packer->isSaved(1));
    // An unknown key makes get and set return false and leaves the caller's value untouched, as
    // 0xABCD shows; key 1 writes 44 into number.
    unsigned int out4 = 0xABCD;
    EXPECT_FALSE(packer->get(4, &r, &out4));
    EXPECT_EQ(0xABCDu, out4);
    unsigned int value = 44;
    EXPECT_FALSE(packer->set(4, &r, &value));
    EXPECT_TRUE(packer->set(1, &r, &value));
    EXPECT_EQ(44u, r.number);
}

// When two fields share key 1, get answers from the one added first, the u32 number (5), not the
// string.
TEST(Packer, FirstFieldUnderADuplicateKeyWins) {
    Reference<IPacker> packer(createPacker());
    packer->add(1, createU32Element(numberM(), kx::u32_id(0x10)));
    packer->add(1, createStringElement(mbr(&Record::text, mbr_type_string()), kx::string_id(0x11)));
    Record r;
    r.number = 5;
    unsigned int got = 0;
    ASSERT_TRUE(packer->get(1, &r, &got));
    EXPECT_EQ(5u, got);
}

// Single-value kinds: what load makes of a message (the member starts at
// `before`), and what save writes for the member's value.
struct LoadCase {
    char const* name;
    // Builds a fresh field for each row, so no state carries between cases.
    std::function<IField*()> make;
    // Writes the keys the row needs; an empty lambda tests the absent-key rule.
    std::function<void(kx::message&)> fill;
    // Seeded into both flag and number; after is what the member picked by numeric must hold once
    // load returns.
    unsigned int before;
    unsigned int after;
    bool numeric; // the kind reads a number member, else a flag
};

// Flag rows: a nonzero u32 sets a flag (5 gives 1); a mask tests its bits (6 with mask 4 gives 1,
// with mask 1 gives 0, inverted gives 1); a value flag is 1 only when the key equals its value (3
// yes, 4 no); optional and default-false kinds clear on an absent key, while the plain kinds keep
// the member.
TEST(FieldKinds, FlagAndNumberLoads) {
    kx::bool_id b(0x20);
    kx::u32_id u(0x21);
    kx::u32_array_id a(0x22);
    // Number rows: a scale multiplies on load (5 at 1000 gives 5000) and wraps at 32 bits (0x10001
    // times 0x10000 is 0x100010000, kept as 0x10000); a default replaces an absent key with 7;
    // bool true gives 1; an empty array keeps the member; a u32 key formed from a be32 key of the
    // same number reads the plain u32 value 77.
    std::vector<LoadCase> cases = {
        {"bool flag, key false", [=] { return createBoolElement(flagM(), b); },
         [=](kx::message& m) { m.setBool(b, false); }, 1, 0, false},
        {"bool flag, key absent keeps", [=] { return createBoolElement(flagM(), b); },
         [](kx::message&) {}, 1, 1, false},
        {"u32 flag, value 5", [=] { return createBoolElement(flagM(), u); },
         [=](kx::message& m) { m.setU32(u, 5); }, 0, 1, false},
        {"inverted bool, key true", [=] { return createBoolInvElement(flagM(), b); },
         [=](kx::message& m) { m.setBool(b, true); }, 1, 0, false},
        {"inverted bool, absent keeps", [=] { return createBoolInvElement(flagM(), b); },
         [](kx::message&) {}, 1, 1, false},
        {"optional bool, absent is false", [=] { return createOptBoolElement(flagM(), b); },
         [](kx::message&) {}, 1, 0, false},
        {"default-false bool, absent", [=] { return createBoolDefaultElement(flagM(), b); },
         [](kx::message&) {}, 1, 0, false},
        {"mask 4 of 6", [=] { return createBoolElement(flagM(), u, 4); },
         [=](kx::message& m) { m.setU32(u, 6); }, 0, 1, false},
        {"mask 1 of 6", [=] { return createBoolElement(flagM(), u, 1); },
         [=](kx::message& m) { m.setU32(u, 6); }, 1, 0, false},
        {"mask, absent keeps", [=] { return createBoolElement(flagM(), u, 1); },
         [](kx::message&) {}, 1, 1, false},
        {"inverted mask 1 of 6", [=] { return createBoolInvElement(flagM(), u, 1); },
         [=](kx::message& m) { m.setU32(u, 6); }, 0, 1, false},
        {"value 3, key 3", [=] { return createFlagElement(flagM(), u, 3); },
         [=](kx::message& m) { m.setU32(u, 3); }, 0, 1, false},
        {"value 3, key 4", [=] { return createFlagElement(flagM(), u, 3); },
         [=](kx::message& m) { m.setU32(u, 4); }, 1, 0, false},
        {"number, absent keeps", [=] { return createU32Element(numberM(), u); },
         [](kx::message&) {}, 12, 12, true},
        {"number", [=] { return createU32Element(numberM(), u); },
         [=](kx::message& m) { m.setU32(u, 99); }, 12, 99, true},
        {"number default 7, absent", [=] { return createU32DefaultElement(numberM(), u, 7); },
         [](kx::message&) {}, 12, 7, true},
        {"number from bool", [=] { return createU32Element(numberM(), b); },
         [=](kx::message& m) { m.setBool(b, true); }, 0, 1, true},
        {"number from one-item array", [=] { return createU32Element(numberM(), a); },
         [=](kx::message& m) {
             // Only the first item, 8, is taken from the array.
             m.setU32Array(a, vector<unsigned int>{8, 9});
         },
         0, 8, true},
        {"number from empty array keeps", [=] { return createU32Element(numberM(), a); },
         [=](kx::message& m) { m.setU32Array(a, vector<unsigned int>()); }, 3, 3, true},
        {"array default 7, absent", [=] { return createU32DefaultElement(numberM(), a, 7); },
         [](kx::message&) {}, 3, 7, true},
        {"scale 1000", [=] { return createU32Element(numberM(), u, 1000); },
         [=](kx::message& m) { m.setU32(u, 5); }, 0, 5000, true},
        {"scale wraps", [=] { return createU32Element(numberM(), u, 0x10000); },
         [=](kx::message& m) { m.setU32(u, 0x10001); }, 0, 0x10000, true},
        {"be32 key reads the u32 field",
         [=] { return createU32Element(numberM(), kx::u32_id(kx::be32_id(0x21))); },
         [=](kx::message& m) { m.setU32(u, 77); }, 0, 77, true},
    };
    for (LoadCase const& c : cases) {
        Field f(c.make());
        kx::message m;
        c.fill(m);
        Record r;
        // Both members get before, so one table serves flag and number kinds; the byte cast suits
        // the flag rows, whose before is 0 or 1.
        r.flag = (unsigned char)c.before;
        r.number = c.before;
        f->load(m, &r);
        // numeric picks which member the row checks.
        EXPECT_EQ(c.after, c.numeric ? r.number : r.flag) << c.name;
    }
}

struct SaveCase {
    char const* name;
    std::function<IField*()> make;
    // Written into both flag and number before save; check reads with a default of 9 or a contrary
    // bool, so a missing key fails visibly.
    unsigned int member;
    std::function<void(kx::message const&)> check;
};

// Save mirrors load: flag 5 saves u32 1; an inverted flag 0 saves true; a value flag saves 0 or
// its value 3; a scale of 1000 divides 5999 down to 5, dropping the 999; a nonzero number under a
// bool key saves true.
TEST(FieldKinds, FlagAndNumberSaves) {
    kx::bool_id b(0x20);
    kx::u32_id u(0x21);
    std::vector<SaveCase> cases = {
        {"u32 flag true saves 1", [=] { return createBoolElement(flagM(), u); }, 5,
         [=](kx::message const& m) { EXPECT_EQ(1u, m.getU32(u, 9)); }},
        {"inverted bool false saves true", [=] { return createBoolInvElement(flagM(), b); }, 0,
         [=](kx::message const& m) { EXPECT_TRUE(m.getBool(b, false)); }},
        {"value flag false saves 0", [=] { return createFlagElement(flagM(), u, 3); }, 0,
         [=](kx::message const& m) { EXPECT_EQ(0u, m.getU32(u, 9)); }},
        {"value flag true saves the value", [=] { return createFlagElement(flagM(), u, 3); }, 1,
         [=](kx::message const& m) { EXPECT_EQ(3u, m.getU32(u, 9)); }},
        {"scale drops the remainder", [=] { return createU32Element(numberM(), u, 1000); }, 5999,
         [=](kx::message const& m) { EXPECT_EQ(5u, m.getU32(u, 9)); }},
        {"bool number", [=] { return createU32Element(numberM(), b); }, 2,
         [=](kx::message const& m) { EXPECT_TRUE(m.getBool(b, false)); }},
    };
    for (SaveCase const& c : cases) {
        Field f(c.make());
        Record r;
        r.flag = (unsigned char)c.member;
        r.number = c.member;
        kx::message m;
        f->save(m, &r);
        // Labels failures raised inside check with the row's name.
        SCOPED_TRACE(c.name);
        c.check(m);
    }
}

// The three mask fields write to one key: flag (mask 1) is set, flag2 (mask 2) is clear, flag3
// (mask 4) is set, and their saves combine to 1 + 4 = 5.
TEST(FieldKinds, MaskFlagsOnOneKeyOrTheirBits) {
    kx::u32_id u(0x30);
    Field f1(createBoolElement(mbr(&Record::flag, mbr_type_generic(1)), u, 1));
    Field f2(createBoolElement(mbr(&Record::flag2, mbr_type_generic(1)), u, 2));
    Field f4(createBoolElement(mbr(&Record::flag3, mbr_type_generic(1)), u, 4));
    Record r;
    r.flag = 1;
    r.flag2 = 0;
    r.flag3 = 1;
    kx::message m;
    f1->save(m, &r);
    f2->save(m, &r);
    f4->save(m, &r);
    EXPECT_EQ(5u, m.getU32(u));
}

// has() treats a present false as absent. Saving a clear flag removes the key and lists 0x40 under
// SYS_UNSET; a set flag writes true and adds no SYS_UNSET array.
TEST(FieldKinds, OptionalBoolFalseClearsTheKey) {
    kx::bool_id b(0x40);
    Field f(createOptBoolElement(flagM(), b));
    kx::message m;
    m.setBool(b, false);
    EXPECT_FALSE(f->has(m)) << "present but false is not there";
    Record r;
    r.flag = 0;
    f->save(m, &r);
    EXPECT_FALSE(m.hasBool(b));
    EXPECT_EQ(std::vector<unsigned int>{0x40u}, unsetList(m));
    r.flag = 1;
    kx::message m2;
    f->save(m2, &r);
    EXPECT_TRUE(m2.getBool(b, false));
    EXPECT_FALSE(m2.hasArray(kx::SYS_UNSET));
}

// Each unset removes the field's value and appends its formed key to SYS_UNSET in call order,
// after the 0x7 already there; the listed numbers are the formed keys, so they can differ from the
// number the field was created with.
TEST(FieldKinds, UnsetRemovesAndListsTheFormedKey) {
    Field id(createU32Element(numberM(), kx::STD_ID));
    Field flag(createBoolElement(flagM(), kx::bool_id(0x08000050u)));
    Field big(createU64Element(mbr(&Record::big, mbr_type_generic(8)), kx::u64_id(0x51)));
    kx::message m;
    m.setU32(kx::STD_ID, 3);
    m.setBool(kx::bool_id(0x50), true);
    m.setU64(kx::u64_id(0x51), 1);
    m.setU32Array(kx::SYS_UNSET, vector<unsigned int>{0x7});
    id->unset(m);
    flag->unset(m);
    big->unset(m);
    EXPECT_FALSE(m.hasU32(kx::STD_ID));
    EXPECT_FALSE(m.hasBool(kx::bool_id(0x50)));
    EXPECT_FALSE(m.hasValue(kx::u64_id(0x51)));
    EXPECT_EQ((std::vector<unsigned int>{0x7, 0x08FE0001u, 0x50u, 0x10000051u}), unsetList(m));
}

// On an empty message the plain kinds keep 5, "old" and two bytes, while the default kinds reset
// to 42, an empty string and empty raw.
TEST(FieldKinds, BigNumbersStringsAndRawValues) {
    Record r;
    r.big = 5;
    r.text = "old";
    r.raw = vector<unsigned char>{1, 2};
    Field big(createU64Element(mbr(&Record::big, mbr_type_generic(8)), kx::u64_id(0x60)));
    Field bigItem(createU64Element(mbr(&Record::big, mbr_type_generic(8)), kx::u64_array_id(0x61)));
    Field bigDef(
        createU64DefaultElement(mbr(&Record::big, mbr_type_generic(8)), kx::u64_id(0x60), 42));
    Field text(createStringElement(mbr(&Record::text, mbr_type_string()), kx::string_id(0x62)));
    Field textDef(
        createStringDefaultElement(mbr(&Record::text, mbr_type_string()), kx::string_id(0x62)));
    Field raw(createMacElement(mbr(&Record::raw, mbr_type_Raw()), kx::raw_id(0x63)));
    Field rawDef(createMacDefaultElement(mbr(&Record::raw, mbr_type_Raw()), kx::raw_id(0x63)));
    Field addr(createAddr6Element(mbr(&Record::addr, mbr_type_generic(16)), kx::addr6_id(0x64)));

    kx::message empty;
    big->load(empty, &r);
    text->load(empty, &r);
    raw->load(empty, &r);
    EXPECT_EQ(5u, r.big);
    EXPECT_EQ(string("old"), r.text);
    EXPECT_EQ(2u, r.raw.size());
    bigDef->load(empty, &r);
    textDef->load(empty, &r);
    rawDef->load(empty, &r);
    EXPECT_EQ(42u, r.big);
    EXPECT_TRUE(r.text.empty());
    EXPECT_TRUE(r.raw.empty());

    kx::message m;
    // 1 << 40 needs all 64 bits; bigItem takes it from a one-item u64 array.
    m.setU64Array(kx::u64_array_id(0x61), vector<unsigned long long>{1ull << 40});
    m.setString(kx::string_id(0x62), "new");
    m.setRaw(kx::raw_id(0x63), vector<unsigned char>{9, 8, 7});
    m.setAddr6(kx::addr6_id(0x64), ip("fe80::1"));
    bigItem->load(m, &r);
    text->load(m, &r);
    raw->load(m, &r);
    addr->load(m, &r);
    EXPECT_EQ(1ull << 40, r.big);
    EXPECT_EQ(string("new"), r.text);
    EXPECT_EQ(3u, r.raw.size());
    EXPECT_EQ(ip("fe80::1"), r.addr);

    // The array form saves back as a one-item array, which has() sees; the raw bytes come back
    // unchanged.
    kx::message out;
    bigItem->save(out, &r);
    raw->save(out, &r);
    EXPECT_EQ(1u, out.countU64Array(kx::u64_array_id(0x61)));
    EXPECT_EQ(m.getRaw(kx::raw_id(0x63)), out.getRaw(kx::raw_id(0x63)));
    EXPECT_TRUE(bigItem->has(out));
}

TEST(FieldKinds, NumberPairs) {
    kx::u32_id k(0x70), k2(0x71);
    kx::bool_id p(0x72);
    Record r;
    // With no second key and no presence key, loading 255 sets first to 255 and second to its
    // complement, 0xFFFFFF00.
    Field one(createU32PairElement(pairM(), k, NO_U32, NO_BOOL));
    kx::message m;
    m.setU32(k, 255);
    one->load(m, &r);
    EXPECT_EQ(255u, r.pair.first);
    EXPECT_EQ(0xFFFFFF00u, r.pair.second);

    // With a presence key, false zeros both halves whatever the value keys hold, and true reads
    // 255 and 300; has() needs both value keys.
    Field withPresence(createU32PairElement(pairM(), k, k2, p));
    m.setU32(k2, 300);
    m.setBool(p, false);
    withPresence->load(m, &r);
    EXPECT_EQ(0u, r.pair.first);
    EXPECT_EQ(0u, r.pair.second);
    m.setBool(p, true);
    withPresence->load(m, &r);
    EXPECT_EQ(255u, r.pair.first);
    EXPECT_EQ(300u, r.pair.second);
    EXPECT_TRUE(withPresence->has(m));
    m.removeU32(k2);
    EXPECT_FALSE(withPresence->has(m)) << "both keys must be there";

    kx::message out;
    r.pair = NumberPair{0, 0};
    // Saving {0, 0} writes presence false; unset lists both value keys and leaves the presence key
    // in place.
    withPresence->save(out, &r);
    EXPECT_FALSE(out.getBool(p, true));
    withPresence->unset(out);
    EXPECT_EQ((std::vector<unsigned int>{0x08000070u, 0x08000071u}), unsetList(out));
    EXPECT_TRUE(out.hasBool(p)) << "the presence key is never cleared";

    r.pair = NumberPair{4, 5};
    // The default pair kind resets {4, 5} to {0, 0} when both keys are absent.
    Field dflt(createU32PairDefaultElement(pairM(), k, k2));
    dflt->load(kx::message(), &r);
    EXPECT_EQ(0u, r.pair.first);
    EXPECT_EQ(0u, r.pair.second);

    // A set element reads a one-item array as both first and second (9, 9) and saves both; from
    // {1, 2, 3} it takes the first two.
    Field set(createU32SetElement(pairM(), kx::u32_array_id(0x73)));
    kx::message s;
    s.setU32Array(kx::u32_array_id(0x73), vector<unsigned int>{9});
    set->load(s, &r);
    EXPECT_EQ(9u, r.pair.first);
    EXPECT_EQ(9u, r.pair.second);
    kx::message saved;
    set->save(saved, &r);
    EXPECT_EQ((std::vector<unsigned int>{9, 9}), u32s(saved.getU32Array(kx::u32_array_id(0x73))));
    s.setU32Array(kx::u32_array_id(0x73), vector<unsigned int>{1, 2, 3});
    set->load(s, &r);
    EXPECT_EQ(1u, r.pair.first);
    EXPECT_EQ(2u, r.pair.second);
}

TEST(FieldKinds, BitAndBits) {
    kx::bool_id k(0x80);
    Record r;
    r.pair = NumberPair{0x1, 0};
    // Loading true into bit 3 sets it in first (0x1 becomes 0x9) and makes second ~0x9; save reads
    // bit 3 back as true.
    Field bit(createBitElement(pairM(), k, 3));
    kx::message m;
    m.setBool(k, true);
    bit->load(m, &r);
    EXPECT_EQ(0x9u, r.pair.first);
    EXPECT_EQ(~0x9u, r.pair.second);
    kx::message out;
    bit->save(out, &r);
    EXPECT_TRUE(out.getBool(k, false));

    // Here the first key, 0x81, governs bit 1 and the second, 0x82, bit 0: 0x82 true turns 0x6
    // into 0x7, then 0x81 false clears bit 1 to give 0x5, and save writes both keys from 0x5.
    Field bits(createBitsElement(numberM(), kx::bool_id(0x81), kx::bool_id(0x82)));
    r.number = 0x6; // bit 1 set, bit 0 clear, bit 2 untouched
    kx::message b;
    b.setBool(kx::bool_id(0x82), true);
    bits->load(b, &r);
    EXPECT_EQ(0x7u, r.number) << "an absent key keeps its bit";
    b.setBool(kx::bool_id(0x81), false);
    bits->load(b, &r);
    EXPECT_EQ(0x5u, r.number);
    kx::message bout;
    bits->save(bout, &r);
    EXPECT_FALSE(bout.getBool(kx::bool_id(0x81), true));
    EXPECT_TRUE(bout.getBool(kx::bool_id(0x82), false));
}

TEST(FieldKinds, OptionalWrapper) {
    kx::u32_id k(0x90);
    // The flag member tracks whether the wrapped number is there: an absent key clears it and
    // leaves number at 3; while it is clear, save writes nothing and get leaves 77 untouched.
    Field f(createOptionalElement(flagM(), createU32Element(numberM(), k)));
    Record r;
    r.flag = 1;
    r.number = 3;
    kx::message absent;
    f->load(absent, &r);
    EXPECT_EQ(0, r.flag);
    EXPECT_EQ(3u, r.number);
    kx::message out;
    f->save(out, &r);
    EXPECT_FALSE(out.hasU32(k));
    EXPECT_FALSE(out.hasArray(kx::SYS_UNSET)) << "a clear flag writes and lists nothing";
    unsigned int got = 77;
    f->get(&r, &got);
    EXPECT_EQ(77u, got);
    unsigned int value = 12;
    // set stores 12 and raises the flag, after which save writes 12; a present key sets flag and
    // number together.
    f->set(&r, &value);
    EXPECT_EQ(1, r.flag);
    EXPECT_EQ(12u, r.number);
    f->save(out, &r);
    EXPECT_EQ(12u, out.getU32(k));
    kx::message present;
    present.setU32(k, 4);
    f->load(present, &r);
    EXPECT_EQ(1, r.flag);
    EXPECT_EQ(4u, r.number);
}

TEST(FieldKinds, NumberAndStringLists) {
    kx::u32_array_id k(0xA0);
    kx::bool_id p(0xA1);
    Record r;
    r.numbers = vector<unsigned int>{1, 2};
    // Plain lists keep their items on an absent array; the optional form, built with presence key
    // p and true, empties them.
    Field plain(createU32ArrayElement(mbr(&Record::numbers, mbr_type_Array()), k, NO_BOOL, false));
    Field optional(createU32ArrayElement(mbr(&Record::numbers, mbr_type_Array()), k, p, true));

    plain->load(kx::message(), &r);
    EXPECT_EQ(2u, r.numbers.size()) << "absent array keeps the list";
    optional->load(kx::message(), &r);
    EXPECT_TRUE(r.numbers.empty()) << "the optional form empties it";

    kx::message out;
    // An empty optional list saves presence false and lists its array key under SYS_UNSET, with no
    // array written.
    optional->save(out, &r);
    EXPECT_FALSE(out.hasArray(k));
    EXPECT_FALSE(out.getBool(p, true));
    EXPECT_EQ(std::vector<unsigned int>{0x880000A0u}, unsetList(out));

    // Presence false empties the list even when the array holds 5, 6, 7; true loads them. A
    // presence key alone counts for has() only in the optional form.
    kx::message in;
    in.setU32Array(k, vector<unsigned int>{5, 6, 7});
    in.setBool(p, false);
    r.numbers = vector<unsigned int>{1};
    optional->load(in, &r);
    EXPECT_TRUE(r.numbers.empty()) << "presence false empties";
    in.setBool(p, true);
    optional->load(in, &r);
    EXPECT_EQ((std::vector<unsigned int>{5, 6, 7}), u32s(r.numbers));
    kx::message presenceOnly;
    presenceOnly.setBool(p, false);
    EXPECT_TRUE(optional->has(presenceOnly));
    EXPECT_FALSE(plain->has(presenceOnly));

    kx::string_array_id sk(0xA2);
    // String lists survive save and load in order.
    Field strings(createStringArrayElement(
        mbr(&Record::strings, mbr_type_generic(sizeof(vector<string>))), sk, NO_BOOL, false));
    r.strings = vector<string>{"a", "b"};
    kx::message sout;
    strings->save(sout, &r);
    r.strings.clear();
    strings->load(sout, &r);
    ASSERT_EQ(2u, r.strings.size());
    EXPECT_EQ(string("b"), r.strings[1]);

    // Bool arrays keep only truth: {0, 5, 1} saves and loads back as {0, 1, 1}.
    Field bools(
        createBoolArrayElement(mbr(&Record::numbers, mbr_type_Array()), kx::bool_array_id(0xA3)));
    r.numbers = vector<unsigned int>{0, 5, 1};
    kx::message bout;
    bools->save(bout, &r);
    r.numbers.clear();
    bools->load(bout, &r);
    EXPECT_EQ((std::vector<unsigned int>{0, 1, 1}), u32s(r.numbers));
}

// These kinds copy the whole array each way; an absent key leaves {9} in place.
TEST(FieldKinds, OtherListsCopyWholeArrays) {
    Record r;
    r.bigs = vector<unsigned long long>{1, 2};
    r.raws = vector<vector<unsigned char>>{vector<unsigned char>{1}, vector<unsigned char>{}};
    r.addrs = vector<IP6Address>{ip("::1"), ip("::ffff:10.0.0.1")};
    size_t vsize = sizeof(vector<int>);
    Field bigs(
        createU64ArrayElement(mbr(&Record::bigs, mbr_type_BigArray()), kx::u64_array_id(0xB0)));
    Field raws(
        createRawArrayElement(mbr(&Record::raws, mbr_type_generic(vsize)), kx::raw_array_id(0xB1)));
    // forms saves the two raw items, the empty one included, as a two-item message array; it is
    // not loaded back.
    Field forms(createMessageArrayElement(mbr(&Record::raws, mbr_type_generic(vsize)),
                                          kx::message_array_id(0xB2)));
    Field addrs(createAddr6ArrayElement(mbr(&Record::addrs, mbr_type_generic(vsize)),
                                        kx::addr6_array_id(0xB3)));
    kx::message m;
    bigs->save(m, &r);
    raws->save(m, &r);
    forms->save(m, &r);
    addrs->save(m, &r);
    Record back;
    back.bigs = vector<unsigned long long>{9};
    bigs->load(kx::message(), &back);
    EXPECT_EQ(1u, back.bigs.size()) << "absent keeps";
    bigs->load(m, &back);
    raws->load(m, &back);
    addrs->load(m, &back);
    EXPECT_EQ(2u, back.bigs.size());
    ASSERT_EQ(2u, back.raws.size());
    EXPECT_EQ(1u, back.raws[0].size());
    EXPECT_EQ(ip("::ffff:10.0.0.1"), back.addrs[1]);
    EXPECT_EQ(2u, m.countMessageArray(kx::message_array_id(0xB2)));
}

// The flat array is read as start/end pairs, so {1, 5, 10, 20, 30} gives (1, 5) and (10, 20); the
// odd trailing 30 is dropped, and save writes the pairs back interleaved.
TEST(FieldKinds, RangeLists) {
    kx::u32_array_id k(0xC0), k2(0xC1);
    member ranges = mbr(&Record::ranges, mbr_type_generic(sizeof(NumberRangeList)));
    Record r;
    Field one(createU32RangeArrayElement(ranges, k));
    kx::message m;
    m.setU32Array(k, vector<unsigned int>{1, 5, 10, 20, 30});
    one->load(m, &r);
    EXPECT_EQ((std::vector<unsigned int>{1, 10}), u32s(r.ranges.starts));
    EXPECT_EQ((std::vector<unsigned int>{5, 20}), u32s(r.ranges.ends));
    kx::message out;
    one->save(out, &r);
    EXPECT_EQ((std::vector<unsigned int>{1, 5, 10, 20}), u32s(out.getU32Array(k)));
    // An empty list still writes the key, with zero items.
    r.ranges = NumberRangeList();
    kx::message emptyOut;
    one->save(emptyOut, &r);
    EXPECT_TRUE(emptyOut.hasArray(k)) << "an empty list writes an empty array";
    EXPECT_EQ(0u, emptyOut.countU32Array(k));

    kx::bool_id p(0xC2);
    // With separate start and end arrays, each loads on its own: only ends is present, so starts
    // keeps {3} while ends becomes {7}; presence false empties both.
    Field two(createU32ArrayPairElement(ranges, k, k2, p));
    kx::message t;
    t.setU32Array(k2, vector<unsigned int>{7});
    r.ranges.starts = vector<unsigned int>{3};
    two->load(t, &r);
    EXPECT_EQ((std::vector<unsigned int>{3}), u32s(r.ranges.starts)) << "each array on its own";
    EXPECT_EQ((std::vector<unsigned int>{7}), u32s(r.ranges.ends));
    t.setBool(p, false);
    two->load(t, &r);
    EXPECT_TRUE(r.ranges.starts.empty());
    EXPECT_TRUE(r.ranges.ends.empty());
    kx::message tout;
    // Saving the empty lists writes presence false, and unset lists both array keys.
    two->save(tout, &r);
    EXPECT_FALSE(tout.getBool(p, true));
    two->unset(tout);
    EXPECT_EQ((std::vector<unsigned int>{0x880000C0u, 0x880000C1u}), unsetList(tout));

    // A non-empty raw list pair saves presence true, and its masks survive the round trip.
    Field rawPairs(
        createRawArrayPairElement(mbr(&Record::rawLists, mbr_type_generic(sizeof(RawListPair))),
                                  kx::raw_array_id(0xC3), kx::raw_array_id(0xC4), p));
    r.rawLists.values = vector<vector<unsigned char>>{vector<unsigned char>{1, 2}};
    r.rawLists.masks = vector<vector<unsigned char>>{vector<unsigned char>{0xFF, 0}};
    kx::message rp;
    rawPairs->save(rp, &r);
    EXPECT_TRUE(rp.getBool(p, false));
    Record back;
    rawPairs->load(rp, &back);
    ASSERT_EQ(1u, back.rawLists.masks.size());
    EXPECT_EQ(0xFF, back.rawLists.masks[0][0]);
}

TEST(FieldKinds, NetworkLists) {
    kx::addr6_array_id k(0xD0);
    kx::u32_array_id k2(0xD1);
    // Nothing loads unless both the address and prefix arrays are present; a prefix list shorter
    // than the addresses fills the rest with 128, and save writes 64, 128 back.
    Field f(createAddr6ArrayPairElement(mbr(&Record::nets, mbr_type_generic(sizeof(vector<int>))),
                                        k, k2, NO_BOOL));
    Record r;
    r.nets = vector<Network6>{Network6(ip("::"), 0)};
    kx::message onlyAddresses;
    onlyAddresses.setAddr6Array(k, vector<IP6Address>{ip("fd00::"), ip("fd01::")});
    f->load(onlyAddresses, &r);
    EXPECT_EQ(1u, r.nets.size()) << "both arrays must be there";
    kx::message m(onlyAddresses);
    m.setU32Array(k2, vector<unsigned int>{64});
    f->load(m, &r);
    ASSERT_EQ(2u, r.nets.size());
    EXPECT_TRUE(r.nets[0] == Network6(ip("fd00::"), 64));
    EXPECT_TRUE(r.nets[1] == Network6(ip("fd01::"), 128));
    kx::message out;
    f->save(out, &r);
    EXPECT_EQ((std::vector<unsigned int>{64, 128}), u32s(out.getU32Array(k2)));
    EXPECT_EQ(2u, out.countAddr6Array(k));
}

TEST(FieldKinds, AddressValues) {
    kx::message_id k(0xE0);
    member am = mbr(&Record::address, mbr_type_generic(sizeof(AddressValue)));
    // nested keeps the address inside a message under k; inlined, created with 0xFFFFFFFFu, reads
    // and writes the same keys directly in the outer message.
    Field nested(createAddressElement(am, k));
    Field inlined(createAddressElement(am, 0xFFFFFFFFu));
    kx::u32_id const ip4(0x08FEFF20u), prefix(0x08FEFF25u), iface(0x08FEFF22u), table(0x08FEFF23u);
    kx::addr6_id const ip6(0x18FEFF21u);
    kx::string_id const extra(0x20FEFF27u);

    Record r;
    r.address.prefix = 24;
    r.address.extra = "keep";
    // Without the nested message the value is left alone.
    nested->load(kx::message(), &r);
    EXPECT_EQ(24, r.address.prefix) << "no nested message leaves the value";

    kx::message sub;
    sub.setU32(ip4, IPAddress::fromHostOrder(0x0A000001).addr);
    kx::message m;
    m.setMessage(k, sub);
    nested->load(m, &r);
    EXPECT_TRUE(r.address.address.isV4Mapped());
    EXPECT_EQ(string("10.0.0.1"), r.address.address.toString(true));
    EXPECT_EQ(-1, r.address.prefix);
    EXPECT_EQ(-1, r.address.table);
    EXPECT_EQ(0xFFFFFFFFu, r.address.iface);
    EXPECT_TRUE(r.address.extra.empty());
    kx::message out;
    nested->save(out, &r);
    EXPECT_TRUE(kx::message(out.getMessage(k)) == sub) << "only STD_ADDR_IP4 goes back";

    r.address.address = ip("2001:db8::5");
    r.address.prefix = 64;
    r.address.table = -1;
    r.address.iface = 3;
    r.address.extra = "x";
    kx::message flat;
    flat.setU32(kx::u32_id(0x99), 1);
    // The unrelated 0x99 key shows inlined writes into an existing message; a v6 address goes
    // under ip6, table -1 is skipped and extra is written.
    inlined->save(flat, &r);
    EXPECT_EQ(ip("2001:db8::5"), flat.getAddr6(ip6));
    EXPECT_EQ(64u, flat.getU32(prefix));
    EXPECT_EQ(3u, flat.getU32(iface));
    EXPECT_FALSE(flat.hasU32(table));
    EXPECT_EQ(string("x"), flat.getString(extra));
    EXPECT_FALSE(flat.hasU32(ip4));
    Record back;
    inlined->load(flat, &back);
    EXPECT_EQ(ip("2001:db8::5"), back.address.address);
    EXPECT_EQ(64, back.address.prefix);
    EXPECT_EQ(3u, back.address.iface);

    r.address = AddressValue();
    r.address.table = -2;
    kx::message neg;
    // A table of -2 is written as 0xFFFFFFFE; a default address writes neither address key.
    inlined->save(neg, &r);
    EXPECT_EQ(0xFFFFFFFEu, neg.getU32(table)) << "widened with its sign";
    EXPECT_FALSE(neg.hasU32(ip4));
    EXPECT_FALSE(neg.hasValue(ip6)) << "an unspecified address writes nothing";
}

TEST(FieldKinds, ZonedAddressAndRawPair) {
    Record r;
    r.zoned.zone = 5;
    Field zoned(createAddr6ZonedElement(mbr(&Record::zoned, mbr_type_generic(sizeof(ZonedAddress))),
                                        kx::addr6_id(0xF0), kx::u32_id(0xF1)));
    kx::message m;
    m.setU32(kx::u32_id(0xF1), 0xFFFFFFFFu);
    // A zone key of 0xFFFFFFFF loads as zone 0; unset lists only the address key and keeps the
    // zone key.
    zoned->load(m, &r);
    EXPECT_EQ(0u, r.zoned.zone);
    zoned->unset(m);
    EXPECT_TRUE(m.hasU32(kx::u32_id(0xF1))) << "the zone key stays";
    EXPECT_EQ(std::vector<unsigned int>{0x180000F0u}, unsetList(m));

    Field rp(createMacNetworkElement(mbr(&Record::rawPair, mbr_type_generic(sizeof(RawPair))),
                                     kx::raw_id(0xF2), kx::raw_id(0xF3)));
    r.rawPair.value = vector<unsigned char>{1};
    r.rawPair.mask = vector<unsigned char>{2};
    kx::message onlyMask;
    onlyMask.setRaw(kx::raw_id(0xF3), vector<unsigned char>{7, 7});
    // has() is true with only the mask key present; load then replaces the mask with two bytes and
    // keeps the one-byte value.
    EXPECT_TRUE(rp->has(onlyMask));
    rp->load(onlyMask, &r);
    EXPECT_EQ(1u, r.rawPair.value.size());
    EXPECT_EQ(2u, r.rawPair.mask.size());
}

TEST(FieldKindsDeathTest, WidthMismatchStopsWithTheAssertLine) {
    member wide = mbr(&Record::big, mbr_type_generic(8));
    // A u32 kind on an 8-byte member must stop the program with a message matching the given
    // pattern.
    EXPECT_DEATH(createU32Element(wide, kx::u32_id(1)), "api/packer.*305");
}

} // namespace
