// The filtered map (see filtered_map.h) and its iterator.
#include "data/filtered_map.h"

#include "data/change_events.h"
#include "data/life_token.h"
#include "data/predicate.h"

namespace {

// Presents a source map as a view that holds only the objects passing a predicate. Lookups, id
// lists, ordering and iteration go through the source and drop objects that fail the test.
// Commits, loads, removes, moves and most capability and model queries are forwarded unchanged.
// The view subscribes its one source listener to the source's model only while it has listeners of
// its own. It turns add or change events for objects that fail the test into removal events. The
// source listener is built with a LifeToken that the destructor ends first.
class FilteredMap : public IGenericMap, public IMapModel {
public:
    FilteredMap(IGenericMap* source, Predicate* predicate, IObjectFactory* factory,
                bool canAddRemove);
    ~FilteredMap() override;

    // The view answers the model interface itself so that its filtered iterator and nextID are
    // used. Any other interface id is answered by the source, which may return the source's own
    // object.
    void* cast(unsigned int id) override {
        if (id == MAP_MODEL_ID)
            return static_cast<IMapModel*>(this);
        return m_source->cast(id);
    }

    // --- IObjectOwner ---
    void addListener(IObject* object, EventListener* listener) override;
    void removeListener(IObject* object, EventListener* listener) override;
    void commit(IObject* object, EventListener* done) override { m_source->commit(object, done); }
    void refresh(IObject* object, unsigned int filter) override {
        m_source->refresh(object, filter);
    }
    bool isReady() override { return m_source->isReady(); }
    bool canChange() override { return m_source->canChange(); }
    string getProviderName() override { return m_source->getProviderName(); }
    void changed(IObject* object) override { m_source->changed(object); }

    // --- IGenericMap ---
    bool isGetAllEnabled() override { return m_source->isGetAllEnabled(); }
    bool isGetEnabled() override { return m_source->isGetEnabled(); }
    bool isSetEnabled() override { return m_source->isSetEnabled(); }
    // Adding and removing can be switched off for the view even when the source allows them;
    // moving follows the source alone.
    bool isAddEnabled() override { return m_canAddRemove && m_source->isAddEnabled(); }
    bool isRemoveEnabled() override { return m_canAddRemove && m_source->isRemoveEnabled(); }
    bool isMoveEnabled() override { return m_source->isMoveEnabled(); }
    bool canAdd() override { return m_source->canAdd(); }
    bool canRemove() override { return m_source->canRemove(); }
    bool canGetAll() override { return m_source->canGetAll(); }
    bool canMove() override { return m_source->canMove(); }
    unsigned int getScopeValue() override { return m_source->getScopeValue(); }
    bool isReadOnly() override { return m_source->isReadOnly(); }
    bool isOrdered() override { return m_source->isOrdered(); }
    // The factory is the view's own, not the source's. Without one, getPacker and createObject
    // return null.
    IObjectFactory* getFactory() override { return m_factory; }
    IPacker* getPacker() override { return m_factory ? m_factory->getPacker() : nullptr; }
    IObject* createObject(kx::message const& record, unsigned int id) override;
    void getIDs(vector<unsigned int>& ids) override;
    IObject* find(unsigned int id) override;
    IObject* getOrCreate(unsigned int id) override;
    void reload() override { m_source->reload(); }
    void load(unsigned int filter) override { m_source->load(filter); }
    void watch(IObject* object) override { m_source->watch(object); }
    void unwatch(IObject* object) override { m_source->unwatch(object); }
    void commitObject(IObject* object, EventListener* done) override {
        m_source->commitObject(object, done);
    }
    void remove(IObject* object, EventListener* done) override { m_source->remove(object, done); }
    void move(IObject* object, unsigned int nextId, EventListener* done) override {
        m_source->move(object, nextId, done);
    }
    void addReadyListener(EventListener* listener) override {
        m_source->addReadyListener(listener);
    }
    void removeReadyListener(EventListener* listener) override {
        m_source->removeReadyListener(listener);
    }
    void addErrorListener(EventListener* listener) override {
        m_source->addErrorListener(listener);
    }
    void removeErrorListener(EventListener* listener) override {
        m_source->removeErrorListener(listener);
    }

