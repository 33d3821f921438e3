// The ordered object map: besides the id table it keeps every object in a
// ring in the device's order (each record names the one that follows it with
// STD_NEXTID), keeps that order in step with loads, notifications and moves,
// and answers positions from cached indices that are valid for a prefix of
// the order. The ring's links live in the map's own table keyed by id, so
// objects of plain maps carry nothing for it; a new object's wish for a place
// is its placement hint (data/placement_hint.h) until it enters the map.
#include "base/keys.h"
#include "data/change_events.h"
#include "data/function_factory.h"
#include "data/login_info.h"
#include "data/object_map_impl.h"
#include "data/placement_hint.h"
#include "uik/invariant.h"
#include "data/error_text.h"

namespace {

unsigned int const NO_INDEX = 0xFFFFFFFFu;
unsigned int const MISSING_LINK_LINE = 2153;

// Where an object stands in the ring: the object (counted by the id table,
// not here), its successor's link, the address of the field that points at
// this link (the previous link's next, or the ring's own), and its cached
// position. A link sits in a tree node, whose address never changes.
struct OrderLink {
    IObject* object;
    OrderLink* next;
    OrderLink** pprev;
    unsigned int index;
};

// Closes the ring; never in the id table.
class Sentinel : public IObject {
public:
    IPacker* getPacker() override { return nullptr; }
};

class OrderedObjectMap;

class OrderedMapIterator : public MapIterator {
public:
    OrderedMapIterator(OrderedObjectMap* map, IObject* sentinel);
    IObject* next() override;
    void reset() override { m_current = m_sentinel; }

private:
    Reference<ObjectMap> m_hold;
    OrderedObjectMap* m_map;
    Reference<IObject> m_sentinel;
    Reference<IObject> m_current;
};

typedef void (OrderedObjectMap::*MoveReplyHandler)(IBase*, IObject*, unsigned int, EventListener*);

class MoveBinding : public EventListener {
public:
    MoveBinding(OrderedObjectMap* map, LifeToken* life, MoveReplyHandler handler, IObject* object,
                unsigned int nextId, EventListener* done)
        : m_life(life), m_map(map), m_handler(handler), m_object(object), m_nextId(nextId),
          m_done(done) {}
    void onEvent(IBase* event) override {
        if (m_life->alive())
            (m_map->*m_handler)(event, m_object, m_nextId, m_done);
    }

private:
    Reference<LifeToken> m_life;
    OrderedObjectMap* m_map;
    MoveReplyHandler m_handler;
    Reference<IObject> m_object;
    unsigned int m_nextId;
    Reference<EventListener> m_done;
};

class OrderedObjectMap : public ObjectMapImpl {
public:
    OrderedObjectMap(IObjectFactory* factory, unsigned int const* path, bool canAddRemove,
                     bool movable, unsigned int policyMask)
        : ObjectMapImpl(factory, path, canAddRemove, policyMask), m_sentinel(new Sentinel()) {
        m_ring.object = m_sentinel;
        emptyRing();
        commands().entry(MAP_MOVEOBJ).set(kx::CMD_MOVEOBJ, movable);
        if (movable && (getLogin()->getPolicy() & m_policyMask) == m_policyMask)
            commands().entry(MAP_MOVEOBJ).allowed = true;
    }

    ~OrderedObjectMap() override { close(); }

    bool isMoveEnabled() override { return commands().entry(MAP_MOVEOBJ).enabled; }
    bool canMove() override { return commands().entry(MAP_MOVEOBJ).allowed; }
    bool isOrdered() override { return true; }

    IObject* createObject(kx::message const& record, unsigned int id) override {
        IObject* object = ObjectMapImpl::createObject(record, id);
        if (object)
            setPlacementHint(object, record.getU32(kx::STD_NEXTID, NO_OBJECT_ID));
        return object;
    }

    void setMoveCommand(unsigned int command, bool enabled) override {
        commands().entry(MAP_MOVEOBJ).set(command, enabled);
    }

    // The walk from an id follows ids, not this map's order.
    MapIterator* createIteratorFrom(unsigned int) override { return nullptr; }
    MapIterator* createIterator() override { return new OrderedMapIterator(this, m_sentinel); }

