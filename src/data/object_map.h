// Object maps: the program's live copy of one device table, its records as
// IObjects keyed by device id. A map loads the table (CMD_GETALL in batches),
// keeps it current while anybody watches it (a subscription with credit-based
// flow control, or a refresh timer), writes changes back (set, add, remove,
// move), tells its listeners what changed through container events, and
// offers its objects by id to the rest of the program as an object provider.
// Maps of one device path are shared through the map registry.
//
// The interfaces a map answers by cast: 1005 the map itself, 205 IMapModel
// (what tables read and watch), 200 IObjectLookup, 201 IMapWatch.
#pragma once

#include "base/geometry.h"
#include "base/message.h"
#include "base/reference.h"
#include "base/string.h"
#include "base/vector.h"
#include "data/object.h"
#include "data/pair.h"
#include "values/filter.h"
#include "uik/event.h"
#include "uik/gdi.h"

class IFlag;

unsigned int const OBJECT_MAP_ID = 1005;
unsigned int const MAP_MODEL_ID = 205;
unsigned int const OBJECT_LOOKUP_ID = 200;
unsigned int const MAP_WATCH_ID = 201;

// While adds are unanswered, a map keeps aside the notice records it could
// not make an object of (one may describe an object an add is making): at
// most this many per add in flight, the oldest let go first.
unsigned int const MOST_RECORDS_KEPT_PER_ADD = 16;

// A test of objects for views of a map.
class IObjectTest : public virtual IBase {
public:
    virtual bool test(IObject* object) = 0;
};

// A {key, value} pair put into every request of a map and required of
// notified objects. Queries put their whole request in this place.
class ScopeField : public virtual IBase {
public:
    ScopeField(unsigned int key, unsigned int value) : m_key(key), m_value(value) {}
    // The value under the key re-tagged as u32.
    virtual void apply(kx::message& message) const;
    // The message's u32 under the key (default 0xffffffff) equals the value.
    virtual bool matches(kx::message const& message) const;
    unsigned int key() const { return m_key; }
    unsigned int value() const { return m_value; }

private:
    unsigned int m_key;
    unsigned int m_value;
};

// What a table row shows besides its cells.
struct RowLook {
    RowLook() : color(0), plainIcon(true), style() {}
    vector<IFlag*> flags;
    Reference<IIcon> icon;
    Color color;
    // The icon is drawn as it is; clear: as its variant.
    bool plainIcon;
    // Filled only by the object's row-look field (packer key 1).
    unsigned int style[4];
};

class MapIterator : public virtual IBase {
public:
    // The next object (no reference added), null after the last.
    virtual IObject* next() = 0;
    virtual void reset() = 0;
};

// A live subset of a map: the objects that pass a test.
class MapView : public virtual IBase {
public:
    virtual void getIDs(vector<unsigned int>& ids) = 0;
    virtual void addListener(EventListener* listener) = 0;
    virtual void removeListener(EventListener* listener) = 0;
};

class IMapWatch;
class IObjectLookup;

// The map interface shared with filtered maps.
class IGenericMap : public IObjectOwner {
public:
    virtual bool isGetAllEnabled() = 0;
    virtual bool isGetEnabled() = 0;
    virtual bool isSetEnabled() = 0;
    virtual bool isAddEnabled() = 0;
    virtual bool isRemoveEnabled() = 0;
    virtual bool isMoveEnabled() = 0;
    virtual bool canAdd() = 0;
    virtual bool canRemove() = 0;
    virtual bool canGetAll() = 0;
    virtual bool canMove() = 0;
    virtual unsigned int getScopeValue() = 0;
    virtual bool isReadOnly() = 0;
    virtual bool isOrdered() = 0;
    virtual IObjectFactory* getFactory() = 0;
    virtual IPacker* getPacker() = 0;
    // A new object from the message with this map as owner and the id; not
    // yet in the table. Null when the factory makes none.
    virtual IObject* createObject(kx::message const& record, unsigned int id) = 0;
    virtual void getIDs(vector<unsigned int>& ids) = 0;
    virtual IObject* find(unsigned int id) = 0;
    virtual IObject* getOrCreate(unsigned int id) = 0;
    virtual void reload() = 0;
    virtual void load(unsigned int filter) = 0;
    virtual void watch(IObject* object) = 0;
    virtual void unwatch(IObject* object) = 0;
    // Writes the object (set, or add for an object without id); the
    // listener hears the result once.
    virtual void commitObject(IObject* object, EventListener* done) = 0;
    virtual void remove(IObject* object, EventListener* done) = 0;
    // Places the object before the one with nextId (0xffffffff: the end).
    virtual void move(IObject* object, unsigned int nextId, EventListener* done) = 0;
    virtual void addReadyListener(EventListener* listener) = 0;
    virtual void removeReadyListener(EventListener* listener) = 0;
    virtual void addErrorListener(EventListener* listener) = 0;
    virtual void removeErrorListener(EventListener* listener) = 0;
};

