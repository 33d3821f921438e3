// The enumeration, selection, named-number, enum-or-value, set and boolean
// convertors, the name look-up and the enumeration combinators.
#include "values/enum_convertors.h"

#include "values/number_convertors.h"
#include "uik/enumeration.h"
#include "uik/notifier.h"

#include "convertor_test_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An enumeration whose entries may lack a name and carry a style and an
// entry text, with a change source.
class TestEnum : public IEnum {
public:
    // One listed entry. The same value may be listed more than once, and each look-up below
    // answers from the first entry that fits, so tests can build enumerations with duplicate or
    // unnamed values.
    struct Entry {
        unsigned int value;
        char const* name; // null: listed without a name
        int style;
        char const* description;
    };
    // Each instance makes its own notifier, so tests can tell enumerations apart by comparing
    // change sources by identity.
    explicit TestEnum(std::vector<Entry> entries)
        : m_entries(entries), m_changes(createNotifier()) {}

    // Appends every entry in listed order, unnamed ones included. It does not clear the vector
    // first.
    void getValues(vector<unsigned int>& values) override {
        for (Entry const& e : m_entries)
            values.push_back(e.value);
    }
    // Skips unnamed entries with a matching value, so a later named entry with the same value
    // still answers. A null output pointer only asks whether a name exists.
    bool getName(unsigned int value, string* name) override {
        for (Entry const& e : m_entries)
            if (e.value == value && e.name) {
                if (name)
                    *name = e.name;
                return true;
            }
        return false;
    }
    // The first entry with the value answers even when it has no name. An unknown value gives an
    // empty string.
    string getDescription(unsigned int value) override {
        for (Entry const& e : m_entries)
            if (e.value == value)
                return e.description;
        return string();
    }
    // An unknown value gives style 0, which is what JoinEnums expects for a value neither side
    // lists.
    int getStyle(unsigned int value) override {
        for (Entry const& e : m_entries)
            if (e.value == value)
                return e.style;
        return 0;
    }
    // The notifier stays held by m_changes, so the pointer lives as long as this enumeration.
    Notifier* getChangeSource() override { return m_changes; }

private:
    std::vector<Entry> m_entries;
    Reference<Notifier> m_changes;
};

// Returns a raw pointer that every caller here wraps straight into a Reference<IEnum>.
IEnum* entries(std::vector<TestEnum::Entry> list) {
    return new TestEnum(list);
}

// Copies into std::vector so EXPECT_EQ can compare with brace lists and print both sides.
std::vector<unsigned int> valuesOf(IEnum* e) {
    vector<unsigned int> v;
    e->getValues(v);
    return std::vector<unsigned int>(v.begin(), v.end());
}

// All-ones stands for "no value" in the tables below.
const unsigned int NONE = 0xFFFFFFFF;

TEST(EnumConvertors, EnumByName) {
    // The array position is the value and the null pointer ends the list. Value 2 has an empty
    // name, and 7 lies past the end.
    static char const* names[] = {"zero", "one", "", "three", nullptr};
    Reference<IEnum> e(createEnum(names));
    // The second argument is what setDefault writes (1, checked below). The third chooses ordering
    // by value instead of by name, as EnumOrder shows.
    Reference<IConvertor> conv(enumConvertor(e, 1, false));
    const struct {
        unsigned int value;
        char const* text;
        bool hasValue;
        char const* categoryName;
    } shown[] = {
        {1, "one", true, "one"},
        {3, "three", true, "three"},
        {7, "unknown", false, ""},
        {2, "", false, ""}, // named (empty) but not listed
    };
    // The category of each value is the value itself. The category name matches the text only
    // where the value counts as present, so 7 and the empty-named 2 both give "".
    for (auto const& c : shown) {
        EXPECT_EQ(str(conv->toString(&c.value)), c.text) << c.value;
        EXPECT_EQ(conv->hasValue(&c.value), c.hasValue) << c.value;
        EXPECT_EQ(conv->category(&c.value), c.value);
        EXPECT_EQ(str(conv->categoryName(&c.value)), c.categoryName) << c.value;
    }
    const struct {
        char const* text;
        bool valid;
        unsigned int stored;
    } typed[] = {
        {"three", true, 3}, {"One", false, NONE}, {"", false, NONE}, {"one ", false, NONE}};
    // Matching is exact: a case change, a trailing space or an empty text fails. fromString then
    // overwrites the 42 with NONE instead of leaving it.
    for (auto const& c : typed) {
        EXPECT_EQ(conv->isValid(c.text), c.valid) << c.text;
        unsigned int v = 42;
        conv->fromString(&v, c.text);
        EXPECT_EQ(v, c.stored) << c.text;
    }
    unsigned int v = 0;
    conv->setDefault(&v);
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(str(conv->describe()), "selection");
    // cast(ENUM_ID) hands back the very enumeration the convertor was built on.
    EXPECT_EQ(conv->cast(ENUM_ID), static_cast<void*>(e.get()));
}

