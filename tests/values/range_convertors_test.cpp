// The range and list convertors: their grammars (text to value and
// validity), their texts, "not set" values, and order.
#include "values/range_convertors.h"

#include "uik/enumeration.h"

#include "convertor_test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// A RangeList as (start, end) pairs, so that whole lists can be compared with EXPECT_EQ and
// printed on failure.
typedef std::vector<std::pair<unsigned int, unsigned int>> Items;

// Pairs starts[i] with ends[i]; it relies on ends having at least as many entries as starts.
Items itemsOf(RangeList const& list) {
    Items items;
    for (unsigned int i = 0; i < list.starts.size(); ++i)
        items.push_back({list.starts[i], list.ends[i]});
    return items;
}

// The inverse of itemsOf; it pushes to both vectors together, so they always have the same length.
RangeList listOf(Items const& items) {
    RangeList list;
    for (auto const& item : items) {
        list.starts.push_back(item.first);
        list.ends.push_back(item.second);
    }
    return list;
}

// Copies the library's vector into a std::vector so it can be compared with the table's expected
// lists.
std::vector<unsigned int> numbersOf(vector<unsigned int> const& v) {
    return std::vector<unsigned int>(v.begin(), v.end());
}

TEST(RangeConvertors, Range) {
    Reference<IConvertor> plain(rangeConvertor(10, 0, 0xFFFFFFFF, false));
    Reference<IConvertor> limited(rangeConvertor(10, 5, 100, false));
    Reference<IConvertor> hex(rangeConvertor(16, 0, 0xFFFFFFFF, false));
    Reference<IConvertor> shortForm(rangeConvertor(10, 0, 0xFFFFFFFF, true));
    // With max 0, an end of 0 may also follow a larger start, as the "5-0" row shows.
    Reference<IConvertor> noMax(rangeConvertor(10, 0, 0, false));
    // The pair holds this before fromString runs; rows with rejected text expect it unchanged.
    const NumberPair UNTOUCHED = {7, 7};
    const struct {
        IConvertor* conv;
        char const* text;
        bool valid;
        NumberPair value; // what fromString stores: nothing for rejected text
        char const* shown;
    } cases[] = {
        {plain, "5", true, {5, 5}, "5"},
        {plain, "10-20", true, {10, 20}, "10-20"},
        {plain, "20-10", false, UNTOUCHED, nullptr},
        {plain, "10-", false, UNTOUCHED, nullptr},
        {plain, "-5", false, UNTOUCHED, nullptr},
        {plain, "", false, UNTOUCHED, nullptr},
        {plain, "1-2-3", false, UNTOUCHED, nullptr},
        {plain, "4294967296", false, UNTOUCHED, nullptr},
        {plain, "1k", false, UNTOUCHED, nullptr},
        {limited, "5-100", true, {5, 100}, "5-100"},
        {limited, "4-10", false, UNTOUCHED, nullptr},
        {limited, "10-101", false, UNTOUCHED, nullptr},
        {hex, "a-ff", true, {10, 255}, "a-ff"},
        {hex, "0x10-0x20", true, {16, 32}, "10-20"},
        {shortForm, "1k-2k", true, {1000, 2000}, "1k-2k"},
        {shortForm, "2M", true, {2000000, 2000000}, "2M"},
        {shortForm, "1500-2k", true, {1500, 2000}, "1500-2k"},
        {noMax, "5-0", true, {5, 0}, "5-0"}, // max 0: the upper end is open
        {noMax, "5-900000", true, {5, 900000}, "5-900000"},
    };
    // fromString runs even on rejected text, to check that it writes nothing there. toString runs
    // only for rows with a shown text; "0x10-0x20" shows as "10-20", without the prefix.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.conv->isValid(c.text), c.valid);
        NumberPair value = UNTOUCHED;
        c.conv->fromString(&value, c.text);
        EXPECT_EQ(value.first, c.value.first);
        EXPECT_EQ(value.second, c.value.second);
        if (c.shown) {
            EXPECT_EQ(str(c.conv->toString(&value)), c.shown);
        }
    }

    // setDefault writes (min, max), here (5, 100), which hasValue treats as not set; moving one
    // end, say to 99, makes it a value.
    NumberPair value;
    limited->setDefault(&value);
    EXPECT_EQ(value.first, 5u);
    EXPECT_EQ(value.second, 100u);
    EXPECT_FALSE(limited->hasValue(&value)); // (min, max) is "not set"
    value.second = 99;
    EXPECT_TRUE(limited->hasValue(&value));

    EXPECT_EQ(str(plain->describe()), "range");
    EXPECT_EQ(str(limited->describe()), "range in [5;100]");
    EXPECT_EQ(str(Reference<IConvertor>(rangeConvertor(10, 5, 0xFFFFFFFF, false))->describe()),
              "range greater than 4");

    // Pairs order by their first end, then by their second: {1,9} comes before {2,0} even though 9
    // > 0, and {1,9} comes before {1,10}.
    NumberPair a = {1, 9}, b = {2, 0}, c = {1, 10};
    EXPECT_TRUE(plain->less(&a, &b));
    EXPECT_TRUE(plain->less(&a, &c));
    EXPECT_FALSE(plain->less(&b, &a));
}

