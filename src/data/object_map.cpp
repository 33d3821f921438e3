// The object map's class: construction and life, permissions from the login
// and the device, the object table, listeners and events, opening, views and
// iterators, and the read-only queries of tables and lookups.
#include "data/object_map_impl.h"

#include "base/keys.h"
#include "data/change_events.h"
#include "data/function_factory.h"
#include "data/login_info.h"
#include "data/map_registry.h"
#include "data/object_budget.h"
#include "data/packer.h"
#include "uik/invariant.h"
#include "uik/pack.h"

#include <stdlib.h>

// Writes the scope value into the outgoing message under this field's key, so every get and set
// sent with the field carries it.
void ScopeField::apply(kx::message& message) const {
    message.setU32(kx::u32_id(m_key), m_value);
}

// A message without the key reads as 0xFFFFFFFF, so a field whose value is 0xFFFFFFFF also matches
// messages that lack the key.
bool ScopeField::matches(kx::message const& message) const {
    return message.getU32(kx::u32_id(m_key), 0xFFFFFFFFu) == m_value;
}

namespace {

class MapIteratorImpl : public MapIterator {
public:
    // A walk from the first id in the table; the map is held by reference, so it outlives the
    // iterator.
    explicit MapIteratorImpl(ObjectMapImpl* map) : m_map(static_cast<ObjectMap*>(map)) { reset(); }
    // Starts at the first id from the given one on.
    MapIteratorImpl(ObjectMapImpl* map, unsigned int from) : m_map(static_cast<ObjectMap*>(map)) {
        // Seeking from id "from" is written as "the first id above from - 1": for from = 5,
        // m_lastId is 4 and the first next() call does upper_bound(4), giving the first id of 5 or
        // more. From 0 is an ordinary walk from the start, since m_seek stays false.
        reset();
        m_seek = from != 0;
        m_started = m_seek;
        m_lastId = from - 1;
    }
    // Gives the object with the next id above the last one it gave, or null at the end. It steps
    // the saved position only when no erasure happened since the last call, and otherwise looks
    // the position up again by id.
    IObject* next() override {
        ObjectMapImpl* map = impl();
        ObjectMapImpl::ObjectTable& table = map->objects();
        // First call: an empty table ends the walk at once; otherwise the walk starts at the first
        // node.
        if (!m_started) {
            if (table.empty())
                return nullptr;
            m_at = table.begin();
            m_started = true;
        } else if (!m_seek && map->erasures() == m_erasures && m_at != table.end()) {
            // Nothing left the table: the last node given is still there, and
            // the one after it holds the next id above it.
            ++m_at;
        } else {
            // The next id above the last one given, so that edits of the table
            // between calls never leave the walk on a freed node.
            m_at = table.upper_bound(m_lastId);
        }
        // The counter is saved on every call, so the next call can tell whether any erasure
        // happened in between.
        m_seek = false;
        m_erasures = map->erasures();
        if (m_at == table.end())
            return nullptr;
        // The id is kept so the walk can resume by lookup after the table changes.
        m_lastId = (*m_at)->getID();
        return *m_at;
    }
    // m_at is left as it is: with m_started false, the next call sets it again before it is read.
    void reset() override {
        m_started = false;
        m_seek = false;
        m_lastId = 0;
        m_erasures = 0;
    }

private:
    ObjectMapImpl* impl() { return static_cast<ObjectMapImpl*>(m_map.get()); }
    Reference<ObjectMap> m_map;
    bool m_started;
    // The next call looks up the first id above m_lastId.
    bool m_seek;
    unsigned int m_lastId;
    unsigned int m_erasures;
    // Valid only while m_erasures equals the map's count; after an erasure it is set again from
    // m_lastId.
    ObjectMapImpl::iterator m_at;
};

// A filtered view of a map: it lists and reports only the objects that the test accepts. It
// follows the map through a single passive listener, and only while it has listeners of its own.
class MapViewImpl : public MapView {
public:
    MapViewImpl(ObjectMap* map, IObjectTest* test) : m_map(map), m_test(test) {
        m_mapListener = createMemberListener(this, &MapViewImpl::onMapEvent);
    }
    // The passive listener is still on the map only while this view has listeners, so it is
    // removed only then.
    ~MapViewImpl() override {
        if (!m_listeners.empty())
            m_map->asWatch()->removePassiveListener(m_mapListener);
    }

    // Appends to ids without clearing them first. Ids come in the map's order, and only those
    // whose object exists and passes the test are kept.
    void getIDs(vector<unsigned int>& ids) override {
        vector<unsigned int> all;
        m_map->getIDs(all);
        for (unsigned int id : all) {
            IObject* object = m_map->find(id);
            if (object && m_test->test(object))
                ids.push_back(id);
        }
    }

    // The first listener attaches the view to the map. The attachment is passive, so it does not
    // count toward the map's refresh timer.
    void addListener(EventListener* listener) override {
        if (m_listeners.empty())
            m_map->asWatch()->addPassiveListener(m_mapListener);
        m_listeners.push_back(Reference<EventListener>(listener));
    }

