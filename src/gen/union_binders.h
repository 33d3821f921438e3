// The field binders of a union: one value chosen among alternatives, kept as
// a u32 selector at the union slot's value followed by the alternatives'
// values. UnionBinder has no selector key: the message tells which
// alternative it holds by which one's keys are present. UnionKeyBinder reads
// the selector from a key of its own and then the alternatives registered
// for that selector value. The alternatives stay owned by the union slot.
#pragma once

#include "base/vector.h"

class IField;
class Slot;

// Alternatives by selector value, kept sorted by value; alternatives with the
// same value share one entry.
class UnionMapping {
public:
    void add(unsigned int value, Slot* alternative);
    // The alternatives registered for the value; null when none are.
    vector<Slot*> const* find(unsigned int value) const;
    unsigned int size() const { return m_entries.size(); }

private:
    struct Entry {
        unsigned int value;
        vector<Slot*> slots;
    };
    vector<Entry> m_entries;
};

// The selector is an alternative's position in the list (in "c" order).
IField* createUnionBinder(Slot* unionSlot, vector<Slot*> const& alternatives);
// The selector binder (one reference) reads and writes the selector value.
IField* createUnionKeyBinder(Slot* unionSlot, UnionMapping const& mapping, IField* selector);
