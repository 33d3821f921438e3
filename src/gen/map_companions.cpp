// The table container's companions: the object factory through which its
// object map makes descriptor objects (of the subtype a message names) and
// lists the Add choices, and the membership test of an inheriting map's
// filtered view of the shared model.
#include "gen/container_map.h"

#include "data/object.h"
#include "gen/generic_packer.h"
#include "gen/predicate.h"

namespace {

class MapObjectFactory : public IObjectFactory {
public:
    explicit MapObjectFactory(CMap* map) : m_map(map) {}

    void setMaker(ObjectMaker) override {}
    IPacker* getPacker() override { return m_map->packer(); }

    // An object whose subtype value no inheritor takes is an object of the
    // map's own type: the device's row is kept, not dropped.
    IObject* create(kx::message const& record) override {
        IObject* object = m_map->createFor(record);
        return object ? object : m_map->create();
    }

    // A record without any type slot (a partial one) says nothing of the
    // kind. One with some names the type the object must be of, each level
    // it leaves out being the object's own: a two-level family's record
    // that names only the inner kind keeps the outer one.
    bool keepsKind(IObject* object, kx::message const& record) override {
        bool named = false;
        CMap* type = m_map->typeFor(record, object, &named);
        return !named || object->getCType() == (type ? type : m_map);
    }

    // The type slots the record leaves out keep the object's kind; the
    // copy's own packer fills it.
    IObject* createLike(IObject* object, kx::message const& record) override {
        CMap* type = m_map->typeFor(record, object);
        return (type ? type : m_map)->create();
    }

    // The new object starts with the values of every field the held one was
    // loaded with: a partial record then changes the kind without losing
    // the rest.
    IObject* createReplacement(IObject* held, kx::message const& record) override {
        CMap* type = m_map->typeFor(record, held);
        IObject* fresh = (type ? type : m_map)->create();
        CType* former = held->getCType();
        GenericPacker* packer = fresh->getCType()->packer();
        if (!former || !former->packer() || !packer)
            return fresh;
        kx::message values;
        former->packer()->saveWhole(values, CType::recordOf(held));
        packer->load(values, CType::recordOf(fresh));
        // The held object's values named its own kind.
        (type ? type : m_map)->setTypeValues(fresh);
        return fresh;
    }

    // The value is a choice's number from getSubtypes.
    IObject* createSubtype(unsigned int value) override {
        CMap* choice = m_map->choiceAt(value);
        return choice ? choice->create() : nullptr;
    }

    void getSubtypes(vector<pair<string, unsigned int>>& subtypes) override {
        subtypes.clear();
        vector<pair<string, CMap*>> maps;
        if (m_map->canAdd() && m_map->predicatePasses() && m_map->getTitle())
            maps.push_back(pair<string, CMap*>(string(m_map->getTitle()), m_map));
        m_map->collectSubtypes(maps);
        // A single type offers no choice.
        if (maps.size() == 1)
            return;
        for (pair<string, CMap*> const& entry : maps)
            subtypes.push_back(
                pair<string, unsigned int>(entry.first, m_map->choiceNumber(entry.second)));
    }

private:
    CMap* m_map;
};

class MapMemberPredicate : public Predicate {
public:
    explicit MapMemberPredicate(CMap* map) : Predicate(PRED_OBJECT), m_map(map) {}
    bool test(void const* value) override {
        IObject* object = static_cast<IObject*>(const_cast<void*>(value));
        return object && m_map->matchesType(object);
    }

private:
    CMap* m_map;
};

} // namespace

IObjectFactory* createMapObjectFactory(CMap* map) {
    return new MapObjectFactory(map);
}

Predicate* createMapMemberPredicate(CMap* map) {
    return new MapMemberPredicate(map);
}
