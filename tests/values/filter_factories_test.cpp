// The filter factories: the operators each offers, the texts each reads, and
// which rows the filters they make let through, with the row field at a
// non-zero offset so that a filter that ignores its member is caught.
#include "values/filter_factories.h"

#include "values/accessor.h"
#include "values/address_convertors.h"
#include "values/device_clock.h"
#include "values/number_convertors.h"
#include "values/range_convertors.h"
#include "uik/enumeration.h"

#include "convertor_test_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each row puts a pad before the field, so a filter that read offset 0 instead of its member would
// see the pad.
const unsigned int OFFSET = 8;

member field() {
    member m;
    // The third argument is null for every plain field in these tests.
    init(m, OFFSET, nullptr);
    return m;
}

// A row record whose field of type T lies at OFFSET.
template <class T> struct Row {
    explicit Row(T const& v) : value(v) {}
    // The non-zero pattern makes a misplaced read give a value none of the cases expect.
    unsigned long long pad = 0xDEADBEEFDEADBEEFull;
    T value;
};
// The assertion checks only the pad's size. The field lands at OFFSET as long as T needs no
// alignment above 8.
static_assert(sizeof(unsigned long long) == OFFSET, "the row field lies at OFFSET");

std::vector<unsigned int> operatorsOf(IFilterFactory* factory) {
    vector<unsigned int> ops;
    factory->addOperators(ops);
    return std::vector<unsigned int>(ops.begin(), ops.end());
}

// Whether a filter made from the operator and text passes the row; -1 when
// no filter is made.
template <class T> int verdict(IFilterFactory* factory, unsigned int op, char const* text, T v) {
    // makeFilter returns null for text it cannot read. That maps to -1 (NONE), so tables can
    // expect rejection apart from a plain miss (0).
    Reference<IRowFilter> filter = factory->makeFilter(op, text);
    if (!filter)
        return -1;
    Row<T> row(v);
    // The filter gets the whole row and must find the field through its member.
    return filter->matches(&row) ? 1 : 0;
}

const int NONE = -1;

TEST(FilterOperators, TextsAndNegatives) {
    EXPECT_STREQ("contains", filterOperatorTexts[FILTER_CONTAINS]);
    EXPECT_STREQ(">=", filterOperatorTexts[FILTER_GREATER_OR_EQUAL]);
    // The text table ends with a null at index 10.
    EXPECT_EQ(nullptr, filterOperatorTexts[10]);
    // Of operators 0..11, only 1, 3 and 5 count as negative.
    for (unsigned int op = 0; op < 12; ++op)
        EXPECT_EQ(op == 1 || op == 3 || op == 5, isNegativeOperator(op)) << op;
}