    // Only the first matching entry is removed. The view lets go of the map when its last listener
    // leaves; an unknown listener is ignored.
    void removeListener(EventListener* listener) override {
        for (unsigned int i = 0; i < m_listeners.size(); ++i) {
            if (m_listeners[i].get() == listener) {
                m_listeners.erase(m_listeners.begin() + i);
                if (m_listeners.empty())
                    m_map->asWatch()->removePassiveListener(m_mapListener);
                return;
            }
        }
    }

private:
    // Added, changed and moved events pass only for objects that are in the map and pass the test.
    // Removed, all-changed and error events always pass, since a removed object can no longer be
    // found or tested. Every other kind is dropped.
    void onMapEvent(IBase* event) {
        ContainerEvent* e = asContainerEvent(event);
        unsigned int kind = e->getKind();
        if (kind == CONTAINER_ADDED || kind == CONTAINER_CHANGED || kind == CONTAINER_MOVED) {
            IObject* object = m_map->find(e->getArg());
            if (!object || !m_test->test(object))
                return;
        } else if (kind != CONTAINER_REMOVED && kind != CONTAINER_ALL_CHANGED &&
                   kind != CONTAINER_ERROR) {
            return;
        }
        // Keeps the view alive while the listeners run, in case one of them releases its last
        // reference.
        Reference<MapView> self(this);
        for (unsigned int i = 0; i < m_listeners.size(); ++i) {
            // Each listener is held for the length of its call, so it can remove itself meanwhile.
            Reference<EventListener> listener(m_listeners[i]);
            listener->onEvent(event);
        }
    }

    Reference<ObjectMap> m_map;
    Reference<IObjectTest> m_test;
    Reference<EventListener> m_mapListener;
    vector<Reference<EventListener>> m_listeners;
};

} // namespace

// m_scopeValue, m_subId and m_total start at 0xFFFFFFFF, meaning none set; m_total unset makes
// getTotal count the table. m_maxObjects 0 means no row limit.
ObjectMapImpl::ObjectMapImpl(IObjectFactory* factory, unsigned int const* path, bool canAddRemove,
                             unsigned int policyMask)
    : m_erasures(0), m_lastPlaced(NO_OBJECT_ID), m_factory(factory), m_counted(0),
      m_scopeValue(0xFFFFFFFFu), m_subId(0xFFFFFFFFu), m_readOnly(false), m_refetchOnChange(false),
      m_defaultFilter(5), m_interval(0), m_refreshFilter(0), m_addsPending(0), m_currentFilter(0),
      m_policyMask(policyMask), m_maxObjects(0), m_total(0xFFFFFFFFu), m_isOpen(false), m_credit(0),
      m_path(pathCopy(path)), m_life(new LifeToken()) {
    // The endpoint has no handler id yet; it is used for the subscription and by close.
    m_endpoint = createHandler(nullptr, NO_HANDLER_ID);
    // Get-all, get, set and credit start enabled with their standard commands. Add and remove
    // start enabled only when canAddRemove is set. Commands are only enabled here; allowing them
    // is the login's part, in applyLoginPolicy.
    m_commands.entry(MAP_GETALL).set(kx::CMD_GETALL, true);
    m_commands.entry(MAP_GETOBJ).set(kx::CMD_GETOBJ, true);
    m_commands.entry(MAP_SETOBJ).set(kx::CMD_SETOBJ, true);
    m_commands.entry(MAP_ADDOBJ).set(kx::CMD_ADDOBJ, canAddRemove);
    m_commands.entry(MAP_REMOVEOBJ).set(kx::CMD_REMOVEOBJ, canAddRemove);
    m_commands.entry(MAP_CREDIT).set(kx::CMD_CREDIT, true);
    // The ready listener is guarded by m_life, which the destructor ends after close, so policies
    // that arrive later no longer reach this object.
    m_readyListener = createGuardedListener(m_life.get(), this, &ObjectMapImpl::onPoliciesReady);
    m_commands.addListener(m_readyListener);

    // The path's hops up to PATH_END make up the provider name.
    vector<unsigned int> hops;
    for (unsigned int const* hop = path; *hop != PATH_END; ++hop)
        hops.push_back(*hop);
    m_providerName = packArray16(hops);
    // Only a map with a non-empty name is registered by name and in the map registry; close leaves
    // both under the same test.
    if (!m_providerName.empty()) {
        registerProvider(m_providerName, this);
        mapRegistry().add(static_cast<ObjectMap*>(this), m_path.data());
    }
}

// close runs first, so that it leaves the registries and drops the table while the object is still
// whole.
ObjectMapImpl::~ObjectMapImpl() {
    close();
    m_life->end();
}