TEST(EnumConvertors, EnumOrder) {
    // "x10" (value 4) and "x9" (value 5) show that name order is not character by character, since
    // that would put "x10" first.
    static char const* names[] = {"zero", "one", "", "three", "x10", "x9", nullptr};
    Reference<IEnum> e(createEnum(names));
    Reference<IConvertor> byName(enumConvertor(e, 0, false));
    Reference<IConvertor> byValue(enumConvertor(e, 0, true));
    const struct {
        unsigned int a, b;
        bool byName, byValue;
    } cases[] = {
        {7, 1, true, false},                      // unnamed values come first
        {1, 7, false, true}, {7, 8, false, true}, // two unnamed: neither first
        {1, 3, true, true},                       // "one" before "three"
        {0, 1, false, true},                      // "zero" after "one"
        {5, 4, true, false},                      // "x9" before "x10"
    };
    // Unnamed values sort before named ones by name, and two unnamed values are equal by name. By
    // value, plain numeric order holds, so the two orders differ for 7 versus 1 and 5 versus 4.
    for (auto const& c : cases) {
        EXPECT_EQ(byName->less(&c.a, &c.b), c.byName) << c.a << " " << c.b;
        EXPECT_EQ(byValue->less(&c.a, &c.b), c.byValue) << c.a << " " << c.b;
    }
}

TEST(EnumConvertors, EnumStyleAndNotifierComeFromTheNames) {
    Reference<IEnum> e(entries({{1, "bold", 1, ""}, {2, "italic", 2, ""}}));
    Reference<IConvertor> conv(enumConvertor(e, 0, false));
    unsigned int one = 1, two = 2;
    EXPECT_EQ(conv->textStyle(&one), 1);
    EXPECT_EQ(conv->textStyle(&two), 2);
    EXPECT_EQ(conv->getNotifier(), e->getChangeSource());

    // With no enumeration every value is "unknown", nothing typed is valid, and there is neither a
    // notifier nor an enumeration to cast to.
    Reference<IConvertor> without(enumConvertor(nullptr, 0, false));
    EXPECT_EQ(str(without->toString(&one)), "unknown");
    EXPECT_FALSE(without->hasValue(&one));
    EXPECT_FALSE(without->isValid("bold"));
    EXPECT_EQ(without->getNotifier(), nullptr);
    EXPECT_EQ(without->cast(ENUM_ID), nullptr);
}