TEST(FilterGrammars, Numbers) {
    const struct {
        char const* text;
        bool ok;
        unsigned int value;
    } numbers[] = {
        {"2k", true, 2000},
        {"5M", true, 5000000},
        {"4294967k", true, 4294967000u},
        {"4294968k", false, 0},
        {"4294m", true, 4294000000u},
        {"4295m", false, 0},
        {"12x", false, 0},
        {"", true, 0},
        {"4294967295", true, 4294967295u},
        {"4294967296", false, 0},
        {"1kk", false, 0},
        {"k", false, 0},
    };
    for (auto const& c : numbers) {
        unsigned int v = 0;
        EXPECT_EQ(c.ok, parseFilterNumber(c.text, 10, nullptr, v)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.value, v) << c.text;
        }
    }
    unsigned int v;
    EXPECT_TRUE(parseFilterNumber("ff", 16, nullptr, v));
    EXPECT_EQ(255u, v);
    // In base 16 empty text is refused, and so is a suffix.
    EXPECT_FALSE(parseFilterNumber("", 16, nullptr, v));
    EXPECT_FALSE(parseFilterNumber("1k", 16, nullptr, v));

    const struct {
        char const* text;
        bool ok;
        unsigned long long value;
    } big[] = {
        {"3g", true, 3000000000ull},
        {"1.5G", false, 0},
        {"G", true, 0},
        {"", false, 0},
        {"12", true, 12},
        {"18446744073709551615", true, ~0ull},
        {"18446744073709551616", false, 0},
        {"2x", false, 0},
        // The suffix never wraps the product.
        {"18446744073g", true, 18446744073000000000ull},
        {"18446744074g", false, 0},
        {"20000000000g", false, 0},
        {"18446744073709551k", true, 18446744073709551000ull},
        {"18446744073709552K", false, 0},
        {"18446744073710M", false, 0},
    };
    for (auto const& c : big) {
        unsigned long long b = 0;
        EXPECT_EQ(c.ok, parseFilterBigNumber(c.text, b)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.value, b) << c.text;
        }
    }

    int i;
    // INT32_MIN is accepted, 2^31 is refused, and twenty digits are refused instead of wrapping.
    EXPECT_TRUE(parseFilterInteger("-2147483648", i));
    EXPECT_EQ(INT32_MIN, i);
    EXPECT_FALSE(parseFilterInteger("2147483648", i));
    EXPECT_FALSE(parseFilterInteger("", i));
    EXPECT_FALSE(parseFilterInteger("99999999999999999999", i));

    // The scale turns -0.5 into -50. 1.234 keeps two decimals, giving 123. Scale 1 allows no
    // fraction. 21474837 × 100 = 2147483700 exceeds INT32_MAX.
    EXPECT_TRUE(parseFilterFixedPoint("-0.5", 100, i));
    EXPECT_EQ(-50, i);
    EXPECT_TRUE(parseFilterFixedPoint("1.234", 100, i));
    EXPECT_EQ(123, i);
    EXPECT_FALSE(parseFilterFixedPoint("1.x", 100, i));
    EXPECT_FALSE(parseFilterFixedPoint("1.5", 1, i));
    EXPECT_FALSE(parseFilterFixedPoint("21474837", 100, i));

    // One day plus one second at unit 1: 86400 + 1 = 86401.
    EXPECT_TRUE(parseFilterInterval("1d 0:0:1", 1, v));
    EXPECT_EQ(86401u, v);
    EXPECT_FALSE(parseFilterInterval("", 1, v));
}

TEST(FilterFactories, NumberLikeComparisons) {
    static MapEntry const table[] = {{7, "seven"}, {0, nullptr}};
    Reference<IEnum> names(createEnum(table));
    // The number factory offers operators 2, 3 and 6..9. valueChoices is the very enumeration
    // passed in, so a name ("seven") reads like its number.
    Reference<IFilterFactory> number(numberFilterFactory(field(), 10, names));
    EXPECT_EQ((std::vector<unsigned int>{2, 3, 6, 7, 8, 9}), operatorsOf(number));
    EXPECT_EQ(names.get(), number->valueChoices());
    const struct {
        unsigned int op;
        char const* text;
        unsigned int field;
        int result;
    } cases[] = {
        {FILTER_IS, "seven", 7, 1},
        {FILTER_IS, "7", 7, 1},
        {FILTER_IS_NOT, "7", 7, 0},
        {FILTER_LESS, "2k", 1999, 1},
        {FILTER_LESS_OR_EQUAL, "2k", 2000, 1},
        {FILTER_GREATER, "2k", 2000, 0},
        {FILTER_GREATER_OR_EQUAL, "2k", 2000, 1},
        {FILTER_GREATER, "1", 0xFFFFFFFFu, 1},
        {FILTER_IN, "7", 7, 0}, // listed nowhere: never matches
        {FILTER_IS, "7x", 7, NONE},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.result, verdict(number.get(), c.op, c.text, c.field)) << c.text;

    Reference<IFilterFactory> integer(integerFilterFactory(field()));
    // -5 < 0 holds, so integer fields compare signed.
    EXPECT_EQ(1, verdict(integer.get(), FILTER_LESS, "0", -5));
    EXPECT_EQ(nullptr, integer->valueChoices());
    Reference<IFilterFactory> big(bigNumberFilterFactory(field()));
    EXPECT_EQ(1, verdict(big.get(), FILTER_GREATER, "3g", 3000000001ull));
    Reference<IFilterFactory> fixed(fixedPointFilterFactory(field(), 100));
    // At scale 100, "-0.5" equals -50 and -51 lies below it.
    EXPECT_EQ(1, verdict(fixed.get(), FILTER_IS, "-0.5", -50));
    EXPECT_EQ(1, verdict(fixed.get(), FILTER_LESS, "-0.5", -51));
    Reference<IFilterFactory> interval(timeIntervalFilterFactory(field(), 10));
    // At unit 10, 0:1:0.5 is 60.5 seconds, which is 605 units. A negative interval is refused.
    EXPECT_EQ(1, verdict(interval.get(), FILTER_IS, "0:1:0.5", 605u));
    EXPECT_EQ(NONE, verdict(interval.get(), FILTER_IS, "-1", 0u));
}