// Answers each interface id with the matching base pointer; an unknown id gives null.
void* ObjectMapImpl::cast(unsigned int id) {
    switch (id) {
    case OBJECT_MAP_ID:
        return static_cast<ObjectMap*>(this);
    case MAP_MODEL_ID:
        return static_cast<IMapModel*>(this);
    case OBJECT_LOOKUP_ID:
        return static_cast<IObjectLookup*>(this);
    case MAP_WATCH_ID:
        return static_cast<IMapWatch*>(this);
    default:
        return nullptr;
    }
}

// --- IObjectOwner ---

void ObjectMapImpl::addListener(IObject* object, EventListener* listener) {
    // Object listeners from IObjectOwner always count toward the refresh timer.
    addListener(object, listener, true);
}

void ObjectMapImpl::removeListener(IObject* object, EventListener* listener) {
    removeListener(object, listener, true);
}

// The listener and the object are held until commit ends, so a listener that drops the last
// reference during the call does not free either of them.
void ObjectMapImpl::commit(IObject* object, EventListener* done) {
    Reference<EventListener> hold(done);
    Reference<IObject> holdObject(object);
    bool suppressed = false;
    IPacker* packer = object->getPacker();
    // When the packer answers its query 2 with suppressed set, the write is refused through
    // refuseWrite, and commitObject never runs.
    if (packer && packer->get(2, object, &suppressed) && suppressed) {
        refuseWrite(done, object, "Couldn't change ", "the object cannot be written");
        return;
    }
    commitObject(object, done);
}

// Ready once the command policies have been received from the device.
bool ObjectMapImpl::isReady() {
    return m_commands.isReceived();
}

// "can" methods read the allowed flag that the login grants; the isXxxEnabled methods read the
// enabled flag that the set commands give.
bool ObjectMapImpl::canChange() {
    return m_commands.entry(MAP_SETOBJ).allowed;
}

string ObjectMapImpl::getProviderName() {
    return m_providerName;
}

void ObjectMapImpl::changed(IObject* object) {
    fireChanged(object, false);
}

// --- permissions ---

bool ObjectMapImpl::isGetAllEnabled() {
    return m_commands.entry(MAP_GETALL).enabled;
}
bool ObjectMapImpl::isGetEnabled() {
    return m_commands.entry(MAP_GETOBJ).enabled;
}
bool ObjectMapImpl::isSetEnabled() {
    return m_commands.entry(MAP_SETOBJ).enabled;
}
bool ObjectMapImpl::isAddEnabled() {
    return m_commands.entry(MAP_ADDOBJ).enabled;
}
bool ObjectMapImpl::isRemoveEnabled() {
    return m_commands.entry(MAP_REMOVEOBJ).enabled;
}
bool ObjectMapImpl::isMoveEnabled() {
    return false;
}
bool ObjectMapImpl::canAdd() {
    return m_commands.entry(MAP_ADDOBJ).allowed;
}
bool ObjectMapImpl::canRemove() {
    return m_commands.entry(MAP_REMOVEOBJ).allowed;
}
bool ObjectMapImpl::canGetAll() {
    return m_commands.entry(MAP_GETALL).allowed;
}
bool ObjectMapImpl::canMove() {
    return false;
}

// Each rule only ever sets a flag to true. Bit 0x40 of the login's policy allows both reads.
// Having every bit of m_policyMask allows set, and add or remove where they are enabled. For
// example, with mask 0x06, bits 0x07 pass and bits 0x02 do not. A mask of 0 always passes.
void ObjectMapImpl::applyLoginPolicy() {
    unsigned int bits = getLogin()->getPolicy();
    if (bits & 0x40) {
        m_commands.entry(MAP_GETALL).allowed = true;
        m_commands.entry(MAP_GETOBJ).allowed = true;
    }
    if ((bits & m_policyMask) == m_policyMask) {
        m_commands.entry(MAP_SETOBJ).allowed = true;
        if (m_commands.entry(MAP_ADDOBJ).enabled)
            m_commands.entry(MAP_ADDOBJ).allowed = true;
        if (m_commands.entry(MAP_REMOVEOBJ).enabled)
            m_commands.entry(MAP_REMOVEOBJ).allowed = true;
    }
}

// --- configuration ---

unsigned int ObjectMapImpl::getScopeValue() {
    return m_scopeValue;
}
bool ObjectMapImpl::isReadOnly() {
    return m_readOnly;
}
bool ObjectMapImpl::isOrdered() {
    return false;
}
IObjectFactory* ObjectMapImpl::getFactory() {
    return m_factory;
}
IPacker* ObjectMapImpl::getPacker() {
    return m_factory->getPacker();
}

// Key 0xFFFFFFFF puts the value in m_subId and adds no scope field; any other key makes a field
// that writes and checks the value under that key. Either way, the value is recorded.
void ObjectMapImpl::setScope(unsigned int key, unsigned int value) {
    if (key == 0xFFFFFFFFu)
        m_subId = value;
    else
        m_scopeField = new ScopeField(key, value);
    m_scopeValue = value;
}

void ObjectMapImpl::setScopeField(ScopeField* field) {
    m_scopeField = field;
}

