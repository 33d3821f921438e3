// The common parts of the filter factories and filters of this folder: the
// held field member, operator lists and the comparisons of the number-like
// filters.
#pragma once

#include "values/filter.h"
#include "values/held_member.h"

class FieldFilterFactory : public IFilterFactory {
protected:
    explicit FieldFilterFactory(member const& field) : m_field(field) {}

    HeldMember m_field;
};

class FieldFilter : public IRowFilter {
protected:
    explicit FieldFilter(member const& field) : m_field(field) {}

    template <class T> T const& fieldIn(void const* record) const {
        return *static_cast<T const*>(m_field.in(record));
    }

    HeldMember m_field;
};

template <unsigned int N>
void appendOperators(vector<unsigned int>& operators, unsigned int const (&ids)[N]) {
    for (unsigned int i = 0; i < N; ++i)
        operators.push_back(ids[i]);
}

// The operators of the number-like filters; any other never matches.
template <class T> bool compareByOperator(unsigned int op, T field, T value) {
    switch (op) {
    case FILTER_IS:
        return field == value;
    case FILTER_IS_NOT:
        return field != value;
    case FILTER_LESS:
        return field < value;
    case FILTER_LESS_OR_EQUAL:
        return field <= value;
    case FILTER_GREATER:
        return field > value;
    case FILTER_GREATER_OR_EQUAL:
        return field >= value;
    default:
        return false;
    }
}
