// The alternative convertors (plain and with a selector word) and their
// filter factories, over a field whose two parts overlay each other.
#include "values/alt_convertors.h"

#include "values/enum_convertors.h"
#include "values/filter_factories.h"
#include "values/number_convertors.h"
#include "values/time_convertors.h"
#include "uik/enumeration.h"

#include "convertor_test_util.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// Builds a member at the given offset; the fixture puts both alternatives at offset 0, so they
// overlay the same bytes.
member at(unsigned int offset) {
    member m;
    init(m, offset, nullptr);
    return m;
}

// A special value ("never") and a date and time overlaying it at offset 0.
struct Moment {
    // The enum alternative uses only the first word, while the date-and-time alternative uses
    // both.
    NumberPair when;
};

const unsigned int NEVER = 0xFFFFFFFFu;

struct AltFixture : ::testing::Test {
    AltFixture() {
        static MapEntry const table[] = {{NEVER, "never"}, {0, nullptr}};
        names = createEnum(table);
        members = {at(0), at(0)};
        // The enum alternative comes first, so "never" is tried before any date parse.
        convertors.push_back(enumConvertor(names, 0, true));
        convertors.push_back(dateAndTimeConvertor(false, 1));
        conv = altConvertor(members, convertors);
    }
    Reference<IEnum> names;
    vector<member> members;
    vector<Reference<IConvertor>> convertors;
    Reference<IConvertor> conv;
};

TEST_F(AltFixture, TypedTextGoesToTheFirstAlternativeThatTakesIt) {
    Moment m = {{5, 6}};
    // Only the first word is written; the test at the next lines shows the second keeps 6.
    conv->fromString(&m, "never");
    EXPECT_EQ(NEVER, m.when.first);
    EXPECT_EQ(6u, m.when.second); // the overlaid date part was not reset
    EXPECT_EQ("never", str(conv->toString(&m)));

    conv->fromString(&m, "Jan/02/1970 00:00:01");
    // One day past the epoch at 00:00:01 stores 86400 in the first word and 1 in the second.
    EXPECT_EQ(86400u, m.when.first);
    EXPECT_EQ(1u, m.when.second);
    EXPECT_EQ("Jan/02/1970 00:00:01", str(conv->toString(&m)));

    // Nothing takes the text: every part holds its default.
    m = Moment{{5, 6}};
    EXPECT_FALSE(conv->isValid("later"));
    // When no alternative accepts the text, every alternative resets its own part, so both words
    // become 0.
    conv->fromString(&m, "later");
    EXPECT_EQ(0u, m.when.first);
    EXPECT_EQ(0u, m.when.second);
    EXPECT_EQ("date and time", str(convertors[1]->describe()));
    // The description joins the alternatives' descriptions with " or ".
    EXPECT_EQ(str(convertors[0]->describe()) + " or date and time", str(conv->describe()));
}

TEST_F(AltFixture, OrderAndPresence) {
    Moment never = {{NEVER, 0}}, early = {{86400, 0}}, late = {{2 * 86400, 0}};
    EXPECT_TRUE(conv->hasValue(&early));
    // Two values of the same alternative compare by that alternative's order.
    EXPECT_TRUE(conv->less(&early, &late));
    EXPECT_FALSE(conv->less(&late, &early));
    // Different alternatives compare by their texts.
    EXPECT_EQ(str(conv->toString(&early)).compare(str(conv->toString(&never))) < 0,
              conv->less(&early, &never));

    vector<Reference<IConvertor>> one;
    one.push_back(convertors[1]);
    Reference<IConvertor> single(altConvertor(vector<member>{at(0)}, one));
    EXPECT_EQ("date and time", str(single->describe()));
    // With no alternatives, there is no text and no value.
    Reference<IConvertor> none(altConvertor(vector<member>(), vector<Reference<IConvertor>>()));
    EXPECT_EQ("", str(none->toString(&early)));
    EXPECT_FALSE(none->hasValue(&early));
}

// A selector word, then a number or a text-like enumeration value.
struct Selected {
    unsigned int selector;
    unsigned int number;
    unsigned int named;
};

