// The filter factories of optional, double and array fields, which hand the
// typed text to an inner factory (see filter_factories.h).
#include "values/filter_factories.h"

#include "values/accessor.h"
#include "values/filter_base.h"

namespace {

// A row without a value passes exactly the negative operators.
class OptionalFilter : public FieldFilter {
public:
    // The presence member is this filter's field, so fieldIn reads the presence byte of the
    // record; the inner filter is kept as a counted reference.
    OptionalFilter(member const& presence, bool negative, IRowFilter* inner)
        : FieldFilter(presence), m_negative(negative), m_inner(inner) {}
    bool matches(void const* record) override {
        // A presence byte of 0 means the row has no value: it then passes only a negative
        // operator, so "is not 5" keeps an empty row while "is 5" drops it.
        if (fieldIn<unsigned char>(record) == 0)
            return m_negative;
        // The inner filter gets the whole record, not the value, so it must read the value at its
        // own member's offset.
        return m_inner->matches(record);
    }

private:
    bool m_negative;
    Reference<IRowFilter> m_inner;
};

class OptionalFilterFactory : public FieldFilterFactory {
public:
    OptionalFilterFactory(member const& presence, IFilterFactory* inner)
        : FieldFilterFactory(presence), m_inner(inner) {}

    void addOperators(vector<unsigned int>& operators) override {
        m_inner->addOperators(operators);
    }
    IRowFilter* makeFilter(unsigned int op, string const& text) override {
        // When the inner factory refuses the text, no filter is made and the null goes back to the
        // caller.
        Reference<IRowFilter> inner = m_inner->makeFilter(op, text);
        if (!inner)
            return nullptr;
        // Negativity comes from the same operator the inner filter was made with, so the empty-row
        // answer agrees with it.
        return new OptionalFilter(m_field.get(), isNegativeOperator(op), inner);
    }
    IEnum* valueChoices() override { return m_inner->valueChoices(); }

private:
    Reference<IFilterFactory> m_inner;
};

// Only passes the operators, the text and the choices through to the inner factory; its own field
// stays in the base and is not read here.
class DoubleFieldFilterFactory : public FieldFilterFactory {
public:
    DoubleFieldFilterFactory(member const& field, IFilterFactory* inner)
        : FieldFilterFactory(field), m_inner(inner) {}

    void addOperators(vector<unsigned int>& operators) override {
        m_inner->addOperators(operators);
    }
    IRowFilter* makeFilter(unsigned int op, string const& text) override {
        return m_inner->makeFilter(op, text);
    }
    IEnum* valueChoices() override { return m_inner->valueChoices(); }

private:
    Reference<IFilterFactory> m_inner;
};

// With any, one passing element is enough; otherwise every element must pass
// and an empty array passes exactly the negative operators.
class ArrayFilter : public FieldFilter {
public:
    ArrayFilter(member const& field, IAccessor* accessor, IRowFilter* inner, bool any,
                bool negative)
        : FieldFilter(field), m_accessor(accessor), m_inner(inner), m_any(any),
          m_negative(negative) {}

    bool matches(void const* record) override {
        // The accessor reads the array at the field's offset; n of 0 skips the loop.
        void const* field = m_field.in(record);
        unsigned int n = m_accessor->count(field);
        // One scratch element, filled again by each get, so the inner filter sees every element at
        // the same address.
        ScratchElement element(m_accessor);
        for (unsigned int i = 0; i < n; ++i) {
            m_accessor->get(field, i, element.get());
            // The element stands in as the record, so the inner filter reads at the element's
            // offsets. For any, with elements [2, 7] and "contains 7", the first fails and the
            // second returns true.
            bool pass = m_inner->matches(element.get());
            if (m_any && pass)
                return true;
            if (!m_any && !pass)
                return false;
        }
        if (m_any)
            return false;
        // Reached without any only when every element passed: a non-empty array passes, and an
        // empty one passes only a negative operator, e.g. "contains not x".
        return n > 0 || m_negative;
    }

private:
    Reference<IAccessor> m_accessor;
    Reference<IRowFilter> m_inner;
    bool m_any;
    bool m_negative;
};

class ArrayFilterFactory : public FieldFilterFactory {
public:
    ArrayFilterFactory(member const& field, IAccessor* accessor, IFilterFactory* inner)
        : FieldFilterFactory(field), m_accessor(accessor), m_inner(inner) {}

    // The element's "is" and "is not" become "contains" and "contains not".
    void addOperators(vector<unsigned int>& operators) override {
        // The element's operators are collected apart so they can be renamed before they join the
        // list.
        vector<unsigned int> inner;
        m_inner->addOperators(inner);
        for (unsigned int i = 0; i < inner.size(); ++i) {
            unsigned int op = inner[i];
            // makeFilter maps contains back to is, so the element's own contains operators could
            // never be reached and are dropped.
            if (op == FILTER_CONTAINS || op == FILTER_CONTAINS_NOT)
                continue;
            if (op == FILTER_IS)
                op = FILTER_CONTAINS;
            else if (op == FILTER_IS_NOT)
                op = FILTER_CONTAINS_NOT;
            operators.push_back(op);
        }
    }
    IRowFilter* makeFilter(unsigned int op, string const& text) override {
        // The reverse of addOperators: "contains x" becomes the element's "is x", "contains not x"
        // its "is not x"; any other operator is kept as it is.
        unsigned int elementOp = op == FILTER_CONTAINS       ? FILTER_IS
                                 : op == FILTER_CONTAINS_NOT ? FILTER_IS_NOT
                                                             : op;
        Reference<IRowFilter> inner = m_inner->makeFilter(elementOp, text);
        if (!inner)
            return nullptr;
        // Only "contains" needs one matching element; "contains not" needs every element to differ
        // from the text.
        return new ArrayFilter(m_field.get(), m_accessor, inner, op == FILTER_CONTAINS,
                               isNegativeOperator(elementOp));
    }
    IEnum* valueChoices() override { return m_inner->valueChoices(); }

private:
    Reference<IAccessor> m_accessor;
    Reference<IFilterFactory> m_inner;
};

} // namespace

// Each factory returns a new object holding a reference on the inner factory.
IFilterFactory* optionalFilterFactory(member const& field, IFilterFactory* inner) {
    return new OptionalFilterFactory(field, inner);
}

IFilterFactory* doubleFieldFilterFactory(member const& field, IFilterFactory* inner) {
    return new DoubleFieldFilterFactory(field, inner);
}

IFilterFactory* arrayFilterFactory(member const& field, IAccessor* accessor,
                                   IFilterFactory* inner) {
    return new ArrayFilterFactory(field, accessor, inner);
}
