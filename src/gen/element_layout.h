// The element records of list slots. A list of records (a multi-value slot
// whose element is a slot, or a composite of several) keeps its elements one
// after another in a byte vector; the element layout lays out one element's
// member slots the way a container type lays out an object's record, and the
// record-list accessor constructs, copies and destroys elements through
// those member slots.
#pragma once

#include "base/vector.h"
#include "gen/slot.h"

class IAccessor;

class ElementLayout : public SlotMaster {
public:
    ElementLayout() : m_size(0), m_align(1) {}
    // Deletes the children handed over by composite members.
    ~ElementLayout() override;

    // Aligns the value to its size (up to the platform's pointer alignment)
    // and appends it to the layout list.
    void allocate(Slot* slot, unsigned int size, bool construct, bool destruct) override;
    // Lists a member's field for the list's binder, as a type lists its
    // slots' fields: a child only when its owner leaves packing to it.
    void addKey(Slot* slot, bool readOnly, bool optional) override;
    // Registers the child as a member slot, realizes it here and takes it
    // over.
    void addChild(Slot* owner, Slot* child) override;
    // The first slot of the layout list with the name that is not an alias.
    Slot* slot(char const* name) override;
    CType* getCType() override { return nullptr; }

    // Registers the list's element slot.
    void addMember(Slot* member);

    // The laid-out size of one element, rounded so that the next element of
    // a list is aligned as the first.
    unsigned int size() const { return (m_size + m_align - 1) / m_align * m_align; }
    vector<Slot*> const& members() const { return m_members; }
    vector<Slot*> const& laidOut() const { return m_laidOut; }
    // The members whose fields an element's message carries.
    vector<Slot*> const& keyed() const { return m_keyed; }
    // Values that need neither construction nor destruction: copied as bytes.
    vector<Slot*> const& plain() const { return m_plain; }
    // Values that need either: copied by their slots.
    vector<Slot*> const& managed() const { return m_managed; }
    // Values that need destruction (they own memory).
    vector<Slot*> const& destructed() const { return m_destructed; }

private:
    unsigned int m_size;
    unsigned int m_align;
    vector<Slot*> m_members;
    vector<Slot*> m_laidOut;
    vector<Slot*> m_keyed;
    vector<Slot*> m_plain;
    vector<Slot*> m_managed;
    vector<Slot*> m_destructed;
    vector<Slot*> m_children;
};

// The accessor of a list of element records (a byte vector) laid out by the
// layout, which must outlive it. An element size of 0 makes every list empty.
// Plain values are copied as their bytes, the others by their slots' copy.
IAccessor* recordListAccessor(ElementLayout const* layout);
