// The slot master a union hands its alternatives while it realizes: values
// get their places in the outer record and names are looked up there, but
// the alternatives' keys stay out of the outer type's key lists (the union's
// own binder moves them), and members the alternatives register join the
// union's list of alternatives.
#pragma once

#include "base/vector.h"
#include "gen/slot.h"

class UnionSlotMaster : public SlotMaster {
public:
    // keys: where key registrations go, or null to drop them (the union's
    // case); alternatives: the union's list.
    UnionSlotMaster(SlotMaster* outer, vector<Slot*>* keys, vector<Slot*>* alternatives)
        : m_outer(outer), m_keys(keys), m_alternatives(alternatives) {}

    void allocate(Slot* slot, unsigned int size, bool construct, bool destruct) override {
        m_outer->allocate(slot, size, construct, destruct);
    }
    void addKey(Slot* slot, bool, bool) override {
        if (m_keys)
            m_keys->push_back(slot);
    }
    // Appends the member to the alternatives and realizes it here.
    void addChild(Slot* owner, Slot* child) override;
    Slot* slot(char const* name) override { return m_outer->slot(name); }
    CType* getCType() override { return nullptr; }

private:
    SlotMaster* m_outer;
    vector<Slot*>* m_keys;
    vector<Slot*>* m_alternatives;
};
