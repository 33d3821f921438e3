// The "slot" predicate: tested with an object, it tests its part with the
// address of one slot's field inside that object.
//
// Finding the field is the slot model's work: the object's descriptor type
// knows its slots by name, and a slot knows its field offset. The predicate
// resolves the name against the type of the object it is given, keeps the
// type it resolved against with the slot, and resolves again for an object
// of another type (a slot kept from the first type would read another
// type's record at its offset). It then refuses a part that reads a value
// other than the slot's field holds. Until the slot model is in place,
// fieldOf finds no slot, so a slot predicate never holds.
#include "gen/predicate.h"

#include "data/object.h"
#include "gen/predicate_kinds.h"

#include <stdlib.h>
#include <string.h>

namespace {

class PSlot : public Predicate {
public:
    PSlot(char* name, Predicate* part) : Predicate(PRED_OBJECT), m_name(name), m_part(part) {}
    ~PSlot() override {
        free(m_name);
        delete m_part;
    }
    bool test(void const* value) override {
        if (!value)
            return false;
        void const* field = fieldOf(static_cast<IObject const*>(value));
        return field && m_part->test(field);
    }

private:
    // The address of the named slot's field inside the object, or null
    // when its type has no such slot (or none the part can read).
    void const* fieldOf(IObject const*) { return nullptr; }

    char* m_name;
    Predicate* m_part;
};

char* copyText(char const* text) {
    size_t length = strlen(text);
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy)
        memcpy(copy, text, length + 1);
    return copy;
}

} // namespace

Predicate* pslot(char const* name, Predicate* pred) {
    char* copy = name && *name ? copyText(name) : nullptr;
    if (copy && pred)
        return new PSlot(copy, pred);
    free(copy);
    delete pred;
    return makeNeverPredicate();
}
