// The address-record filter factory and its joined value choices (see
// address_filter.h).
#include "values/address_filter.h"

#include "base/vector.h"
#include "values/address_convertors.h"
#include "values/convertor.h"
#include "values/held_member.h"
#include "uik/enumeration.h"
#include "uik/watched_notifier.h"

namespace {

const unsigned int NO_PERCENT = 0xFFFFFFFFu;
const unsigned int NO_VALUE = 0xFFFFFFFFu;

class AddressChoices : public IEnum, public WatchedNotifier {
public:
    // A listener is made only for a part that exists, so the null checks in forward() and the
    // destructor cover parts that were never given.
    AddressChoices(IEnum* percentNames, IEnum* atNames)
        : m_percentNames(percentNames), m_atNames(atNames) {
        if (percentNames)
            m_percentForward = createMemberListener(this, &AddressChoices::onPercentEvent);
        if (atNames)
            m_atForward = createMemberListener(this, &AddressChoices::onAtEvent);
    }
    // Unregistering here means the parts' notifiers stop holding the forwarding listeners once
    // this object is gone, even if it was destroyed while still watched.
    ~AddressChoices() override {
        if (isWatched())
            forward(false);
    }

    // Values are appended without clearing the vector: the %-values come first as they are, then
    // the @-values with AT_CHOICE set. For example, @-value 3 is reported as 0x80000003.
    void getValues(vector<unsigned int>& values) override {
        if (m_percentNames)
            m_percentNames->getValues(values);
        if (m_atNames) {
            vector<unsigned int> at;
            m_atNames->getValues(at);
            for (unsigned int i = 0; i < at.size(); ++i)
                values.push_back(at[i] | AT_CHOICE);
        }
    }
    // The marker bit is stripped before the part is asked, and the name gets its sign back. For
    // example, 0x80000003 with the @-name "main" gives "@main". A null name only checks that the
    // value exists.
    bool getName(unsigned int value, string* name) override {
        IEnum* names = half(value);
        string plain;
        if (!names || !names->getName(value & ~AT_CHOICE, &plain))
            return false;
        if (name)
            *name = (value & AT_CHOICE ? "@" : "%") + plain;
        return true;
    }
    string getDescription(unsigned int value) override {
        IEnum* names = half(value);
        return names ? names->getDescription(value & ~AT_CHOICE) : string();
    }
    int getStyle(unsigned int value) override {
        IEnum* names = half(value);
        return names ? names->getStyle(value & ~AT_CHOICE) : 0;
    }
    Notifier* getChangeSource() override { return this; }

protected:
    // The parts are followed only while somebody listens.
    void onFirstListener() override { forward(true); }
    void onLastListener() override { forward(false); }

private:
    // The top bit alone picks the part, so a %-value with AT_CHOICE set would be looked up among
    // the @-names.
    IEnum* half(unsigned int value) const { return value & AT_CHOICE ? m_atNames : m_percentNames; }

    // Registers or unregisters the forwarding listeners with the parts.
    void forward(bool on) {
        // A part whose change source is null is skipped, both when adding and when removing.
        Notifier* percent = m_percentNames ? m_percentNames->getChangeSource() : nullptr;
        Notifier* at = m_atNames ? m_atNames->getChangeSource() : nullptr;
        if (percent)
            on ? percent->add(m_percentForward) : percent->remove(m_percentForward);
        if (at)
            on ? at->add(m_atForward) : at->remove(m_atForward);
    }

    // %-events pass through unchanged, since their values are already the joined values.
    void onPercentEvent(IBase* event) { notify(event); }
    // The @-names' values are marked on their way out.
    void onAtEvent(IBase* event) {
        IEnumEvent* e = asEnumEvent(event);
        if (e->getValue() == NO_VALUE) {
            notify(event);
            return;
        }
        // The event is rebuilt with the marked value, so listeners see the same value that
        // getValues reported. An event carrying NO_VALUE is passed on as it is.
        notify(createEnumEvent(e->getType(), e->getValue() | AT_CHOICE, e->getFlag()));
    }

