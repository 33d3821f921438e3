// The number convertors, as tables: text to value, value to text, the
// expected-input texts, the "Show Categories" groups, order, and the values
// that setDefault and setNone write.
#include "values/number_convertors.h"

#include "convertor_test_util.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// A named way to build one convertor, plus the byte width (4 or 8) of the value it reads and
// writes; every table test sizes its Scalar values by this width, so a wrong width makes a kind
// compare the wrong bytes.
struct Kind {
    char const* name;
    unsigned int width;
    IConvertor* (*make)();
};

// Each entry's name is the key the tables below look up, so a row naming a kind that is not here
// fails. DefaultNoneAndPresence shows how the trailing arguments land: integerConvertor(-50, 50,
// 99, 77) has setNone write 99 and setDefault write 77, and radixNumberConvertor(10, 5, 50, 0, 1)
// has them write 0 and 1. OrderKeysOrderAsLessDoes walks every entry, so a new kind is checked
// there at once.
const Kind KINDS[] = {
    {"int", 4, [] { return integerConvertor(INT_MIN, INT_MAX, -1, 0); }},
    {"int1..100", 4, [] { return integerConvertor(1, 100, 0, 0x7FFFFFFF); }},
    {"int5..", 4, [] { return integerConvertor(5, INT_MAX, 0, 0); }},
    {"int-50..50 def77", 4, [] { return integerConvertor(-50, 50, 99, 77); }},
    {"hex", 4, [] { return radixNumberConvertor(16, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF); }},
    {"dec5..50 def1", 4, [] { return radixNumberConvertor(10, 5, 50, 0, 1); }},
    {"bin", 4, [] { return radixNumberConvertor(2, 0, 0xFFFFFFFF, 0, 0); }},
    {"oct1..", 4, [] { return radixNumberConvertor(8, 1, 0xFFFFFFFF, 0, 0); }},
    {"number", 4, [] { return numberConvertor(0, 0xFFFFFFFF); }},
    {"number10..5000", 4, [] { return numberConvertor(10, 5000); }},
    {"number..4e9", 4, [] { return numberConvertor(0, 4000000000u); }},
    {"big", 8, [] { return bigNumberConvertor(0, ~0ull); }},
    {"big7..", 8, [] { return bigNumberConvertor(7, ~0ull); }},
    {"bigNone1..100", 8, [] { return bigNumberConvertor(1, 100, 0); }},
    {"fixed100", 4, [] { return fixedPointConvertor(100, INT_MIN, INT_MAX, false); }},
    {"fixed100trim", 4, [] { return fixedPointConvertor(100, -1000, 1000, true); }},
    {"fixed1", 4, [] { return fixedPointConvertor(1, INT_MIN, INT_MAX, false); }},
    {"fixed0", 4, [] { return fixedPointConvertor(0, INT_MIN, INT_MAX, false); }},
    {"fixed5", 4, [] { return fixedPointConvertor(5, INT_MIN, INT_MAX, false); }},
    {"fixed3", 4, [] { return fixedPointConvertor(3, INT_MIN, INT_MAX, false); }},
    {"fixed4e9", 4, [] { return fixedPointConvertor(4000000000u, INT_MIN, INT_MAX, false); }},
    {"decimal", 4, [] { return decimalConvertor(); }},
    {"bitrate", 8, [] { return bitrateNumberConvertor(); }},
};

// Searches KINDS by name. An unknown name records a failure that does not stop the test and falls
// back to the first entry, so the table loop goes on and that row is checked against the "int"
// convertor.
Kind const& kind(char const* name) {
    for (Kind const& k : KINDS)
        if (std::string(k.name) == name)
            return k;
    ADD_FAILURE() << "no kind " << name;
    return KINDS[0];
}

// One row of text input. value is compared only at the kind's width, so a single 64-bit literal
// serves both the 4-byte and the 8-byte kinds.
struct ParseCase {
    char const* kind;
    char const* text;
    bool valid;
    unsigned long long value; // after fromString, when valid
};

