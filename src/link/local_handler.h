// In-process handlers: endpoints inside the program that answer requests the
// way the device does (the address book, its groups, the saved sessions,
// discovery, the updater), so that the same object maps and forms work on
// them. The base queues incoming requests and works them off in turns of a
// zero-delay timer, answers the standard table commands from an ordered
// object table with paged loads, and notifies its subscribers of changes.
#pragma once

#include "base/block_pool.h"
#include "base/message.h"
#include "base/reference.h"
#include "base/tree.h"
#include "base/vector.h"
#include "link/handler.h"
#include "uik/event.h"

class LocalHandler : public IHandlerHooks, public virtual IBase {
public:
    // Registers the endpoint under the fixed id at once; like every
    // endpoint at a fixed id it takes no message from the device.
    explicit LocalHandler(unsigned int id);
    ~LocalHandler() override;

    // Queues the message and arms a zero-delay timer for it.
    void receive(kx::message const& message) override;
    void onReply(unsigned int, kx::message const&) override {}

    // Answers one request by its command.
    virtual void dispatch(kx::message const& request);
    // One page of at most pageObjects objects (19 unless set) from
    // STD_GETALLID on.
    virtual kx::message getAll(kx::message const& request);
    void setPageObjects(unsigned int objects) { m_pageObjects = objects > 0 ? objects : 1; }
    virtual kx::message onAddObj(kx::message const& request);
    virtual kx::message onSetObj(kx::message const& request);
    virtual kx::message onRemoveObj(kx::message const& request);
    // Hidden objects are left out of loads.
    virtual bool isHidden(kx::message const& object);
    virtual kx::message onCommand(unsigned int command, kx::message const& request);
    virtual void onFirstSubscriber();
    virtual void onLastUnsubscribed();

    // Every command reported as allowed.
    kx::message getPolicies(kx::message const& request);
    // The object with the lowest id, or an empty message.
    kx::message get(kx::message const& request);
    kx::message subscribe(kx::message const& request);
    kx::message unsubscribe(kx::message const& request);
    // Sends the object to every subscriber.
    void notify(kx::message const& object);
    // Tells every subscriber to load again.
    void notifyChanged();
    // Stores the object under the next free id and notifies (unless told
    // not to: a caller storing many sends one notifyChanged after them).
    unsigned int addObject(kx::message& object, bool tell = true);
    void setObject(unsigned int id, kx::message& object, bool tell = true);
    bool removeObject(unsigned int id);
    // Empties the table without telling anyone (the caller sends one
    // notifyChanged when the table is whole again).
    void clearObjects() { m_objects.clear(); }
    // Another table takes this one's place: empties it and tells every
    // subscriber in one notice that each object left, so that nothing of
    // the old table stays in a copy while the new one loads. The ids given
    // next follow the largest that left: none names an object of both.
    void removeAllObjects();
    kx::message notImplemented(kx::message const& request);

    Handler* getHandler() { return m_handler; }
    unsigned int subscriberCount() const { return m_subscribers.size(); }
    // The table: a node a row, from the shared pool of small blocks.
    typedef map<unsigned int, kx::message, keyLess<unsigned int>, PooledNodes> ObjectTable;
    ObjectTable const& objects() const { return m_objects; }

private:
    void processNext(IBase* event);
    // A notify to every subscriber, with the records when there are any.
    void notifySubscribers(vector<vector<unsigned char>> const* records);

    Reference<Handler> m_handler;
    Reference<EventListener> m_queueListener;
    ObjectTable m_objects;
    unsigned int m_nextId;
    unsigned int m_pageObjects;
    vector<kx::message> m_queue;
    vector<vector<unsigned int>> m_subscribers;
};

// SYS_STATUS 2, the code, and the text when it is not empty.
kx::message errorMessage(unsigned int code, string const& text);
