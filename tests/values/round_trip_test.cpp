// Every convertor kind that accepts text, on the round trip value to text to
// value: the text a field shows must be valid and read back to the value it
// came from, or editing another field of a form and saving loses data. The
// display-only kinds (decimal and bit-rate numbers, sizes and rates, network
// flows, sets, booleans, tristate, prefix, postfix, array and age) accept no
// text and are left out; the hyperlink kind is read-only.
#include "values/accessor.h"
#include "values/address_convertors.h"
#include "values/alt_convertors.h"
#include "values/enum_convertors.h"
#include "values/hide_passwords.h"
#include "values/number_convertors.h"
#include "values/range_convertors.h"
#include "values/text_convertors.h"
#include "values/time_convertors.h"
#include "values/wrapper_convertors.h"
#include "uik/enumeration.h"

#include "convertor_test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cstddef>
#include <vector>

namespace {

// Falls back to the type's own ==; the overloads below compare value structs field by field, so a
// change in any listed field fails the round trip.
template <class T> bool same(T const& a, T const& b) {
    return a == b;
}
bool same(NumberPair const& a, NumberPair const& b) {
    return a.first == b.first && a.second == b.second;
}
bool same(SignedNumberPair const& a, SignedNumberPair const& b) {
    return a.first == b.first && a.second == b.second;
}
bool same(IPv4Network const& a, IPv4Network const& b) {
    return a.address == b.address && a.mask == b.mask;
}
bool same(IPv4Range const& a, IPv4Range const& b) {
    return a.first == b.first && a.last == b.last;
}
// Copies both lists into std::vector so they compare element by element, with length and order
// both counting.
bool same(vector<unsigned int> const& a, vector<unsigned int> const& b) {
    return std::vector<unsigned int>(a.begin(), a.end()) ==
           std::vector<unsigned int>(b.begin(), b.end());
}
// Two range lists match only when both their starts and their ends match, element by element.
bool same(RangeList const& a, RangeList const& b) {
    return same(a.starts, b.starts) && same(a.ends, b.ends);
}
bool same(MACAndMask const& a, MACAndMask const& b) {
    return a.address == b.address && a.mask == b.mask;
}
// All five fields must survive, so a record with any part lost or altered by the text fails.
bool same(AddressRecord const& a, AddressRecord const& b) {
    return a.address == b.address && a.prefix == b.prefix && a.at == b.at &&
           a.percent == b.percent && a.text == b.text;
}

// Each value's text is valid and reads back, into scratch, as the value.
template <class T>
void expectRoundTrips(char const* kind, IConvertor* made, std::vector<T> const& values,
                      T const& scratch) {
    // Holds the freshly made convertor in a Reference for the whole check, so the caller only
    // passes a new convertor and never releases it.
    Reference<IConvertor> conv(made);
    for (size_t i = 0; i < values.size(); ++i) {
        string text = conv->toString(&values[i]);
        // Failures are labelled with the kind, the index in values and the printed text, such as
        // integer #3 with the text the convertor gave for INT_MIN.
        SCOPED_TRACE(std::string(kind) + " #" + std::to_string(i) + " \"" + str(text) + "\"");
        EXPECT_TRUE(conv->isValid(text));
        // Reading starts from scratch, a value none of the tested values equals, so a fromString
        // that writes nothing or only part of the value shows as a mismatch instead of passing on
        // leftovers.
        T back = scratch;
        conv->fromString(&back, text);
        EXPECT_TRUE(same(values[i], back));
    }
}

// Packs the first octet into the lowest byte, so v4(10, 1, 2, 3) is 0x0302010A; d is widened
// before the shift by 24 so an octet of 128 or more does not shift into the sign bit of an int.
unsigned int v4(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
    return a | b << 8 | c << 16 | static_cast<unsigned int>(d) << 24;
}

// A text that does not parse fails the calling test through EXPECT_TRUE, but the address is still
// returned.
IP6Address v6(char const* text) {
    IP6Address a;
    EXPECT_TRUE(a.parse(text, static_cast<unsigned int>(strlen(text))));
    return a;
}

// Number and name pairs ended by the {0, nullptr} entry; 3 and 5 also appear as plain numbers in
// later cases, and 65000 is the named AS number.
MapEntry const NAMES[] = {{3, "three"}, {5, "five"}, {65000, "core"}, {0, nullptr}};

TEST(RoundTrip, Numbers) {
    // INT_MIN and INT_MAX are included so the text for both limits must parse back without
    // overflow.
    expectRoundTrips<int>("integer", integerConvertor(INT_MIN, INT_MAX, -1, 0),
                          {0, 1, -1, INT_MIN, INT_MAX}, 99);
    expectRoundTrips<unsigned int>("hex", radixNumberConvertor(16, 0, ~0u, ~0u, ~0u),
                                   {0, 0xff, ~0u - 1}, 99);
    expectRoundTrips<unsigned int>("binary", radixNumberConvertor(2, 0, ~0u, 0, 0), {5, ~0u}, 99);
    // Values on both sides of 1000 and values with nonzero low digits (1500, 1001000) check that
    // every digit survives the printed form.
    expectRoundTrips<unsigned int>("number", numberConvertor(0, ~0u),
                                   {0, 999, 1000, 1500, 2000000, 1001000, ~0u}, 99);
    expectRoundTrips<unsigned long long>("big", bigNumberConvertor(0, ~0ull),
                                         {1, 3000000000ull, 1500000, ~0ull}, 99);
    // The three-argument form is also checked on 0, a value the first big case leaves out.
    expectRoundTrips<unsigned long long>("big with none", bigNumberConvertor(0, ~0ull, 0),
                                         {0, 1, ~0ull}, 99);
    // The values cover both signs, zero, the int limits and magnitudes above and below the scale.
    expectRoundTrips<int>("fixed 100", fixedPointConvertor(100, INT_MIN, INT_MAX, false),
                          {0, 1234, -50, INT_MIN, INT_MAX}, 99);
    // With scale 5, the value 10 is an exact multiple while 7 and -3 are not.
    expectRoundTrips<int>("fixed 5 trimmed", fixedPointConvertor(5, INT_MIN, INT_MAX, true),
                          {0, 7, -3, 10, INT_MAX}, 99);
}

TEST(RoundTrip, TextsAndEnumerations) {
    // Hiding is turned off first, because the password kind prints a mask while it is on (as the
    // text convertor tests show), and the mask cannot read back to the password.
    setHidePasswords(false);
    // The texts include the empty text, a space, a version-like text and an address, so the
    // category and address kinds parse texts of the forms they sort by.
    std::vector<string> texts = {string(), "ether1", "a b", "6.49rc1", "10.0.0.1"};
    expectRoundTrips<string>("text", textConvertor(0, ~0u, false), texts, "x");
    expectRoundTrips<string>("password", passwordConvertor(0, ~0u), texts, "x");
    expectRoundTrips<string>("category text", categoryTextConvertor(), texts, "x");
    expectRoundTrips<string>("address text", addressTextConvertor(), texts, "x");
    // Hiding is turned back on, leaving the global switch as the other tests expect it.
    setHidePasswords(true);

    Reference<IEnum> names(createEnum(NAMES));
    expectRoundTrips<unsigned int>("enum", enumConvertor(names, 0, true), {3, 5}, 99);
    expectRoundTrips<string>("selection", selectionConvertor(names), {"three", "core"}, "x");
    // 3 has a name, 7 has none, so its text must come from the inner number convertor, and 100 is
    // the upper limit passed to it.
    expectRoundTrips<unsigned int>(
        "named number", namedNumberConvertor(names, radixNumberConvertor(10, 0, 100, ~0u, 0)),
        {3, 7, 100}, 99);
    // 12345 has no entry in NAMES, so only the number path can carry it.
    expectRoundTrips<unsigned int>(
        "enum or value", enumOrValueConvertor(names, radixNumberConvertor(10, 0, ~0u, ~0u, 0)),
        {3, 12345}, 99);
}

TEST(RoundTrip, RangesAndLists) {
    // The range {5, 5} has equal ends, and {0, ~0u} spans the full range of unsigned int.
    expectRoundTrips<NumberPair>("range", rangeConvertor(10, 0, ~0u, false),
                                 {{5, 5}, {10, 20}, {0, ~0u}}, {1, 2});
    expectRoundTrips<NumberPair>("short range", rangeConvertor(10, 0, ~0u, true),
                                 {{1000, 2000}, {1500, 2000000}}, {1, 2});
    expectRoundTrips<SignedNumberPair>("signed range", signedRangeConvertor(INT_MIN, INT_MAX),
                                       {{-5, 5}, {3, 3}, {INT_MIN, INT_MAX}}, {1, 2});
    // The empty list must clear the non-empty scratch {9}.
    expectRoundTrips<vector<unsigned int>>("number list", numberListConvertor(16, 0, ~0u),
                                           {{}, {1, 0xff, 3}}, {9});
    Reference<IEnum> names(createEnum(NAMES));
    // Both lists mix numbers that have an entry in NAMES (3, 5) with ones that have none, so the
    // range list text must carry both names and numbers.
    RangeList named = {{3, 7, 3}, {3, 9, 10}};
    RangeList plain = {{1, 20}, {5, 20}};
    expectRoundTrips<RangeList>("range list", rangeListConvertor(10, 0, ~0u, 0, 0, names),
                                {RangeList(), named, plain}, RangeList{{9}, {9}});
}

TEST(RoundTrip, Addresses) {
    expectRoundTrips<unsigned int>("ipv4", ipAddressConvertor(true), {0, v4(10, 1, 2, 3)}, 99);
    // The cases are the default address, a compressed text form and an address built from an IPv4
    // value; the scratch ::5 differs from all three.
    expectRoundTrips<IP6Address>("ipv6", ipv6AddressConvertor(true, true),
                                 {IP6Address(), v6("2001:db8::1"), IP6Address(v4(10, 0, 0, 1))},
                                 v6("::5"));
    // The last mask has set bits that are not contiguous, and it too must survive unchanged.
    expectRoundTrips<unsigned int>("netmask", netmaskConvertor(true),
                                   {0, v4(255, 255, 255, 0), ~0u, v4(255, 0, 255, 0)}, 99);
    expectRoundTrips<IPv4Network>("network", networkAddressConvertor(true, false),
                                  {{0, 0},
                                   {v4(10, 1, 2, 3), v4(255, 0, 0, 0)},
                                   {v4(10, 0, 0, 1), ~0u},
                                   {v4(10, 0, 0, 0), v4(255, 0, 255, 0)}},
                                  {1, 2});
    // Prefix lengths of 32 and the full 128 are read back into a scratch with prefix 7, so the
    // length must be rewritten.
    expectRoundTrips<Network6>(
        "ipv6 network", ipv6NetworkConvertor(true, false),
        {Network6(), Network6(v6("2001:db8::"), 32), Network6(v6("2001:db8::1"), 128)},
        Network6(v6("::5"), 7));
    // The last range has equal ends.
    expectRoundTrips<IPv4Range>("ip range", ipAddressRangeConvertor(false),
                                {{v4(10, 0, 0, 0), v4(10, 0, 0, 255)},
                                 {v4(10, 0, 0, 1), v4(10, 0, 0, 2)},
                                 {v4(10, 0, 0, 7), v4(10, 0, 0, 7)}},
                                {1, 2});
    vector<unsigned char> mac = {0, 0x11, 0x22, 0x33, 0x44, 0x55};
    vector<unsigned char> zero(6, 0), ones(6, 0xFF), half = {0xFF, 0xFF, 0xFF, 0, 0, 0};
    // The scratch is all 0xFF bytes, so reading the all-zero address must overwrite every byte.
    expectRoundTrips<vector<unsigned char>>("mac", macAddressConvertor(true), {zero, mac}, ones);
    // The cases are an all-zero mask, a full mask and a mask covering only the first three bytes.
    expectRoundTrips<MACAndMask>("mac and mask", macAddressMaskConvertor(),
                                 {{zero, zero}, {mac, ones}, {mac, half}}, {ones, zero});
    // 65546 is past 65535, so the kind must handle 32-bit AS numbers.
    expectRoundTrips<unsigned int>("as", asNumberConvertor(), {0, 65546, ~0u}, 99);
    Reference<IEnum> names(createEnum(NAMES));
    // 65000 is the AS number named "core" in NAMES, paired with 0 and with 100, next to an unnamed
    // AS 65001 and the small AS 3.
    expectRoundTrips<NumberPair>("as and number", asColonNumberConvertor(names),
                                 {{65001, 100}, {65000, 0}, {65000, 100}, {3, 65535}}, {1, 2});

    // none stays default, network is an IPv4 value held in IPv6 form with prefix 8, and named sets
    // every field.
    AddressRecord none, network, named;
    network.address = IP6Address(v4(10, 0, 0, 0));
    network.prefix = 8;
    named.address = v6("2001:db8::1");
    named.prefix = 64;
    named.at = 1;
    named.percent = 5;
    named.text = "note";
    static char const* atTable[] = {"main", "other", nullptr};
    Reference<IEnum> atNames(createEnum(atTable));
    // Every flag is set, so each field of the record appears in the text and has to read back.
    unsigned int all =
        ADDRESS_IPV4 | ADDRESS_IPV6 | ADDRESS_AT | ADDRESS_PREFIX | ADDRESS_PERCENT | ADDRESS_TEXT;
    // The scratch text "x" means the empty text of none and network must be written back, not
    // kept.
    AddressRecord scratch;
    scratch.text = "x";
    expectRoundTrips<AddressRecord>("address record", addressConvertor(all, names, atNames),
                                    {none, network, named}, scratch);
}

TEST(RoundTrip, Times) {
    // 93784 seconds is 1d 02:03:04, and ~0u is the top of the range.
    expectRoundTrips<unsigned int>("interval", timeIntervalConvertor(0, ~0u, 1), {0, 93784, ~0u},
                                   99);
    // With scale 5 the count 93784 * 5 + 3 ends in a fractional part of 3 fifths.
    expectRoundTrips<unsigned int>("interval in fifths", timeIntervalConvertor(0, ~0u, 5),
                                   {7, 93784 * 5 + 3}, 99);
    unsigned int leapDay = 1709164800u; // Feb/29/2024 00:00:00 UTC
    expectRoundTrips<unsigned int>("timestamp", timestampConvertor(), {leapDay, leapDay + 3723},
                                   99);
    // 3723 seconds is 01:02:03.
    expectRoundTrips<NumberPair>("date and time", dateAndTimeConvertor(false, 1),
                                 {{leapDay, 3723}, {leapDay, 0}}, {1, 2});
    // The date and time-of-day kinds keep the other half of the moment.
    expectRoundTrips<unsigned int>("date", dateConvertor(), {leapDay + 3723},
                                   leapDay + 3723 - 86400);
    // The scratch is the right day at 00:00:00, so reading the time text must add exactly 3723.
    expectRoundTrips<unsigned int>("time", timeConvertor(), {leapDay + 3723}, leapDay);
    // The offsets are 0, +1:00, -1:30 and +0:45, so minutes that are not whole hours and negative
    // offsets must survive.
    expectRoundTrips<int>("time zone", timezoneConvertor(), {0, 3600, -5400, 45 * 60}, 99);
}

// A record of two parts, or a presence byte and a value.
struct Two {
    unsigned int a;
    unsigned int b;
    bool operator==(Two const& o) const { return a == o.a && b == o.b; }
};
struct Texts {
    string a;
    string b;
    bool operator==(Texts const& o) const { return a == o.a && b == o.b; }
};
struct Optional {
    unsigned char present;
    unsigned int value;
    // With present at 0 the value is ignored, so {0, 0} matches whatever value the convertor
    // leaves behind.
    bool operator==(Optional const& o) const {
        return present == o.present && (!present || value == o.value);
    }
};

// Builds a member for the byte offset with a null third argument to init; the members kept in
// parts are destroyed at the end of Wrappers.
member at(unsigned int offset) {
    member m;
    init(m, offset, nullptr);
    return m;
}

TEST(RoundTrip, Wrappers) {
    IConvertor* number = radixNumberConvertor(10, 0, ~0u, ~0u, 0);
    // keep holds the shared number convertor for the whole test, while the wrappers below use it
    // by raw pointer.
    Reference<IConvertor> keep(number);
    // {1, 0} is present with value 0 and must stay distinct from the absent {0, 0}.
    expectRoundTrips<Optional>("optional", optionalConvertor(at(4), number, true),
                               {{0, 0}, {1, 7}, {1, 0}}, {1, 9});
    expectRoundTrips<unsigned int>("none blank", noneBlankConvertor(number), {0, 7}, 9);
    // A zero in either part must survive next to the "/" separator.
    expectRoundTrips<Two>("double field",
                          doubleFieldConvertor(at(0), number, at(4), number, string("/")),
                          {{1, 2}, {1, 0}, {0, 2}}, {9, 9});
    Reference<IConvertor> text(textConvertor(0, ~0u, false));
    // {"a", "b:c"} has the separator inside its second part, which must come back whole; the empty
    // parts check that empty text on either side reads back.
    expectRoundTrips<Texts>(
        "double text field",
        doubleFieldConvertor(at(offsetof(Texts, a)), text, at(offsetof(Texts, b)), text, ":"),
        {{"a", "b"}, {"a", ""}, {"", "b"}, {"", ""}, {"a", "b:c"}}, {"x", "y"});

    // Alternatives: an address or else a name; the selector form keeps which.
    vector<member> parts;
    // Both alternatives write the same field b at offset 4; the selector form below stores its
    // choice at offset 0.
    parts.push_back(at(4));
    parts.push_back(at(4));
    vector<Reference<IConvertor>> kinds;
    kinds.push_back(ipAddressConvertor(false));
    kinds.push_back(numberConvertor(0, ~0u));
    // The selector field a is 0 both in the value and in the scratch, so only b is checked on this
    // path.
    expectRoundTrips<Two>("alternatives", altConvertor(parts, kinds), {{0, v4(10, 0, 0, 1)}},
                          {0, 9});
    vector<unsigned int> selectors = {1, 2};
    // Selectors 1 and 2 go with the two kinds, so {2, 5000} must be read as a number and the
    // selector written back into a.
    expectRoundTrips<Two>("alternatives by selector", altConvertor(at(0), parts, kinds, selectors),
                          {{1, v4(10, 0, 0, 1)}, {2, 5000}}, {0, 9});
    // Releases the members that at() made for parts.
    for (member& m : parts)
        destroy(m);
}

} // namespace