// Worked rows. "number" "4294967k" is 4294967000, which fits in 32 bits, but "4294968k" would be
// 4294968000, above 4294967295, so it is rejected. "fixed5" "1.45" is 1.45 * 5 = 7.25, stored as
// 7. "fixed3" "0.5" is 1.5, stored as 2. "fixed4e9" "0.5368709118" is about 2147483647.2, stored
// as INT_MAX. "fixed100" "1.234x" is accepted: 123.4 is stored as 123.
const ParseCase PARSES[] = {
    // integer: leading blanks and a sign, nothing after, signed 32 bits
    {"int", "", true, 0},
    {"int", "42", true, 42},
    {"int", " 42", true, 42},
    {"int", "+7", true, 7},
    {"int", "-2147483648", true, I(INT_MIN)},
    {"int", "2147483647", true, INT_MAX},
    {"int", "2147483648", false, 0},
    {"int", "-2147483649", false, 0},
    {"int", "12a", false, 0},
    {"int", "42 ", false, 0},
    {"int", "-", false, 0},
    {"int", " ", false, 0},
    {"int", "0x10", false, 0},
    {"int1..100", "0", false, 0},
    {"int1..100", "1", true, 1},
    {"int1..100", "100", true, 100},
    {"int1..100", "101", false, 0},
    {"int1..100", "", false, 0},
    // radix numbers: the radix's digits, "0x" only in radix 16, no sign
    {"hex", "ff", true, 255},
    {"hex", "FF", true, 255},
    {"hex", "0x1f", true, 31},
    {"hex", "0X1F", true, 31},
    {"hex", "0x", false, 0},
    {"hex", "ffffffff", true, 0xFFFFFFFF},
    {"hex", "100000000", false, 0},
    {"hex", "g", false, 0},
    {"hex", "-1", false, 0},
    {"hex", "", true, 0},
    {"dec5..50 def1", "5", true, 5},
    {"dec5..50 def1", "4", false, 0},
    {"dec5..50 def1", "51", false, 0},
    {"dec5..50 def1", "0x5", false, 0},
    {"dec5..50 def1", "", false, 0},
    {"bin", "101", true, 5},
    {"bin", "2", false, 0},
    // 32-bit number with k and M
    {"number", "", true, 0},
    {"number", "5k", true, 5000},
    {"number", "5K", true, 5000},
    {"number", "2m", true, 2000000},
    {"number", "4294967k", true, 4294967000u},
    {"number", "4294968k", false, 0},
    {"number", "4294M", true, 4294000000u},
    {"number", "4295M", false, 0},
    {"number", "4294967295", true, 0xFFFFFFFF},
    {"number", "4294967296", false, 0},
    {"number", "k", false, 0},
    {"number", "5kk", false, 0},
    {"number", "5 k", false, 0},
    {"number", "1.5k", false, 0},
    {"number10..5000", "5", false, 0},
    {"number10..5000", "5k", true, 5000},
    {"number10..5000", "6k", false, 0},
    // 64-bit numbers: digits only, k/m/g on the suffix kind, no wrapping
    {"big", "", false, 0},
    {"big", "3g", true, 3000000000ull},
    {"big", "1500k", true, 1500000},
    {"big", "18446744073709551615", true, ~0ull},
    {"big", "18446744073709551616", false, 0},
    {"big", "18446744074g", false, 0},
    {"big", "12x", false, 0},
    {"big", " 1", false, 0},
    {"big", "g", false, 0},
    {"bigNone1..100", "50", true, 50},
    {"bigNone1..100", "5k", false, 0},
    {"bigNone1..100", "0", false, 0},
    {"bigNone1..100", "", false, 0},
    // fixed point at scale 100
    {"fixed100", "1.5", true, 150},
    {"fixed100", "-0.5", true, I(-50)},
    {"fixed100", "1.234x", true, 123},
    {"fixed100", "12.34", true, 1234},
    {"fixed100", "1", true, 100},
    {"fixed100", "", true, 0},
    {"fixed100", "1.x", false, 0},
    {"fixed100", "1,5", false, 0},
    {"fixed100", ".5", false, 0},
    {"fixed100", "21474836.47", true, INT_MAX},
    {"fixed100", "21474836.48", false, 0},
    {"fixed100", "-21474836.48", true, I(INT_MIN)},
    {"fixed100", "99999999999", false, 0},
    {"fixed100trim", "10", true, 1000},
    {"fixed100trim", "10.01", false, 0},
    {"fixed1", "5", true, 5},
    {"fixed1", "5.0", false, 0},
    {"fixed0", "5", true, 5},
    // scales that are not powers of ten: the digits are rounded to the scale
    {"fixed5", "1.4", true, 7},
    {"fixed5", "1.45", true, 7},
    {"fixed5", "0.9", true, 5},
    {"fixed5", "-0.6", true, I(-3)},
    {"fixed3", "0.7", true, 2},
    {"fixed3", "0.5", true, 2},
    {"fixed4e9", "0.5368709118", true, INT_MAX},
    // display-only kinds take no text
    {"decimal", "1", false, 0},
    {"decimal", "", false, 0},
    {"bitrate", "1", false, 0},
};