// Signed ranges use ".." between the ends, so "-" is free to be a sign; "1-5" is therefore
// rejected.
TEST(RangeConvertors, SignedRange) {
    Reference<IConvertor> open(signedRangeConvertor(INT_MIN, INT_MAX));
    Reference<IConvertor> limited(signedRangeConvertor(-10, 10));
    const struct {
        IConvertor* conv;
        char const* text;
        bool valid;
        SignedNumberPair value; // what fromString stores
        char const* shown;
    } cases[] = {
        {open, "-5..5", true, {-5, 5}, "-5..5"},
        {open, "3", true, {3, 3}, "3"},
        {open, "-3", true, {-3, -3}, "-3"},
        {open, "-2147483648..2147483647", true, {INT_MIN, INT_MAX}, "-2147483648..2147483647"},
        {open, "5..-5", false, {0, 0}, nullptr}, // reads, but out of order
        {open, "5..", false, {0, 0}, nullptr},
        {open, "..5", false, {0, 0}, nullptr},
        {open, "1...5", false, {0, 0}, nullptr},
        {open, "1..2..3", false, {0, 0}, nullptr},
        {open, "1.5", false, {0, 0}, nullptr},
        {open, "", false, {0, 0}, nullptr},
        {open, "2147483648", false, {0, 0}, nullptr},
        {open, "1-5", false, {0, 0}, nullptr},
        {limited, "-10..10", true, {-10, 10}, "-10..10"},
        {limited, "-11..0", false, {0, 0}, nullptr},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.conv->isValid(c.text), c.valid);
        // Rows with rejected text expect {0,0}, not the seeded {7,7}, so here fromString writes
        // zeros on rejected text, while the unsigned range leaves its pair as it was.
        SignedNumberPair value = {7, 7};
        c.conv->fromString(&value, c.text);
        EXPECT_EQ(value.first, c.value.first);
        EXPECT_EQ(value.second, c.value.second);
        if (c.shown) {
            EXPECT_EQ(str(c.conv->toString(&value)), c.shown);
        }
    }
    // setDefault writes min (-10) as the first end, and the result does not count as a value.
    SignedNumberPair value;
    limited->setDefault(&value);
    EXPECT_EQ(value.first, -10);
    EXPECT_FALSE(limited->hasValue(&value));
    EXPECT_EQ(str(open->describe()), "range");
    EXPECT_EQ(str(limited->describe()), "range in [-10;10]");
    // With max at INT_MAX only the lower limit is shown, as min - 1: -3 gives "greater than -4".
    EXPECT_EQ(str(Reference<IConvertor>(signedRangeConvertor(-3, INT_MAX))->describe()),
              "range greater than -4");
    SignedNumberPair a = {-5, 0}, b = {1, 1};
    EXPECT_TRUE(open->less(&a, &b));
    EXPECT_FALSE(open->less(&b, &a));
}