unsigned int uptimeOf1000() {
    return 1000;
}

TEST(FilterFactories, AgeIsTakenAtEveryTest) {
    // The uptime is fixed at 1000 for this test.
    setDeviceClock(uptimeOf1000, nullptr);
    Reference<IFilterFactory> age(ageFilterFactory(field()));
    Reference<IRowFilter> older = age->makeFilter(FILTER_GREATER, "0:1:0");
    Row<unsigned int> fresh(990), old(900), future(1100);
    // The age is |1000 - field|: 990 gives 10, which is not above 60. 900 and 1100 both give 100,
    // which is above 60.
    EXPECT_FALSE(older->matches(&fresh));
    EXPECT_TRUE(older->matches(&old));
    EXPECT_TRUE(older->matches(&future)); // the absolute difference
    Reference<IRowFilter> recent = age->makeFilter(FILTER_LESS, "0:2:0");
    EXPECT_TRUE(recent->matches(&fresh));
    // The filters made above read the clock at each match, not when made. With the clock cleared
    // the uptime reads 0, so 990 is 990 old and fails the two-minute limit.
    setDeviceClock(nullptr, nullptr);
    EXPECT_FALSE(recent->matches(&fresh)); // the uptime is 0 now: age 990
}

TEST(FilterFactories, Ranges) {
    Reference<IFilterFactory> range(rangeFilterFactory(field()));
    // Ranges offer 2, 0, 1 and 6..9, in this order.
    EXPECT_EQ((std::vector<unsigned int>{2, 0, 1, 6, 7, 8, 9}), operatorsOf(range));
    NumberPair r = {10, 20};
    const struct {
        unsigned int op;
        char const* text;
        int result;
    } cases[] = {
        {FILTER_CONTAINS, "15", 1},     {FILTER_CONTAINS, "21", 0},
        {FILTER_CONTAINS_NOT, "21", 1}, {FILTER_IS, "10", 1},
        {FILTER_IS, "15", 0},           {FILTER_LESS, "21", 1},
        {FILTER_LESS, "20", 0},         {FILTER_LESS_OR_EQUAL, "20", 1},
        {FILTER_GREATER, "9", 1},       {FILTER_GREATER_OR_EQUAL, "10", 1},
        {FILTER_IS_NOT, "15", 0},       {FILTER_IN, "15", 0},
        {FILTER_IS, "", NONE},          {FILTER_IS, "-1", NONE},
        {FILTER_IS, "1k", NONE},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.result, verdict(range.get(), c.op, c.text, r)) << c.op << " " << c.text;

    Reference<IFilterFactory> signedRange(signedRangeFilterFactory(field()));
    SignedNumberPair s = {-20, -10};
    // The signed pair {-20, -10} contains -15 and lies above -21, but not above 5.
    EXPECT_EQ(1, verdict(signedRange.get(), FILTER_CONTAINS, "-15", s));
    EXPECT_EQ(1, verdict(signedRange.get(), FILTER_GREATER, "-21", s));
    EXPECT_EQ(0, verdict(signedRange.get(), FILTER_GREATER, "5", s));
}

