// What an object map does for one object at a time: set, add and remove
// (every write tells its listener once; a refused write reloads the table
// and shows the device's error), single-object reads, lookups by id through
// the provider registry, and free default names.
#include "base/keys.h"
#include "base/stream.h"
#include "data/change_events.h"
#include "data/object_budget.h"
#include "data/object_map_impl.h"
#include "data/packer.h"
#include "data/placement_hint.h"
#include "data/error_text.h"

#include <stdio.h>

namespace {

unsigned int const LOOKUP_TIMEOUT_MS = 5000;
unsigned int const LONGEST_NEW_NAME = 19;

typedef void (ObjectMapImpl::*WriteReplyHandler)(IBase*, IObject*, EventListener*);

// The reply of one write or read: the object, the caller's listener, and
// the map while it lives.
class WriteBinding : public EventListener {
public:
    WriteBinding(ObjectMapImpl* map, WriteReplyHandler handler, IObject* object,
                 EventListener* done)
        : m_life(map->life()), m_map(map), m_handler(handler), m_object(object), m_done(done) {}
    void onEvent(IBase* event) override {
        if (m_life->alive())
            (m_map->*m_handler)(event, m_object, m_done);
    }

private:
    Reference<LifeToken> m_life;
    ObjectMapImpl* m_map;
    WriteReplyHandler m_handler;
    Reference<IObject> m_object;
    Reference<EventListener> m_done;
};

// The reply of one lookup: the id asked for and the consumer, answered once.
class LookupBinding : public EventListener {
public:
    LookupBinding(ObjectMapImpl* map, unsigned int id, IObjectConsumer* consumer)
        : m_life(map->life()), m_map(map), m_id(id), m_consumer(consumer) {}
    void onEvent(IBase* event) override {
        if (m_life->alive())
            m_map->onLookupReply(event, this);
        else
            answerNothing();
    }
    unsigned int id() const { return m_id; }
    IObjectConsumer* consumer() const { return m_consumer.get(); }
    void answerNothing() { m_consumer->consume(nullptr); }

private:
    Reference<LifeToken> m_life;
    ObjectMapImpl* m_map;
    unsigned int m_id;
    Reference<IObjectConsumer> m_consumer;
};

// The number after the prefix as atoi reads it: an optional sign, then
// digits up to the first other character (clamped instead of overflowing).
long long numberAfter(string const& text, unsigned int start) {
    unsigned int i = start;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value < 10000000000LL)
            value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

} // namespace

void ObjectMapImpl::sendWrite(unsigned int command, kx::message& request, IObject* object,
                              EventListener* done, WriteReplyHandler handler) {
    Reference<EventListener> binding(new WriteBinding(this, handler, object, done));
    m_endpoint->request(command, m_path.data(), request, binding, 0);
}

// --- commit: set or add ---

void ObjectMapImpl::commitObject(IObject* object, EventListener* done) {
    Reference<IObject> hold(object);
    Reference<EventListener> holdDone(done);
    kx::message request;
    addGetAllFields(request, 0);
    save(request, object);
    if (object->hasID()) {
        unsigned int command = m_commands.entry(MAP_SETOBJ).command;
        if (command == NO_COMMAND) {
            refuseWrite(done, object, "Couldn't change ", "this table cannot be changed");
            return;
        }
        request.setU32(kx::STD_ID, object->getID());
        sendWrite(command, request, object, done, &ObjectMapImpl::onSetReply);
        return;
    }
    unsigned int command = m_commands.entry(MAP_ADDOBJ).command;
    if (command == NO_COMMAND) {
        refuseWrite(done, object, "Couldn't add ", "this table takes no new objects");
        return;
    }
    map<IObject*, WaiterList>::iterator waiting = m_addWaiters.find(object);
    if (waiting != m_addWaiters.end()) {
        waiting->second.push_back(Reference<EventListener>(done));
        return;
    }
    m_addWaiters.insert(object, WaiterList());
    ++m_addsPending;
    sendWrite(command, request, object, done, &ObjectMapImpl::onAddReply);
}

