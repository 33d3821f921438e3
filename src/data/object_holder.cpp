// The object holder (see object_holder.h): reads and writes, the
// subscription's notices, the polling timer that runs only while somebody
// watches, the login's and the device's permissions, and the registries.
#include "data/object_holder.h"

#include "base/keys.h"
#include "base/list.h"
#include "data/change_events.h"
#include "data/command_table.h"
#include "data/connection_watch.h"
#include "data/login_info.h"
#include "data/map_registry.h"
#include "data/model_name.h"
#include "data/packer.h"
#include "data/reply_binding.h"
#include "link/handler.h"
#include "uik/provider.h"
#include "uik/timer.h"
#include "data/error_text.h"

namespace {

// Positions of the holder's two commands in its table.
unsigned int const HOLDER_GET = 1;
unsigned int const HOLDER_SET = 2;
// As the key, no selector is sent; as the value, the selector is not yet known, so reads are
// skipped and writes are refused.
unsigned int const NO_SELECTOR = 0xFFFFFFFFu;
// Always part of the filter of a timer-driven read that has one.
unsigned int const POLL_FILTER_BITS = 5;
// Bits of the login policy that grant the get and the set entries; they only ever set allowed,
// never clear it.
unsigned int const POLICY_READ = 0x40;
unsigned int const POLICY_WRITE = 0x80;
char const* const CANNOT_WRITE = ": cannot write this object";

// Holds one object for a path: reads it with the get command and writes it with the set command.
// With interval 0 open() subscribes to notices; otherwise a timer reads while listeners watch. It
// registers as provider and, unless unshared, in the holder registry.
class ObjectHolder : public IObjectHolder, public IObjectProvider {
public:
    typedef ReplyBinding<ObjectHolder> SetBinding;

    ObjectHolder(IObject* object, unsigned int const* path, bool unshared);
    ~ObjectHolder() override;

    void* cast(unsigned int id) override {
        return id == OBJECT_HOLDER_ID ? static_cast<IObjectHolder*>(this) : nullptr;
    }

    // --- IObjectOwner ---
    void addListener(IObject* object, EventListener* listener) override;
    void removeListener(IObject* object, EventListener* listener) override;
    void commit(IObject* object, EventListener* done) override;
    void refresh(IObject* object, unsigned int filter) override;
    // True once the device's policies for the commands have arrived through fetchPolicies.
    bool isReady() override { return m_commands.isReceived(); }
    // Tells whether the set is allowed; commit checks enabled instead.
    bool canChange() override { return m_commands.entry(HOLDER_SET).allowed; }
    string getProviderName() override { return m_providerName; }
    void changed(IObject* object) override;

    // --- IObjectHolder ---
    void close() override;
    void setSelector(unsigned int key, unsigned int value) override;
    unsigned int getSelector() override { return m_selectorValue; }
    void setRefresh(unsigned int interval, unsigned int filter) override;
    IObject* getObject() override;
    void setGetCommand(unsigned int command, bool enabled) override;
    void setSetCommand(unsigned int command, bool enabled) override;
    void addReadyListener(EventListener* listener) override { m_commands.addListener(listener); }
    void removeReadyListener(EventListener* listener) override;
    bool isGetEnabled() override { return m_commands.entry(HOLDER_GET).enabled; }
    bool isSetEnabled() override { return m_commands.entry(HOLDER_SET).enabled; }
    bool open() override;
    bool unsubscribe() override;
    void refresh(unsigned int filter) override;
    void commit(EventListener* done) override;

    // --- IObjectProvider ---
    void provide(string const& key, unsigned int flags, IObjectConsumer* consumer) override;

private:
    IBase* self() { return static_cast<IObjectHolder*>(this); }
    // False when a selector key is set but its value is not yet known.
    bool addSelector(kx::message& message);
    void onGetReply(IBase* event);
    void onSetReply(IBase* event, SetBinding* binding);
    void onNotify(IBase* event);
    void onConnectionLost(IBase* event);
    void notifyChanged();
    void applyLoginPolicy();
    void startTimer();
    void stopTimer();
    void onRefreshTimer(IBase* event);
    void updateWatch();

