// The alternative convertors and their filter factories (see
// alt_convertors.h).
#include "values/alt_convertors.h"

#include "values/held_member.h"
#include "uik/notifier.h"

namespace {

typedef vector<Reference<IConvertor>> Convertors;
typedef vector<Reference<IFilterFactory>> Factories;

// Keeps the members' order, so index i here pairs with convertor i.
vector<HeldMember> heldMembers(vector<member> const& members) {
    vector<HeldMember> held;
    for (unsigned int i = 0; i < members.size(); ++i)
        held.push_back(HeldMember(members[i]));
    return held;
}

// Reads the selector as an unsigned int at the member's place inside the value or record.
unsigned int selectorWord(HeldMember const& selector, void const* value) {
    return *static_cast<unsigned int const*>(selector.in(value));
}

// Pairs member i with convertor i. Only the first m_count pairs are used, m_count being the
// shorter list's size, so extra entries on either side are ignored.
class AltConvertor : public IConvertor {
public:
    AltConvertor(vector<member> const& members, Convertors const& convertors)
        : m_members(heldMembers(members)), m_convertors(convertors),
          m_count(members.size() < convertors.size() ? members.size() : convertors.size()) {}

    string toString(void const* value) override {
        if (m_count == 0)
            return string();
        unsigned int i = firstWithValue(value);
        // When no alternative has a value, the text comes from alternative 0's convertor.
        return textOf(i < m_count ? i : 0, value);
    }
    // Alternatives that cannot read the text are reset to default as they are passed. The first
    // that can read it takes the text. Later alternatives are then reset, except those at the same
    // offset, whose reset would overwrite the part just read. If none reads it, every part ends at
    // its default.
    void fromString(void* value, string const& text) override {
        for (unsigned int i = 0; i < m_count; ++i) {
            if (!m_convertors[i]->isValid(text)) {
                m_convertors[i]->setDefault(partOf(i, value));
                continue;
            }
            m_convertors[i]->fromString(partOf(i, value), text);
            for (unsigned int j = i + 1; j < m_count; ++j)
                if (m_members[j].offset() != m_members[i].offset())
                    m_convertors[j]->setDefault(partOf(j, value));
            return;
        }
    }
    // The text is valid when any alternative accepts it.
    bool isValid(string const& text) override {
        for (unsigned int i = 0; i < m_count; ++i)
            if (m_convertors[i]->isValid(text))
                return true;
        return false;
    }
    // Text reads into the first alternative that reads it: none without one
    // that reads text at all.
    bool readsText() override {
        for (unsigned int i = 0; i < m_count; ++i)
            if (m_convertors[i]->readsText())
                return true;
        return false;
    }
    // The field has a value when any part does, checked in alternative order.
    bool hasValue(void const* value) override { return firstWithValue(value) < m_count; }
    bool isNone(void const* value) override { return !hasValue(value); }
    void setDefault(void* value) override {
        for (unsigned int i = 0; i < m_count; ++i)
            m_convertors[i]->setDefault(partOf(i, value));
    }
    string describe() override {
        string text;
        for (unsigned int i = 0; i < m_count; ++i) {
            if (i)
                text += " or ";
            text += m_convertors[i]->describe();
        }
        return text;
    }
    // The parts' notifiers joined in order, made once.
    Notifier* getNotifier() override {
        // The notifier is built on the first call only. With parts p0, p1 and p2 it is
        // combine(combine(p0, p1), p2). Each step's result is held in m_joinedParts, so the raw
        // m_notifier lives as long as this convertor. It is null when no part has a notifier.
        if (!m_notifierMade) {
            Notifier* joined = nullptr;
            for (unsigned int i = 0; i < m_count; ++i) {
                Notifier* part = m_convertors[i]->getNotifier();
                if (part) {
                    joined = combineNotifiers(joined, part);
                    m_joinedParts.push_back(Reference<Notifier>(joined));
                }
            }
            m_notifier = joined;
            m_notifierMade = true;
        }
        return m_notifier;
    }
    bool less(void const* a, void const* b) override {
        // Uses the alternative that has a value in a, and only when b's part under that same
        // alternative also has one. Otherwise, including when a has no value, the shown texts are
        // compared.
        unsigned int i = firstWithValue(a);
        if (i < m_count && m_convertors[i]->hasValue(partOf(i, b)))
            return m_convertors[i]->less(partOf(i, a), partOf(i, b));
        return toString(a).compare(toString(b)) < 0;
    }

protected:
    // The part of alternative i is found inside the field through its member.
    void* partOf(unsigned int i, void* value) const { return m_members[i].in(value); }
    void const* partOf(unsigned int i, void const* value) const { return m_members[i].in(value); }
    string textOf(unsigned int i, void const* value) {
        return m_convertors[i]->toString(partOf(i, value));
    }
    // The first alternative whose part has a value; m_count when none.
    unsigned int firstWithValue(void const* value) {
        unsigned int i = 0;
        // Earlier alternatives win when several overlaid parts report values.
        while (i < m_count && !m_convertors[i]->hasValue(partOf(i, value)))
            ++i;
        return i;
    }

