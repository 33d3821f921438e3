// The "object" predicate: tested with the address of an object id, it tests
// its part with the object of that id in the shared map of its path.
//
// The map is looked up in the map registry at every test rather than kept
// from the first one: the registry holds no reference, so a kept pointer
// would dangle once the map's last user let it go, and would miss the map
// made for the same path afterwards. The look-up is one short bucket walk.
#include "gen/predicate.h"

#include "data/map_registry.h"
#include "data/object_map.h"
#include "gen/predicate_kinds.h"
#include "link/handler.h"

#include <stdlib.h>

namespace {

class PObject : public Predicate {
public:
    PObject(unsigned int const* path, Predicate* part)
        : Predicate(PRED_U32), m_path(path), m_part(part) {}
    ~PObject() override {
        free(const_cast<unsigned int*>(m_path));
        delete m_part;
    }
    bool test(void const* value) override {
        if (!value)
            return false;
        ObjectMap* map = getObjectMap(m_path);
        if (!map)
            return false;
        IObject* object = map->find(*static_cast<unsigned int const*>(value));
        return object && m_part->test(object);
    }

private:
    unsigned int const* m_path;
    Predicate* m_part;
};

bool readsObject(Predicate* part) {
    return part->reads() == PRED_ANY || part->reads() == PRED_OBJECT;
}

} // namespace

Predicate* pobject(unsigned int const* path, Predicate* pred) {
    if (path && pred && *path != PATH_END && readsObject(pred))
        return new PObject(path, pred);
    free(const_cast<unsigned int*>(path));
    delete pred;
    return makeNeverPredicate();
}
