// The packer of descriptor objects. It keeps no field descriptions of its
// own: its lists hold the type's slots (filled while they realize), and each
// slot's field binding moves the value between the message and the record at
// the slot's offset. Keyed slots are read, writable ones written (unless the
// slot's condition hides it for the record), reset slots restarted before
// each load, and generated slots computed after it.
#pragma once

#include "base/vector.h"
#include "data/packer.h"

class Slot;

class GenericPacker : public IPacker {
public:
    // With the defaults key (0xFFFFFFFF: none) and, for a type with a parent,
    // copies of the parent packer's four lists.
    GenericPacker(unsigned int defaultsKey, GenericPacker const* parent);

    // The packer takes no fields from outside: a programming error that
    // ends the process.
    void add(unsigned int key, IField* field) override;
    void addLoadOnly(unsigned int key, IField* field) override;
    void load(kx::message const& message, void* record) override;
    void save(kx::message& message, void const* record) override;
    // Every field the record was loaded with, whether a write would send it
    // or not (read-only, hidden by a condition): the record as the device
    // gave it, for another type over the same keys.
    void saveWhole(kx::message& message, void const* record);
    // By slot tag: the first keyed slot whose tag is the key.
    bool set(unsigned int tag, void* record, void const* value) override;
    bool get(unsigned int tag, void const* record, void* out) override;
    bool has(unsigned int tag) override;
    bool isSaved(unsigned int tag) override;
    // The writable slots the request carried, and the slots they hold.
    void sent(void* record) override;

    void addKeyed(Slot* slot) { m_keyed.push_back(slot); }
    void addWritable(Slot* slot) { m_writable.push_back(slot); }
    void addGenerated(Slot* slot) { m_generated.push_back(slot); }
    void addReset(Slot* slot) { m_reset.push_back(slot); }
    // Takes a slot out of every list (an override took its place).
    void removeSlot(Slot* slot);
    unsigned int defaultsKey() const { return m_defaultsKey; }

    vector<Slot*> const& keyed() const { return m_keyed; }
    vector<Slot*> const& writable() const { return m_writable; }

private:
    Slot* keyedByTag(unsigned int tag) const;

    vector<Slot*> m_keyed;
    vector<Slot*> m_writable;
    vector<Slot*> m_generated;
    vector<Slot*> m_reset;
    unsigned int m_defaultsKey;
};
