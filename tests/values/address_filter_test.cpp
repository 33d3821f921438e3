// The address-record filter factory: its operators, the typed record's
// tests, the device query, and the joined value choices with their change
// forwarding.
#include "values/address_filter.h"

#include "values/address_convertors.h"
#include "values/number_text.h"
#include "uik/enumeration.h"
#include "uik/notifier.h"

#include "convertor_test_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The pad puts value after an unsigned long long, which is the offset the fixture gives the field,
// so filters have to read the record at that offset and not at the row's start.
struct Row {
    unsigned long long pad = 0;
    AddressRecord value;
};

// A changeable enumeration: its listeners are told what the test says.
struct Names : IEnum {
    // The notifier is created here so that tests can push events through source directly, as if
    // the list itself had changed.
    Names(std::vector<std::pair<unsigned int, char const*>> entries)
        : entries(entries), source(createNotifier()) {}
    // Appends without clearing, in entry order; the joined-choices test relies on this order to
    // expect 1, 2 before the at entries.
    void getValues(vector<unsigned int>& values) override {
        for (auto const& e : entries)
            values.push_back(e.first);
    }
    // The first entry with a matching value wins, and a null name asks only whether the value
    // exists.
    bool getName(unsigned int value, string* name) override {
        for (auto const& e : entries)
            if (e.first == value) {
                if (name)
                    *name = e.second;
                return true;
            }
        return false;
    }
    // The "d" prefix lets the joined choices' description be checked: "d1" for AT_CHOICE | 1 shows
    // the value reached the list with the AT_CHOICE bits removed.
    string getDescription(unsigned int value) override { return formatText("d%u", value); }
    Notifier* getChangeSource() override { return source; }
    std::vector<std::pair<unsigned int, char const*>> entries;
    Reference<Notifier> source;
};

// Records each event's value and flag in arrival order; the cast result is dereferenced unchecked,
// so only enum events may be sent to it.
struct Events : EventListener {
    void onEvent(IBase* event) override {
        IEnumEvent* e = asEnumEvent(event);
        seen.push_back({e->getValue(), e->getFlag()});
    }
    std::vector<std::pair<unsigned int, bool>> seen;
};

// Writes the record's last address byte under a fixed id; the Operators test only checks that this
// id appears in each query, which shows the binding is used.
struct Binding : IMessageBinding {
    void writeField(kx::message& message, void const* value) override {
        message.setU32(kx::u32_id(0x08000002u),
                       static_cast<AddressRecord const*>(value)->address.bytes[15]);
    }
};

const unsigned int FLAGS =
    ADDRESS_IPV4 | ADDRESS_IPV6 | ADDRESS_PREFIX | ADDRESS_AT | ADDRESS_PERCENT | ADDRESS_TEXT;

struct AddressFilterFixture : ::testing::Test {
    // Members are initialised in declaration order (percent, at, convertor), so the convertor is
    // built only after both name lists exist.
    AddressFilterFixture()
        : percent(new Names({{1, "ether1"}, {2, "ether2"}})),
          at(new Names({{0, "main"}, {1, "vpn"}})),
          convertor(addressConvertor(FLAGS, percent, at)) {
        init(field, sizeof(unsigned long long), nullptr);
        // Without a binding there is no device query, and all six operators are offered.
        local = addressFilterFactory(field, nullptr, convertor, percent, at);
    }
    ~AddressFilterFixture() override { destroy(field); }

    // The row's value as typed.
    Row row(char const* text) {
        Row r;
        // A bad text is reported but still converted, so the rest of the case still runs.
        EXPECT_TRUE(convertor->isValid(text)) << text;
        convertor->fromString(&r.value, text);
        return r;
    }
    int verdict(unsigned int op, char const* typed, char const* rowText) {
        Reference<IRowFilter> filter = local->makeFilter(op, typed);
        if (!filter)
            return -1;
        Row r = row(rowText);
        return filter->matches(&r) ? 1 : 0;
    }

