// Element layout and the record-list accessor.
#include "gen/element_layout.h"

#include "values/accessor.h"

#include <stdlib.h>
#include <string.h>

namespace {

// The field is a byte vector that keeps elements back to back, each layout->size() bytes long.
// Element i starts at i * size, so every access relies on that fixed stride.
class RecordListAccessor : public IAccessor {
public:
    explicit RecordListAccessor(ElementLayout const* layout) : m_layout(layout) {}

    unsigned int elementSize() override { return m_layout->size(); }

    void construct(void* element) override {
        // Members without a constructor keep the zero bytes; then each member slot constructs its
        // own value in member order.
        memset(element, 0, m_layout->size());
        for (Slot* slot : m_layout->members())
            slot->ctor(element);
    }

    void destroy(void* element) override {
        for (Slot* slot : m_layout->members())
            slot->dtor(element);
    }

    unsigned int count(void const* field) override {
        unsigned int size = m_layout->size();
        // A zero element size answers 0 instead of dividing by zero.
        return size ? bytes(field).size() / size : 0;
    }

    void get(void const* field, unsigned int index, void* out) override {
        // An index past the end leaves out untouched.
        if (index >= count(field))
            return;
        unsigned char const* element = bytes(field).begin() + index * m_layout->size();
        copyMembers(out, element);
    }

    void clear(void* field) override {
        vector<unsigned char>& list = bytes(field);
        unsigned int n = count(field);
        // Each element's slots release their values before the bytes are dropped; clearing alone
        // would leak what managed members own.
        for (unsigned int i = 0; i < n; ++i)
            destroy(list.begin() + i * m_layout->size());
        list.clear();
    }

    void append(void* field, void const* element) override {
        unsigned int size = m_layout->size();
        if (!size)
            return;
        vector<unsigned char>& list = bytes(field);
        unsigned int at = list.size();
        list.resize(at + size);
        // The new tail is constructed first, so managed members' copy writes into live values.
        construct(list.begin() + at);
        copyMembers(list.begin() + at, element);
    }

private:
    static vector<unsigned char>& bytes(void* field) {
        return *static_cast<vector<unsigned char>*>(field);
    }
    static vector<unsigned char> const& bytes(void const* field) {
        return *static_cast<vector<unsigned char> const*>(field);
    }
    void copyMembers(void* to, void const* from) {
        // Plain values are copied as valueSize bytes at the slot's offset; managed ones through
        // their slot's copy.
        for (Slot* slot : m_layout->plain())
            memcpy(slot->valueIn(to), slot->valueIn(const_cast<void*>(from)), slot->valueSize());
        for (Slot* slot : m_layout->managed())
            slot->copy(to, from);
    }

    ElementLayout const* m_layout;
};

} // namespace

// The offset rounds m_size up to the value's alignment. If alignmentFor gives 8 for an 8-byte
// value and 1 for a 1-byte one, they land at offsets 0 and 8. m_size becomes 9 and m_align 8, so
// size() is 16.
void ElementLayout::allocate(Slot* slot, unsigned int size, bool construct, bool destruct) {
    unsigned int align = alignmentFor(size);
    unsigned int offset = (m_size + align - 1) / align * align;
    slot->setOffset(offset);
    slot->setValueSize(size);
    m_size = offset + size;
    if (align > m_align)
        m_align = align;
    m_laidOut.push_back(slot);
    (construct || destruct ? m_managed : m_plain).push_back(slot);
    if (destruct)
        m_destructed.push_back(slot);
}

// readOnly and optional are ignored. A slot without a field adds nothing, and neither does a child
// whose owner packs its own children.
void ElementLayout::addKey(Slot* slot, bool, bool) {
    if (!slot->getField())
        return;
    if (slot->owner() && !slot->owner()->packsChildren())
        return;
    m_keyed.push_back(slot);
}

// Only slots handed over through addChild are deleted; members from addMember stay with whoever
// registered them.
ElementLayout::~ElementLayout() {
    for (Slot* child : m_children)
        delete child;
}

void ElementLayout::addChild(Slot* owner, Slot* child) {
    // The owner is set before the child is realized, so addKey already sees whether the owner
    // packs its children.
    child->setOwner(owner);
    m_children.push_back(child);
    addMember(child);
}

void ElementLayout::addMember(Slot* member) {
    m_members.push_back(member);
    member->realize(this);
}

Slot* ElementLayout::slot(char const* name) {
    if (!name)
        return nullptr;
    // Only slots that received space are searched. Nameless slots and aliases are skipped, and
    // with duplicate names the earliest laid out wins.
    for (Slot* s : m_laidOut)
        if (s->name() && strcmp(s->name(), name) == 0 && !s->isAlias())
            return s;
    return nullptr;
}

IAccessor* recordListAccessor(ElementLayout const* layout) {
    // The accessor keeps only the pointer: the layout must stay alive and unchanged while the
    // accessor is used.
    return new RecordListAccessor(layout);
}