// count 0 means no limit; the text is what getStatus compares the status with when it reports
// tooMany.
void ObjectMapImpl::setMaxObjects(unsigned int count, string const& text) {
    m_maxObjects = count;
    m_maxObjectsText = text;
    // Bounds notices too, also on a device whose table only notices fill.
    m_loadLimit = count;
}

void ObjectMapImpl::setRefetchOnChange(bool refetch) {
    m_refetchOnChange = refetch;
}

void ObjectMapImpl::setDefaultRefreshFilter(unsigned int filter) {
    m_defaultFilter = filter;
}

void ObjectMapImpl::setReplyObserver(EventListener* observer) {
    m_replyObserver = observer;
}

void ObjectMapImpl::setGetAllCommand(unsigned int command, bool enabled) {
    m_commands.entry(MAP_GETALL).set(command, enabled);
}
void ObjectMapImpl::setGetCommand(unsigned int command, bool enabled) {
    m_commands.entry(MAP_GETOBJ).set(command, enabled);
}
void ObjectMapImpl::setSetCommand(unsigned int command, bool enabled) {
    m_commands.entry(MAP_SETOBJ).set(command, enabled);
}
void ObjectMapImpl::setAddCommand(unsigned int command, bool enabled) {
    m_commands.entry(MAP_ADDOBJ).set(command, enabled);
}
void ObjectMapImpl::setRemoveCommand(unsigned int command, bool enabled) {
    m_commands.entry(MAP_REMOVEOBJ).set(command, enabled);
}
void ObjectMapImpl::setMoveCommand(unsigned int, bool) {}

void ObjectMapImpl::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
}

void ObjectMapImpl::addReadyListener(EventListener* listener) {
    m_commands.addListener(listener);
}

void ObjectMapImpl::removeReadyListener(EventListener* listener) {
    m_commands.removeListener(listener);
}

// Duplicates are kept, so a listener added twice is told twice.
void ObjectMapImpl::addErrorListener(EventListener* listener) {
    m_errorListeners.push_back(Reference<EventListener>(listener));
}

void ObjectMapImpl::removeErrorListener(EventListener* listener) {
    // Removes the first match only; a listener that was never added raises the toolkit assertion.
    for (unsigned int i = 0; i < m_errorListeners.size(); ++i) {
        if (m_errorListeners[i].get() == listener) {
            m_errorListeners.erase(m_errorListeners.begin() + i);
            return;
        }
    }
    toolkitAssert("api/container", NO_SUCH_ERROR_LISTENER_LINE);
}

// Only items that cast to DEVICE_QUERY_ID are kept, and each kept item's query is flattened into
// the bytes of one condition. The subscription is restarted only when the old or the new list has
// conditions, so clearing an empty list sends nothing.
void ObjectMapImpl::setFilters(vector<IBase*> const& items) {
    m_filterObjects.clear();
    vector<vector<unsigned char>> conditions;
    for (IBase* item : items) {
        IRowFilter* filter = item ? static_cast<IRowFilter*>(item->cast(DEVICE_QUERY_ID)) : nullptr;
        if (!filter)
            continue;
        m_filterObjects.push_back(Reference<IBase>(item));
        vector<unsigned char> bytes;
        filter->query().flatten(bytes);
        conditions.push_back(bytes);
    }
    if (!m_filters.empty() || !conditions.empty()) {
        endSubscription();
        m_filters = conditions;
        subscribe();
    }
}

// An object is excluded when any filter rejects it, so it stays only when every filter matches;
// with no filters, nothing is excluded.
bool ObjectMapImpl::excludedByFilters(IObject* object) {
    for (Reference<IBase> const& item : m_filterObjects) {
        IRowFilter* filter = static_cast<IRowFilter*>(item->cast(DEVICE_QUERY_ID));
        if (filter && !filter->matches(object))
            return true;
    }
    return false;
}

// --- the table ---

IObject* ObjectMapImpl::createObject(kx::message const& record, unsigned int id) {
    IObject* object = m_factory->create(record);
    if (object) {
        object->setOwner(this);
        object->setID(id);
    }
    return object;
}

void ObjectMapImpl::getIDs(vector<unsigned int>& ids) {
    for (iterator it = m_objects.begin(); it != m_objects.end(); ++it)
        ids.push_back((*it)->getID());
}

IObject* ObjectMapImpl::find(unsigned int id) {
    iterator it = m_objects.find(id);
    return it == m_objects.end() ? nullptr : it->get();
}

IObject* ObjectMapImpl::get(unsigned int id) {
    return find(id);
}

// A missing id gets an object built from an empty record. It is placed at the end (a no-op in this
// unordered map) and listeners are told it was added; a factory refusal gives null.
IObject* ObjectMapImpl::getOrCreate(unsigned int id) {
    if (IObject* held = find(id))
        return held;
    kx::message empty;
    Reference<IObject> object(createObject(empty, id));
    if (!object)
        return nullptr;
    insert(id, object);
    placeBefore(object, NO_OBJECT_ID);
    fireAdded(object, false);
    return object;
}