TEST(EnumConvertors, String2Enum) {
    // "x" is listed twice, for 5 and 9. The first listed value wins, as the cases expect 5.
    static MapEntry const table[] = {{5, "x"}, {9, "x"}, {3, "Up"}, {0, nullptr}};
    Reference<IEnum> e(createEnum(table));
    const struct {
        char const* text;
        bool found;
        unsigned int value;
    } cases[] = {
        {"x", true, 5}, {"Up", true, 3}, {"up", false, 0}, {"U", false, 0}, {"", false, 0}};
    // Look-up is case-sensitive and takes no prefixes. On failure v keeps its 0.
    for (auto const& c : cases) {
        unsigned int v = 0;
        EXPECT_EQ(string2enum(c.text, e, &v), c.found) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    // A null enumeration finds nothing. A null output pointer still reports the name as found.
    EXPECT_FALSE(string2enum("x", nullptr, nullptr));
    EXPECT_TRUE(string2enum("x", e, nullptr));
}

TEST(EnumConvertors, Selection) {
    static char const* names[] = {"ether1", "ether10", "ether2", nullptr};
    Reference<IEnum> e(createEnum(names));
    Reference<IConvertor> conv(selectionConvertor(e));
    // A selection stores the text itself, and only listed names are valid.
    EXPECT_TRUE(conv->isValid("ether10"));
    EXPECT_FALSE(conv->isValid("ether3"));
    EXPECT_FALSE(conv->isValid(""));
    string value;
    conv->fromString(&value, "ether2");
    EXPECT_EQ(str(value), "ether2");
    EXPECT_EQ(str(conv->toString(&value)), "ether2");
    string ten("ether10");
    // "ether2" sorts before "ether10", which character order would reverse.
    EXPECT_TRUE(conv->less(&value, &ten));
    EXPECT_TRUE(conv->hasValue(&value));
    // setDefault leaves a text that counts as no value.
    conv->setDefault(&value);
    EXPECT_FALSE(conv->hasValue(&value));
    EXPECT_EQ(str(conv->describe()), "selection");
    std::vector<unsigned int> groups;
    // Equal texts share a category and distinct ones get new numbers. On this fresh convertor "a",
    // "a", "b" give 1, 1, 2.
    for (char const* t : {"a", "a", "b"}) {
        string s(t);
        groups.push_back(conv->category(&s));
    }
    EXPECT_EQ(groups, (std::vector<unsigned int>{1, 1, 2}));
}

TEST(EnumConvertors, NamedNumber) {
    static MapEntry const table[] = {{5, "five"}, {200, "big"}, {0, nullptr}};
    Reference<IEnum> e(createEnum(table));
    // This is a base 10 number in 0..100 (see describe below). setNone later stores NONE, the same
    // value passed here.
    Reference<IConvertor> conv(namedNumberConvertor(e, radixNumberConvertor(10, 0, 100, NONE, 0)));
    const struct {
        unsigned int value;
        char const* text;
    } shown[] = {{5, "5 (five)"}, {7, "7"}, {200, "big"}, {300, "unknown"}};
    for (auto const& c : shown)
        EXPECT_EQ(str(conv->toString(&c.value)), c.text) << c.value;

    const struct {
        char const* text;
        bool valid;
        unsigned int value;
    } typed[] = {
        {"5 (anything)", true, 5}, {"5 (five)", true, 5}, {"five", true, 5}, {"big", true, 200},
        {"42", true, 42},          {"500 (x)", false, 0}, {"500", false, 0}, {"x", false, 0},
    };
    for (auto const& c : typed) {
        EXPECT_EQ(conv->isValid(c.text), c.valid) << c.text;
        if (!c.valid)
            continue;
        unsigned int v = 0;
        conv->fromString(&v, c.text);
        EXPECT_EQ(v, c.value) << c.text;
    }

    // The enumeration view lists only the named values, and each name comes back in the combined
    // "5 (five)" form.
    IEnum* face = static_cast<IEnum*>(conv->cast(ENUM_ID));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(valuesOf(face), (std::vector<unsigned int>{5, 200}));
    string name;
    EXPECT_TRUE(face->getName(5, &name));
    EXPECT_EQ(str(name), "5 (five)");
    unsigned int v = 9;
    conv->setNone(&v);
    EXPECT_EQ(v, NONE);
    EXPECT_FALSE(conv->hasValue(&v));
    EXPECT_EQ(str(conv->describe()), "decimal number in range [0;100]");
}

TEST(EnumConvertors, NamedNumberJoinsTheNotifiersOfItsParts) {
    Reference<IEnum> names(entries({{5, "five", 0, ""}}));
    // The inner convertor wraps an empty TestEnum only so that it has a notifier of its own.
    Reference<IConvertor> inner(enumConvertor(Reference<IEnum>(entries({})), 0, true));
    Reference<IConvertor> conv(namedNumberConvertor(names, inner));
    // With two sources the convertor hands out a notifier that differs from the names' notifier. A
    // second call returns the same pointer.
    Notifier* joined = conv->getNotifier();
    ASSERT_NE(joined, nullptr);
    EXPECT_NE(joined, names->getChangeSource());
    EXPECT_EQ(conv->getNotifier(), joined); // made once, kept with the convertor

    // Here the names' change source is returned directly.
    Reference<IConvertor> plain(namedNumberConvertor(names, numberConvertor(0, 10)));
    EXPECT_EQ(plain->getNotifier(), names->getChangeSource());
}

TEST(EnumConvertors, EnumOrValue) {
    // The zero entry named "off" is still listed, because only the null name ends the table.
    static MapEntry const table[] = {{5, "five"}, {0, "off"}, {0, nullptr}};
    Reference<IEnum> e(createEnum(table));
    Reference<IConvertor> conv(enumOrValueConvertor(e, numberConvertor(0, 0xFFFFFFFF)));
    const struct {
        unsigned int value;
        char const* text;
        bool hasValue;
    } shown[] = {{5, "five", true}, {12345, "12345", true}, {3000, "3k", true}, {0, "off", true}};
    for (auto const& c : shown) {
        EXPECT_EQ(str(conv->toString(&c.value)), c.text) << c.value;
        EXPECT_EQ(conv->hasValue(&c.value), c.hasValue) << c.value;
    }
    const struct {
        char const* text;
        bool valid;
        unsigned int value;
    } typed[] = {{"five", true, 5}, {"3k", true, 3000}, {"x", false, 0}};
    for (auto const& c : typed) {
        EXPECT_EQ(conv->isValid(c.text), c.valid) << c.text;
        if (!c.valid)
            continue;
        unsigned int v = 1;
        conv->fromString(&v, c.text);
        EXPECT_EQ(v, c.value) << c.text;
    }
    static MapEntry const onlyFive[] = {{5, "five"}, {0, nullptr}};
    // Without a name for 0, zero counts as no value. With "off" it does count.
    Reference<IConvertor> unnamedZero(
        enumOrValueConvertor(Reference<IEnum>(createEnum(onlyFive)), numberConvertor(0, 9)));
    unsigned int zero = 0;
    EXPECT_FALSE(unnamedZero->hasValue(&zero));
    EXPECT_EQ(str(conv->describe()), "number");
}

TEST(EnumConvertors, Set) {
    // Each value names a bit. Value 1 has no name, and 40 lies past 32 bits.
    Reference<IEnum> e(entries({{0, "a", 0, ""},
                                {3, "d", 0, ""},
                                {1, nullptr, 0, ""},
                                {40, "beyond", 0, ""},
                                {8, "i", 0, ""}}));
    Reference<IConvertor> conv(setConvertor(e));
    const struct {
        unsigned int set;
        char const* text;
    } cases[] = {
        {9, "a d"},
        {0, ""},
        {2, "unknown"},
        {0x100, "i"}, // bit 8; the value 40 has no bit of its own
        {0xFFFFFFFF, "a d unknown i"},
    };
    for (auto const& c : cases) {
        SetMasks masks = {c.set, 0};
        EXPECT_EQ(str(conv->toString(&masks)), c.text) << c.set;
    }
    // The first member differs here (1 against 3), and that alone settles less.
    SetMasks a = {3, 1}, b = {1, 0};
    EXPECT_TRUE(conv->less(&b, &a)); // 1 before 3 less 1
    EXPECT_FALSE(conv->less(&a, &b));
    EXPECT_TRUE(conv->hasValue(&a));
    // Sets cannot be typed. setDefault leaves the set member at 3.
    EXPECT_FALSE(conv->isValid("a"));
    conv->setDefault(&a);
    EXPECT_EQ(a.set, 3u);
    EXPECT_EQ(str(conv->describe()), "set");
    EXPECT_EQ(conv->getNotifier(), e->getChangeSource());
}

TEST(EnumConvertors, Booleans) {
    Reference<IConvertor> yesNo(yesNoConvertor());
    Reference<IConvertor> negation(negationConvertor());
    // 0x80 counts as true, and less treats it as equal to 1, so truth is compared and not raw
    // bytes.
    unsigned char f = 0, t = 1, other = 0x80;
    EXPECT_EQ(str(yesNo->toString(&t)), "yes");
    EXPECT_EQ(str(yesNo->toString(&other)), "yes");
    EXPECT_EQ(str(yesNo->toString(&f)), "no");
    EXPECT_EQ(str(negation->toString(&t)), "!");
    EXPECT_EQ(str(negation->toString(&f)), "");
    for (IConvertor* conv : {yesNo.get(), negation.get()}) {
        EXPECT_TRUE(conv->less(&f, &t));
        EXPECT_FALSE(conv->less(&t, &f));
        EXPECT_FALSE(conv->less(&t, &other));
        EXPECT_FALSE(conv->isValid("yes"));
        EXPECT_TRUE(conv->hasValue(&f));
        EXPECT_EQ(str(conv->describe()), "boolean");
        EXPECT_EQ(conv->getNotifier(), nullptr);
    }
}

TEST(EnumCombinators, JoinEnums) {
    Reference<IEnum> first(entries({{1, "a", 1, "first"}}));
    Reference<IEnum> second(entries({{1, "x", 2, "second"}, {2, "b", 2, "second"}}));
    Reference<IEnum> joined(joinEnums(first, second));
    // Values are the concatenation of both lists, duplicate 1 kept.
    EXPECT_EQ(valuesOf(joined), (std::vector<unsigned int>{1, 1, 2}));
    const struct {
        unsigned int value;
        bool named;
        char const* name;
        int style;
        char const* description;
    } cases[] = {{1, true, "a", 1, "first"}, {2, true, "b", 2, "second"}, {3, false, "", 0, ""}};
    // For 1, found in both, the first enumeration answers every look-up. Value 3 is unknown to
    // both, giving false, an empty name, style 0 and an empty description.
    for (auto const& c : cases) {
        string name;
        EXPECT_EQ(joined->getName(c.value, &name), c.named);
        EXPECT_EQ(str(name), c.name);
        EXPECT_EQ(joined->getStyle(c.value), c.style);
        EXPECT_EQ(str(joined->getDescription(c.value)), c.description);
    }
    // The joined enumeration has a change source of its own, not the first one's.
    ASSERT_NE(joined->getChangeSource(), nullptr);
    EXPECT_NE(joined->getChangeSource(), first->getChangeSource());
}

TEST(EnumCombinators, AddEnumEntry) {
    Reference<IEnum> inner(entries({{1, "a", 2, "inner"}}));
    Reference<IEnum> added(addEnumEntry(inner, 0, "none"));
    // The added value is listed before the inner values.
    EXPECT_EQ(valuesOf(added), (std::vector<unsigned int>{0, 1}));
    string name;
    EXPECT_TRUE(added->getName(0, &name));
    EXPECT_EQ(str(name), "none");
    EXPECT_TRUE(added->getName(1, &name));
    EXPECT_EQ(str(name), "a");
    EXPECT_FALSE(added->getName(2, &name));
    // The added entry has no description. Style and change source pass through to the inner
    // enumeration.
    EXPECT_EQ(str(added->getDescription(0)), "");
    EXPECT_EQ(str(added->getDescription(1)), "inner");
    EXPECT_EQ(added->getStyle(1), 2);
    EXPECT_EQ(added->getChangeSource(), inner->getChangeSource());
}

} // namespace
