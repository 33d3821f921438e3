// The ordered object map: besides the id table it keeps every object in a
// ring in the device's order (each record names the one that follows it with
// STD_NEXTID), keeps that order in step with loads, notifications and moves,
// and answers positions from cached indices that are valid for a prefix of
// the order.
#include "base/keys.h"
#include "data/change_events.h"
#include "data/function_factory.h"
#include "data/login_info.h"
#include "data/object_map_impl.h"
#include "uik/invariant.h"
#include "data/error_text.h"

namespace {

unsigned int const NO_INDEX = 0xFFFFFFFFu;
unsigned int const MISSING_LINK_LINE = 2153;

// Where an object stands in the ring: the address of the field that points
// at it (the previous link's next, or the sentinel's), its successor, and its
// cached position.
struct OrderLink {
    IObject** pprev;
    IObject* next;
    unsigned int index;
};

// Closes the ring; never in the id table.
class Sentinel : public IObject {
public:
    IPacker* getPacker() override { return nullptr; }
};

OrderLink* linkOf(IObject* object) {
    return reinterpret_cast<OrderLink*>(object->getOrderWord());
}

// Whether the object is in the map: only then is its order word a link; an
// object the map made but has not added keeps its placement hint there.
bool isMember(ObjectMap* map, IObject* object) {
    return object->hasID() && map->find(object->getID()) == object;
}

OrderLink* requireLink(IObject* object) {
    OrderLink* link = linkOf(object);
    if (!link)
        toolkitAssert("api/container", MISSING_LINK_LINE);
    return link;
}

class OrderedObjectMap;

class OrderedMapIterator : public MapIterator {
public:
    OrderedMapIterator(ObjectMap* map, IObject* sentinel)
        : m_map(map), m_sentinel(sentinel), m_current(sentinel) {}
    IObject* next() override {
        if (!m_current)
            return nullptr;
        // An object taken out of the map meanwhile ends the walk.
        bool inRing = m_current == m_sentinel.get() || isMember(m_map, m_current);
        OrderLink* link = inRing ? linkOf(m_current) : nullptr;
        m_current = link ? link->next : nullptr;
        if (m_current == m_sentinel.get())
            m_current = nullptr;
        return m_current;
    }
    void reset() override { m_current = m_sentinel; }

private:
    Reference<ObjectMap> m_map;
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
        OrderLink* ring = new OrderLink;
        m_sentinel->setOrderWord(reinterpret_cast<uintptr_t>(ring));
        emptyRing();
        commands().entry(MAP_MOVEOBJ).set(kx::CMD_MOVEOBJ, movable);
        if (movable && (getLogin()->getPolicy() & m_policyMask) == m_policyMask)
            commands().entry(MAP_MOVEOBJ).allowed = true;
    }

    ~OrderedObjectMap() override {
        close();
        delete linkOf(m_sentinel);
        m_sentinel->setOrderWord(0);
    }

    bool isMoveEnabled() override { return commands().entry(MAP_MOVEOBJ).enabled; }
    bool canMove() override { return commands().entry(MAP_MOVEOBJ).allowed; }
    bool isOrdered() override { return true; }

    IObject* createObject(kx::message const& record, unsigned int id) override {
        IObject* object = ObjectMapImpl::createObject(record, id);
        if (object)
            object->setOrderWord(record.getU32(kx::STD_NEXTID, NO_OBJECT_ID));
        return object;
    }

    void setMoveCommand(unsigned int command, bool enabled) override {
        commands().entry(MAP_MOVEOBJ).set(command, enabled);
    }

    // The walk from an id follows ids, not this map's order.
    MapIterator* createIteratorFrom(unsigned int) override { return nullptr; }
    MapIterator* createIterator() override {
        return new OrderedMapIterator(static_cast<ObjectMap*>(this), m_sentinel);
    }

    void insert(unsigned int id, IObject* object) override {
        iterator taken = objects().find(id);
        if (taken != objects().end()) {
            if (taken->second.get() == object)
                return;
            unlinkAndFree(taken->second);
        }
        IObject* before = heldOrSentinel(object->getOrderWord());
        ObjectMapImpl::insert(id, object);
        OrderLink* link = new OrderLink{nullptr, nullptr, NO_INDEX};
        object->setOrderWord(reinterpret_cast<uintptr_t>(link));
        linkBefore(object, before);
    }