    // --- IMapModel: the source's full list, except find, the next object
    // and the iterator ---
    unsigned int getID(IObject* object) override {
        // Without a source model, each query returns an empty value. getTotal and getIndex are the
        // source's, counting objects that fail the predicate.
        return m_model ? m_model->getID(object) : NO_OBJECT_ID;
    }
    unsigned int nextID(IObject* object) override;
    unsigned int getParentID(IObject* object) override {
        return m_model ? m_model->getParentID(object) : NO_OBJECT_ID;
    }
    unsigned int getIndex(IObject* object) override {
        return m_model ? m_model->getIndex(object) : 0xFFFFFFFFu;
    }
    unsigned int getTotal() override { return m_model ? m_model->getTotal() : 0; }
    MapIterator* createIterator() override;
    string getStatus(bool* tooMany) override;
    void getRowLook(IObject* object, RowLook& look) override {
        if (m_model)
            m_model->getRowLook(object, look);
    }
    string getFieldText(IObject* object) override {
        return m_model ? m_model->getFieldText(object) : string();
    }
    void getFieldItems(IObject* object, vector<string>& items) override {
        if (m_model)
            m_model->getFieldItems(object, items);
    }
    void addListener(EventListener* listener) override;
    void removeListener(EventListener* listener) override;
    void setFilters(vector<IBase*> const& filters) override {
        if (m_model)
            m_model->setFilters(filters);
    }

    // The ids that pass, in the source's order (the device's, for an
    // ordered map).
    void passingInOrder(vector<unsigned int>& ids);

private:
    // A null object never passes, so find and getOrCreate return null for missing ids just as for
    // filtered ones.
    bool passes(IObject* object) { return object && m_predicate->test(object); }
    void onSourceEvent(IBase* event);

