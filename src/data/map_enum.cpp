// The enumerations over an object map. They read the map at every question
// rather than keep a copy, so they are never stale; the map's own order
// (getOrderedIDs) is the list's order.
#include "data/map_enum.h"

#include "data/change_events.h"
#include "data/object_map.h"
#include "data/predicate.h"
#include "uik/watched_notifier.h"

namespace {

class MapEnum : public IEnum, public WatchedNotifier {
public:
    MapEnum(ObjectMap* map, Predicate* predicate, bool ownNames)
        : m_map(map), m_predicate(predicate), m_ownNames(ownNames) {
        m_mapListener = createMemberListener(this, &MapEnum::onMapEvent);
    }
    ~MapEnum() override {
        if (isWatched())
            m_map->asWatch()->removePassiveListener(m_mapListener);
    }

    void getValues(vector<unsigned int>& values) override {
        vector<unsigned int> ids;
        m_map->getOrderedIDs(ids);
        for (unsigned int id : ids) {
            if (passes(m_map->find(id)))
                values.push_back(id);
        }
    }

    bool getName(unsigned int value, string* name) override {
        IObject* object = m_map->find(value);
        if (!passes(object))
            return false;
        if (name)
            *name = m_ownNames ? object->toString() : object->getName();
        return true;
    }

    Notifier* getChangeSource() override { return this; }
    // Answers as its map too: a link field named by it opens the object of
    // the id it holds through the map.
    void* cast(unsigned int id) override {
        return id == OBJECT_MAP_ID ? m_map->cast(id) : IEnum::cast(id);
    }

private:
    bool passes(IObject* object) { return object && (!m_predicate || m_predicate->test(object)); }

    void onFirstListener() override { m_map->asWatch()->addPassiveListener(m_mapListener); }
    void onLastListener() override { m_map->asWatch()->removePassiveListener(m_mapListener); }

    void onMapEvent(IBase* event) {
        ContainerEvent* e = asContainerEvent(event);
        unsigned int kind = e->getKind();
        if (kind > CONTAINER_ALL_CHANGED)
            return;
        Reference<IBase> changed(m_predicate
                                     ? createEnumEvent(IEnumEvent::AllChanged, NO_EVENT_ARG, false)
                                     : createEnumEvent(static_cast<IEnumEvent::EventType>(kind),
                                                       e->getArg(), e->getFlag()));
        notify(changed.get());
    }

    Reference<ObjectMap> m_map;
    Predicate* m_predicate;
    bool m_ownNames;
    Reference<EventListener> m_mapListener;
};

} // namespace

IEnum* createMapEnum(ObjectMap* map) {
    return new MapEnum(map, nullptr, false);
}

IEnum* createMapOwnNameEnum(ObjectMap* map) {
    return new MapEnum(map, nullptr, true);
}

IEnum* createFilteredMapEnum(ObjectMap* map, Predicate* predicate) {
    return new MapEnum(map, predicate, false);
}