// What tables and filtered maps read and watch.
class IMapModel : public virtual IBase {
public:
    virtual IObject* find(unsigned int id) = 0;
    virtual unsigned int getID(IObject* object) = 0;
    virtual unsigned int nextID(IObject* object) = 0;
    virtual unsigned int getParentID(IObject* object) = 0;
    virtual unsigned int getIndex(IObject* object) = 0;
    virtual unsigned int getTotal() = 0;
    virtual MapIterator* createIterator() = 0;
    virtual string getStatus(bool* tooMany) = 0;
    virtual void reload() = 0;
    virtual void getRowLook(IObject* object, RowLook& look) = 0;
    virtual string getFieldText(IObject* object) = 0;
    virtual void getFieldItems(IObject* object, vector<string>& items) = 0;
    virtual void addListener(EventListener* listener) = 0;
    virtual void removeListener(EventListener* listener) = 0;
    // Items that answer DEVICE_QUERY_ID are row filters (fields/filter.h):
    // their queries go to the device and they test notified objects, whose
    // fields lie at member offsets from the object's start. Others are
    // skipped.
    virtual void setFilters(vector<IBase*> const& filters) = 0;
    // While a load batch's all-changed event is told: the id of the first
    // object the batch added when all it did was add objects after every
    // object before them in the iteration order (so a listener may read just
    // those, from this id on); NO_OBJECT_ID otherwise and at any other time.
    virtual unsigned int appendedFrom() { return NO_OBJECT_ID; }
    // An iterator that starts at the object with the id, for a walk from
    // appendedFrom; null when the model has none (walk by nextID then).
    virtual MapIterator* createIteratorFrom(unsigned int id) {
        (void)id;
        return nullptr;
    }
};

// Display-order ids, texts, aliases and attributes by id.
class IObjectLookup : public virtual IBase {
public:
    virtual void getOrderedIDs(vector<unsigned int>& ids) = 0;
    virtual bool getText(unsigned int id, string* text) = 0;
    virtual string getAlias(unsigned int id) = 0;
    virtual unsigned int getAttrs(unsigned int id) = 0;
    virtual IMapWatch* asWatch() = 0;
};

// Listeners that do not keep the map's refresh timer running.
class IMapWatch : public virtual IBase {
public:
    virtual void addPassiveListener(EventListener* listener) = 0;
    virtual void removePassiveListener(EventListener* listener) = 0;
};

class ObjectMap : public IGenericMap, public IMapModel, public IObjectLookup, public IMapWatch {
public:
    using IObjectOwner::addListener;
    using IObjectOwner::removeListener;

    IObject* find(unsigned int id) override = 0;
    void reload() override = 0;
    void addListener(EventListener* listener) override = 0;
    void removeListener(EventListener* listener) override = 0;
    unsigned int getParentID(IObject* object) override = 0;