// Keeps the byte count: a new entry costs the object's footprint plus entryBytes(); a replaced
// entry gives back the old object's footprint and keeps its entry cost. For example, replacing an
// 80-byte object with a 100-byte one adds 20 bytes.
void ObjectMapImpl::insert(unsigned int id, IObject* object) {
    // The table reads the id from the object: the caller gave it this one.
    if (object->getID() != id)
        assertFailed("object->getID() == id", "object_map", __LINE__);
    // insertUnique reports whether the id was new; when it was not, the position points at the
    // object already there.
    ObjectTable::insertResult taken = m_objects.insertUnique(Reference<IObject>(object));
    // Another object under the same id gives way, as an assignment would.
    if (!taken.inserted) {
        giveBack((*taken.position)->footprint());
        *taken.position = object;
    }
    charge(object->footprint() + (taken.inserted ? entryBytes() : 0));
    // Joined beside the running load: new to it when one of its batches
    // brings the id. An object that takes another's place joins nothing.
    if (taken.inserted && m_getAllListener && !m_takingBatch)
        m_lateIds.insertUnique(id);
}

// The id parameter is not used; the object is found again by its own id.
void ObjectMapImpl::erase(unsigned int, IObject* object) {
    iterator it = m_objects.find(object->getID());
    if (it != m_objects.end())
        eraseAt(it);
}

// Each erasure moves m_erasures on, so live iterators look their place up again instead of
// stepping from a freed node.
void ObjectMapImpl::eraseAt(iterator position) {
#ifndef NDEBUG
    // An id changed while the table held the object leaves it out of order.
    if (m_objects.find((*position)->getID()) != position)
        assertFailed("the id table's order", "object_map", __LINE__);
#endif
    ++m_erasures;
    // An id that leaves the table is no longer counted as late for the running load.
    if (!m_lateIds.empty())
        m_lateIds.erase((*position)->getID());
    giveBack((*position)->footprint() + entryBytes());
    m_objects.erase(position);
}

// All held bytes go back in one call rather than object by object, and m_heldBytes returns to 0.
void ObjectMapImpl::eraseAll() {
    ++m_erasures;
    m_lateIds.clear();
    giveObjectBytes(m_heldBytes);
    m_heldBytes = 0;
    m_objects.clear();
}

// m_heldBytes tracks what this table has taken from the shared object budget.
void ObjectMapImpl::charge(unsigned long long bytes) {
    m_heldBytes += bytes;
    takeObjectBytes(bytes);
}

// For example, with 50 held bytes, a request to give back 70 gives back 50, and m_heldBytes drops
// to 0.
void ObjectMapImpl::giveBack(unsigned long long bytes) {
    // An object may have grown or shrunk outside the map's sight: the
    // table never gives back more than it took.
    if (bytes > m_heldBytes)
        bytes = m_heldBytes;
    m_heldBytes -= bytes;
    giveObjectBytes(bytes);
}

// Charges or gives back only the difference: an object that goes from 120 to 90 bytes gives back
// 30.
void ObjectMapImpl::chargeChange(IObject* object, unsigned long long before) {
    unsigned long long after = object->footprint();
    if (after >= before)
        charge(after - before);
    else
        giveBack(before - after);
}

// An object without a packer is left as it is and costs nothing more.
void ObjectMapImpl::loadHeld(IObject* object, kx::message const& record) {
    IPacker* packer = object->getPacker();
    if (!packer)
        return;
    unsigned long long before = object->footprint();
    packer->load(record, object);
    chargeChange(object, before);
}

// Bytes queued but not yet in the table count toward the budget too.
bool ObjectMapImpl::overBudget() const {
    return tableOverBudget(m_heldBytes + m_queuedBytes);
}

// Swaps in an object of another kind when the record calls for it. It returns null when there is
// no factory, when held is not the table's entry for its id, when the factory keeps the kind, or
// when no replacement is made.
IObject* ObjectMapImpl::replaceKind(IObject* held, kx::message const& record) {
    unsigned int id = held->getID();
    if (!m_factory || find(id) != held || m_factory->keepsKind(held, record))
        return nullptr;
    Reference<IObject> fresh(m_factory->createReplacement(held, record));
    if (!fresh)
        return nullptr;
    fresh->setOwner(this);
    fresh->setID(id);
    if (IPacker* packer = fresh->getPacker())
        packer->load(record, fresh);
    Reference<IObject> old(held);
    // The old object's successor is read before the swap, so the new object takes the same place.
    unsigned int next = nextID(old);
    // The entry is taken over, never left empty: whoever asks for the id
    // meanwhile finds an object, and ordered maps keep the place.
    insert(id, fresh);
    placeBefore(fresh, next);
    // Listeners hear the removal under the id, and only after that is the old object detached from
    // it.
    fireRemoved(old, id, false);
    old->setID(NO_OBJECT_ID);
    return fresh;
}