TEST(FilterFactories, Texts) {
    Reference<IFilterFactory> text(stringFilterFactory(field(), nullptr));
    // Text fields offer operators 0..3, and "in" is refused (NONE below).
    EXPECT_EQ((std::vector<unsigned int>{0, 1, 2, 3}), operatorsOf(text));
    string ether1("ether1");
    // Both "contains" and "is" ignore case. An empty needle is contained in an empty field.
    EXPECT_EQ(1, verdict(text.get(), FILTER_CONTAINS, "Eth", ether1));
    EXPECT_EQ(0, verdict(text.get(), FILTER_CONTAINS_NOT, "Eth", ether1));
    EXPECT_EQ(1, verdict(text.get(), FILTER_IS, "ETHER1", ether1));
    EXPECT_EQ(0, verdict(text.get(), FILTER_IS, "ether", ether1));
    EXPECT_EQ(1, verdict(text.get(), FILTER_IS_NOT, "ether", ether1));
    EXPECT_EQ(1, verdict(text.get(), FILTER_CONTAINS, "", string()));
    // Matches at the end, across case changes, and never past the field.
    EXPECT_EQ(1, verdict(text.get(), FILTER_CONTAINS, "R1", ether1));
    EXPECT_EQ(1, verdict(text.get(), FILTER_CONTAINS, "her", string("EtHeR1")));
    // A needle longer than the field never matches, and "is" needs the whole text.
    EXPECT_EQ(0, verdict(text.get(), FILTER_CONTAINS, "ether12", ether1));
    EXPECT_EQ(0, verdict(text.get(), FILTER_IS, "ether1x", ether1));
    EXPECT_EQ(NONE, verdict(text.get(), FILTER_IN, "x", ether1));

    Reference<IFilterFactory> converted(
        convertedStringFilterFactory(field(), radixNumberConvertor(16, 0, 0xFFFF, 0, 0), nullptr));
    // The number is written in hex first (0xAFF gives text holding "FF") and then searched as
    // text. Comparisons are refused.
    EXPECT_EQ(1, verdict(converted.get(), FILTER_CONTAINS, "FF", 0xAFFu));
    EXPECT_EQ(NONE, verdict(converted.get(), FILTER_LESS, "1", 1u));

    static MapEntry const table[] = {{1, "Running"}, {2, "Stopped"}, {0, nullptr}};
    Reference<IEnum> names(createEnum(table));
    Reference<IFilterFactory> byName(enumFilterFactory(field(), names));
    // Names match ignoring case, and "op" is found inside "Stopped".
    EXPECT_EQ(1, verdict(byName.get(), FILTER_IS, "running", 1u));
    EXPECT_EQ(1, verdict(byName.get(), FILTER_CONTAINS, "op", 2u));
    // A value without a name passes only the negative operators.
    EXPECT_EQ(0, verdict(byName.get(), FILTER_CONTAINS, "", 9u));
    EXPECT_EQ(1, verdict(byName.get(), FILTER_IS_NOT, "running", 9u));
    EXPECT_EQ(1, verdict(byName.get(), FILTER_CONTAINS_NOT, "running", 9u));
}