    Reference<Names> percent;
    Reference<Names> at;
    Reference<IConvertor> convertor;
    member field;
    Reference<IFilterFactory> local;
};

TEST_F(AddressFilterFixture, Operators) {
    vector<unsigned int> ops;
    local->addOperators(ops);
    // A binding narrows the list from six operators to 4, 2, 0, the ones the loop below maps to
    // query codes 0, 6 and 7.
    EXPECT_EQ((std::vector<unsigned int>{4, 2, 0, 5, 3, 1}),
              std::vector<unsigned int>(ops.begin(), ops.end()));
    EXPECT_FALSE(local->hasDeviceQuery());
    Reference<IFilterFactory> bound(
        addressFilterFactory(field, new Binding, convertor, nullptr, nullptr));
    ops.clear();
    bound->addOperators(ops);
    EXPECT_EQ((std::vector<unsigned int>{4, 2, 0}),
              std::vector<unsigned int>(ops.begin(), ops.end()));
    EXPECT_TRUE(bound->hasDeviceQuery());
    // The bound factory was given no name lists, so it has no value choices.
    EXPECT_EQ(nullptr, bound->valueChoices());
    const struct {
        unsigned int op;
        unsigned int code;
    } codes[] = {{FILTER_IS, 0}, {FILTER_IN, 6}, {FILTER_CONTAINS, 7}};
    for (auto const& c : codes) {
        Reference<IRowFilter> f = bound->makeFilter(c.op, "10.0.0.0/8");
        // A bound filter answers DEVICE_QUERY_ID with itself; the default 99 in getU32 makes a
        // missing operator field fail the check.
        ASSERT_EQ(f.get(), f->cast(DEVICE_QUERY_ID));
        kx::message q = f->query();
        EXPECT_EQ(c.code, q.getU32(FILTER_QUERY_OPERATOR, 99)) << c.op;
        EXPECT_TRUE(q.hasU32(kx::u32_id(0x08000002u)));
    }
}

TEST_F(AddressFilterFixture, Matching) {
    const int NONE = -1;
    const struct {
        unsigned int op;
        char const* typed;
        char const* row;
        int result;
    } cases[] = {
        {FILTER_IN, "10.0.0.1/8", "10.1.2.3", NONE}, // host bits: no filter
        {FILTER_IN, "junk", "10.1.2.3", NONE},
        {FILTER_IN, "10.0.0.0/8", "10.1.2.3", 1},
        {FILTER_IN, "10.0.0.0/8", "10.1.0.0/16", 1},
        {FILTER_IN, "10.0.0.0/8", "11.0.0.1", 0},
        {FILTER_IN, "10.0.0.0/8", "::a00:1", 0}, // an IPv6 row is never in an IPv4 network
        {FILTER_NOT_IN, "10.0.0.0/8", "11.0.0.1", 1},
        {FILTER_IN, "2001:db8::/32", "2001:db8::1", 1},
        {FILTER_IN, "2001:db8::/32", "10.0.0.1", 0},
        {FILTER_CONTAINS, "10.1.2.3", "10.0.0.0/8", 1},
        {FILTER_CONTAINS, "10.0.0.0/8", "10.1.0.0/16", 0},
        {FILTER_CONTAINS_NOT, "10.1.2.3", "11.0.0.0/8", 1},
        {FILTER_IS, "10.0.0.0/8", "10.0.0.0/8", 1},
        {FILTER_IS, "10.0.0.0/8", "10.0.0.0/9", 0},
        {FILTER_IS, "@main", "10.0.0.1", 1}, // @main is entry 0: rows without one
        {FILTER_IS, "@main", "10.0.0.1@main", 1},
        {FILTER_IS, "@vpn", "10.0.0.1", 0},
        {FILTER_IS, "@vpn", "10.0.0.1@vpn", 1},
        {FILTER_IS_NOT, "10.0.0.1@vpn", "10.0.0.2", 1},
        {FILTER_IS_NOT, "10.0.0.1@vpn", "10.0.0.1", 0},
        {FILTER_IS_NOT, "10.0.0.1@vpn", "10.0.0.2@vpn", 0},
        {FILTER_IS, "ether1", "10.0.0.1%ether1", 1},
        {FILTER_IS, "ether1", "10.0.0.1%ether2", 0},
        {FILTER_IS, "&x", "10.0.0.1&x", 1},
        {FILTER_IS, "&x", "10.0.0.1&xy", 0},
        {FILTER_IS, "", "10.0.0.1", 1}, // no tests: every row
        {FILTER_IS_NOT, "", "10.0.0.1", 1},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.result, verdict(c.op, c.typed, c.row))
            << c.op << " " << c.typed << " | " << c.row;
}

