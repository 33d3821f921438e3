// The union binders and the selector mapping.
#include "gen/union_binders.h"

#include "base/message.h"
#include "base/stream.h"
#include "data/packer.h"
#include "gen/slot.h"

// Walks to the first entry whose value is not below the new one, so the entries stay sorted. For
// example, with entries 2 and 5, add(4) stops at position 1 and inserts there, giving 2, 4, 5. A
// value already present appends the alternative to that entry's slots.
void UnionMapping::add(unsigned int value, Slot* alternative) {
    unsigned int at = 0;
    while (at < m_entries.size() && m_entries[at].value < value)
        ++at;
    if (at == m_entries.size() || m_entries[at].value != value) {
        Entry entry;
        entry.value = value;
        m_entries.insert(m_entries.begin() + at, entry);
    }
    m_entries[at].slots.push_back(alternative);
}

// Binary search for the first entry not below the value. For example, with 2, 4, 5 and find(4):
// mid=1 holds 4, which is not below 4, so high=1. Then mid=0 holds 2, so low=1, and entry 1
// matches.
vector<Slot*> const* UnionMapping::find(unsigned int value) const {
    unsigned int low = 0, high = m_entries.size();
    while (low < high) {
        unsigned int mid = low + (high - low) / 2;
        if (m_entries[mid].value < value)
            low = mid + 1;
        else
            high = mid;
    }
    return low < m_entries.size() && m_entries[low].value == value ? &m_entries[low].slots
                                                                   : nullptr;
}

namespace {

// The union's u32 selector, read and written in place inside the record.
unsigned int& selectorIn(Slot* unionSlot, void* record) {
    return *static_cast<unsigned int*>(unionSlot->valueIn(record));
}

class UnionBinder : public IField {
public:
    UnionBinder(Slot* unionSlot, vector<Slot*> const& alternatives)
        : m_union(unionSlot), m_alternatives(alternatives) {}

    // The first alternative, in list order, whose keys the message holds wins, and the selector
    // takes its position. When none matches, neither the selector nor the record changes.
    void load(kx::message const& message, void* record) override {
        for (unsigned int i = 0; i < m_alternatives.size(); ++i) {
            IField* f = m_alternatives[i]->getField();
            if (f && f->has(message)) {
                selectorIn(m_union, record) = i;
                f->load(message, record);
                return;
            }
        }
    }
    // An out-of-range selector writes nothing. The other alternatives' keys are cleared first so
    // the message holds only the chosen one's, and a later load then picks that same alternative.
    void save(kx::message& message, void const* record) override {
        unsigned int selected = selectorIn(m_union, const_cast<void*>(record));
        if (selected >= m_alternatives.size())
            return;
        for (unsigned int i = 0; i < m_alternatives.size(); ++i)
            if (i != selected)
                if (IField* f = m_alternatives[i]->getField())
                    f->unset(message);
        if (IField* f = m_alternatives[selected]->getField())
            f->save(message, record);
    }
    bool has(kx::message const& message) override {
        for (Slot* alternative : m_alternatives)
            if (IField* f = alternative->getField())
                if (f->has(message))
                    return true;
        return false;
    }
    void unset(kx::message& message) override {
        for (Slot* alternative : m_alternatives)
            if (IField* f = alternative->getField())
                f->unset(message);
    }
    // Value copying does nothing for a union.
    void set(void*, void const*) override {}
    void get(void const*, void*) override {}

private:
    Slot* m_union;
    vector<Slot*> m_alternatives;
};

class UnionKeyBinder : public IField {
public:
    // Takes its own reference on the selector binder, given back in the destructor. The mapping is
    // copied into this binder.
    UnionKeyBinder(Slot* unionSlot, UnionMapping const& mapping, IField* selector)
        : m_union(unionSlot), m_mapping(mapping), m_selector(selector) {
        m_selector->addRef();
    }
    ~UnionKeyBinder() override { m_selector->release(); }

    // The selector is loaded first because the mapping lookup needs the value it writes into the
    // record. An unmapped value is logged and no alternative loads.
    void load(kx::message const& message, void* record) override {
        m_selector->load(message, record);
        unsigned int value = selectorIn(m_union, record);
        vector<Slot*> const* alternatives = m_mapping.find(value);
        if (!alternatives) {
            logStream << " did not find mapping " << value << endl;
            return;
        }
        for (Slot* alternative : *alternatives)
            if (IField* f = alternative->getField())
                f->load(message, record);
    }
    // An unmapped selector value writes only the selector key. Unlike UnionBinder, keys of
    // alternatives mapped to other values are left in the message as they are.
    void save(kx::message& message, void const* record) override {
        m_selector->save(message, record);
        vector<Slot*> const* alternatives =
            m_mapping.find(selectorIn(m_union, const_cast<void*>(record)));
        if (!alternatives)
            return;
        for (Slot* alternative : *alternatives)
            if (IField* f = alternative->getField())
                f->save(message, record);
    }
    // Presence and clearing go by the selector key alone.
    bool has(kx::message const& message) override { return m_selector->has(message); }
    void unset(kx::message& message) override { m_selector->unset(message); }
    void set(void*, void const*) override {}
    void get(void const*, void*) override {}

private:
    Slot* m_union;
    UnionMapping m_mapping;
    IField* m_selector;
};

} // namespace

IField* createUnionBinder(Slot* unionSlot, vector<Slot*> const& alternatives) {
    return new UnionBinder(unionSlot, alternatives);
}

IField* createUnionKeyBinder(Slot* unionSlot, UnionMapping const& mapping, IField* selector) {
    return new UnionKeyBinder(unionSlot, mapping, selector);
}
