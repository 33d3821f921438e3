// The optional, none-blank and double-field wrappers and the display-only
// tristate, prefix, postfix and array wrappers.
#include "values/wrapper_convertors.h"

#include "values/accessor.h"
#include "values/enum_convertors.h"
#include "values/number_convertors.h"
#include "values/text_convertors.h"
#include "uik/enumeration.h"
#include "uik/notifier.h"

#include "convertor_test_util.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

member at(unsigned int offset) {
    member m;
    init(m, offset, nullptr);
    return m;
}

struct OptionalNumber {
    unsigned char present;
    int value;
};

TEST(WrapperConvertors, Optional) {
    // The range is -100 to 100; the last argument, 5, is the default that setDefault writes into
    // value further down.
    Reference<IConvertor> inner(integerConvertor(-100, 100, 0, 5));
    // With true, empty text clears present; presentWhenEmpty is given false, so it marks the field
    // present and stores whatever the integer reads from empty text.
    Reference<IConvertor> absentWhenEmpty(
        optionalConvertor(at(offsetof(OptionalNumber, value)), inner, true));
    Reference<IConvertor> presentWhenEmpty(
        optionalConvertor(at(offsetof(OptionalNumber, value)), inner, false));

    // Starts present with 7, so the first empty read must actively clear present rather than find
    // it already zero.
    OptionalNumber v = {1, 7};
    absentWhenEmpty->fromString(&v, "");
    EXPECT_EQ(0, v.present);
    EXPECT_EQ("", str(absentWhenEmpty->toString(&v)));
    EXPECT_TRUE(absentWhenEmpty->isNone(&v));
    presentWhenEmpty->fromString(&v, "");
    EXPECT_EQ(1, v.present);
    EXPECT_EQ("0", str(presentWhenEmpty->toString(&v))); // what the integer reads from ""
    presentWhenEmpty->fromString(&v, "42");
    EXPECT_EQ(42, v.value);
    // Validity comes from the inner integer, and 101 lies just above its upper bound of 100.
    EXPECT_FALSE(absentWhenEmpty->isValid("101"));

    // The absent-when-empty wrapper leaves present at 0 but still writes the inner default 5 into
    // value; the other wrapper sets present to 1.
    absentWhenEmpty->setDefault(&v);
    EXPECT_EQ(0, v.present);
    EXPECT_EQ(5, v.value);
    presentWhenEmpty->setDefault(&v);
    EXPECT_EQ(1, v.present);
    presentWhenEmpty->setNone(&v);
    EXPECT_FALSE(presentWhenEmpty->hasValue(&v));

    // Absent values sort before every present one and tie with each other whatever they hold (50
    // against -50); present values compare through the inner integer.
    OptionalNumber absent1 = {0, 50}, absent2 = {0, -50}, small = {1, -99}, large = {1, 99};
    EXPECT_TRUE(absentWhenEmpty->less(&absent1, &small));
    EXPECT_FALSE(absentWhenEmpty->less(&small, &absent1));
    EXPECT_FALSE(absentWhenEmpty->less(&absent1, &absent2));
    EXPECT_FALSE(absentWhenEmpty->less(&absent2, &absent1));
    EXPECT_TRUE(absentWhenEmpty->less(&small, &large));
    // The wrapper has no description of its own and reports the inner convertor's.
    EXPECT_EQ(str(inner->describe()), str(absentWhenEmpty->describe()));
}

TEST(WrapperConvertors, NoneBlank) {
    // optval and def are both 0: an empty text writes 0, shown empty again.
    Reference<IConvertor> conv(noneBlankConvertor(integerConvertor(-10, 10, 0, 0)));
    int v = 3;
    EXPECT_TRUE(conv->isValid(""));
    conv->fromString(&v, "");
    EXPECT_EQ(0, v);
    EXPECT_EQ("", str(conv->toString(&v)));
    // Zero counts as none here, so it is shown as empty text and reads back from it.
    EXPECT_TRUE(conv->isNone(&v));
    conv->fromString(&v, "7");
    EXPECT_EQ("7", str(conv->toString(&v)));
    EXPECT_FALSE(conv->isValid("11"));
}

struct TwoTexts {
    string a;
    string b;
};