TEST_F(AddressFilterFixture, ChoicesJoinBothNameLists) {
    IEnum* choices = local->valueChoices();
    ASSERT_NE(nullptr, choices);
    vector<unsigned int> values;
    choices->getValues(values);
    // Percent values keep their numbers, and at values get AT_CHOICE or'ed in, so equal numbers
    // from the two lists stay distinct.
    EXPECT_EQ((std::vector<unsigned int>{1, 2, AT_CHOICE | 0, AT_CHOICE | 1}),
              std::vector<unsigned int>(values.begin(), values.end()));
    string name;
    EXPECT_TRUE(choices->getName(2, &name));
    // Names carry the prefix of the list they came from: '%' for percent entries and '@' for at
    // entries.
    EXPECT_EQ("%ether2", str(name));
    EXPECT_TRUE(choices->getName(AT_CHOICE | 1, &name));
    EXPECT_EQ("@vpn", str(name));
    EXPECT_TRUE(choices->getName(1, nullptr));
    // 7 is in neither list, so it is rejected.
    EXPECT_FALSE(choices->getName(7, &name));
    EXPECT_EQ("d1", str(choices->getDescription(AT_CHOICE | 1)));

    // With only the at list, a bare 1 without AT_CHOICE belongs to no part: it has no name and an
    // empty description.
    Reference<IEnum> onlyAt(createAddressChoices(nullptr, at));
    EXPECT_FALSE(onlyAt->getName(1, &name));
    EXPECT_EQ("", str(onlyAt->getDescription(1)));
}

TEST_F(AddressFilterFixture, ChangesAreForwardedWhileListened) {
    Reference<IEnum> choices(createAddressChoices(percent, at));
    Reference<Events> events(new Events);
    choices->getChangeSource()->add(events);
    // Percent events keep their value, at events gain AT_CHOICE, and the AllChanged value
    // 0xFFFFFFFF passes through unchanged, as the expected list shows.
    percent->source->notify(createEnumEvent(IEnumEvent::Changed, 2, true));
    at->source->notify(createEnumEvent(IEnumEvent::Added, 1, false));
    at->source->notify(createEnumEvent(IEnumEvent::AllChanged, 0xFFFFFFFFu, false));
    EXPECT_EQ((std::vector<std::pair<unsigned int, bool>>{
                  {2, true}, {AT_CHOICE | 1, false}, {0xFFFFFFFFu, false}}),
              events->seen);
    choices->getChangeSource()->remove(events);
    // Once removed, the listener gets nothing new, so the count stays at 3.
    percent->source->notify(createEnumEvent(IEnumEvent::Changed, 1, true));
    EXPECT_EQ(3u, events->seen.size());
    // Dropping the choices while listened unhooks them from the parts.
    choices->getChangeSource()->add(events);
    choices = nullptr;
    percent->source->notify(createEnumEvent(IEnumEvent::Changed, 1, true));
    EXPECT_EQ(3u, events->seen.size());
}

} // namespace