// Each row builds a new convertor, so no state carries over from one row to the next. Validity is
// checked first, and fromString runs only on text that isValid accepts.
TEST(NumberConvertors, TextToValue) {
    for (ParseCase const& c : PARSES) {
        SCOPED_TRACE(std::string(c.kind) + " \"" + c.text + "\"");
        Kind const& k = kind(c.kind);
        Reference<IConvertor> conv(k.make());
        EXPECT_EQ(conv->isValid(c.text), c.valid);
        if (!c.valid)
            continue;
        // The value starts as a marker pattern over all 8 bytes, so a fromString that writes
        // nothing leaves the marker and the row fails.
        Scalar v = Scalar::of(0x5A5A5A5A5A5A5A5Aull, 8);
        conv->fromString(v.ptr(), c.text);
        // The expected value goes through the same Scalar::of and get at the same width, so both
        // sides are cut to the kind's bytes in the same way before they are compared.
        EXPECT_EQ(v.get(k.width), Scalar::of(c.value, k.width).get(k.width));
    }
}

// One value, given as a 64-bit pattern and written at the kind's width, together with the exact
// text toString must return for it.
struct FormatCase {
    char const* kind;
    unsigned long long value;
    char const* text;
};

// Worked rows. "number" shortens only whole multiples: 1000 gives "1k" and 1001000 gives "1001k",
// but 1500 stays "1500". "fixed100" always shows two decimals ("0.00"), while trim drops trailing
// zeros and the point (100 gives "1"). At scale 3, 2 is 0.666..., shown as "0.7". The decimal and
// bitrate rows split only the last two groups of three digits, so 1234567 gives "1 234 567" but
// 4294967295 gives "4294 967 295".
const FormatCase FORMATS[] = {
    {"int", 0, "0"},
    {"int", I(-5), "-5"},
    {"int-50..50 def77", 77, "50"}, // the default is clamped into the limits
    {"int-50..50 def77", 60, "60"},
    {"hex", 255, "ff"},
    {"dec5..50 def1", 1, "5"}, // a default outside the limits shows as min
    {"dec5..50 def1", 3, "3"},
    {"bin", 5, "101"},
    {"number", 0, "0"},
    {"number", 999, "999"},
    {"number", 1000, "1k"},
    {"number", 1500, "1500"},
    {"number", 2000000, "2M"},
    {"number", 1001000, "1001k"},
    {"number", 4294967295u, "4294967295"},
    {"big", 999, "999"},
    {"big", 3000000000ull, "3G"},
    {"big", 1500000, "1500k"},
    {"big", 18446744073000000000ull, "18446744073G"},
    {"big", ~0ull, "18446744073709551615"},
    {"bigNone1..100", 0, "1"},
    {"bigNone1..100", 50, "50"},
    {"fixed100", 1234, "12.34"},
    {"fixed100", I(-50), "-0.50"},
    {"fixed100", I(-1234), "-12.34"},
    {"fixed100", 5, "0.05"},
    {"fixed100", 0, "0.00"},
    {"fixed100", I(INT_MIN), "-21474836.48"},
    {"fixed100trim", 100, "1"},
    {"fixed100trim", 150, "1.5"},
    {"fixed100trim", I(-50), "-0.5"},
    {"fixed100trim", 0, "0"},
    {"fixed1", 5, "5"},
    {"fixed5", 7, "1.4"},
    {"fixed5", I(-3), "-0.6"},
    {"fixed5", 0, "0.0"},
    {"fixed3", 1, "0.3"},
    {"fixed3", 2, "0.7"},
    {"fixed3", I(-4), "-1.3"},
    {"fixed4e9", 1, "0.0000000003"},
    {"fixed4e9", INT_MAX, "0.5368709118"},
    {"decimal", 5, "5"},
    {"decimal", 1234, "1 234"},
    {"decimal", 1234567, "1 234 567"},
    {"decimal", 1000005, "1 000 005"},
    {"decimal", 4294967295u, "4294 967 295"},
    {"bitrate", 0, "0"},
    {"bitrate", I(-1500), "-1 500"},
    {"bitrate", 1234567890123ull, "1234567 890 123"},
    {"bitrate", I(LLONG_MIN), "-9223372036854 775 808"},
};