    void insert(unsigned int id, IObject* object) override {
        iterator taken = objects().find(id);
        if (taken != objects().end()) {
            if (taken->get() == object)
                return;
            unlinkAndFree(id);
        }
        OrderLink* before = heldOrRing(placementHint(object));
        dropPlacementHint(object);
        ObjectMapImpl::insert(id, object);
        OrderLink* link =
            &m_links.insert(id, OrderLink{object, nullptr, nullptr, NO_INDEX}).position->second;
        linkBefore(link, before);
    }

    unsigned long long entryBytes() const override {
        return ObjectMapImpl::entryBytes() + sizeof(tree_base::node) + sizeof(unsigned int) +
               sizeof(OrderLink);
    }

    bool placeBefore(IObject* object, unsigned int nextId) override {
        OrderLink* link = memberLink(object);
        if (!link || idAfter(link) == nextId)
            return false;
        OrderLink* target = heldOrRing(nextId);
        if (target == link)
            return false;
        relink(link, target);
        return true;
    }

    bool placeAfter(IObject* object, unsigned int prevId) override {
        OrderLink* link = memberLink(object);
        if (!link)
            return false;
        OrderLink* prev = heldOrRing(prevId);
        OrderLink* target = prev->next;
        if (target == link || prev == link)
            return false;
        relink(link, target);
        return true;
    }

    void save(kx::message& message, IObject* object) override {
        ObjectMapImpl::save(message, object);
        unsigned int hint = placementHint(object);
        if (!object->hasID() && hint != 0)
            message.setU32(kx::STD_NEXTID, hint);
    }

    bool applyUpdate(kx::message const& record, bool bulk) override {
        if (!ObjectMapImpl::applyUpdate(record, bulk))
            return false;
        if (record.getU32(kx::STD_DEAD, 0) != 0)
            return true;
        unsigned int id = record.getU32(kx::STD_ID, NO_OBJECT_ID);
        IObject* object = id != NO_OBJECT_ID ? find(id) : nullptr;
        // Left out by the filters or the limit, or dropped by the filters:
        // nothing to place, and nothing to keep aside for an add, since the
        // table would not show it (a plain map keeps nothing either).
        if (!object)
            return true;
        if (placeBefore(object, record.getU32(kx::STD_NEXTID, NO_OBJECT_ID)) && !bulk)
            fireMoved(object);
        return true;
    }

    unsigned int nextID(IObject* object) override {
        OrderLink* link = memberLink(object);
        return link ? idAfter(link) : NO_OBJECT_ID;
    }

    // An object that is not in the map has no position.
    unsigned int getIndex(IObject* object) override {
        OrderLink* link = memberLink(object);
        if (!link)
            return NO_INDEX;
        if (link->index == NO_INDEX)
            recount();
        return link->index;
    }

    void eraseAt(iterator position) override {
        unlinkAndFree((*position)->getID());
        ObjectMapImpl::eraseAt(position);
    }

    void eraseAll() override {
        m_links.clear();
        emptyRing();
        ObjectMapImpl::eraseAll();
    }

    void getOrderedIDs(vector<unsigned int>& ids) override {
        for (OrderLink* at = m_ring.next; at != &m_ring; at = at->next)
            ids.push_back(at->object->getID());
    }

    // The object after the given one in device order (the first after the
    // sentinel), or null at the end or when the object left the map.
    IObject* following(IObject* object) {
        OrderLink* link = object == m_sentinel.get() ? &m_ring : memberLink(object);
        if (!link || link->next == &m_ring)
            return nullptr;
        return link->next->object;
    }

    void move(IObject* object, unsigned int nextId, EventListener* done) override {
        Reference<IObject> hold(object);
        Reference<EventListener> holdDone(done);
        unsigned int command = commands().entry(MAP_MOVEOBJ).command;
        char const* failure = nullptr;
        if (command == NO_COMMAND)
            failure = "this table does not move objects";
        else if (!object->hasID())
            failure = "it is not on the device";
        else if (nextId == object->getID())
            failure = "it cannot be placed before itself";
        if (failure) {
            refuseWrite(done, object, "Couldn't move ", failure);
            return;
        }
        kx::message request;
        addGetAllFields(request, 0);
        request.setU32(kx::STD_ID, object->getID());
        if (nextId != NO_OBJECT_ID)
            request.setU32(kx::STD_NEXTID, nextId);
        Reference<EventListener> binding(
            new MoveBinding(this, life(), &OrderedObjectMap::onMoveReply, object, nextId, done));
        endpoint()->request(command, path(), request, binding, 0);
    }

