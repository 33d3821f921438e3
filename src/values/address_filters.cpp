// The filter factories of IPv4 and IPv6 addresses, networks and ranges and of
// MAC addresses (see filter_factories.h).
#include "values/filter_factories.h"

#include "values/address_convertors.h"
#include "values/address_text.h"
#include "values/filter_base.h"

#include <string.h>

namespace {

// Plain addresses, ranges, IPv6 addresses and MAC addresses offer in and not in. Networks also
// offer is.
const unsigned int IN_OPERATORS[] = {FILTER_IN, FILTER_NOT_IN};
const unsigned int NETWORK_OPERATORS[] = {FILTER_IN, FILTER_IS, FILTER_NOT_IN};

// Every operator but "not in" counts as "in".
bool negates(unsigned int op) {
    return op == FILTER_NOT_IN;
}

// A typed address, range or network as host-order ends.
bool readHostRange(string const& text, unsigned int& first, unsigned int& last) {
    unsigned int a, b;
    if (!parseIPv4Range(text, a, b))
        return false;
    first = hostOrder(a);
    last = hostOrder(b);
    return true;
}

class IPAddressFilter : public FieldFilter {
public:
    IPAddressFilter(member const& field, bool negate, unsigned int first, unsigned int last)
        : FieldFilter(field), m_negate(negate), m_first(first), m_last(last) {}
    bool matches(void const* record) override {
        // The field is stored in network order and is converted before the inclusive comparison.
        unsigned int address = hostOrder(fieldIn<unsigned int>(record));
        return (m_first <= address && address <= m_last) != m_negate;
    }

private:
    bool m_negate;
    unsigned int m_first;
    unsigned int m_last;
};

// A range field lies inside the typed range.
class IPRangeFilter : public FieldFilter {
public:
    IPRangeFilter(member const& field, bool negate, unsigned int first, unsigned int last)
        : FieldFilter(field), m_negate(negate), m_first(first), m_last(last) {}
    bool matches(void const* record) override {
        IPv4Range const& range = fieldIn<IPv4Range>(record);
        unsigned int first = hostOrder(range.first);
        unsigned int last = hostOrder(range.last);
        // The upper check uses the larger end, so a range stored reversed still has its top bound
        // tested, while the lower check uses first as it is stored.
        unsigned int high = first > last ? first : last;
        return (first >= m_first && high <= m_last) != m_negate;
    }

private:
    bool m_negate;
    unsigned int m_first;
    unsigned int m_last;
};

class IPRangeFilterFactory : public FieldFilterFactory {
public:
    // rangeField chooses between the range-in-range filter and the single-address filter, both
    // built from the same parsed host-order ends.
    IPRangeFilterFactory(member const& field, bool rangeField)
        : FieldFilterFactory(field), m_rangeField(rangeField) {}

    void addOperators(vector<unsigned int>& operators) override {
        appendOperators(operators, IN_OPERATORS);
    }
    IRowFilter* makeFilter(unsigned int op, string const& text) override {
        unsigned int first, last;
        if (!readHostRange(text, first, last))
            return nullptr;
        if (m_rangeField)
            return new IPRangeFilter(m_field.get(), negates(op), first, last);
        return new IPAddressFilter(m_field.get(), negates(op), first, last);
    }

private:
    bool m_rangeField;
};

class IPv6AddressFilter : public FieldFilter {
public:
    IPv6AddressFilter(member const& field, bool negate, Network6 const& network)
        : FieldFilter(field), m_negate(negate), m_network(network) {}
    bool matches(void const* record) override {
        // The typed Network6 decides whether the field's address lies in it, and negate inverts
        // the result.
        return m_network.contains(fieldIn<IP6Address>(record)) != m_negate;
    }

private:
    bool m_negate;
    Network6 m_network;
};

class IPv6AddressFilterFactory : public FieldFilterFactory {
public:
    explicit IPv6AddressFilterFactory(member const& field) : FieldFilterFactory(field) {}