// The same width rule as TextToValue: the value is written through Scalar at the kind's width
// before toString reads it.
TEST(NumberConvertors, ValueToText) {
    for (FormatCase const& c : FORMATS) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.text);
        Kind const& k = kind(c.kind);
        Reference<IConvertor> conv(k.make());
        Scalar v = Scalar::of(c.value, k.width);
        EXPECT_EQ(str(conv->toString(v.ptr())), c.text);
    }
}

// Every value shows a text that reads back to it, whatever the scale.
TEST(NumberConvertors, FixedPointTextsReadBackAtEveryScale) {
    // The scales include ones that are not powers of ten, and ones above INT_MAX (4000000000 and
    // UINT_MAX), where a single unit of the value is far below one.
    const unsigned int scales[] = {2,   3,    5,          7,           10,      60,
                                   100, 1024, 999999999u, 4000000000u, UINT_MAX};
    // INT_MIN, INT_MIN + 1 and INT_MAX are the ends where a scaled text is longest and a rounding
    // or sign slip would overflow an int.
    const int values[] = {0, 1, -1, 2, 7, -7, 59, 1000, 123456789, INT_MAX, INT_MIN, INT_MIN + 1};
    for (unsigned int scale : scales)
        for (bool trim : {false, true}) {
            Reference<IConvertor> conv(fixedPointConvertor(scale, INT_MIN, INT_MAX, trim));
            for (int value : values) {
                // Each text must pass isValid and read back to the very same int, with trim both
                // off and on. back starts as a marker, so a fromString that leaves it untouched
                // fails.
                string text = conv->toString(&value);
                SCOPED_TRACE(std::to_string(scale) + " " + std::to_string(value) + " " + str(text));
                EXPECT_TRUE(conv->isValid(text));
                int back = 0x5A5A5A5A;
                conv->fromString(&back, text);
                EXPECT_EQ(value, back);
            }
        }
}

// The texts must match exactly. With a lower limit only, the text shows min - 1 as "greater than",
// so min 5 gives "greater than 4". For a limited range it shows "[min;max]".
TEST(NumberConvertors, Describe) {
    const std::pair<char const*, char const*> cases[] = {
        {"int", "integer"},
        {"int1..100", "ingeger in range [1;100]"},
        {"int5..", "integer greater than 4"},
        {"hex", "hexadecimal number"},
        {"dec5..50 def1", "decimal number in range [5;50]"},
        {"oct1..", "8 base number greater than 0"},
        {"number", "number"},
        {"number10..5000", "number in range [10;5000]"},
        {"number..4e9", "number in range [0;4000000000]"}, // unsigned bounds print unsigned
        {"big", "number"},
        {"big7..", "number greater than 6"},
        {"bigNone1..100", "number in range [1;100]"},
        {"fixed100", "fixed point decimal"},
        {"decimal", "decimal"},
        {"bitrate", "bitrate"},
    };
    for (auto const& c : cases) {
        Reference<IConvertor> conv(kind(c.first).make());
        EXPECT_EQ(str(conv->describe()), c.second) << c.first;
    }
}