    Reference<IEnum> m_percentNames;
    Reference<IEnum> m_atNames;
    Reference<EventListener> m_percentForward;
    Reference<EventListener> m_atForward;
};

// The prefix length in bits of the 128-bit address: none counts as 128, IPv4
// lengths 96 more.
unsigned int bitLength(AddressRecord const& r) {
    // No prefix counts as a single address.
    if (r.prefix < 0)
        return 128;
    // For example, an IPv4 /24 on an IPv4-mapped address gives 24 + 96 = 120, and an IPv6 /64
    // stays 64. Anything larger is clamped to 128.
    unsigned int length = static_cast<unsigned int>(r.prefix) + (r.address.isV4Mapped() ? 96 : 0);
    return length > 128 ? 128 : length;
}

// a inside b: a's first and last address both lie in b.
bool inside(AddressRecord const& a, AddressRecord const& b) {
    IP6Address mask = IP6Address::makeMask(bitLength(b));
    IP6Address hostBits = IP6Address::makeMask(bitLength(a));
    for (unsigned int i = 0; i < 16; ++i) {
        unsigned char first = a.address.bytes[i];
        unsigned char last = static_cast<unsigned char>(first | ~hostBits.bytes[i]);
        if ((first & mask.bytes[i]) != b.address.bytes[i] ||
            (last & mask.bytes[i]) != b.address.bytes[i])
            return false;
    }
    return true;
}

// The typed record always comes first, and the row's record second.
typedef bool (*AddressTest)(AddressRecord const& typed, AddressRecord const& row);

bool equalTest(AddressRecord const& t, AddressRecord const& r) {
    return t.address == r.address && bitLength(t) == bitLength(r);
}
// "contains" means the row's network contains the typed one. The V4 and V6 variants only accept
// rows of the typed address's family.
bool containsV6(AddressRecord const& t, AddressRecord const& r) {
    return !r.address.isV4Mapped() && inside(t, r);
}
bool containsV4(AddressRecord const& t, AddressRecord const& r) {
    return r.address.isV4Mapped() && inside(t, r);
}
// "in" means the row's network lies inside the typed one.
bool insideV6(AddressRecord const& t, AddressRecord const& r) {
    return !r.address.isV4Mapped() && inside(r, t);
}
bool insideV4(AddressRecord const& t, AddressRecord const& r) {
    return r.address.isV4Mapped() && inside(r, t);
}
// An @-entry of 0 also stands for rows without one.
bool atTest(AddressRecord const& t, AddressRecord const& r) {
    return t.at == r.at || (t.at == 0 && r.at == -1);
}
bool percentTest(AddressRecord const& t, AddressRecord const& r) {
    return t.percent == r.percent;
}
bool textTest(AddressRecord const& t, AddressRecord const& r) {
    return t.text == r.text;
}

class AddressFilter : public IRowFilter {
public:
    AddressFilter(member const& field, AddressRecord const& typed, bool negate,
                  kx::message const& query, vector<AddressTest> const& tests)
        : m_field(field), m_typed(typed), m_negate(negate), m_query(query), m_tests(tests) {}

    // The query id is answered even when the query is empty because there is no binding.
    void* cast(unsigned int id) override {
        return id == DEVICE_QUERY_ID ? static_cast<IRowFilter*>(this) : nullptr;
    }
    // Positive filters need every test true, negative ones every test false.
    bool matches(void const* record) override {
        AddressRecord const& row = *static_cast<AddressRecord const*>(m_field.in(record));
        // A result equal to m_negate rejects the row. With negate set, a true test rejects. An
        // empty test list matches every row, whether the filter is positive or negative.
        for (unsigned int i = 0; i < m_tests.size(); ++i)
            if (m_tests[i](m_typed, row) == m_negate)
                return false;
        return true;
    }
    kx::message query() override { return m_query; }

private:
    HeldMember m_field;
    AddressRecord m_typed;
    bool m_negate;
    kx::message m_query;
    vector<AddressTest> m_tests;
};

class AddressFilterFactory : public IFilterFactory {
public:
    // The joined choices are built only when at least one enumeration is given, so valueChoices
    // may return null.
    AddressFilterFactory(member const& field, IMessageBinding* binding, IConvertor* convertor,
                         IEnum* percentNames, IEnum* atNames)
        : m_field(field), m_binding(binding), m_convertor(convertor),
          m_choices(percentNames || atNames ? createAddressChoices(percentNames, atNames)
                                            : nullptr) {}