// Blanks around the items and one trailing comma are allowed, and blank text is an empty list.
// Items must be separated by commas, with no empty item between or before them.
TEST(RangeConvertors, NumberList) {
    Reference<IConvertor> dec(numberListConvertor(10, 0, 100));
    Reference<IConvertor> hex(numberListConvertor(16, 0, 0xFFFFFFFF));
    const struct {
        IConvertor* conv;
        char const* text;
        bool valid;
        std::vector<unsigned int> value;
        char const* shown;
    } cases[] = {
        {dec, "", true, {}, ""},
        {dec, "   ", true, {}, ""},
        {dec, "1, 2 ,3,", true, {1, 2, 3}, "1,2,3"},
        {dec, "+4", true, {4}, "4"},
        {dec, "1;2", false, {}, nullptr},
        {dec, "1,,2", false, {}, nullptr},
        {dec, ",1", false, {}, nullptr},
        {dec, "1 2", false, {}, nullptr},
        {dec, "101", false, {}, nullptr}, // reads, but above max
        {dec, "4294967296", false, {}, nullptr},
        {hex, "ff,0x10", true, {255, 16}, "ff,10"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.conv->isValid(c.text), c.valid);
        // The list is seeded with 99, so a fromString that appends instead of replacing shows up
        // in every accepted row.
        vector<unsigned int> value;
        value.push_back(99);
        c.conv->fromString(&value, c.text);
        EXPECT_EQ(numbersOf(value), c.value); // rejected text empties the list
        if (c.shown) {
            EXPECT_EQ(str(c.conv->toString(&value)), c.shown);
        }
    }
    // Lists compare item by item: {1,3} comes before {1,5}.
    vector<unsigned int> a, b;
    a.push_back(1), a.push_back(5);
    b.push_back(1), b.push_back(3);
    EXPECT_TRUE(dec->less(&b, &a));
    EXPECT_FALSE(dec->less(&a, &b));
    b.pop_back();
    EXPECT_TRUE(dec->less(&b, &a)); // a prefix comes first
    // A non-empty list is a value; after setDefault, hasValue reports false.
    EXPECT_TRUE(dec->hasValue(&a));
    dec->setDefault(&a);
    EXPECT_FALSE(dec->hasValue(&a));
    EXPECT_EQ(str(dec->describe()), "list of numbers");
}

// Names come from the enum by index, so "three" reads as 3 and "thr" as 4. A name must end at a
// separator ("onex" is rejected) and may not be an end of a range, so "1-one" and "one-3" are
// rejected.
TEST(RangeConvertors, RangeList) {
    static char const* names[] = {"zero", "one", "", "three", "thr", nullptr};
    Reference<IEnum> e(createEnum(names));
    // The fourth and fifth arguments are the "none" ends used in RangeListPresenceDefaultAndOrder;
    // the second convertor has no names, so "one" is rejected there.
    Reference<IConvertor> named(rangeListConvertor(10, 0, 100, 0, 0, e));
    Reference<IConvertor> plain(rangeListConvertor(10, 0, 100, 0, 0, nullptr));
    const struct {
        IConvertor* conv;
        char const* text;
        bool valid;
        Items value;
        char const* shown;
    } cases[] = {
        {plain, "", true, {}, ""},
        {plain, "1-5, 7", true, {{1, 5}, {7, 7}}, "1-5,7"},
        {plain, " 1 - 5 ,7 ,", true, {{1, 5}, {7, 7}}, "1-5,7"},
        {plain, "5-3", false, {}, nullptr},
        {plain, "1-2-3", false, {}, nullptr},
        {plain, "1-", false, {}, nullptr},
        {plain, "1,,2", false, {}, nullptr},
        {plain, "one", false, {}, nullptr}, // no names given
        {plain, "50-101", false, {}, nullptr},
        {named, "one", true, {{1, 1}}, "one"},
        {named, "one, 3-5", true, {{1, 1}, {3, 5}}, "one,3-5"},
        {named, "three,thr", true, {{3, 3}, {4, 4}}, "three,thr"},
        {named, "thr ,9", true, {{4, 4}, {9, 9}}, "thr,9"},
        {named, "onex", false, {}, nullptr},  // a name followed by a letter
        {named, "1-one", false, {}, nullptr}, // no names after "-"
        {named, "one-3", false, {}, nullptr},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.conv->isValid(c.text), c.valid);
        // Seeded with {99,99}: accepted text must replace it rather than append to it, and
        // rejected text must leave the list empty.
        RangeList value = listOf({{99, 99}});
        c.conv->fromString(&value, c.text);
        EXPECT_EQ(itemsOf(value), c.value);
        if (c.shown) {
            EXPECT_EQ(str(c.conv->toString(&value)), c.shown);
        }
    }
}