TEST(FilterFactories, SetsBooleansAndFlags) {
    static MapEntry const table[] = {{0, "read"}, {3, "write"}, {40, "far"}, {0, nullptr}};
    Reference<IEnum> names(createEnum(table));
    Reference<IFilterFactory> set(setFilterFactory(field(), names));
    // Sets offer only contains and contains not, and any other operator is refused.
    EXPECT_EQ((std::vector<unsigned int>{0, 1}), operatorsOf(set));
    EXPECT_EQ(1, verdict(set.get(), FILTER_CONTAINS, "write", 1u << 3));
    EXPECT_EQ(0, verdict(set.get(), FILTER_CONTAINS_NOT, "write", 1u << 3));
    // Names are matched case-sensitively here, unlike the text factory.
    EXPECT_EQ(NONE, verdict(set.get(), FILTER_CONTAINS, "Write", 1u << 3));
    EXPECT_EQ(NONE, verdict(set.get(), FILTER_IS, "write", 1u << 3));
    // Value 40 names no bit, so even an all-ones field does not contain it.
    EXPECT_EQ(0, verdict(set.get(), FILTER_CONTAINS, "far", 0xFFFFFFFFu)); // no bit 40

    Reference<IFilterFactory> inverted(boolFilterFactory(field(), true));
    EXPECT_EQ((std::vector<unsigned int>{2}), operatorsOf(inverted));
    // With inversion a stored 0 reads as yes and a stored 1 reads as no. "FALSE" shows that case
    // is ignored. Unknown words are refused.
    EXPECT_EQ(1, verdict(inverted.get(), FILTER_IS, "yes", static_cast<unsigned char>(0)));
    EXPECT_EQ(1, verdict(inverted.get(), FILTER_IS, "FALSE", static_cast<unsigned char>(1)));
    EXPECT_EQ(NONE, verdict(inverted.get(), FILTER_IS, "maybe", static_cast<unsigned char>(1)));
    Reference<IEnum> choices(inverted->valueChoices());
    string name;
    EXPECT_TRUE(choices->getName(1, &name));
    EXPECT_EQ("yes", str(name));

    // A field equal to 5 reads as yes and any other value as no. Here "Yes" is refused, unlike the
    // boolean factory.
    Reference<IFilterFactory> flag(flagFilterFactory(field(), 5));
    EXPECT_EQ(1, verdict(flag.get(), FILTER_IS, "yes", 5u));
    EXPECT_EQ(1, verdict(flag.get(), FILTER_IS, "no", 6u));
    EXPECT_EQ(NONE, verdict(flag.get(), FILTER_IS, "Yes", 5u));
}

unsigned int v4(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
    // The first octet goes in the low byte. d is widened before the shift because d << 24 as an
    // int would overflow for d >= 128.
    return a | b << 8 | c << 16 | static_cast<unsigned int>(d) << 24;
}

TEST(FilterFactories, IPv4AddressesAndRanges) {
    Reference<IFilterFactory> address(ipAddressFilterFactory(field()));
    // Addresses offer in and not in only, yet "is" is still read and acts as "in".
    EXPECT_EQ((std::vector<unsigned int>{4, 5}), operatorsOf(address));
    unsigned int inside = v4(10, 1, 2, 3), outside = v4(11, 0, 0, 0);
    EXPECT_EQ(1, verdict(address.get(), FILTER_IN, "10.0.0.0/8", inside));
    EXPECT_EQ(0, verdict(address.get(), FILTER_IN, "10.0.0.0/8", outside));
    EXPECT_EQ(1, verdict(address.get(), FILTER_NOT_IN, "10.0.0.0/8", outside));
    EXPECT_EQ(1, verdict(address.get(), FILTER_IS, "10.0.0.0/8", inside)); // as "in"
    // A prefix with host bits set is refused. A reversed range is read but matches nothing. A
    // single address works as a one-address range.
    EXPECT_EQ(NONE, verdict(address.get(), FILTER_IN, "10.0.0.1/8", inside));
    EXPECT_EQ(0, verdict(address.get(), FILTER_IN, "10.0.0.5-10.0.0.1", v4(10, 0, 0, 3)));
    EXPECT_EQ(1, verdict(address.get(), FILTER_IN, "10.0.0.1-10.0.0.5", v4(10, 0, 0, 3)));
    EXPECT_EQ(1, verdict(address.get(), FILTER_IN, "10.1.2.3", inside));

    Reference<IFilterFactory> range(ipRangeFilterFactory(field()));
    IPv4Range within = {v4(10, 0, 0, 5), v4(10, 0, 0, 9)};
    IPv4Range across = {v4(10, 0, 0, 5), v4(10, 0, 1, 0)};
    IPv4Range reversed = {v4(10, 0, 1, 0), v4(10, 0, 0, 5)};
    // The whole stored range must lie inside the prefix. One that crosses the /24 boundary fails
    // "in", and so does one stored backwards.
    EXPECT_EQ(1, verdict(range.get(), FILTER_IN, "10.0.0.0/24", within));
    EXPECT_EQ(0, verdict(range.get(), FILTER_IN, "10.0.0.0/24", across));
    EXPECT_EQ(0, verdict(range.get(), FILTER_IN, "10.0.0.0/24", reversed));
    EXPECT_EQ(1, verdict(range.get(), FILTER_NOT_IN, "10.0.0.0/24", across));
}