    void addOperators(vector<unsigned int>& operators) override {
        appendOperators(operators, IN_OPERATORS);
    }
    IRowFilter* makeFilter(unsigned int op, string const& text) override {
        Network6 network;
        if (!network.parse(text))
            return nullptr;
        return new IPv6AddressFilter(m_field.get(), negates(op), network);
    }
};

// A network filter: "is" compares, the other operators test that the field's
// network lies inside the typed one. Its device query goes with it.
template <class Network> class NetworkFilter : public FieldFilter {
public:
    NetworkFilter(member const& field, unsigned int op, Network const& typed,
                  kx::message const& query, bool answersQuery)
        : FieldFilter(field), m_op(op), m_typed(typed), m_query(query),
          m_answersQuery(answersQuery) {}

    void* cast(unsigned int id) override {
        return id == DEVICE_QUERY_ID && m_answersQuery ? static_cast<IRowFilter*>(this) : nullptr;
    }
    // "is" compares exactly and ignores negation; every other operator tests the field's network
    // against the typed one.
    bool matches(void const* record) override {
        Network const& field = fieldIn<Network>(record);
        if (m_op == FILTER_IS)
            return same(field, m_typed);
        return inside(field, m_typed) != negates(m_op);
    }
    kx::message query() override { return m_query; }

private:
    static bool same(IPv4Network const& a, IPv4Network const& b) {
        return a.address == b.address && a.mask == b.mask;
    }
    static bool same(Network6 const& a, Network6 const& b) { return a == b; }
    static bool inside(IPv4Network const& field, IPv4Network const& typed) {
        unsigned int last = field.address | ~field.mask;
        return (field.address & typed.mask) == typed.address &&
               (last & typed.mask) == typed.address;
    }
    static bool inside(Network6 const& field, Network6 const& typed) {
        return typed.contains(field);
    }

    unsigned int m_op;
    Network m_typed;
    kx::message m_query;
    bool m_answersQuery;
};

bool readNetwork(string const& text, IPv4Network& network) {
    return parseIPv4Network(text.begin(), text.end(), network.address, network.mask) &&
           (network.address & ~network.mask) == 0;
}

bool readNetwork(string const& text, Network6& network) {
    return network.parse(text);
}

// IPv4 network filters always answer the query id (their query is empty
// without a binding); IPv6 ones only when they carry a query.
bool alwaysAnswers(IPv4Network const*) {
    return true;
}
bool alwaysAnswers(Network6 const*) {
    return false;
}

template <class Network> class NetworkFilterFactory : public FieldFilterFactory {
public:
    NetworkFilterFactory(member const& field, IMessageBinding* binding)
        : FieldFilterFactory(field), m_binding(binding) {}

    void addOperators(vector<unsigned int>& operators) override {
        appendOperators(operators, NETWORK_OPERATORS);
    }
    IRowFilter* makeFilter(unsigned int op, string const& text) override {
        Network typed;
        if (!readNetwork(text, typed))
            return nullptr;
        kx::message query;
        if (m_binding) {
            // "in" is sent as 6, and every other operator, "not in" included, as 0.
            query.setU32(FILTER_QUERY_OPERATOR, op == FILTER_IN ? 6 : 0);
            m_binding->writeField(query, &typed);
        }
        // The null pointer of type Network only picks the alwaysAnswers overload.
        bool answers = m_binding || alwaysAnswers(static_cast<Network const*>(nullptr));
        return new NetworkFilter<Network>(m_field.get(), op, typed, query, answers);
    }
    bool hasDeviceQuery() override { return m_binding; }

private:
    Reference<IMessageBinding> m_binding;
};

typedef vector<unsigned char> Bytes;

class MACAddressFilter : public FieldFilter {
public:
    MACAddressFilter(member const& field, bool negate, Bytes const& typed)
        : FieldFilter(field), m_negate(negate), m_typed(typed) {}
    bool matches(void const* record) override {
        Bytes const& field = fieldIn<Bytes>(record);
        // An empty field matches only a positive filter whose typed value is empty as well. A
        // field of any other length than six never matches, even when negated.
        if (field.empty())
            return m_typed.empty() && !m_negate;
        if (field.size() != 6)
            return false;
        // Only the typed value's bytes are compared, so a shorter typed value acts as a prefix of
        // the field. An empty typed value matches every six-byte field.
        bool prefix =
            m_typed.empty() || memcmp(field.begin(), m_typed.begin(), m_typed.size()) == 0;
        return prefix != m_negate;
    }

private:
    bool m_negate;
    Bytes m_typed;
};

class MACAddressFilterFactory : public FieldFilterFactory {
public:
    explicit MACAddressFilterFactory(member const& field) : FieldFilterFactory(field) {}

    void addOperators(vector<unsigned int>& operators) override {
        appendOperators(operators, IN_OPERATORS);
    }
    IRowFilter* makeFilter(unsigned int op, string const& text) override {
        Bytes typed;
        if (!parseMACBytes(text, 6, typed))
            return nullptr;
        return new MACAddressFilter(m_field.get(), negates(op), typed);
    }
};

} // namespace

// Single-address fields use the range factory with its plain-address filter.
IFilterFactory* ipAddressFilterFactory(member const& field) {
    return new IPRangeFilterFactory(field, false);
}

IFilterFactory* ipRangeFilterFactory(member const& field) {
    return new IPRangeFilterFactory(field, true);
}

IFilterFactory* ipv6AddressFilterFactory(member const& field) {
    return new IPv6AddressFilterFactory(field);
}

IFilterFactory* networkFilterFactory(member const& field, IMessageBinding* binding) {
    return new NetworkFilterFactory<IPv4Network>(field, binding);
}

IFilterFactory* ipv6NetworkFilterFactory(member const& field, IMessageBinding* binding) {
    return new NetworkFilterFactory<Network6>(field, binding);
}

IFilterFactory* macAddressFilterFactory(member const& field) {
    return new MACAddressFilterFactory(field);
}
