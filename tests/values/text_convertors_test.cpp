// The text, password and hyperlink convertors: length limits, the natural,
// version and address orders, the three ways of grouping, the Hide
// Passwords mask, and hyperlink names.
#include "values/text_convertors.h"

#include "values/hide_passwords.h"
#include "uik/enumeration.h"
#include "uik/notifier.h"

#include "convertor_test_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A maximum length of OPEN means no upper limit; its description is plain "text".
const unsigned int OPEN = 0xFFFFFFFF;

TEST(TextConvertors, LengthLimitsAndTheirDescriptions) {
    const struct {
        unsigned int minLen, maxLen;
        char const* describe;
        std::vector<std::pair<char const*, bool>> texts;
    } cases[] = {
        {0, OPEN, "text", {{"", true}, {"anything at all", true}}},
        {1, OPEN, "text with at least 1 symbols", {{"", false}, {"a", true}}},
        {0, 3, "text with maximum 3 symbols", {{"", true}, {"abc", true}, {"abcd", false}}},
        {2,
         4,
         "text with at least 2 and maximum 4 symbols",
         {{"a", false}, {"ab", true}, {"abcd", true}, {"abcde", false}}},
    };
    for (auto const& c : cases) {
        Reference<IConvertor> conv(textConvertor(c.minLen, c.maxLen, false));
        EXPECT_EQ(str(conv->describe()), c.describe);
        for (auto const& t : c.texts)
            EXPECT_EQ(conv->isValid(t.first), t.second) << c.describe << ": " << t.first;
    }
}

TEST(TextConvertors, ValueIsTheTextItself) {
    Reference<IConvertor> conv(textConvertor(0, OPEN, false));
    string value("old");
    // The value is the text itself, so fromString replaces "old" entirely.
    conv->fromString(&value, "new text");
    EXPECT_EQ(str(value), "new text");
    EXPECT_EQ(str(conv->toString(&value)), "new text");
    EXPECT_TRUE(conv->hasValue(&value));
    // setNone empties the text, and an empty text counts as no value.
    conv->setNone(&value);
    EXPECT_EQ(str(value), "");
    EXPECT_FALSE(conv->hasValue(&value));
    // A plain text convertor has no notifier; only the password kind is tied to Hide Passwords.
    EXPECT_EQ(conv->getNotifier(), nullptr);
}

struct OrderCase {
    char const* a;
    char const* b;
    bool less;
};

// Each case wraps its two texts in strings and checks that less gives the expected result for that
// order only; the reverse order is a separate case.
void expectOrder(IConvertor* conv, OrderCase const* cases, unsigned int n) {
    for (unsigned int i = 0; i < n; ++i) {
        string a(cases[i].a), b(cases[i].b);
        EXPECT_EQ(conv->less(&a, &b), cases[i].less) << cases[i].a << " < " << cases[i].b;
    }
}

TEST(TextConvertors, NaturalOrder) {
    const OrderCase cases[] = {
        {"x9", "x10", true},
        {"x10", "x9", false},
        {"ether2", "ether10", true},
        {"x10a", "x10b", true},
        {"9a", "10", true},
        {"a", "b1", true}, // no digit in a: plain text order
        {"a10", "b2", true},
        {"x01", "x1", false}, // equal numbers and rests
        {"x1", "x01", false},
        {"x1", "x01a", true},
        {"x99999999999999999999", "x100000000000000000000", true},
        {"ab1", "a1", false}, // first digits at different places: plain order
        {"\xE9", "a", true},  // bytes compare signed, as the string does
        {"", "a", true},
        {"a", "", false},
    };
    // By these cases, numbers inside the text compare by value (x9 before x10, even at 20 digits),
    // while x01 and x1 are neither before the other.
    Reference<IConvertor> conv(textConvertor(0, OPEN, false));
    expectOrder(conv, cases, sizeof cases / sizeof cases[0]);
}

TEST(TextConvertors, VersionOrder) {
    const OrderCase cases[] = {
        {"6.48", "6.49beta3", true}, {"6.49rc1", "6.49", true}, {"6.49", "6.49rc1", false},
        {"abc", "abd", false}, // texts that are no versions keep no order
        {"abd", "abc", false},
    };
    // The category text kind orders version texts: a release candidate sorts before its release,
    // and texts that are not versions keep no order either way.
    Reference<IConvertor> conv(categoryTextConvertor());
    expectOrder(conv, cases, sizeof cases / sizeof cases[0]);
}

TEST(TextConvertors, AddressOrder) {
    const OrderCase cases[] = {
        {"10.0.0.9", "10.0.0.10", true}, {"10.0.0.10", "10.0.0.9", false},
        {"::1", "10.0.0.1", true}, // IPv4 in its IPv4-mapped form
        {"abc", "10.0.0.1", false},      {"10.0.0.1", "abc", true},
        {"10.0.0.1", "10.1", true}, // the same address: text order
        {"10.1", "10.0.0.1", false},     {"2001:db8::2", "2001:db8::10", true},
    };
    Reference<IConvertor> conv(addressTextConvertor());
    expectOrder(conv, cases, sizeof cases / sizeof cases[0]);
}