struct Binding : IMessageBinding {
    // Counts each write and stores the field value under a fixed id, so the test can find it in
    // the query.
    void writeField(kx::message& message, void const* value) override {
        ++writes;
        message.setU32(kx::u32_id(0x08000001u), *static_cast<unsigned int const*>(value));
    }
    int writes = 0;
};

TEST(FilterFactories, IPv4NetworksAndTheirQuery) {
    Reference<Binding> binding(new Binding);
    Reference<IFilterFactory> bound(networkFilterFactory(field(), binding));
    Reference<IFilterFactory> local(networkFilterFactory(field(), nullptr));
    // Networks offer in, is and not in. Only a factory with a binding reports a device query.
    EXPECT_EQ((std::vector<unsigned int>{4, 2, 5}), operatorsOf(bound));
    EXPECT_TRUE(bound->hasDeviceQuery());
    EXPECT_FALSE(local->hasDeviceQuery());

    IPv4Network sixteen = {v4(10, 1, 0, 0), v4(255, 255, 0, 0)};
    IPv4Network seven = {v4(10, 0, 0, 0), v4(254, 0, 0, 0)};
    IPv4Network eight = {v4(10, 0, 0, 0), v4(255, 0, 0, 0)};
    // "In" needs the stored network inside the prefix: /16 within /8 passes, /7 does not. "Is"
    // needs the same network and mask, so only the /8 passes.
    EXPECT_EQ(1, verdict(local.get(), FILTER_IN, "10.0.0.0/8", sixteen));
    EXPECT_EQ(0, verdict(local.get(), FILTER_IN, "10.0.0.0/8", seven));
    EXPECT_EQ(1, verdict(local.get(), FILTER_NOT_IN, "10.0.0.0/8", seven));
    EXPECT_EQ(0, verdict(local.get(), FILTER_IS, "10.0.0.0/8", sixteen));
    EXPECT_EQ(1, verdict(local.get(), FILTER_IS, "10.0.0.0/8", eight));
    EXPECT_EQ(NONE, verdict(local.get(), FILTER_IN, "10.0.0.1/8", eight));

    Reference<IRowFilter> in = bound->makeFilter(FILTER_IN, "10.0.0.0/8");
    Reference<IRowFilter> is = bound->makeFilter(FILTER_IS, "10.0.0.0/8");
    ASSERT_EQ(in.get(), in->cast(DEVICE_QUERY_ID));
    EXPECT_EQ(6u, in->query().getU32(FILTER_QUERY_OPERATOR, 99));
    EXPECT_EQ(0u, is->query().getU32(FILTER_QUERY_OPERATOR, 99));
    EXPECT_EQ(v4(10, 0, 0, 0), in->query().getU32(kx::u32_id(0x08000001u)));
    EXPECT_EQ(2, binding->writes);
    // Without a binding the filter still answers the device query id, but its query carries no
    // operator. Any other id gives null.
    Reference<IRowFilter> plain = local->makeFilter(FILTER_IN, "10.0.0.0/8");
    EXPECT_EQ(plain.get(), plain->cast(DEVICE_QUERY_ID));
    EXPECT_FALSE(plain->query().hasU32(FILTER_QUERY_OPERATOR));
    EXPECT_EQ(nullptr, plain->cast(DEVICE_QUERY_ID + 1));
}