void ObjectMapImpl::onSetReply(IBase* event, IObject* object, EventListener* done) {
    Reference<IBase> self(static_cast<ObjectMap*>(this));
    kx::message reply = asMessageEvent(event)->getMessage();
    if (isError(reply, nullptr, nullptr)) {
        load(0);
        showError("Couldn't change " + object->getName(), reply);
        tellResult(done, object, true, string());
        return;
    }
    tellResult(done, object, false, string());
    fireChanged(object, false);
    if (m_refetchOnChange)
        refresh(object, 0);
}

void ObjectMapImpl::onAddReply(IBase* event, IObject* object, EventListener* done) {
    Reference<IBase> self(static_cast<ObjectMap*>(this));
    kx::message reply = asMessageEvent(event)->getMessage();
    WaiterList waiters;
    map<IObject*, WaiterList>::iterator entry = m_addWaiters.find(object);
    if (entry != m_addWaiters.end()) {
        waiters.swap(entry->second);
        m_addWaiters.erase(entry);
    }
    if (isError(reply, nullptr, nullptr)) {
        load(0);
        showError("Couldn't add " + object->getName(), reply);
        tellResult(done, object, true, string());
        for (Reference<EventListener> const& waiter : waiters)
            tellResult(waiter, object, true,
                       "Couldn't change " + object->getName() + ": adding it failed");
        addDone(object);
        return;
    }
    unsigned int id = 0;
    if (!recordID(reply, &id)) {
        // The device took the object without naming it: the reload shows it,
        // and changes meant for the unnamed copy cannot be sent.
        load(0);
        tellResult(done, object, false, string());
        for (Reference<EventListener> const& waiter : waiters)
            refuseWrite(waiter, object, "Couldn't change ",
                        "the device did not name the new object");
        addDone(object);
        return;
    }
    iterator taken = m_objects.find(id);
    // The device's notice of the new object came first: it told the total
    // with the object counted.
    bool told = taken != m_objects.end();
    if (told && taken->get() != object) {
        Reference<IObject> other(*taken);
        eraseAt(taken);
        fireRemoved(other, id, false);
        other->setID(NO_OBJECT_ID);
    }
    if (!object->hasID()) {
        if (m_total != 0xFFFFFFFFu && !told)
            ++m_total;
        // Where the caller asked the device to put it (ordered maps), so the
        // ring agrees with the device; without such a place, the end.
        unsigned int hint = placementHint(object);
        unsigned int before = hint != 0 && hint != NO_OBJECT_ID && find(hint) ? hint : NO_OBJECT_ID;
        object->setID(id);
        insert(id, object);
        placeBefore(object, before);
        // Spent: the object has its place now.
        dropPlacementHint(object);
    }
    tellResult(done, object, false, string());
    fireAdded(object, false);
    if (m_refetchOnChange)
        refresh(object, 0);
    applyQueued(id);
    for (Reference<EventListener> const& waiter : waiters)
        commitObject(object, waiter);
    addDone(object);
}

void ObjectMapImpl::addDone(IObject*) {
    if (m_addsPending == 0 || --m_addsPending != 0)
        return;
    // Records never claimed by an add go.
    dropAllKeptAside();
    if (m_queueOverflowed) {
        m_queueOverflowed = false;
        if (m_status.empty())
            load(0);
    }
}

void ObjectMapImpl::applyQueued(unsigned int id) {
    // Taken out first: applying one tells listeners, who may end the adds.
    vector<kx::message> claimed;
    for (list<QueuedRecord>::iterator it = m_queued.begin(); it != m_queued.end();) {
        list<QueuedRecord>::iterator at = it;
        ++it;
        if (at->id != id)
            continue;
        claimed.push_back(kx::message(at->bytes));
        dropKeptAside(at);
    }
    for (kx::message const& record : claimed)
        applyNotified(record, false);
}

void ObjectMapImpl::keepAside(unsigned int id, vector<unsigned char> const& bytes) {
    unsigned long long most = (unsigned long long)MOST_RECORDS_KEPT_PER_ADD * m_addsPending;
    if (most == 0)
        return;
    while (m_queuedCount >= most) {
        dropKeptAside(m_queued.begin());
        m_queueOverflowed = true;
    }
    m_queued.push_back(QueuedRecord{id, bytes});
    unsigned long long taken = keptBytes(m_queued.back());
    m_queuedBytes += taken;
    takeObjectBytes(taken);
    ++m_queuedCount;
}

