// Slot references: resolution by name against an object's type, again for
// an object of another type, so a slot of one type never reads another's
// record.
#include "gen/slot_ref.h"

#include "base/member.h"
#include "base/stream.h"
#include "data/object.h"
#include "gen/ctype.h"
#include "gen/slot.h"
#include "uik/invariant.h"

#include <stdlib.h>
#include <string.h>

// Delegates to the default constructor so that setName's frees and deletes see null fields.
ASlotRef::ASlotRef(char const* name) : ASlotRef() {
    setName(name);
}

ASlotRef::~ASlotRef() {
    free(m_name);
    if (m_ownsSlot)
        delete m_slot;
}

// Clears the cached type as well, so the next lookup resolves the new name afresh.
void ASlotRef::setName(char const* name) {
    if (m_ownsSlot)
        delete m_slot;
    free(m_name);
    m_name = name ? strdup(name) : nullptr;
    m_slot = nullptr;
    m_type = nullptr;
    m_ownsSlot = false;
}

// Drops the name, so lookupSlot returns this slot for an object of any type.
void ASlotRef::setSlot(Slot* slot, bool owned) {
    if (m_ownsSlot)
        delete m_slot;
    free(m_name);
    m_name = nullptr;
    m_slot = slot;
    m_type = nullptr;
    m_ownsSlot = owned;
}

Slot* ASlotRef::lookupSlot(IObject* object) const {
    if (!m_name)
        return m_slot;
    CType* type = object ? object->getCType() : nullptr;
    if (!type)
        toolkitAssert("gen/slot_ref.cpp", __LINE__);
    // Resolves only when the type differs from the last one. Example: lookups on objects of types
    // A, A, B search twice. A missing slot is cached as null and logged once per type switch.
    if (type != m_type) {
        m_type = type;
        m_slot = type->slot(m_name);
        if (!m_slot)
            logStream << "SlotRef " << m_name << ": slot not found" << endl;
    }
    return m_slot;
}

void* ASlotRef::fieldPtr(IObject* object) const {
    Slot* slot = lookupSlot(object);
    return slot ? slot->valueIn(CType::recordOf(object)) : nullptr;
}

void* typedFieldPtr(ASlotRef const& ref, IObject* object, member_type* wanted) {
    // Checks the type first, so an object without one returns null before reaching lookupSlot's
    // assertion.
    if (!object || !object->getCType())
        return nullptr;
    Slot* slot = ref.lookupSlot(object);
    if (!slot)
        return nullptr;
    member m = slot->getMbr();
    // The member types are compared by pointer, and the member obtained from getMbr is destroyed
    // before the result is returned.
    bool matches = m.type == wanted;
    destroy(m);
    return matches ? slot->valueIn(CType::recordOf(object)) : nullptr;
}