    Reference<IGenericMap> m_source;
    // Null when the source offers no model interface, so every model call checks it first.
    Reference<IMapModel> m_model;
    // Held as a plain pointer, and the destructor does not release it.
    Predicate* m_predicate;
    Reference<IObjectFactory> m_factory;
    Reference<LifeToken> m_life;
    Reference<EventListener> m_sourceListener;
    // Listeners of the whole view. The first one attaches m_sourceListener to the source model,
    // and removing the last one detaches it.
    vector<Reference<EventListener>> m_listeners;
    bool m_canAddRemove;
};

// Walks the ids that passed when it was made, in the source's order,
// skipping those that no longer pass.
class FilteredMapIterator : public MapIterator {
public:
    // The ids are fixed at construction. reset rewinds over the same list, so objects that start
    // passing later are not seen until a new iterator is made.
    explicit FilteredMapIterator(FilteredMap* map) : m_map(map), m_position(0) {
        map->passingInOrder(m_ids);
    }
    IObject* next() override {
        while (m_position < m_ids.size()) {
            // find re-tests each id, so an object that stopped passing or disappeared since
            // construction is skipped.
            IObject* object = m_map->find(m_ids[m_position++]);
            if (object)
                return object;
        }
        return nullptr;
    }
    void reset() override { m_position = 0; }

private:
    Reference<IGenericMap> m_map;
    vector<unsigned int> m_ids;
    unsigned int m_position;
};

FilteredMap::FilteredMap(IGenericMap* source, Predicate* predicate, IObjectFactory* factory,
                         bool canAddRemove)
    : m_source(source), m_model(static_cast<IMapModel*>(source->cast(MAP_MODEL_ID))),
      m_predicate(predicate), m_factory(factory), m_life(new LifeToken()),
      m_canAddRemove(canAddRemove) {
    // The listener is built once here but attached to the source model only when the first view
    // listener arrives.
    m_sourceListener = createGuardedListener(m_life.get(), this, &FilteredMap::onSourceEvent);
}

FilteredMap::~FilteredMap() {
    m_life->end();
    // The source listener is attached only while view listeners remain, matching addListener and
    // removeListener.
    if (!m_listeners.empty() && m_model)
        m_model->removeListener(m_sourceListener);
}

// --- objects ---

IObject* FilteredMap::createObject(kx::message const& record, unsigned int id) {
    // The view's factory builds the object, but its owner is set to the source map, so calls made
    // through the object reach the source directly.
    IObject* object = m_factory ? m_factory->create(record) : nullptr;
    if (object) {
        object->setOwner(m_source);
        object->setID(id);
    }
    return object;
}

void FilteredMap::getIDs(vector<unsigned int>& ids) {
    vector<unsigned int> all;
    // Runs a find for every source id, so the cost grows with the whole source, not with the
    // number that pass.
    m_source->getIDs(all);
    for (unsigned int id : all)
        if (passes(m_source->find(id)))
            ids.push_back(id);
}

void FilteredMap::passingInOrder(vector<unsigned int>& ids) {
    if (!m_model) {
        // Without a model, the order is whatever the source's getIDs yields.
        getIDs(ids);
        return;
    }
    Reference<MapIterator> walk(m_model->createIterator());
    // Walks the source model's iterator so ids come in its order; a null iterator yields no ids.
    while (IObject* object = walk ? walk->next() : nullptr)
        if (passes(object))
            ids.push_back(m_model->getID(object));
}

// The next object that passes: a table places a row before the next one it
// shows, and a walk that stopped at an object filtered out put the row at
// the end. Bounded by the source's size, so that a looping order ends.
unsigned int FilteredMap::nextID(IObject* object) {
    if (!m_model)
        return NO_OBJECT_ID;
    // With source order A, B, C and B filtered out, nextID(A) steps past B and returns C's id. If
    // C also fails, the walk runs out and returns NO_OBJECT_ID.
    unsigned int id = m_model->nextID(object);
    for (unsigned int steps = m_model->getTotal(); id != NO_OBJECT_ID && steps > 0; --steps) {
        IObject* next = m_model->find(id);
        // An id the model cannot find ends the search with NO_OBJECT_ID.
        if (!next || passes(next))
            return next ? id : NO_OBJECT_ID;
        id = m_model->nextID(next);
    }
    return NO_OBJECT_ID;
}

IObject* FilteredMap::find(unsigned int id) {
    IObject* object = m_source->find(id);
    return passes(object) ? object : nullptr;
}

IObject* FilteredMap::getOrCreate(unsigned int id) {
    IObject* object = m_source->getOrCreate(id);
    return passes(object) ? object : nullptr;
}

MapIterator* FilteredMap::createIterator() {
    return new FilteredMapIterator(this);
}

string FilteredMap::getStatus(bool* tooMany) {
    if (m_model)
        return m_model->getStatus(tooMany);
    // tooMany is optional. Without a model it is set to false and the status is empty.
    if (tooMany)
        *tooMany = false;
    return string();
}

// --- listeners ---

void FilteredMap::addListener(IObject* object, EventListener* listener) {
    // A null object means the whole map, so the listener goes into the view's list and receives
    // filtered events. Listeners on one object go straight to the source.
    if (object)
        m_source->addListener(object, listener);
    else
        addListener(listener);
}

void FilteredMap::removeListener(IObject* object, EventListener* listener) {
    if (object)
        m_source->removeListener(object, listener);
    else
        removeListener(listener);
}

void FilteredMap::addListener(EventListener* listener) {
    // Duplicates are kept, and each removal drops only the first match, so the source listener
    // stays attached until every entry is gone.
    m_listeners.push_back(Reference<EventListener>(listener));
    if (m_listeners.size() == 1 && m_model)
        m_model->addListener(m_sourceListener);
}

void FilteredMap::removeListener(EventListener* listener) {
    for (unsigned int i = 0; i < m_listeners.size(); ++i) {
        if (m_listeners[i].get() != listener)
            continue;
        m_listeners.erase(m_listeners.begin() + i);
        if (m_listeners.empty() && m_model)
            m_model->removeListener(m_sourceListener);
        return;
    }
}

void FilteredMap::onSourceEvent(IBase* event) {
    Reference<IBase> self(static_cast<IGenericMap*>(this));
    ContainerEvent* change = asContainerEvent(event);
    Reference<IBase> passed(event);
    unsigned int kind = change->getKind();
    // Removals and other kinds pass through unchanged. An added or changed object that fails the
    // predicate is sent as a removal with the same source, id and flag, so a row that stops
    // passing leaves the view. An id the source can no longer find drops the event.
    if (kind == CONTAINER_ADDED || kind == CONTAINER_CHANGED) {
        IObject* object = m_source->find(change->getArg());
        if (!object)
            return;
        if (!m_predicate->test(object))
            passed = createContainerEvent(change->getSource(), CONTAINER_REMOVED, change->getArg(),
                                          change->getFlag());
    }
    // The listener list is copied first, so a listener that adds or removes listeners during the
    // call does not disturb this loop.
    vector<Reference<EventListener>> told(m_listeners);
    for (Reference<EventListener> const& listener : told)
        listener->onEvent(passed);
}

} // namespace

IGenericMap* createFilteredMap(IGenericMap* source, Predicate* predicate, IObjectFactory* factory,
                               bool canAddRemove) {
    // The caller receives the new view. Adding and removing still also need the source to allow
    // them.
    return new FilteredMap(source, predicate, factory, canAddRemove);
}