// This map keeps no order of its own: both placement calls do nothing and report false.
bool ObjectMapImpl::placeBefore(IObject*, unsigned int) {
    return false;
}

bool ObjectMapImpl::placeAfter(IObject*, unsigned int) {
    return false;
}

// Only an object without an id is given this one and inserted. Either way, listeners are told it
// was added.
void ObjectMapImpl::addLocal(unsigned int id, IObject* object) {
    Reference<IObject> hold(object);
    if (!object->hasID()) {
        object->setID(id);
        insert(id, object);
    }
    fireAdded(object, false);
}

// held keeps each object alive until after listeners have heard that everything changed.
void ObjectMapImpl::clear() {
    vector<Reference<IObject>> held;
    for (iterator it = m_objects.begin(); it != m_objects.end(); ++it)
        held.push_back(*it);
    eraseAll();
    fireAllChanged();
}

// Ids not in the table are skipped. Listeners hear that everything changed even when nothing was
// removed.
void ObjectMapImpl::removeIDs(vector<unsigned int> const& ids) {
    vector<Reference<IObject>> held;
    for (unsigned int id : ids) {
        iterator it = m_objects.find(id);
        if (it == m_objects.end())
            continue;
        held.push_back(*it);
        eraseAt(it);
    }
    fireAllChanged();
}

// Null entries and objects that already have an id are skipped. The rest are inserted under the
// given ids, in the list's order.
void ObjectMapImpl::replaceAll(vector<pair<unsigned int, IObject*>> const& objects) {
    vector<Reference<IObject>> held;
    for (iterator it = m_objects.begin(); it != m_objects.end(); ++it)
        held.push_back(*it);
    eraseAll();
    for (pair<unsigned int, IObject*> const& entry : objects) {
        IObject* object = entry.second;
        if (!object || object->hasID())
            continue;
        object->setID(entry.first);
        insert(entry.first, object);
        placeBefore(object, NO_OBJECT_ID);
    }
    fireAllChanged();
}

void ObjectMapImpl::save(kx::message& message, IObject* object) {
    if (IPacker* packer = object->getPacker())
        packer->save(message, object);
}

// --- listeners and events ---

void ObjectMapImpl::addListener(IObject* object, EventListener* listener, bool counted) {
    if (m_listeners.empty())
        subscribe();
    m_listeners.push_back(
        ListenerEntry{Reference<EventListener>(listener), Reference<IObject>(object)});
    if (!object && counted)
        ++m_tableWindows;
    if (counted || m_refreshFilter == 0) {
        if (++m_counted == 1)
            startRefreshTimer();
    }
    if (object && m_interval != 0)
        watch(object);
}

void ObjectMapImpl::removeListener(IObject* object, EventListener* listener, bool counted) {
    if (object && m_interval != 0)
        unwatch(object);
    // Finds the first entry with both the same object and the same listener.
    unsigned int i = 0;
    while (i < m_listeners.size() &&
           !(m_listeners[i].object.get() == object && m_listeners[i].listener.get() == listener))
        ++i;
    if (i == m_listeners.size())
        toolkitAssert("api/container", NO_SUCH_LISTENER_LINE);
    m_listeners.erase(m_listeners.begin() + i);
    if (counted || m_refreshFilter == 0) {
        // The m_counted > 0 check keeps the count from wrapping; when it reaches 0, the refresh
        // timer stops.
        if (m_counted > 0 && --m_counted == 0)
            stopRefreshTimer();
    }
    // When the last table window closes, a table shown whole returns to its limit.
    if (!object && counted && m_tableWindows > 0 && --m_tableWindows == 0)
        endShownWhole();
    if (m_listeners.empty()) {
        // Nothing follows the table any more: whoever shows it next sees it
        // within its limit again.
        m_shownWhole = false;
        endSubscription();
    }
}

// Does nothing unless the table is shown whole, or when there is no limit (m_maxObjects 0).
void ObjectMapImpl::endShownWhole() {
    if (!m_shownWhole)
        return;
    m_shownWhole = false;
    if (m_maxObjects == 0)
        return;
    // The load Show All started starts again under the limit: stopped at
    // it, it lets go of the rows it did not bring.
    if (m_getAllListener) {
        load(0);
        return;
    }
    if (m_objects.size() <= m_maxObjects)
        return;
    // The rows past the limit go as those of a load stopped at it: the
    // forms that show them hear so, and the status tells why.
    vector<unsigned int> order;
    getOrderedIDs(order);
    m_unconfirmed.clear();
    // For example, with a limit of 100 and 130 objects, ids at places 100 to 129 become
    // unconfirmed, and the load fails with ERROR_TOOMANY.
    for (unsigned int i = m_maxObjects; i < order.size(); ++i)
        m_unconfirmed.insertUnique(order[i]);
    failLoad(kx::ERROR_TOOMANY, tooManyStatus(m_maxObjects));
}