    vector<HeldMember> m_members;
    Convertors m_convertors;
    unsigned int m_count;

private:
    vector<Reference<Notifier>> m_joinedParts;
    Notifier* m_notifier = nullptr;
    bool m_notifierMade = false;
};

class AltSelectConvertor : public AltConvertor {
public:
    // The selector word, not the parts' own values, picks the alternative in use.
    AltSelectConvertor(member const& selector, vector<member> const& members,
                       Convertors const& convertors, vector<unsigned int> const& values)
        : AltConvertor(members, convertors), m_selector(selector), m_values(values) {
        // Clamping m_count to the number of selector values gives every used index a value.
        if (m_values.size() < m_count)
            m_count = m_values.size();
    }

    string toString(void const* value) override {
        // An unknown selector word falls back to alternative 0 through selectorIndex.
        return m_count ? textOf(selectorIndex(value), value) : string();
    }
    // Only the accepting part is written, and the other parts stay as they were. The selector is
    // set to that alternative's value. With no accepting alternative the field is unchanged.
    void fromString(void* value, string const& text) override {
        for (unsigned int i = 0; i < m_count; ++i)
            if (m_convertors[i]->isValid(text)) {
                m_convertors[i]->fromString(partOf(i, value), text);
                *static_cast<unsigned int*>(m_selector.in(value)) = m_values[i];
                return;
            }
    }
    // Needs a known selector word and a part the chosen convertor does not call none. An unknown
    // word means no value, even though toString shows alternative 0. With the base isNone, any
    // known word counts as a value.
    bool hasValue(void const* value) override {
        unsigned int i = matchingIndex(value);
        return i < m_count && !m_convertors[i]->isNone(partOf(i, value));
    }
    bool isNone(void const* value) override { return !hasValue(value); }
    // Only the selected part is reset; the selector word is left as it is.
    void setDefault(void* value) override {
        if (m_count)
            m_convertors[selectorIndex(value)]->setDefault(partOf(selectorIndex(value), value));
    }
    bool less(void const* a, void const* b) override {
        // The part convertor compares only when both words map to the same index. Two unknown
        // words both map to 0.
        unsigned int i = selectorIndex(a);
        if (m_count && i == selectorIndex(b))
            return m_convertors[i]->less(partOf(i, a), partOf(i, b));
        return toString(a).compare(toString(b)) < 0;
    }

private:
    // The alternative whose selector value is the word; m_count when none.
    unsigned int matchingIndex(void const* value) const {
        unsigned int word = selectorWord(m_selector, value);
        unsigned int i = 0;
        while (i < m_count && m_values[i] != word)
            ++i;
        return i;
    }
    unsigned int selectorIndex(void const* value) const {
        unsigned int i = matchingIndex(value);
        return i < m_count ? i : 0;
    }

    HeldMember m_selector;
    vector<unsigned int> m_values;
};

// Rows of another alternative pass exactly the negative operators.
class AltFilter : public IRowFilter {
public:
    AltFilter(member const& part, IConvertor* convertor, IRowFilter* inner, bool negate)
        : m_part(part), m_convertor(convertor), m_inner(inner), m_negate(negate) {}
    // A row whose part has no value under this convertor belongs to another alternative. It passes
    // only when the operator is negative.
    bool matches(void const* record) override {
        if (m_convertor->hasValue(m_part.in(record)))
            return m_inner->matches(record);
        return m_negate;
    }

private:
    HeldMember m_part;
    Reference<IConvertor> m_convertor;
    Reference<IRowFilter> m_inner;
    bool m_negate;
};

class AltSelectFilter : public IRowFilter {
public:
    AltSelectFilter(member const& selector, unsigned int wanted, IRowFilter* inner, bool negate)
        : m_selector(selector), m_wanted(wanted), m_inner(inner), m_negate(negate) {}
    bool matches(void const* record) override {
        // A row with another selector word passes only for a negative operator.
        if (selectorWord(m_selector, record) == m_wanted)
            return m_inner->matches(record);
        return m_negate;
    }

private:
    HeldMember m_selector;
    unsigned int m_wanted;
    Reference<IRowFilter> m_inner;
    bool m_negate;
};

class AltFilterFactoryBase : public IFilterFactory {
public:
    explicit AltFilterFactoryBase(Factories const& factories) : m_factories(factories) {}