TEST(FilterFactories, IPv6AddressesAndNetworks) {
    Reference<IFilterFactory> address(ipv6AddressFilterFactory(field()));
    IP6Address a;
    // 11 is the length of "2001:db8::5".
    ASSERT_TRUE(a.parse("2001:db8::5", 11));
    EXPECT_EQ(1, verdict(address.get(), FILTER_IN, "2001:db8::/32", a));
    EXPECT_EQ(0, verdict(address.get(), FILTER_NOT_IN, "2001:db8::/32", a));
    EXPECT_EQ(0, verdict(address.get(), FILTER_IN, "2001:db9::/32", a));
    // A prefix length over 128 is refused.
    EXPECT_EQ(NONE, verdict(address.get(), FILTER_IN, "2001:db8::/129", a));

    Reference<IFilterFactory> local(ipv6NetworkFilterFactory(field(), nullptr));
    Network6 n(a, 64);
    // A /64 lies inside a /32 but not inside a /96. "Is" accepts host bits in the text and
    // compares address and length, so /65 fails.
    EXPECT_EQ(1, verdict(local.get(), FILTER_IN, "2001:db8::/32", n));
    EXPECT_EQ(0, verdict(local.get(), FILTER_IN, "2001:db8::/96", n));
    EXPECT_EQ(1, verdict(local.get(), FILTER_IS, "2001:db8::5/64", n));
    EXPECT_EQ(0, verdict(local.get(), FILTER_IS, "2001:db8::5/65", n));
    Reference<IRowFilter> noQuery = local->makeFilter(FILTER_IN, "::/0");
    // Unlike the IPv4 network factory, an unbound IPv6 filter answers no device query.
    EXPECT_EQ(nullptr, noQuery->cast(DEVICE_QUERY_ID));

    Reference<Binding> binding(new Binding);
    Reference<IFilterFactory> bound(ipv6NetworkFilterFactory(field(), binding));
    Reference<IRowFilter> query = bound->makeFilter(FILTER_IN, "2001:db8::/32");
    ASSERT_EQ(query.get(), query->cast(DEVICE_QUERY_ID));
    EXPECT_EQ(6u, query->query().getU32(FILTER_QUERY_OPERATOR, 99));
}

TEST(FilterFactories, MACPrefixes) {
    typedef vector<unsigned char> Bytes;
    Reference<IFilterFactory> mac(macAddressFilterFactory(field()));
    Bytes full = {0x00, 0x0C, 0x29, 1, 2, 3}, other = {0x00, 0x0D, 0, 0, 0, 0}, empty,
          shortOne = {0x00, 0x0C};
    // The prefix must match the leading bytes. An empty field fails both "in" and "not in" for a
    // non-empty prefix, and an empty prefix matches an empty field under "in" only.
    EXPECT_EQ(1, verdict(mac.get(), FILTER_IN, "00:0C", full));
    EXPECT_EQ(0, verdict(mac.get(), FILTER_IN, "00:0C", other));
    EXPECT_EQ(1, verdict(mac.get(), FILTER_NOT_IN, "00:0C", other));
    EXPECT_EQ(0, verdict(mac.get(), FILTER_NOT_IN, "00:0C", empty));
    EXPECT_EQ(0, verdict(mac.get(), FILTER_IN, "00:0C", empty));
    EXPECT_EQ(1, verdict(mac.get(), FILTER_IN, "", empty));
    EXPECT_EQ(0, verdict(mac.get(), FILTER_NOT_IN, "", empty));
    EXPECT_EQ(0, verdict(mac.get(), FILTER_IN, "00", shortOne));
    EXPECT_EQ(0, verdict(mac.get(), FILTER_NOT_IN, "00", shortOne));
    // Separators are optional and hex digits ignore case. Seven bytes or non-hex text are refused.
    EXPECT_EQ(1, verdict(mac.get(), FILTER_IN, "000c29010203", full));
    EXPECT_EQ(NONE, verdict(mac.get(), FILTER_IN, "00:0C:29:01:02:03:04", full));
    EXPECT_EQ(NONE, verdict(mac.get(), FILTER_IN, "zz", full));
}