// A single item {1,1} shows as the name "one", but {1,5} keeps its digits as "1-5", since a name
// may not be an end of a range; reading the text back gives the same list.
TEST(RangeConvertors, RangeListKeepsTheEndOfARangeWithANamedStart) {
    static char const* names[] = {"zero", "one", nullptr};
    Reference<IEnum> e(createEnum(names));
    Reference<IConvertor> conv(rangeListConvertor(10, 0, 100, 0, 0, e));
    RangeList value = listOf({{1, 5}, {1, 1}});
    string text = conv->toString(&value);
    EXPECT_EQ(str(text), "1-5,one");
    RangeList back;
    conv->fromString(&back, text);
    EXPECT_EQ(itemsOf(back), itemsOf(value));
}

// With none ends (0, 100), both an empty list and the single item {0,100} count as not set, but
// two copies of that item do count. With equal none ends (5, 5), only the empty list counts as not
// set.
TEST(RangeConvertors, RangeListPresenceDefaultAndOrder) {
    Reference<IConvertor> withNone(rangeListConvertor(10, 0, 100, 0, 100, nullptr));
    Reference<IConvertor> noNone(rangeListConvertor(10, 0, 100, 5, 5, nullptr));
    const struct {
        IConvertor* conv;
        Items value;
        bool hasValue;
    } presence[] = {
        {withNone, {}, false},
        {withNone, {{0, 100}}, false},
        {withNone, {{0, 99}}, true},
        {withNone, {{0, 100}, {0, 100}}, true},
        {noNone, {}, false},
        {noNone, {{5, 5}}, true}, // equal none ends: any single item is a value
    };
    for (auto const& c : presence) {
        RangeList value = listOf(c.value);
        EXPECT_EQ(c.conv->hasValue(&value), c.hasValue) << c.value.size();
    }
    RangeList value = listOf({{1, 2}, {3, 4}});
    // With distinct none ends, setDefault writes the single none item; with equal ends, it writes
    // an empty list.
    withNone->setDefault(&value);
    EXPECT_EQ(itemsOf(value), (Items{{0, 100}}));
    noNone->setDefault(&value);
    EXPECT_EQ(itemsOf(value), Items{});
    EXPECT_EQ(str(withNone->describe()), "list of ranges");

    // Lists compare item by item, by start and then by end. A list that is a prefix of another
    // comes first, and equal lists are not less.
    const struct {
        Items a, b;
        bool less;
    } order[] = {
        {{{1, 5}}, {{2, 3}}, true},          {{{1, 5}}, {{1, 6}}, true},
        {{{1, 6}}, {{1, 5}}, false},         {{{1, 5}}, {{1, 5}, {0, 0}}, true},
        {{{1, 5}, {0, 0}}, {{1, 5}}, false}, {{{1, 5}}, {{1, 5}}, false},
    };
    for (auto const& c : order) {
        RangeList a = listOf(c.a), b = listOf(c.b);
        EXPECT_EQ(withNone->less(&a, &b), c.less);
    }
}

} // namespace