    Reference<IObject> m_object;
    CommandTable7 m_commands;
    // The holder's own copy: the caller's may end first, and the registry
    // keeps a pointer into it until the holder closes.
    vector<unsigned int> m_path;
    // The first listener added starts the polling timer; removing the last one stops it.
    list<Reference<EventListener>> m_objectListeners;
    // A handler of the holder's own, not the global one; close() closes it.
    Reference<Handler> m_endpoint;
    // Set from open() until unsubscribe(); while set, open() returns false.
    Reference<EventListener> m_subscription;
    unsigned int m_selectorKey;
    unsigned int m_selectorValue;
    // 0: the holder subscribes for notices on open; otherwise the period of the timer's reads.
    unsigned int m_interval;
    unsigned int m_filter;
    Reference<EventListener> m_timer;
    // Lets a timer tick skip its read while a get is still waiting.
    bool m_getPending;
    bool m_policyChecked;
    bool m_closed;
    bool m_unshared;
    // Gets and sets whose replies have not come.
    unsigned int m_getsOut;
    // The first gets out that were sent before the object was changed here
    // (a context menu's links): their replies are older than the object and
    // are dropped. A reply's own load (nested objects) changes nothing here.
    unsigned int m_staleGets;
    // True while a reply is loaded, so a changed() the load causes does not mark the gets still
    // out as stale.
    bool m_loading;
    vector<Reference<SetBinding>> m_setsOut;
    string m_providerName;
    Reference<LifeToken> m_life;
    // One listener shared by every get, so replies are counted rather than matched to requests.
    Reference<EventListener> m_getReply;
    ConnectionWatch m_watch;
};

// Clears the object's id and makes its own endpoint and default commands; nothing is sent until
// open() or refresh().
ObjectHolder::ObjectHolder(IObject* object, unsigned int const* path, bool unshared)
    : m_object(object), m_path(pathCopy(path)), m_selectorKey(NO_SELECTOR),
      m_selectorValue(NO_SELECTOR), m_interval(0), m_filter(0), m_getPending(false),
      m_policyChecked(false), m_closed(false), m_unshared(unshared), m_getsOut(0), m_staleGets(0),
      m_loading(false), m_providerName(modelProviderName(path, HOLDER_MARKER)),
      m_life(new LifeToken()),
      m_getReply(createGuardedListener(m_life.get(), this, &ObjectHolder::onGetReply)),
      m_watch(createGuardedListener(m_life.get(), this, &ObjectHolder::onConnectionLost)) {
    object->setOwner(this);
    object->setID(NO_OBJECT_ID);
    m_endpoint = createHandler(nullptr, NO_HANDLER_ID);
    m_commands.entry(HOLDER_GET).set(kx::CMD_GET, true);
    m_commands.entry(HOLDER_SET).set(kx::CMD_SET, true);
    registerProvider(m_providerName, this);
    if (!unshared)
        holderRegistry().add(static_cast<IObjectHolder*>(this), m_path.data());
}

// close() is a no-op when already closed; the token is ended after it, so the callbacks close()
// triggers still run.
ObjectHolder::~ObjectHolder() {
    close();
    m_life->end();
}

// --- IObjectOwner ---

void ObjectHolder::addListener(IObject* object, EventListener* listener) {
    if (!object || object != m_object.get())
        return;
    m_objectListeners.push_back(Reference<EventListener>(listener));
    // Polling starts with the first listener; adding the same listener twice counts twice.
    if (m_objectListeners.size() == 1)
        startTimer();
}

void ObjectHolder::removeListener(IObject* object, EventListener* listener) {
    if (!object || object != m_object.get())
        return;
    eraseListener(m_objectListeners, listener);
    // Stops the timer; a subscription, if any, stays.
    if (m_objectListeners.empty())
        stopTimer();
}

void ObjectHolder::commit(IObject* object, EventListener* done) {
    Reference<EventListener> hold(done);
    // The hold takes a reference to done even when the object is not the held one and commit(done)
    // is never called.
    if (object && object == m_object.get())
        commit(done);
}

void ObjectHolder::refresh(IObject* object, unsigned int filter) {
    if (object && object == m_object.get())
        refresh(filter);
}

void ObjectHolder::changed(IObject* object) {
    if (!object || object != m_object.get())
        return;
    // Example: two gets out when the user edits the object gives m_staleGets 2, so the next two
    // replies are dropped instead of overwriting the edit.
    if (!m_loading)
        m_staleGets = m_getsOut;
    notifyChanged();
}

// --- configuration ---

void ObjectHolder::setSelector(unsigned int key, unsigned int value) {
    m_selectorKey = key;
    m_selectorValue = value;
}

// A running timer is stopped and restarted with the new values only if listeners watch; a
// subscription is neither made nor dropped here.
void ObjectHolder::setRefresh(unsigned int interval, unsigned int filter) {
    stopTimer();
    m_interval = interval;
    m_filter = filter;
    if (!m_objectListeners.empty())
        startTimer();
}

// The first call applies the login policy; after close() this returns null.
IObject* ObjectHolder::getObject() {
    if (!m_policyChecked)
        applyLoginPolicy();
    return m_object;
}

void ObjectHolder::setGetCommand(unsigned int command, bool enabled) {
    m_commands.entry(HOLDER_GET).set(command, enabled);
}

void ObjectHolder::setSetCommand(unsigned int command, bool enabled) {
    m_commands.entry(HOLDER_SET).set(command, enabled);
}

void ObjectHolder::removeReadyListener(EventListener* listener) {
    m_commands.removeListener(listener);
}

void ObjectHolder::applyLoginPolicy() {
    unsigned int bits = getLogin()->getPolicy();
    if (bits & POLICY_READ)
        m_commands.entry(HOLDER_GET).allowed = true;
    if (bits & POLICY_WRITE)
        m_commands.entry(HOLDER_SET).allowed = true;
    m_policyChecked = true;
}

// --- opening ---

bool ObjectHolder::open() {
    // Applied even when the holder then refuses to open.
    applyLoginPolicy();
    if (m_subscription || m_closed)
        return false;
    m_subscription = createGuardedListener(m_life.get(), this, &ObjectHolder::onNotify);
    // With a non-zero interval no subscription is made: the timer that listeners start keeps the
    // object current.
    if (m_interval == 0) {
        kx::message request;
        if (!m_endpoint->subscribe(m_subscription, m_path.data(), request))
            return false;
    }
    // The device's permissions are asked for, then a full read goes out.
    m_commands.fetchPolicies(m_path.data());
    refresh(0);
    return true;
}

bool ObjectHolder::unsubscribe() {
    if (!m_subscription)
        return false;
    bool result = true;
    // Whether the holder subscribed is decided by the endpoint, not by the
    // interval, which may have changed since it was opened.
    if (m_endpoint->isSubscribed()) {
        kx::message request;
        result = m_endpoint->unsubscribe(m_subscription, m_path.data(), request);
    }
    m_subscription = nullptr;
    return result;
}

void ObjectHolder::close() {
    if (m_closed)
        return;
    m_closed = true;
    // The name is taken before the object is let go, for the failure texts below.
    string name = m_object ? m_object->getName() : string();
    stopTimer();
    if (m_object)
        m_object->setOwner(nullptr);
    m_object = nullptr;
    unsubscribe();
    m_endpoint->close();
    unregisterProvider(m_providerName, this);
    if (!m_unshared)
        holderRegistry().remove(static_cast<IObjectHolder*>(this), m_path.data());
    // Nothing waits on a closed holder: the writes still out fail now.
    m_watch.disarm();
    // Swapped out so m_setsOut is already empty while the listeners run; each hears failure with a
    // null object.
    vector<Reference<SetBinding>> sets;
    sets.swap(m_setsOut);
    for (Reference<SetBinding> const& binding : sets)
        tellResult(binding->done(), m_object, true,
                   "Couldn't change " + name + ": closed before the reply");
}

// --- reads ---

bool ObjectHolder::addSelector(kx::message& message) {
    // A set key with an unknown value makes refresh skip silently and commit refuse.
    if (m_selectorKey == NO_SELECTOR)
        return true;
    if (m_selectorValue == NO_SELECTOR)
        return false;
    message.setU32(kx::u32_id(m_selectorKey), m_selectorValue);
    return true;
}

void ObjectHolder::refresh(unsigned int filter) {
    CommandEntry const& get = m_commands.entry(HOLDER_GET);
    // No read without a get command or after close().
    if (get.command == NO_COMMAND || m_closed)
        return;
    kx::message request;
    if (!addSelector(request))
        return;
    m_getPending = true;
    // Filter 0 is a full read: no STD_REFRESHFILTER goes out.
    if (filter != 0)
        request.setU32(kx::STD_REFRESHFILTER, filter);
    // Counted before the request so updateWatch arms the watch for it.
    ++m_getsOut;
    updateWatch();
    m_endpoint->request(get.command, m_path.data(), request, m_getReply, 0);
}

void ObjectHolder::onGetReply(IBase* event) {
    Reference<IBase> hold(self());
    m_getPending = false;
    // Every reply counts down, stale and failed ones too.
    if (m_getsOut > 0)
        --m_getsOut;
    updateWatch();
    if (m_staleGets > 0) {
        --m_staleGets;
        return;
    }
    kx::message reply = asMessageEvent(event)->getMessage();
    // A failed read is dropped quietly; after close() there is no object to load.
    if (isError(reply, nullptr, nullptr) || !m_object)
        return;
    if (IPacker* packer = m_object->getPacker()) {
        m_loading = true;
        packer->load(reply, m_object);
        m_loading = false;
    }
    notifyChanged();
}

// --- writes ---

void ObjectHolder::commit(EventListener* done) {
    Reference<EventListener> hold(done);
    // After close() the object is gone: done hears failure at once.
    if (!m_object) {
        tellResult(done, m_object, true, "Couldn't change: the object was let go");
        return;
    }
    string refused = "Couldn't change " + m_object->getName() + CANNOT_WRITE;
    // Checks enabled; the login or device permission (allowed) is not consulted here.
    if (!m_commands.entry(HOLDER_SET).enabled) {
        tellResult(done, m_object, true, refused);
        return;
    }
    kx::message request;
    if (!addSelector(request)) {
        tellResult(done, m_object, true, refused);
        return;
    }
    if (IPacker* packer = m_object->getPacker())
        packer->save(request, m_object);
    Reference<SetBinding> binding(
        new SetBinding(m_life.get(), this, &ObjectHolder::onSetReply, done));
    m_setsOut.push_back(binding);
    updateWatch();
    m_endpoint->request(m_commands.entry(HOLDER_SET).command, m_path.data(), request, binding, 0);
}

// A binding no longer queued was already failed by close() or a lost connection: its reply is
// dropped.
void ObjectHolder::onSetReply(IBase* event, SetBinding* binding) {
    Reference<IBase> hold(self());
    Reference<SetBinding> keep(binding);
    if (!takeWaiting(m_setsOut, binding))
        return;
    updateWatch();
    kx::message reply = asMessageEvent(event)->getMessage();
    if (!isError(reply, nullptr, nullptr)) {
        // done hears success before the object's listeners are told.
        tellResult(binding->done(), m_object, false, string());
        notifyChanged();
        return;
    }
    // A failed write rereads the object, so the form shows the device's values again; done gets
    // empty text, since the error box already showed the reply.
    refresh(0);
    string name = m_object ? m_object->getName() : string();
    showError("Couldn't change " + name, reply);
    tellResult(binding->done(), m_object, true, string());
}

// --- notices and the connection ---

void ObjectHolder::onNotify(IBase* event) {
    Reference<IBase> hold(self());
    kx::message message = asMessageEvent(event)->getMessage();
    // Records with an STD_ID are other objects; only the first record without one is loaded into
    // the held object.
    vector<vector<unsigned char>> const& records = message.getMessageArrayRef(kx::STD_OBJS);
    for (vector<unsigned char> const& bytes : records) {
        kx::message record(bytes);
        if (record.getU32(kx::STD_ID, NO_OBJECT_ID) != NO_OBJECT_ID)
            continue;
        if (!m_object)
            return;
        if (IPacker* packer = m_object->getPacker()) {
            m_loading = true;
            packer->load(record, m_object);
            m_loading = false;
        }
        notifyChanged();
        return;
    }
    // A notice with no such record triggers a full read instead.
    refresh(0);
}

void ObjectHolder::onConnectionLost(IBase*) {
    Reference<IBase> hold(self());
    // One cancelRequest for each get out, since all gets share the m_getReply listener.
    for (unsigned int i = 0; i < m_getsOut; ++i)
        m_endpoint->cancelRequest(m_getReply);
    m_getsOut = 0;
    m_staleGets = 0;
    m_getPending = false;
    failWaiting(m_setsOut, m_endpoint, m_object, CONNECTION_LOST_TEXT);
}

void ObjectHolder::updateWatch() {
    if (m_getsOut > 0 || !m_setsOut.empty())
        m_watch.arm();
    else
        m_watch.disarm();
}

void ObjectHolder::notifyChanged() {
    tellChanged(m_objectListeners, self());
}

// --- polling ---

void ObjectHolder::startTimer() {
    // With interval 0 the holder relies on its subscription: no timer.
    if (m_interval == 0)
        return;
    // A fresh listener for each start; stopTimer drops it, so a stopped timer's listener is not
    // reused.
    m_timer = createGuardedListener(m_life.get(), this, &ObjectHolder::onRefreshTimer);
    addTimer(m_interval, m_timer, nullptr, false);
}

void ObjectHolder::stopTimer() {
    if (!m_timer)
        return;
    removeTimer(m_timer, nullptr);
    m_timer = nullptr;
}

void ObjectHolder::onRefreshTimer(IBase*) {
    Reference<IBase> hold(self());
    // Skips the read while a get still waits, so a slow device does not pile up requests; a
    // non-zero filter always carries POLL_FILTER_BITS too.
    if (!m_getPending)
        refresh(m_filter != 0 ? m_filter | POLL_FILTER_BITS : 0);
    // Re-armed on each tick as long as m_timer is set; stopTimer clears it.
    if (m_timer)
        addTimer(m_interval, m_timer, nullptr, false);
}

// --- the provider ---

void ObjectHolder::provide(string const&, unsigned int, IObjectConsumer* consumer) {
    Reference<IBase> hold(self());
    // Opening again is refused harmlessly; the consumer gets the object, which is null after
    // close().
    open();
    consumer->consume(m_object.get());
}

} // namespace

IObjectHolder* createObjectHolder(IObject* object, unsigned int const* path, bool unshared) {
    return new ObjectHolder(object, path, unshared);
}