void ObjectMapImpl::addListener(EventListener* listener) {
    addListener(nullptr, listener, true);
}

void ObjectMapImpl::removeListener(EventListener* listener) {
    removeListener(nullptr, listener, true);
}

// Passive listeners get events but do not count as table windows, and they count toward the
// refresh timer only while m_refreshFilter is 0.
void ObjectMapImpl::addPassiveListener(EventListener* listener) {
    addListener(nullptr, listener, false);
}

void ObjectMapImpl::removePassiveListener(EventListener* listener) {
    removeListener(nullptr, listener, false);
}

void ObjectMapImpl::notifyListeners(IBase* event, IObject* object, bool ownOnly) {
    // By index, re-reading the list: listeners may come and go meanwhile.
    for (unsigned int i = 0; i < m_listeners.size(); ++i) {
        ListenerEntry const& entry = m_listeners[i];
        // A listener bound to an object hears only events about that object. A table-wide listener
        // hears every event, unless ownOnly limits the event to the object's own listeners.
        if (entry.object ? entry.object.get() != object : ownOnly)
            continue;
        // Each listener is held for the length of its call, so it may remove itself.
        Reference<EventListener> listener(entry.listener);
        listener->onEvent(event);
    }
}

void ObjectMapImpl::fireAdded(IObject* object, bool flag) {
    Reference<IBase> event(createContainerEvent(static_cast<ObjectMap*>(this), CONTAINER_ADDED,
                                                object->getID(), flag));
    notifyListeners(event, object);
}

void ObjectMapImpl::fireChanged(IObject* object, bool flag) {
    Reference<IBase> event(createContainerEvent(static_cast<ObjectMap*>(this), CONTAINER_CHANGED,
                                                object->getID(), flag));
    notifyListeners(event, object);
}

void ObjectMapImpl::fireRemoved(IObject* object, unsigned int id, bool flag) {
    Reference<IBase> event(
        createContainerEvent(static_cast<ObjectMap*>(this), CONTAINER_REMOVED, id, flag));
    notifyListeners(event, object);
}

// Only the listeners bound to this object hear it; table listeners are left for a bulk notice.
void ObjectMapImpl::fireRemovedToOwn(IObject* object, unsigned int id) {
    Reference<IBase> event(
        createContainerEvent(static_cast<ObjectMap*>(this), CONTAINER_REMOVED, id, false));
    notifyListeners(event, object, true);
}

// bulk tells only the object's own listeners, on the assumption that the table hears of the change
// some other way.
void ObjectMapImpl::fireLeft(IObject* object, unsigned int id, bool bulk) {
    if (bulk)
        fireRemovedToOwn(object, id);
    else
        fireRemoved(object, id, false);
}

void ObjectMapImpl::fireMoved(IObject* object) {
    Reference<IBase> event(createContainerEvent(static_cast<ObjectMap*>(this), CONTAINER_MOVED,
                                                object->getID(), false));
    // Passing null reaches only the table-wide listeners.
    notifyListeners(event, nullptr);
}

void ObjectMapImpl::fireAllChanged(bool moreFollow, unsigned int appendedFrom) {
    Reference<IBase> event(createContainerEvent(static_cast<ObjectMap*>(this),
                                                CONTAINER_ALL_CHANGED, NO_EVENT_ARG, moreFollow));
    // Readable by listeners during the notice as the id the appended batch starts from.
    m_appendedFrom = appendedFrom;
    notifyListeners(event, nullptr);
    // Not restored: when a listener changed everything again meanwhile, the
    // listeners told after it must not take the batch as appended.
    m_appendedFrom = NO_OBJECT_ID;
}

// Error listeners hear the code first; then every table listener hears that everything changed.
void ObjectMapImpl::fireError(unsigned int code) {
    Reference<IBase> event(
        createContainerEvent(static_cast<ObjectMap*>(this), CONTAINER_ERROR, code, false));
    for (unsigned int i = 0; i < m_errorListeners.size(); ++i) {
        Reference<EventListener> listener(m_errorListeners[i]);
        listener->onEvent(event);
    }
    fireAllChanged();
}

// --- opening and closing ---

void ObjectMapImpl::open(bool force) {
    // The login policy is applied on each open. The subscription starts at once only when forced
    // or when someone already listens; otherwise the first listener starts it.
    applyLoginPolicy();
    m_isOpen = true;
    if (force || !m_listeners.empty())
        subscribe();
}

// Always returns false; m_isOpen is cleared after the subscription ends.
bool ObjectMapImpl::unsubscribe() {
    endSubscription();
    m_isOpen = false;
    return false;
}

bool ObjectMapImpl::isSubscribed() {
    return m_endpoint->isSubscribed();
}