struct OptionalRow {
    // The pad is zeroed here, and the two fields are found through offsetof rather than OFFSET.
    unsigned long long pad = 0;
    unsigned char present;
    unsigned int value;
};

TEST(FilterFactories, OptionalAndDoubleFields) {
    member presence, value;
    init(presence, offsetof(OptionalRow, present), nullptr);
    init(value, offsetof(OptionalRow, value), nullptr);
    Reference<IFilterFactory> inner(numberFilterFactory(value, 10, nullptr));
    Reference<IFilterFactory> optional(optionalFilterFactory(presence, inner));
    // Optional fields offer exactly the inner factory's operators.
    EXPECT_EQ(operatorsOf(inner), operatorsOf(optional));
    OptionalRow absent{0, 0, 5}, five{0, 1, 5};
    Reference<IRowFilter> is = optional->makeFilter(FILTER_IS, "5");
    Reference<IRowFilter> isNot = optional->makeFilter(FILTER_IS_NOT, "5");
    // An absent value passes only the negative operator. A present value goes through the inner
    // filter. Text the inner factory refuses is refused here too.
    EXPECT_FALSE(is->matches(&absent));
    EXPECT_TRUE(isNot->matches(&absent));
    EXPECT_TRUE(is->matches(&five));
    EXPECT_FALSE(isNot->matches(&five));
    EXPECT_EQ(nullptr, optional->makeFilter(FILTER_IS, "x"));

    Reference<IFilterFactory> twice(doubleFieldFilterFactory(presence, inner));
    Reference<IRowFilter> same = twice->makeFilter(FILTER_GREATER, "4");
    EXPECT_TRUE(same->matches(&five));
}

TEST(FilterFactories, ArraysOfNumbers) {
    member element;
    // Each element is read at offset 0 of the scratch element the array filter fills.
    init(element, 0, nullptr);
    Reference<IFilterFactory> array(
        arrayFilterFactory(field(), arrayAccessor(0), numberFilterFactory(element, 10, nullptr)));
    // Arrays offer 0, 1 and 6..9.
    EXPECT_EQ((std::vector<unsigned int>{0, 1, 6, 7, 8, 9}), operatorsOf(array));
    typedef vector<unsigned int> Numbers;
    const struct {
        unsigned int op;
        char const* text;
        Numbers field;
        int result;
    } cases[] = {
        {FILTER_CONTAINS, "5", {1, 5}, 1},     {FILTER_CONTAINS, "5", {1, 2}, 0},
        {FILTER_CONTAINS, "5", {}, 0},         {FILTER_CONTAINS_NOT, "5", {}, 1},
        {FILTER_CONTAINS_NOT, "5", {1, 2}, 1}, {FILTER_CONTAINS_NOT, "5", {1, 5}, 0},
        {FILTER_GREATER, "3", {4, 9}, 1},      {FILTER_GREATER, "3", {}, 0},
        {FILTER_GREATER, "3", {2, 9}, 0},      {FILTER_CONTAINS, "x", {1}, NONE},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.result, verdict(array.get(), c.op, c.text, c.field)) << c.op << " " << c.text;

    // Owning elements go through the scratch element without leaking.
    Reference<IFilterFactory> names(
        arrayFilterFactory(field(), stringAccessor(), stringFilterFactory(element, nullptr)));
    // Strings match ignoring case here too, as for plain text fields.
    vector<string> texts = {"ether1", "wlan1"};
    EXPECT_EQ(1, verdict(names.get(), FILTER_CONTAINS, "WLAN1", texts));
}

} // namespace