    void onMoveReply(IBase* event, IObject* object, unsigned int nextId, EventListener* done) {
        Reference<IBase> self(static_cast<ObjectMap*>(this));
        kx::message reply = asMessageEvent(event)->getMessage();
        if (isError(reply, nullptr, nullptr)) {
            load(0);
            showError("Couldn't move " + object->getName(), reply);
            tellResult(done, object, true, string());
            return;
        }
        if (!object->hasID()) {
            tellResult(done, object, true,
                       "Couldn't move " + object->getName() + ": it was removed meanwhile");
            return;
        }
        placeBefore(object, nextId);
        tellResult(done, object, false, string());
        fireMoved(object);
    }

private:
    // One node per object, from the block pool like the id table's.
    typedef map<unsigned int, OrderLink, keyLess<unsigned int>, PooledNodes> LinkTable;

    // The link of the held object with this id, else the ring's own (the end).
    OrderLink* heldOrRing(unsigned int id) {
        LinkTable::iterator found = m_links.find(id);
        return found == m_links.end() ? &m_ring : &found->second;
    }

    // The object's link, or null when it is not in the map.
    OrderLink* memberLink(IObject* object) {
        if (!object->hasID())
            return nullptr;
        LinkTable::iterator found = m_links.find(object->getID());
        if (found != m_links.end())
            return found->second.object == object ? &found->second : nullptr;
        // Every held object has a link.
        if (find(object->getID()) == object)
            toolkitAssert("api/container", MISSING_LINK_LINE);
        return nullptr;
    }

    unsigned int idAfter(OrderLink* link) const {
        return link->next == &m_ring ? NO_OBJECT_ID : link->next->object->getID();
    }

    void emptyRing() {
        m_ring.next = &m_ring;
        m_ring.pprev = &m_ring.next;
        m_ring.index = NO_INDEX;
    }

    void linkBefore(OrderLink* link, OrderLink* other) {
        link->next = other;
        link->pprev = other->pprev;
        *other->pprev = link;
        other->pprev = &link->next;
    }

    void unlink(OrderLink* link) {
        *link->pprev = link->next;
        link->next->pprev = link->pprev;
    }

    // Takes the link out and puts it back before target.
    void relink(OrderLink* link, OrderLink* target) {
        invalidateFrom(link);
        unlink(link);
        linkBefore(link, target);
        invalidateFrom(target);
    }

    void invalidateFrom(OrderLink* link) {
        while (link != &m_ring && link->index != NO_INDEX) {
            link->index = NO_INDEX;
            link = link->next;
        }
    }

    void recount() {
        unsigned int index = 0;
        for (OrderLink* at = m_ring.next; at != &m_ring; at = at->next)
            at->index = index++;
    }

    void unlinkAndFree(unsigned int id) {
        LinkTable::iterator found = m_links.find(id);
        if (found == m_links.end())
            return;
        invalidateFrom(&found->second);
        unlink(&found->second);
        m_links.erase(found);
    }

    Reference<IObject> m_sentinel;
    OrderLink m_ring;
    LinkTable m_links;
};

OrderedMapIterator::OrderedMapIterator(OrderedObjectMap* map, IObject* sentinel)
    : m_hold(static_cast<ObjectMap*>(map)), m_map(map), m_sentinel(sentinel), m_current(sentinel) {}

IObject* OrderedMapIterator::next() {
    if (m_current)
        m_current = m_map->following(m_current);
    return m_current;
}

} // namespace

ObjectMap* createOrderedObjectMap(IObjectFactory* factory, unsigned int const* path,
                                  bool canAddRemove, bool movable, unsigned int policyMask) {
    return new OrderedObjectMap(factory, path, canAddRemove, movable, policyMask);
}

ObjectMap* createOrderedObjectMap(ObjectMaker maker, unsigned int const* path, bool canAddRemove,
                                  bool movable, unsigned int policyMask) {
    return createOrderedObjectMap(createFunctionObjectFactory(maker, NO_SELECTOR_KEY), path,
                                  canAddRemove, movable, policyMask);
}

ObjectMap* createOrderedObjectMap(ObjectMaker maker, kx::u32_id selector, unsigned int const* path,
                                  bool canAddRemove, bool movable, unsigned int policyMask) {
    return createOrderedObjectMap(createFunctionObjectFactory(maker, selector), path, canAddRemove,
                                  movable, policyMask);
}