// One row: the group value category() must return for the value and the text categoryName() must
// give it.
struct CategoryCase {
    char const* kind;
    unsigned long long value;
    unsigned int category;
    char const* name;
};

// Integer kinds group by powers of ten from 10 to 10000: -5 and 10 fall in group 10, 11 falls in
// group 100, and anything above 10000 gets NO_CATEGORY. Number kinds group at 1k, 1M and 1G, and
// above 1G they get NO_CATEGORY, named "10G".
const CategoryCase CATEGORIES[] = {
    {"int", I(-5), 10, "10"},
    {"int", 10, 10, "10"},
    {"int", 11, 100, "100"},
    {"int", 10000, 10000, "10000"},
    {"int", 20000, NO_CATEGORY, "more than 10000"},
    {"hex", 20000, NO_CATEGORY, "more than 10000"},
    {"hex", 0xFFFFFFFF, NO_CATEGORY, "more than 10000"}, // unsigned: not below 10
    {"number", 1000, 1000, "1k"},
    {"number", 1001, 1000000, "1M"},
    {"number", 1000000000, 1000000000, "1G"},
    {"number", 1000000001, NO_CATEGORY, "10G"},
    {"big", 999, 1000, "1k"},
    {"big", 5000000000ull, NO_CATEGORY, "10G"},
    {"fixed100", 150, NO_CATEGORY, "1.50"}, // the base: no group, named by its text
};

// Both the group value and its name are checked for each row, since a kind can put a value in
// NO_CATEGORY yet still give it a name.
TEST(NumberConvertors, Categories) {
    for (CategoryCase const& c : CATEGORIES) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.name);
        Kind const& k = kind(c.kind);
        Reference<IConvertor> conv(k.make());
        Scalar v = Scalar::of(c.value, k.width);
        EXPECT_EQ(conv->category(v.ptr()), c.category);
        EXPECT_EQ(str(conv->categoryName(v.ptr())), c.name);
    }
}

// The same bits must order by each kind's signedness. 0xFFFFFFFF is -1 for "int" but the largest
// value for "hex". "decimal" finds 0x80000000 not below 1, so it compares unsigned. "bitrate" puts
// -5 below 3, so it compares signed 64-bit values, and equal values are not less.
TEST(NumberConvertors, OrderFollowsSignedness) {
    const struct {
        char const* kind;
        unsigned long long a, b;
        bool less;
    } cases[] = {
        {"int", I(-1), 1, true},
        {"hex", 0xFFFFFFFF, 1, false},
        {"number", 1, 0xFFFFFFFF, true},
        {"big", 1ull << 63, 1, false},
        {"bigNone1..100", 1, 1ull << 63, true},
        {"fixed100", I(-50), 10, true},
        {"decimal", 0x80000000u, 1, false},
        {"bitrate", I(-5), 3, true},
        {"bitrate", 3, I(-5), false},
        {"bitrate", 3, 3, false},
    };
    for (auto const& c : cases) {
        Kind const& k = kind(c.kind);
        Reference<IConvertor> conv(k.make());
        Scalar a = Scalar::of(c.a, k.width), b = Scalar::of(c.b, k.width);
        EXPECT_EQ(conv->less(a.ptr(), b.ptr()), c.less) << c.kind << " " << c.a << " " << c.b;
    }
}