void ObjectMapImpl::dropKeptAside(list<QueuedRecord>::iterator at) {
    unsigned long long taken = keptBytes(*at);
    m_queued.erase(at);
    m_queuedBytes = taken < m_queuedBytes ? m_queuedBytes - taken : 0;
    giveObjectBytes(taken);
    --m_queuedCount;
}

void ObjectMapImpl::dropAllKeptAside() {
    while (!m_queued.empty())
        dropKeptAside(m_queued.begin());
}

unsigned long long ObjectMapImpl::keptBytes(QueuedRecord const& kept) {
    return sizeof(list_base::node) + sizeof(QueuedRecord) + kept.bytes.byteCapacity();
}

// --- remove ---

void ObjectMapImpl::remove(IObject* object, EventListener* done) {
    Reference<IObject> hold(object);
    Reference<EventListener> holdDone(done);
    if (!object->hasID()) {
        refuseWrite(done, object, "Couldn't remove ", "it is not on the device");
        return;
    }
    unsigned int command = m_commands.entry(MAP_REMOVEOBJ).command;
    if (command == NO_COMMAND) {
        refuseWrite(done, object, "Couldn't remove ", "this table does not remove objects");
        return;
    }
    kx::message request;
    addGetAllFields(request, 0);
    request.setU32(kx::STD_ID, object->getID());
    sendWrite(command, request, object, done, &ObjectMapImpl::onRemoveReply);
}

void ObjectMapImpl::onRemoveReply(IBase* event, IObject* object, EventListener* done) {
    Reference<IBase> self(static_cast<ObjectMap*>(this));
    kx::message reply = asMessageEvent(event)->getMessage();
    unsigned int code = 0;
    if (isError(reply, &code, nullptr)) {
        if (code == kx::ERROR_UNKNOWNID) {
            // Already gone on the device: what the user asked for holds. The
            // reload takes it out of the table even when no notice comes.
            load(0);
            tellResult(done, object, false, string());
            return;
        }
        load(0);
        showError("Couldn't remove " + object->getName(), reply);
        tellResult(done, object, true, string());
        return;
    }
    if (!object->hasID()) {
        tellResult(done, object, false, string());
        return;
    }
    if (m_total != 0xFFFFFFFFu && m_total != 0)
        --m_total;
    unsigned int id = object->getID();
    erase(id, object);
    tellResult(done, object, false, string());
    fireRemoved(object, id, false);
    object->setID(NO_OBJECT_ID);
}

// A plain map has no order to change.
void ObjectMapImpl::move(IObject* object, unsigned int, EventListener* done) {
    Reference<IObject> hold(object);
    refuseWrite(done, object, "Couldn't move ", "this table keeps no order");
}

void ObjectMapImpl::refuseWrite(EventListener* done, IObject* object, char const* title,
                                char const* reason) {
    string caption = title + object->getName();
    showError(caption, string(reason));
    tellResult(done, object, true, caption + ": " + reason);
}

// --- single-object reads ---

void ObjectMapImpl::refresh(IObject* object, unsigned int filter) {
    if (object->getOwner() != static_cast<IObjectOwner*>(this) || !object->hasID())
        return;
    kx::message request;
    addGetAllFields(request, filter | m_defaultFilter);
    request.setU32(kx::STD_ID, object->getID());
    sendWrite(m_commands.entry(MAP_GETOBJ).command, request, object, nullptr,
              &ObjectMapImpl::onFetchReply);
}

void ObjectMapImpl::onFetchReply(IBase* event, IObject* object, EventListener*) {
    Reference<IBase> self(static_cast<ObjectMap*>(this));
    map<IObject*, WatchEntry>::iterator watched = m_watched.find(object);
    if (watched != m_watched.end())
        watched->second.fetching = false;
    kx::message reply = asMessageEvent(event)->getMessage();
    unsigned int code = 0;
    if (isError(reply, &code, nullptr)) {
        if (code == kx::ERROR_UNKNOWNID && object->hasID()) {
            unsigned int id = object->getID();
            erase(id, object);
            fireRemoved(object, id, false);
            object->setID(NO_OBJECT_ID);
        }
        return;
    }
    // An object dropped meanwhile is no longer the map's to announce.
    if (!object->hasID())
        return;
    if (IObject* replaced = replaceKind(object, reply)) {
        if (overBudget())
            failLoadForMemory();
        else
            fireChanged(replaced, false);
        return;
    }
    loadHeld(object, reply);
    if (overBudget())
        failLoadForMemory();
    else
        fireChanged(object, false);
}