// m_closed is set first. Then queued messages and kept-aside records are dropped, the timers stop,
// the subscription ends, the table empties and the endpoint closes, so that no reply refills the
// table.
void ObjectMapImpl::close() {
    m_closed = true;
    dropHeldMessages();
    dropAllKeptAside();
    m_queueOverflowed = false;
    stopRefreshTimer();
    stopWatchTimer();
    unsubscribe();
    eraseAll();
    m_endpoint->close();
    // Still reachable by name while the lookups still out are answered: a
    // consumer may look up again from its empty answer, and is answered too.
    answerPendingLookups();
    if (!m_providerName.empty()) {
        unregisterProvider(m_providerName, this);
        mapRegistry().remove(static_cast<ObjectMap*>(this), m_path.data());
    }
}

// --- views, iterators and queries ---

MapIterator* ObjectMapImpl::createIterator() {
    // Each iterator holds a reference to the map; the caller owns the returned iterator.
    return new MapIteratorImpl(this);
}

MapIterator* ObjectMapImpl::createIteratorFrom(unsigned int id) {
    return new MapIteratorImpl(this, id);
}

IObjectLookup* ObjectMapImpl::asObjectLookup() {
    return this;
}

IMapWatch* ObjectMapImpl::asWatch() {
    return this;
}

MapView* ObjectMapImpl::createView(IObjectTest* test) {
    return new MapViewImpl(this, test);
}

unsigned int ObjectMapImpl::getID(IObject* object) {
    return object->getID();
}

// Gives the id that follows this object's id in the table, or NO_OBJECT_ID when there is none or
// the object is not held.
unsigned int ObjectMapImpl::nextID(IObject* object) {
    iterator it = m_objects.find(object->getID());
    if (it == m_objects.end())
        return NO_OBJECT_ID;
    ++it;
    return it == m_objects.end() ? NO_OBJECT_ID : (*it)->getID();
}

unsigned int ObjectMapImpl::getParentID(IObject* object) {
    return object->getParentID();
}

// This unordered map has no positions, so every object reports 0xFFFFFFFF.
unsigned int ObjectMapImpl::getIndex(IObject*) {
    return 0xFFFFFFFFu;
}

// A total given by the device wins; 0xFFFFFFFF means none, and then the table's size counts.
unsigned int ObjectMapImpl::getTotal() {
    return m_total != 0xFFFFFFFFu ? m_total : m_objects.size();
}

// tooMany is true only when the status is exactly the text set by setMaxObjects.
string ObjectMapImpl::getStatus(bool* tooMany) {
    if (tooMany)
        *tooMany = m_status == m_maxObjectsText;
    return m_status;
}

// The style comes from the packer's query 1 and is left as it was when there is no packer.
void ObjectMapImpl::getRowLook(IObject* object, RowLook& look) {
    object->getFlags(look.flags);
    look.icon = object->getIcon();
    look.color = object->getColor();
    if (IPacker* packer = object->getPacker())
        packer->get(1, object, look.style);
}

string ObjectMapImpl::getFieldText(IObject* object) {
    string text;
    if (IPacker* packer = object->getPacker())
        packer->get(4, object, &text);
    return text;
}

// The packer's query 6 fills the items, and empty strings are then dropped. The index moves on
// only past an item that is kept, so neighbours of a removed one are not skipped.
void ObjectMapImpl::getFieldItems(IObject* object, vector<string>& items) {
    if (IPacker* packer = object->getPacker())
        packer->get(6, object, &items);
    for (unsigned int i = 0; i < items.size();) {
        if (items[i].empty())
            items.erase(items.begin() + i);
        else
            ++i;
    }
}

// Without an order of its own, this map's order is id order.
void ObjectMapImpl::getOrderedIDs(vector<unsigned int>& ids) {
    getIDs(ids);
}

// Reports whether the id is held; text may be null when only that answer is wanted.
bool ObjectMapImpl::getText(unsigned int id, string* text) {
    IObject* object = find(id);
    if (!object)
        return false;
    if (text)
        *text = object->toString();
    return true;
}

string ObjectMapImpl::getAlias(unsigned int id) {
    IObject* object = find(id);
    return object ? object->getAlias() : string();
}

unsigned int ObjectMapImpl::getAttrs(unsigned int id) {
    IObject* object = find(id);
    return object ? object->getAttrs() : 0;
}

// --- creation ---

ObjectMap* createObjectMap(IObjectFactory* factory, unsigned int const* path, bool canAddRemove,
                           unsigned int policyMask) {
    return new ObjectMapImpl(factory, path, canAddRemove, policyMask);
}

// The maker is wrapped in a function factory; this overload uses no selector key, and the next one
// uses the given selector.
ObjectMap* createObjectMap(ObjectMaker maker, unsigned int const* path, bool canAddRemove,
                           unsigned int policyMask) {
    return createObjectMap(createFunctionObjectFactory(maker, NO_SELECTOR_KEY), path, canAddRemove,
                           policyMask);
}

ObjectMap* createObjectMap(ObjectMaker maker, kx::u32_id selector, unsigned int const* path,
                           bool canAddRemove, unsigned int policyMask) {
    return createObjectMap(createFunctionObjectFactory(maker, selector), path, canAddRemove,
                           policyMask);
}