    bool placeBefore(IObject* object, unsigned int nextId) override {
        if (!memberLink(object) || nextID(object) == nextId)
            return false;
        IObject* target = heldOrSentinel(nextId);
        if (target == object)
            return false;
        invalidateFrom(object);
        unlink(object);
        linkBefore(object, target);
        invalidateFrom(target);
        return true;
    }

    bool placeAfter(IObject* object, unsigned int prevId) override {
        if (!memberLink(object))
            return false;
        IObject* prev = heldOrSentinel(prevId);
        IObject* target = requireLink(prev)->next;
        if (target == object || prev == object)
            return false;
        invalidateFrom(object);
        unlink(object);
        linkBefore(object, target);
        invalidateFrom(target);
        return true;
    }

    void save(kx::message& message, IObject* object) override {
        ObjectMapImpl::save(message, object);
        if (!object->hasID() && object->getOrderWord() != 0)
            message.setU32(kx::STD_NEXTID, (unsigned int)object->getOrderWord());
    }

    bool applyUpdate(kx::message const& record, bool bulk) override {
        if (!ObjectMapImpl::applyUpdate(record, bulk))
            return false;
        if (record.getU32(kx::STD_DEAD, 0) != 0)
            return true;
        unsigned int id = record.getU32(kx::STD_ID, NO_OBJECT_ID);
        IObject* object = id != NO_OBJECT_ID ? find(id) : nullptr;
        if (!object)
            return false;
        if (placeBefore(object, record.getU32(kx::STD_NEXTID, NO_OBJECT_ID)) && !bulk)
            fireMoved(object);
        return true;
    }

    unsigned int nextID(IObject* object) override {
        OrderLink* link = memberLink(object);
        if (!link || link->next == m_sentinel.get())
            return NO_OBJECT_ID;
        return link->next->getID();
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
        unlinkAndFree(position->second);
        ObjectMapImpl::eraseAt(position);
    }

    void eraseAll() override {
        for (iterator it = objects().begin(); it != objects().end(); ++it) {
            IObject* object = it->second;
            delete linkOf(object);
            object->setOrderWord(0);
        }
        emptyRing();
        ObjectMapImpl::eraseAll();
    }

    void getOrderedIDs(vector<unsigned int>& ids) override {
        for (IObject* at = requireLink(m_sentinel)->next; at != m_sentinel.get();
             at = requireLink(at)->next)
            ids.push_back(at->getID());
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
    IObject* heldOrSentinel(uintptr_t id) {
        if (id <= 0xFFFFFFFFu) {
            if (IObject* held = find((unsigned int)id))
                return held;
        }
        return m_sentinel;
    }

    // The object's link, or null when it is not in the map.
    OrderLink* memberLink(IObject* object) {
        return isMember(this, object) ? linkOf(object) : nullptr;
    }

    void emptyRing() {
        OrderLink* ring = linkOf(m_sentinel);
        ring->pprev = &ring->next;
        ring->next = m_sentinel;
        ring->index = NO_INDEX;
    }

    void linkBefore(IObject* object, IObject* other) {
        OrderLink* link = requireLink(object);
        OrderLink* otherLink = requireLink(other);
        link->next = other;
        link->pprev = otherLink->pprev;
        *otherLink->pprev = object;
        otherLink->pprev = &link->next;
    }

    void unlink(IObject* object) {
        OrderLink* link = requireLink(object);
        *link->pprev = link->next;
        requireLink(link->next)->pprev = link->pprev;
    }

    void invalidateFrom(IObject* object) {
        while (object != m_sentinel.get()) {
            OrderLink* link = requireLink(object);
            if (link->index == NO_INDEX)
                break;
            link->index = NO_INDEX;
            object = link->next;
        }
    }

    void recount() {
        unsigned int index = 0;
        for (IObject* at = requireLink(m_sentinel)->next; at != m_sentinel.get();) {
            OrderLink* link = requireLink(at);
            link->index = index++;
            at = link->next;
        }
    }

    void unlinkAndFree(IObject* object) {
        if (!linkOf(object))
            return;
        invalidateFrom(object);
        unlink(object);
        delete linkOf(object);
        object->setOrderWord(0);
    }

    Reference<IObject> m_sentinel;
};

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