TEST(WrapperConvertors, DoubleField) {
    // The second field takes at most three characters, which is why "x/long" fails below.
    Reference<IConvertor> text(textConvertor(0, 0xFFFFFFFF, false));
    Reference<IConvertor> limited(textConvertor(0, 3, false));
    Reference<IConvertor> conv(doubleFieldConvertor(at(offsetof(TwoTexts, a)), text,
                                                    at(offsetof(TwoTexts, b)), limited, "/"));
    // Text splits at the first "/" only, so "x/y/z" leaves "y/z" in b; a missing separator or an
    // empty b is shown without the "/", while an empty a keeps the leading "/".
    const struct {
        char const* text;
        char const* a;
        char const* b;
        char const* shown;
    } cases[] = {
        {"x/y", "x", "y", "x/y"},       {"x", "x", "", "x"},
        {"x/", "x", "", "x"},           {"/y", "", "y", "/y"},
        {"x/y/z", "x", "y/z", "x/y/z"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        TwoTexts v;
        conv->fromString(&v, c.text);
        EXPECT_EQ(c.a, str(v.a));
        EXPECT_EQ(c.b, str(v.b));
        EXPECT_EQ(c.shown, str(conv->toString(&v)));
    }
    EXPECT_FALSE(conv->isValid("x/long"));
    EXPECT_EQ("double field", str(conv->describe()));
    // Ordering compares a first and falls back to b on a tie: p < q because "a" < "b", and r < p
    // because "b" < "z".
    TwoTexts p{"a", "z"}, q{"b", "a"}, r{"a", "b"};
    EXPECT_TRUE(conv->less(&p, &q));
    EXPECT_TRUE(conv->less(&r, &p));
    EXPECT_FALSE(conv->less(&p, &r));
}

TEST(WrapperConvertors, TristatePrefixPostfix) {
    // Only 1 has a name; 9, used for the negated entry, has none.
    static MapEntry const table[] = {{1, "one"}, {0, nullptr}};
    Reference<IEnum> names(createEnum(table));
    Reference<IConvertor> byName(enumConvertor(names, 0, true));
    Reference<IConvertor> tri(tristateConvertor(byName));
    // The second field marks negation, shown as a leading "!" before the inner text.
    TristateEntry plain = {1, false}, negated = {9, true};
    EXPECT_EQ("one", str(tri->toString(&plain)));
    // An unnamed negated entry still has a value.
    EXPECT_EQ("!" + str(byName->toString(&negated.bit)), str(tri->toString(&negated)));
    EXPECT_TRUE(tri->hasValue(&negated));
    // The plain entry sorts before the negated one.
    EXPECT_TRUE(tri->less(&plain, &negated));
    EXPECT_FALSE(tri->less(&negated, &plain));

    Reference<IConvertor> number(radixNumberConvertor(10, 0, 1000, 0, 0));
    struct Holder {
        unsigned int pad;
        unsigned int value;
    };
    // With true the prefixed text is hidden when the number is 0, so none shows "" while the
    // visible variant shows "vlan0".
    Reference<IConvertor> hidden(
        prefixConvertor(at(offsetof(Holder, value)), number, "vlan", true));
    Reference<IConvertor> shown(
        prefixConvertor(at(offsetof(Holder, value)), number, "vlan", false));
    Holder none = {0, 0}, ten = {0, 10};
    EXPECT_EQ("", str(hidden->toString(&none)));
    EXPECT_EQ("vlan0", str(shown->toString(&none)));
    EXPECT_EQ("vlan10", str(hidden->toString(&ten)));
    EXPECT_TRUE(hidden->less(&none, &ten));
    // This form has no member and wraps the number itself, so it is handed &ten.value rather than
    // the holder.
    Reference<IConvertor> atStart(prefixConvertor(number, "#"));
    EXPECT_EQ("#10", str(atStart->toString(&ten.value)));

    Reference<IConvertor> unit(postfixConvertor(number, " ms"));
    EXPECT_EQ("10 ms", str(unit->toString(&ten.value)));
    // The tristate wrapper is display-only: it reads no text, rejects all input and fromString
    // leaves the entry untouched.
    EXPECT_FALSE(tri->readsText());
    EXPECT_FALSE(tri->isValid("10"));
    unsigned int before = ten.value;
    tri->fromString(&ten, "5");
    EXPECT_EQ(before, ten.value);
    // A prefix reads back what its value reads, with or without the prefix.
    EXPECT_TRUE(hidden->readsText());
    EXPECT_TRUE(hidden->isValid("vlan5"));
    EXPECT_FALSE(hidden->isValid("vlanx"));
    hidden->fromString(&ten, "vlan5");
    EXPECT_EQ(5u, ten.value);
    atStart->fromString(&ten.value, "7");
    EXPECT_EQ(7u, ten.value);
}

TEST(WrapperConvertors, Arrays) {
    Reference<IAccessor> numbers(arrayAccessor(0));
    Reference<IConvertor> element(radixNumberConvertor(10, 0, 1000, 0, 0));
    Reference<IConvertor> all(arrayConvertor(numbers, element, false));
    // With true, elements that the element convertor sees as none (0 here, empty text later) are
    // left out of the joined text.
    Reference<IConvertor> skip(arrayConvertor(numbers, element, true));
    vector<unsigned int> v = {0, 5, 0, 7};
    EXPECT_EQ("0, 5, 0, 7", str(all->toString(&v)));
    EXPECT_EQ("5, 7", str(skip->toString(&v)));
    // A non-empty array takes the category of its first element; an empty one reports NO_CATEGORY
    // and an empty name.
    EXPECT_EQ(element->category(&v[0]), all->category(&v));

    vector<unsigned int> empty, a = {1, 2}, b = {1, 2, 3}, c = {1, 3};
    EXPECT_EQ("", str(all->toString(&empty)));
    EXPECT_FALSE(all->hasValue(&empty));
    EXPECT_EQ(NO_CATEGORY, all->category(&empty));
    EXPECT_EQ("", str(all->categoryName(&empty)));
    // Comparison is element by element: a shorter prefix sorts first, and {1, 2, 3} < {1, 3} is
    // settled at the second element.
    EXPECT_TRUE(all->less(&a, &b));
    EXPECT_FALSE(all->less(&b, &a));
    EXPECT_TRUE(all->less(&b, &c));
    EXPECT_FALSE(all->less(&a, &a));

    // Owning elements go through the scratch element without leaking.
    Reference<IConvertor> texts(
        arrayConvertor(stringAccessor(), textConvertor(0, 0xFFFFFFFF, false), true));
    vector<string> names = {"", "ether1", "ether2"};
    EXPECT_EQ("ether1, ether2", str(texts->toString(&names)));
}

// Fields edited through a postfix or an array wrapper show the wrapper's text;
// that text, and what a user types in its place, must read back.
TEST(WrapperConvertors, PostfixTextReadsBack) {
    // Range 0 to 1000 in base 10, so "2000s" fails.
    Reference<IConvertor> number(radixNumberConvertor(10, 0, 1000, 0, 0));
    const struct {
        char const* postfix;
        char const* text;
        bool valid;
        unsigned int value;
    } cases[] = {
        {"s", "17s", true, 17},   {" s", "17 s", true, 17},  {" s", "17s", true, 17},
        {" ms", "17", true, 17},  {"s", " 17 s ", true, 17}, {"s", "17x", false, 5},
        {"s", "2000s", false, 5}, {"", "17", true, 17},      {"%", "50%", true, 50},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string("'") + c.postfix + "' '" + c.text + "'");
        Reference<IConvertor> unit(postfixConvertor(number, c.postfix));
        EXPECT_EQ(unit->isValid(c.text), c.valid);
        unsigned int value = 5;
        if (c.valid)
            unit->fromString(&value, c.text);
        EXPECT_EQ(value, c.value);
        unsigned int again = 0;
        // Whatever the wrapper shows must read back to the same number.
        unit->fromString(&again, unit->toString(&value));
        EXPECT_EQ(again, value);
    }
}