TEST(TextConvertors, Categories) {
    const struct {
        IConvertor* (*make)();
        char const* text;
        unsigned int category;
        char const* name;
    } cases[] = {
        {[] { return textConvertor(0, OPEN, false); }, "", 0, ""},
        {[] { return textConvertor(0, OPEN, false); }, "apple", 'A', "A"},
        {[] { return textConvertor(0, OPEN, false); }, "Apple", 'A', "A"},
        {[] { return textConvertor(0, OPEN, false); }, "1x", '1', "1"},
        {[] { return textConvertor(0, OPEN, false); }, "\xE9t", 0xE9, "\xE9"},
        {addressTextConvertor, "", 0, ""},
        {addressTextConvertor, "192.168.1.77", 0xC0A80100, "192.168.1.0"},
        {addressTextConvertor, "abc", 'A', "A"},
        {addressTextConvertor, "2001:db8:1::1", 0x20010DB8, "2001:db8::"},
    };
    for (auto const& c : cases) {
        Reference<IConvertor> conv(c.make());
        string text(c.text);
        EXPECT_EQ(conv->category(&text), c.category) << c.text;
        EXPECT_EQ(str(conv->categoryName(&text)), c.name) << c.text;
    }
}

TEST(TextConvertors, PerValueCategoriesNumberRunsOfEqualTexts) {
    // With per-value categories, each run of equal texts gets the next number: A, A, B, A gives 1,
    // 1, 2, 3, so a repeated text after a break starts a new category; each category's name is the
    // text itself.
    Reference<IConvertor> conv(textConvertor(0, OPEN, true));
    std::vector<unsigned int> got;
    for (char const* t : {"A", "A", "B", "A"}) {
        string text(t);
        got.push_back(conv->category(&text));
        EXPECT_EQ(str(conv->categoryName(&text)), t);
    }
    EXPECT_EQ(got, (std::vector<unsigned int>{1, 1, 2, 3}));
}

// Counts the events it receives.
class CountingListener : public EventListener {
public:
    void onEvent(IBase*) override { ++count; }
    int count = 0;
};

TEST(TextConvertors, PasswordFollowsHidePasswords) {
    Reference<IConvertor> conv(passwordConvertor(0, OPEN));
    // The convertor's notifier is the global Hide Passwords event itself.
    ASSERT_EQ(conv->getNotifier(), getHidePasswordsEvent());
    Reference<CountingListener> listener(new CountingListener);
    conv->getNotifier()->add(listener);

    setHidePasswords(true);
    string secret("abc"), empty;
    // While hiding is on, the mask has one star for each character, so "abc" shows as three stars
    // and the empty text stays empty.
    EXPECT_EQ(str(conv->toString(&secret)), "***");
    EXPECT_EQ(str(conv->toString(&empty)), "");
    // A hidden password groups under '*' instead of its own first letter.
    EXPECT_EQ(conv->category(&secret), static_cast<unsigned int>('*'));
    EXPECT_EQ(str(conv->categoryName(&secret)), "*");

    setHidePasswords(false);
    // Turning hiding off fires exactly one event.
    EXPECT_EQ(listener->count, 1);
    EXPECT_EQ(str(conv->toString(&secret)), "abc");
    EXPECT_EQ(conv->category(&secret), static_cast<unsigned int>('A'));

    setHidePasswords(false); // no change, no event
    EXPECT_EQ(listener->count, 1);
    // The listener is removed before hiding is turned on again, which leaves the global event as
    // it was and hiding on.
    conv->getNotifier()->remove(listener);
    setHidePasswords(true);
}

TEST(TextConvertors, HyperlinkShowsTheEntryName) {
    static char const* names[] = {"zero", "one", nullptr};
    Reference<IEnum> e(createEnum(names));
    Reference<IConvertor> conv(hyperlinkConvertor(e));
    // 5 has no entry in the table and prints as unknown; 7 is overwritten by setDefault.
    unsigned int one = 1, unknown = 5, none = 7;
    EXPECT_EQ(str(conv->toString(&one)), "one");
    EXPECT_EQ(str(conv->toString(&unknown)), "unknown");
    // No text is valid, as the hyperlink kind cannot be typed into.
    EXPECT_FALSE(conv->isValid("one"));
    conv->setDefault(&none);
    // The default 0xFFFFFFFF counts as no value, while an unknown index still counts as a value.
    EXPECT_EQ(none, 0xFFFFFFFFu);
    EXPECT_FALSE(conv->hasValue(&none));
    EXPECT_TRUE(conv->hasValue(&unknown));
    // The category is the index itself, and less compares the indices.
    EXPECT_EQ(conv->category(&unknown), 5u);
    EXPECT_TRUE(conv->less(&one, &unknown));
    EXPECT_EQ(str(conv->describe()), "hyperlink");
}

} // namespace
