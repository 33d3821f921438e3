// The "slot" predicate: tested with an object, it tests its part with the
// address of one slot's field inside that object.
//
// Finding the field is the slot model's work: the object's descriptor type
// knows its slots by name, and a slot knows its field offset. The predicate
// resolves the name against the type of the object it is given, keeps the
// type it resolved against with the slot, and resolves again for an object
// of another type (a slot kept from the first type would read another
// type's record at its offset). It then refuses a part that reads a value
// other than the slot's member holds.
#include "gen/predicate.h"

#include "base/member.h"
#include "data/object.h"
#include "gen/ctype.h"
#include "gen/jsnode.h"
#include "gen/predicate_kinds.h"
#include "gen/slot.h"
#include "gen/slot_ref.h"

#include <stdlib.h>
#include <string.h>

namespace {

class PSlot : public Predicate {
public:
    PSlot(char* name, Predicate* part) : Predicate(PRED_OBJECT), m_ref(name), m_part(part) {
        free(name);
    }
    ~PSlot() override { delete m_part; }
    bool test(void const* value) override {
        if (!value)
            return false;
        void const* field = fieldOf(static_cast<IObject const*>(value));
        return field && m_part->test(field);
    }

private:
    // The address of the named slot's field inside the object, or null
    // when it is no descriptor object, its type has no such slot, or the
    // slot's value is not what the part reads.
    void const* fieldOf(IObject const* value) {
        IObject* object = const_cast<IObject*>(value);
        if (!object->getCType())
            return nullptr;
        Slot* slot = m_ref.lookupSlot(object);
        if (!slot || slot->viewOnlyValueType() || !predicateReadsSlot(m_part, slot))
            return nullptr;
        return slot->valueIn(CType::recordOf(object));
    }

    ASlotRef m_ref;
    Predicate* m_part;
};

} // namespace

bool predicateReadsSlot(Predicate const* pred, Slot* slot) {
    member_type const* type = slot->viewOnlyValueType();
    if (!type) {
        member m = slot->getMbr();
        type = m.type;
        destroy(m);
    }
    switch (pred->reads()) {
    case PRED_ANY:
        return true;
    case PRED_BYTE:
        return type == mbr_type_generic(1);
    case PRED_U32:
        return type == mbr_type_generic(4);
    case PRED_U32_LIST:
        return type == mbr_type_Array();
    case PRED_STRING:
        return type == mbr_type_string();
    default:
        return false;
    }
}

Predicate* pslot(char const* name, Predicate* pred) {
    char* copy = name && *name ? copyText(name) : nullptr;
    if (copy && pred)
        return new PSlot(copy, pred);
    free(copy);
    delete pred;
    return makeNeverPredicate();
}