    // Builds the union of the inner factories' operators in first-seen order, without duplicates,
    // skipping null factories.
    void addOperators(vector<unsigned int>& operators) override {
        for (unsigned int i = 0; i < m_factories.size(); ++i) {
            if (!m_factories[i])
                continue;
            vector<unsigned int> inner;
            m_factories[i]->addOperators(inner);
            for (unsigned int j = 0; j < inner.size(); ++j)
                if (!contains(operators, inner[j]))
                    operators.push_back(inner[j]);
        }
    }
    // The first non-null factory that builds a filter for op and text wins, and later factories
    // are not tried. If wrap yields null for that index, the result is null. The inner filter is
    // held by a Reference while wrap runs.
    IRowFilter* makeFilter(unsigned int op, string const& text) override {
        for (unsigned int i = 0; i < m_factories.size(); ++i) {
            if (!m_factories[i])
                continue;
            Reference<IRowFilter> inner = m_factories[i]->makeFilter(op, text);
            if (inner)
                return wrap(i, inner, isNegativeOperator(op));
        }
        return nullptr;
    }
    bool hasDeviceQuery() override {
        for (unsigned int i = 0; i < m_factories.size(); ++i)
            if (m_factories[i] && m_factories[i]->hasDeviceQuery())
                return true;
        return false;
    }

protected:
    // The filter of alternative i around its inner filter.
    virtual IRowFilter* wrap(unsigned int i, IRowFilter* inner, bool negate) = 0;

    Factories m_factories;

private:
    static bool contains(vector<unsigned int> const& ids, unsigned int id) {
        for (unsigned int i = 0; i < ids.size(); ++i)
            if (ids[i] == id)
                return true;
        return false;
    }
};

class AltFilterFactory : public AltFilterFactoryBase {
public:
    AltFilterFactory(vector<member> const& members, Convertors const& convertors,
                     Factories const& factories)
        : AltFilterFactoryBase(factories), m_members(heldMembers(members)),
          m_convertors(convertors) {}

protected:
    // An alternative without a member or convertor cannot tell its rows.
    IRowFilter* wrap(unsigned int i, IRowFilter* inner, bool negate) override {
        // The factory list may be longer than the members or convertors, so the index is checked
        // against both.
        if (i >= m_members.size() || i >= m_convertors.size() || !m_convertors[i])
            return nullptr;
        return new AltFilter(m_members[i].get(), m_convertors[i], inner, negate);
    }

private:
    vector<HeldMember> m_members;
    Convertors m_convertors;
};

class AltSelectFilterFactory : public AltFilterFactoryBase {
public:
    AltSelectFilterFactory(member const& selector, Factories const& factories,
                           vector<unsigned int> const& values)
        : AltFilterFactoryBase(factories), m_selector(selector), m_values(values) {}

protected:
    IRowFilter* wrap(unsigned int i, IRowFilter* inner, bool negate) override {
        // A factory without a selector value yields no filter.
        if (i >= m_values.size())
            return nullptr;
        return new AltSelectFilter(m_selector.get(), m_values[i], inner, negate);
    }

private:
    HeldMember m_selector;
    vector<unsigned int> m_values;
};

} // namespace

IConvertor* altConvertor(vector<member> const& members, Convertors const& convertors) {
    return new AltConvertor(members, convertors);
}

IConvertor* altConvertor(member const& selector, vector<member> const& members,
                         Convertors const& convertors, vector<unsigned int> const& values) {
    return new AltSelectConvertor(selector, members, convertors, values);
}

IFilterFactory* altFilterFactory(vector<member> const& members, Convertors const& convertors,
                                 Factories const& factories) {
    return new AltFilterFactory(members, convertors, factories);
}

IFilterFactory* altSelectFilterFactory(member const& selector, Factories const& factories,
                                       vector<unsigned int> const& values) {
    return new AltSelectFilterFactory(selector, factories, values);
}