TEST(WrapperConvertors, ArrayTextReadsBack) {
    Reference<IConvertor> texts(
        arrayConvertor(stringAccessor(), textConvertor(0, 0xFFFFFFFF, false), false));
    // The empty list must read back as zero elements, and "first line" checks that spaces inside
    // an element survive the round trip.
    vector<string> const lists[] = {{}, {"one"}, {"one", "two"}, {"first line", "b"}};
    for (vector<string> const& list : lists) {
        string text = texts->toString(&list);
        SCOPED_TRACE(str(text));
        EXPECT_TRUE(texts->isValid(text));
        // The stale entry shows that reading replaces the vector's contents instead of appending
        // to them.
        vector<string> back = {"stale"};
        texts->fromString(&back, text);
        EXPECT_EQ(str(texts->toString(&back)), str(text));
        EXPECT_EQ(back.size(), list.size());
    }
    vector<string> typed;
    // Pieces are trimmed on input and joined with ", " on output.
    texts->fromString(&typed, " a ,b,  c");
    EXPECT_EQ("a, b, c", str(texts->toString(&typed)));

    // Each piece goes through the element convertor: one bad piece spoils
    // the text, and good pieces are stored as numbers.
    Reference<IConvertor> numbers(
        arrayConvertor(arrayAccessor(0), radixNumberConvertor(10, 0, 1000, 0, 0), false));
    EXPECT_TRUE(numbers->isValid("1, 20,300"));
    EXPECT_FALSE(numbers->isValid("1, x"));
    // 2000 is above the element range, so the whole text is rejected.
    EXPECT_FALSE(numbers->isValid("1, 2000"));
    vector<unsigned int> parsed;
    numbers->fromString(&parsed, "1, 20,300");
    EXPECT_EQ("1, 20, 300", str(numbers->toString(&parsed)));
}

} // namespace
