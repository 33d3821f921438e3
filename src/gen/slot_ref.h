// Slot references: a field of a descriptor object named by its slot name (or
// given as a slot), resolved against the object's type when first used. The
// device's descriptor may lack a field the code relies on: that is logged
// ("SlotRef <name>: slot not found") and the reference then reads nothing.
#pragma once

class CType;
class IObject;
class Slot;
struct member_type;

class ASlotRef {
public:
    ASlotRef() : m_name(nullptr), m_slot(nullptr), m_type(nullptr), m_ownsSlot(false) {}
    explicit ASlotRef(char const* name);
    ~ASlotRef();

    // Names the slot (a copy), dropping what the reference held.
    void setName(char const* name);
    // Holds the slot itself; owned says whether the reference deletes it.
    void setSlot(Slot* slot, bool owned);
    // The reference no longer deletes its slot (its type took it over).
    void giveUpSlot() { m_ownsSlot = false; }

    // The slot in the object's type; null when the type lacks it.
    Slot* lookupSlot(IObject* object) const;
    // The address of the value in the object's record, or null.
    void* fieldPtr(IObject* object) const;

    char const* name() const { return m_name; }
    Slot* slot() const { return m_slot; }
    bool ownsSlot() const { return m_ownsSlot; }

    ASlotRef(ASlotRef const&) = delete;
    ASlotRef& operator=(ASlotRef const&) = delete;

private:
    char* m_name;
    // The slot resolved for m_type, or the slot given.
    mutable Slot* m_slot;
    mutable CType* m_type;
    bool m_ownsSlot;
};

// The field's address in the object's record when the object's type has the
// slot with the member type asked for; null for an object without a type,
// and a missing or mistyped field reads as absent.
void* typedFieldPtr(ASlotRef const& ref, IObject* object, member_type* wanted);