void ObjectMapImpl::provide(string const&, unsigned int id, IObjectConsumer* consumer) {
    Reference<IObjectConsumer> hold(consumer);
    // A closed table asks the device nothing more: nothing can be found.
    if (m_closed) {
        consumer->consume(nullptr);
        return;
    }
    applyLoginPolicy();
    if (IObject* held = find(id)) {
        consumer->consume(held);
        return;
    }
    kx::message request;
    addGetAllFields(request, 0);
    request.setU32(kx::STD_ID, id);
    Reference<EventListener> binding(new LookupBinding(this, id, consumer));
    m_lookups.push_back(binding);
    m_endpoint->request(m_commands.entry(MAP_GETOBJ).command, m_path.data(), request, binding,
                        LOOKUP_TIMEOUT_MS);
}

void ObjectMapImpl::answerPendingLookups() {
    // Taken out first: a consumer may look up again meanwhile.
    vector<Reference<EventListener>> pending;
    pending.swap(m_lookups);
    for (Reference<EventListener> const& binding : pending) {
        m_endpoint->cancelRequest(binding);
        static_cast<LookupBinding*>(binding.get())->answerNothing();
    }
}

void ObjectMapImpl::onLookupReply(IBase* event, EventListener* binding) {
    // A new object counts against the limit only once the notice or load
    // batch being taken has made its room.
    if (takingMessage()) {
        hold(HELD_LOOKUP_REPLY, event, binding);
        return;
    }
    Reference<IBase> self(static_cast<ObjectMap*>(this));
    Reference<EventListener> holdBinding(binding);
    // Answered already when the table closed.
    if (!takeWaiting(m_lookups, binding))
        return;
    unsigned int id = static_cast<LookupBinding*>(binding)->id();
    IObjectConsumer* consumer = static_cast<LookupBinding*>(binding)->consumer();
    kx::message reply = asMessageEvent(event)->getMessage();
    if (isError(reply, nullptr, nullptr)) {
        consumer->consume(nullptr);
        return;
    }
    // The answer is the object asked for: a device does not choose the ids
    // its table is filled under this way.
    if (reply.getU32(kx::STD_ID, id) != id) {
        logStream << "WARNING: a lookup of " << id << " was answered with another object" << endl;
        consumer->consume(nullptr);
        return;
    }
    reply.setU32(kx::STD_ID, id);
    // A new object counts against the table's limit and the memory budget
    // as one a notice makes.
    if (!find(id) && (!roomForNew(id) || overBudget())) {
        consumer->consume(nullptr);
        return;
    }
    unsigned int madeId = 0;
    bool created = false;
    Reference<IObject> object(upsert(reply, &madeId, &created));
    if (object && overBudget()) {
        failLoadForMemory();
        object = nullptr;
    } else if (object) {
        if (created)
            fireAdded(object, false);
        else
            fireChanged(object, false);
    }
    consumer->consume(object.get());
    open(true);
}

// --- default names ---

string ObjectMapImpl::newName(string const& prefix) {
    tree<long long> used;
    for (iterator it = m_objects.begin(); it != m_objects.end(); ++it) {
        string text = (*it)->toString();
        if (text.size() < prefix.size() || text.substr(0, prefix.size()) != prefix)
            continue;
        long long n = numberAfter(text, prefix.size());
        if (n != 0)
            used.insertUnique(n);
    }
    unsigned long long n = 1;
    for (tree<long long>::iterator it = used.begin(); it != used.end(); ++it) {
        if (*it > (long long)n)
            break;
        if (*it == (long long)n)
            ++n;
    }
    char buffer[LONGEST_NEW_NAME + 1];
    snprintf(buffer, sizeof buffer, "%s%u", prefix.c_str(), (unsigned int)n);
    return string(buffer);
}