    void addOperators(vector<unsigned int>& operators) override {
        operators.push_back(FILTER_IN);
        operators.push_back(FILTER_IS);
        operators.push_back(FILTER_CONTAINS);
        // Negative operators are offered only without a binding, since a device query is built
        // only for is, in and contains.
        if (!m_binding) {
            operators.push_back(FILTER_NOT_IN);
            operators.push_back(FILTER_IS_NOT);
            operators.push_back(FILTER_CONTAINS_NOT);
        }
    }
    IRowFilter* makeFilter(unsigned int op, string const& text) override {
        if (!m_convertor->isValid(text))
            return nullptr;
        AddressRecord typed;
        m_convertor->fromString(&typed, text);
        // A network is given by its first address.
        if (typed.prefix >= 0) {
            IP6Address network = typed.address;
            network.clearHostBits(bitLength(typed));
            if (network != typed.address)
                return nullptr;
        }
        kx::message query;
        if (m_binding) {
            // Device operator codes are 0 for is, 6 for in and 7 for contains. The field is
            // written for any operator.
            if (op == FILTER_IS)
                query.setU32(FILTER_QUERY_OPERATOR, 0);
            else if (op == FILTER_IN)
                query.setU32(FILTER_QUERY_OPERATOR, 6);
            else if (op == FILTER_CONTAINS)
                query.setU32(FILTER_QUERY_OPERATOR, 7);
            m_binding->writeField(query, &typed);
        }
        return new AddressFilter(m_field.get(), typed, isNegativeOperator(op), query,
                                 testsFor(op, typed));
    }
    IEnum* valueChoices() override { return m_choices; }
    bool hasDeviceQuery() override { return m_binding; }

private:
    // An address test is added only when the typed text had a prefix length; otherwise only the @,
    // % and & parts are tested. The family of the typed address picks the V4 or V6 test.
    static vector<AddressTest> testsFor(unsigned int op, AddressRecord const& typed) {
        vector<AddressTest> tests;
        bool v4 = typed.address.isV4Mapped();
        if (typed.prefix >= 0) {
            if (op == FILTER_IS || op == FILTER_IS_NOT)
                tests.push_back(equalTest);
            else if (op == FILTER_CONTAINS || op == FILTER_CONTAINS_NOT)
                tests.push_back(v4 ? containsV4 : containsV6);
            else if (op == FILTER_IN || op == FILTER_NOT_IN)
                tests.push_back(v4 ? insideV4 : insideV6);
        }
        // Each part that was typed adds one test, and parts left at their defaults (at -1,
        // NO_PERCENT, empty text) add none.
        if (typed.at != -1)
            tests.push_back(atTest);
        if (typed.percent != NO_PERCENT)
            tests.push_back(percentTest);
        if (!typed.text.empty())
            tests.push_back(textTest);
        return tests;
    }

    HeldMember m_field;
    Reference<IMessageBinding> m_binding;
    Reference<IConvertor> m_convertor;
    Reference<IEnum> m_choices;
};

} // namespace

IFilterFactory* addressFilterFactory(member const& field, IMessageBinding* binding,
                                     IConvertor* convertor, IEnum* percentNames, IEnum* atNames) {
    return new AddressFilterFactory(field, binding, convertor, percentNames, atNames);
}

IEnum* createAddressChoices(IEnum* percentNames, IEnum* atNames) {
    return new AddressChoices(percentNames, atNames);
}