    // Stops timers and the subscription, empties the table, closes the
    // endpoint and leaves the registries.
    virtual void close() = 0;
    // key 0xffffffff: value is an extra path hop; else a scope field.
    virtual void setScope(unsigned int key, unsigned int value) = 0;
    virtual void setScopeField(ScopeField* field) = 0;
    virtual void setMaxObjects(unsigned int count, string const& text) = 0;
    virtual void setRefetchOnChange(bool refetch) = 0;
    virtual void setDefaultRefreshFilter(unsigned int filter) = 0;
    // Polling every interval ms with the refresh filter (0: no polling).
    virtual void setRefresh(unsigned int interval, unsigned int filter) = 0;
    // Applies the login policy; subscribes when forced or watched.
    virtual void open(bool force) = 0;
    virtual bool unsubscribe() = 0;
    virtual bool isSubscribed() = 0;
    // Given every load reply event after the map has handled it.
    virtual void setReplyObserver(EventListener* observer) = 0;
    virtual void setGetAllCommand(unsigned int command, bool enabled) = 0;
    virtual void setGetCommand(unsigned int command, bool enabled) = 0;
    virtual void setSetCommand(unsigned int command, bool enabled) = 0;
    virtual void setAddCommand(unsigned int command, bool enabled) = 0;
    virtual void setRemoveCommand(unsigned int command, bool enabled) = 0;
    virtual void setMoveCommand(unsigned int command, bool enabled) = 0;
    virtual void setReadOnly(bool readOnly) = 0;
    virtual IObjectLookup* asObjectLookup() = 0;
    virtual MapView* createView(IObjectTest* test) = 0;
    // Table edits without events.
    virtual void insert(unsigned int id, IObject* object) = 0;
    virtual void erase(unsigned int id, IObject* object) = 0;
    virtual bool placeBefore(IObject* object, unsigned int nextId) = 0;
    virtual bool placeAfter(IObject* object, unsigned int prevId) = 0;
    // Gives an id-less object the id, inserts it, and fires added.
    virtual void addLocal(unsigned int id, IObject* object) = 0;
    virtual void replaceAll(vector<pair<unsigned int, IObject*>> const& objects) = 0;
    virtual void clear() = 0;
    // The prefix followed by the lowest free number among the objects' texts.
    virtual string newName(string const& prefix) = 0;
    virtual void save(kx::message& message, IObject* object) = 0;
    // One record of a notification; false when it could not be applied.
    virtual bool applyUpdate(kx::message const& record, bool bulk) = 0;
    virtual IObject* get(unsigned int id) = 0;
    virtual void removeIDs(vector<unsigned int> const& ids) = 0;
    virtual void cancelLoad() = 0;
};

inline ObjectMap* asObjectMap(IBase* base) {
    return base ? static_cast<ObjectMap*>(base->cast(OBJECT_MAP_ID)) : nullptr;
}

// A row the device does not hold yet: a new object of a table (added, a
// copy, or kept after the device removed it), without an id until its add
// is answered. It has no device values and takes no row's commands.
inline bool isNewRow(IObject* object) {
    return object && !object->hasID() && asObjectMap(object->getOwner());
}

// New maps (count 0). path: hops ended by 0xffffffff (the map keeps a copy).
// canAddRemove enables adds and removes; policyMask is the
// login policy bits needed to write.
ObjectMap* createObjectMap(IObjectFactory* factory, unsigned int const* path, bool canAddRemove,
                           unsigned int policyMask);
ObjectMap* createObjectMap(ObjectMaker maker, unsigned int const* path, bool canAddRemove,
                           unsigned int policyMask);
ObjectMap* createObjectMap(ObjectMaker maker, kx::u32_id selector, unsigned int const* path,
                           bool canAddRemove, unsigned int policyMask);
// Maps that keep the device's order and can move objects.
ObjectMap* createOrderedObjectMap(IObjectFactory* factory, unsigned int const* path,
                                  bool canAddRemove, bool movable, unsigned int policyMask);
ObjectMap* createOrderedObjectMap(ObjectMaker maker, unsigned int const* path, bool canAddRemove,
                                  bool movable, unsigned int policyMask);
ObjectMap* createOrderedObjectMap(ObjectMaker maker, kx::u32_id selector, unsigned int const* path,
                                  bool canAddRemove, bool movable, unsigned int policyMask);