// A table keeps the order keys beside its rows and compares them instead of
// calling less: they must order every pair of values exactly as less does.
TEST(NumberConvertors, OrderKeysOrderAsLessDoes) {
    // The list holds values on both sides of the 32-bit and the 64-bit sign bits, so every kind,
    // whatever its width and signedness, meets pairs that a key of the wrong sign would put in the
    // wrong order.
    const unsigned long long values[] = {0,          1,           2,           I(-1),
                                         I(-2),      0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu,
                                         1ull << 32, 1ull << 63,  ~0ull,       (1ull << 63) - 1};
    for (Kind const& k : KINDS) {
        Reference<IConvertor> conv(k.make());
        for (unsigned long long x : values) {
            for (unsigned long long y : values) {
                Scalar a = Scalar::of(x, k.width), b = Scalar::of(y, k.width);
                unsigned long long ka = 0, kb = 0;
                // Every kind in KINDS must supply keys. ASSERT ends the test at the first kind
                // that cannot, since its keys would be meaningless.
                ASSERT_TRUE(conv->orderKey(a.ptr(), &ka)) << k.name;
                ASSERT_TRUE(conv->orderKey(b.ptr(), &kb)) << k.name;
                // Strict order must match: less(a, b) holds exactly when ka < kb.
                EXPECT_EQ(conv->less(a.ptr(), b.ptr()), ka < kb) << k.name << " " << x << " " << y;
                // Equivalence must match too, so a key that keeps the order but gives two distinct
                // values the same key fails here.
                EXPECT_EQ(!conv->less(a.ptr(), b.ptr()) && !conv->less(b.ptr(), a.ptr()), ka == kb)
                    << k.name << " " << x << " " << y;
            }
        }
    }
}

// Each kind's setDefault and setNone are run on an 8-byte marker value. "decimal" and "bitrate"
// are expected to leave the marker as it is for both calls.
TEST(NumberConvertors, DefaultNoneAndPresence) {
    const unsigned long long UNTOUCHED = 0x5A5A5A5A5A5A5A5Aull;
    const struct {
        char const* kind;
        unsigned long long def, none; // what setDefault and setNone write
    } cases[] = {
        {"int1..100", 1, 0}, // def 0x7FFFFFFF stands for min
        {"int-50..50 def77", 77, 99},
        {"hex", 0xFFFFFFFF, 0xFFFFFFFF},
        {"dec5..50 def1", 1, 0},
        {"number", 0, 0},
        {"big", 0, 0},
        {"bigNone1..100", 0, 0},
        {"fixed100", 0, 0},
        {"decimal", UNTOUCHED, UNTOUCHED},
        {"bitrate", UNTOUCHED, UNTOUCHED},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.kind);
        Kind const& k = kind(c.kind);
        Reference<IConvertor> conv(k.make());
        // The marker is written again before setNone, so its check does not depend on what
        // setDefault left behind.
        Scalar v = Scalar::of(UNTOUCHED, 8);
        conv->setDefault(v.ptr());
        EXPECT_EQ(v.get(k.width), Scalar::of(c.def, k.width).get(k.width));
        v = Scalar::of(UNTOUCHED, 8);
        conv->setNone(v.ptr());
        EXPECT_EQ(v.get(k.width), Scalar::of(c.none, k.width).get(k.width));
        // hasValue is checked only for kinds whose setNone writes something: the value it writes
        // must count as not set.
        if (c.none != UNTOUCHED) {
            EXPECT_FALSE(conv->hasValue(v.ptr()));
        }
        // isNone is required to be false even on the value setNone has just written, and no kind
        // here has a notifier.
        EXPECT_FALSE(conv->isNone(v.ptr()));
        EXPECT_EQ(conv->getNotifier(), nullptr);
    }
    // The other side of presence: 1 is inside [1;100] and counts as a value, while the 0 that
    // setNone writes does not.
    Reference<IConvertor> conv(kind("int1..100").make());
    Scalar one = Scalar::of(1, 4);
    EXPECT_TRUE(conv->hasValue(one.ptr()));
}

} // namespace