TEST_F(AltFixture, SelectorForm) {
    vector<Reference<IConvertor>> parts;
    parts.push_back(radixNumberConvertor(10, 1, 100, 0, 50));
    parts.push_back(enumConvertor(names, NEVER, true));
    // Selector values {10, 20} pair by index with the alternatives: a selector of 10 means the
    // number at number, and 20 means the name at named.
    Reference<IConvertor> sel(altConvertor(
        at(offsetof(Selected, selector)),
        {at(offsetof(Selected, number)), at(offsetof(Selected, named))}, parts, {10, 20}));
    Selected v = {0, 7, 0};
    // Selector 0 matches neither 10 nor 20, so the text comes from the first alternative but
    // hasValue is false.
    EXPECT_EQ("7", str(sel->toString(&v))); // no match: the first alternative
    EXPECT_FALSE(sel->hasValue(&v));
    sel->fromString(&v, "never");
    EXPECT_EQ(20u, v.selector);
    EXPECT_EQ(NEVER, v.named);
    EXPECT_EQ("never", str(sel->toString(&v)));
    EXPECT_TRUE(sel->hasValue(&v));
    // "42" is not a name but parses as a number, so the first alternative takes it and the
    // selector becomes 10.
    sel->fromString(&v, "42");
    EXPECT_EQ(10u, v.selector);
    EXPECT_EQ(42u, v.number);
    // Text that no alternative accepts leaves the selector as it was.
    sel->fromString(&v, "nothing");
    EXPECT_EQ(10u, v.selector);
    // The default is the first alternative's: the number default of 50, with selector 10.
    sel->setDefault(&v);
    EXPECT_EQ(50u, v.number);
    EXPECT_EQ(10u, v.selector);

    Selected a = {10, 5, 0}, b = {10, 9, 0}, n = {20, 0, NEVER};
    // Same selector, so the numbers compare directly: 5 < 9.
    EXPECT_TRUE(sel->less(&a, &b));
    EXPECT_EQ(str(sel->toString(&a)).compare(str(sel->toString(&n))) < 0, sel->less(&a, &n));

    // Fewer selector values than alternatives: the last one is never chosen.
    Reference<IConvertor> short1(
        altConvertor(at(offsetof(Selected, selector)),
                     {at(offsetof(Selected, number)), at(offsetof(Selected, named))}, parts, {10}));
    // With one selector value, the enum alternative has none to be stored under, so "never" is
    // refused and fromString changes nothing.
    EXPECT_FALSE(short1->isValid("never"));
    v.named = 0;
    short1->fromString(&v, "never");
    EXPECT_EQ(10u, v.selector);
    EXPECT_EQ(0u, v.named);
}

struct AltRow {
    unsigned long long pad;
    unsigned int value; // a number, or NEVER shown by name
};

TEST_F(AltFixture, FilterFactories) {
    member field = at(offsetof(AltRow, value));
    vector<Reference<IConvertor>> parts;
    parts.push_back(enumConvertor(names, 0, true));
    parts.push_back(radixNumberConvertor(10, 0, 1000, NEVER, 0));
    vector<Reference<IFilterFactory>> inner;
    // The enum alternative has no filter factory, so its rows are never tested by value.
    inner.push_back(nullptr);
    inner.push_back(numberFilterFactory(field, 10, nullptr));
    Reference<IFilterFactory> alt(altFilterFactory({field, field}, parts, inner));
    vector<unsigned int> ops;
    alt->addOperators(ops);
    EXPECT_EQ(6u, ops.size());
    EXPECT_EQ(nullptr, alt->valueChoices());
    EXPECT_FALSE(alt->hasDeviceQuery());

    // Rows of the number alternative are tested; "never" rows pass only the
    // negative operators.
    Reference<IRowFilter> is5 = alt->makeFilter(FILTER_IS, "5");
    Reference<IRowFilter> not5 = alt->makeFilter(FILTER_IS_NOT, "5");
    AltRow five = {0, 5}, never = {0, NEVER};
    EXPECT_TRUE(is5->matches(&five));
    EXPECT_FALSE(is5->matches(&never));
    EXPECT_TRUE(not5->matches(&never));
    EXPECT_FALSE(not5->matches(&five));
    // "x" is neither a name nor a number, so no filter is made.
    EXPECT_EQ(nullptr, alt->makeFilter(FILTER_IS, "x"));

    struct SelRow {
        unsigned long long pad;
        unsigned int selector;
        unsigned int value;
    };
    vector<Reference<IFilterFactory>> byNumber;
    byNumber.push_back(numberFilterFactory(at(offsetof(SelRow, value)), 10, nullptr));
    // Only rows whose selector is 3 reach the number factory; other rows fail positive operators
    // and pass negative ones, as theirs (selector 4) shows.
    Reference<IFilterFactory> sel(
        altSelectFilterFactory(at(offsetof(SelRow, selector)), byNumber, {3}));
    Reference<IRowFilter> in = sel->makeFilter(FILTER_GREATER, "4");
    Reference<IRowFilter> notIn = sel->makeFilter(FILTER_IS_NOT, "4");
    SelRow ours = {0, 3, 5}, theirs = {0, 4, 5};
    EXPECT_TRUE(in->matches(&ours));
    EXPECT_FALSE(in->matches(&theirs));
    EXPECT_TRUE(notIn->matches(&theirs));
}

} // namespace
