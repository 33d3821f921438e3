// Row filters of tables: the operators of the filter row, the factory that a
// column's field offers (IFilterFactory) and the filter it makes from typed
// text (IRowFilter). Filters read the field at the record plus the member's
// offset. Filters that carry a device query answer DEVICE_QUERY_ID.
#pragma once

#include "base/message.h"
#include "base/reference.h"
#include "base/vector.h"

class IEnum;

enum : unsigned int {
    FILTER_CONTAINS = 0,
    FILTER_CONTAINS_NOT = 1,
    FILTER_IS = 2,
    FILTER_IS_NOT = 3,
    FILTER_IN = 4,
    FILTER_NOT_IN = 5,
    FILTER_LESS = 6,
    FILTER_LESS_OR_EQUAL = 7,
    FILTER_GREATER = 8,
    FILTER_GREATER_OR_EQUAL = 9,
};

// The operators' texts by id, ended by a null text.
extern char const* const filterOperatorTexts[11];

// "contains not", "is not" and "not in".
inline bool isNegativeOperator(unsigned int op) {
    return op <= 5 && (0x2Au >> op & 1) != 0;
}

// The interface id of a filter that carries a device query: the filter
// answers it with itself as IRowFilter. Object maps take filters through it
// alone: they send the queries and test objects with matches(), an object
// being the record its fields lie in.
const unsigned int DEVICE_QUERY_ID = 212;
// The query's operator: 0 "is", 6 "in", 7 "contains".
const kx::u32_id FILTER_QUERY_OPERATOR(0x08fe0017u);

class IRowFilter : public IBase {
public:
    void* cast(unsigned int) override { return nullptr; }
    // The row whose record starts there passes.
    virtual bool matches(void const* record) = 0;
    // The device query of filters that answer DEVICE_QUERY_ID; empty here.
    virtual kx::message query() { return kx::message(); }
};

class IFilterFactory : public IBase {
public:
    void* cast(unsigned int) override { return nullptr; }
    // Appends the operators the field offers, in the factory's order.
    virtual void addOperators(vector<unsigned int>& operators) = 0;
    // A new filter (count 0), or null when the text does not read.
    virtual IRowFilter* makeFilter(unsigned int op, string const& text) = 0;
    // Values to offer in the value box, or null.
    virtual IEnum* valueChoices() { return nullptr; }
    virtual bool hasDeviceQuery() { return false; }
};

// The binding of a field to a message key.
class IMessageBinding : public virtual IBase {
public:
    // Writes the field value under the field's key.
    virtual void writeField(kx::message& message, void const* value) = 0;
};

// "yes" or "true" is true, "no" or "false" false; nothing else reads.
bool parseYesNo(string const& text, bool& value);
