// The object query (see object_query.h): list and run mode, the results
// observed after the map has applied them (status record, finish, trimming
// to the limit), and the cancel that closes a run.
#include "data/object_query.h"

#include "base/keys.h"
#include "base/list.h"
#include "data/change_events.h"
#include "data/command_table.h"
#include "data/model_name.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "data/reply_binding.h"
#include "data/run_state.h"
#include "link/handler.h"
#include "link/looper.h"
#include "data/error_text.h"

namespace {

// Slot of the start command in m_commands; start() reads its command, and setStartCommand fills
// it.
unsigned int const QUERY_START = 0;
// Slot of the cancel command in m_commands; cancel() sends it only when this entry is enabled.
unsigned int const QUERY_CANCEL = 2;
unsigned int const DEFAULT_INTERVAL_MS = 1000;
// Marks m_id as holding no run, in which case cancel() sends no cancel command.
unsigned int const NO_RUN = 0xFFFFFFFFu;
// Text the done of a still-waiting start hears when the run is cancelled or the query is
// destroyed.
char const* const START_CANCELLED = "Couldn't start: the query was cancelled";

// The request's fields, merged into every CMD_GETALL of a listing query; it
// matches every object.
class RequestScope : public ScopeField {
public:
    // Keeps the packed request so apply() can merge its fields into each listing request;
    // matches() returns true, so no object is ever left out of scope.
    explicit RequestScope(kx::message const& request)
        : ScopeField(0xFFFFFFFFu, 0xFFFFFFFFu), m_request(request) {}
    void apply(kx::message& message) const override { message.merge(m_request); }
    bool matches(kx::message const&) const override { return true; }

private:
    kx::message m_request;
};

typedef list<Reference<EventListener>> ListenerList;

// Owns a request object, an optional status object and a read-only result map, and becomes the
// owner of the first two so that their listeners and change notices come here.
class ObjectQuery : public IObjectQuery {
public:
    typedef ReplyBinding<ObjectQuery> StartBinding;

    ObjectQuery(IObject* request, IObjectFactory* factory, IObject* status,
                unsigned int const* path, bool ordered, unsigned int limit);
    ~ObjectQuery() override;

    void* cast(unsigned int id) override {
        return id == OBJECT_QUERY_ID ? static_cast<IObjectQuery*>(this) : nullptr;
    }

    // --- IObjectOwner ---
    void addListener(IObject* object, EventListener* listener) override;
    void removeListener(IObject* object, EventListener* listener) override;
    // The request and status are never written anywhere, and the listener passed in is not told.
    void commit(IObject*, EventListener*) override {}
    void refresh(IObject* object, unsigned int filter) override;
    bool isReady() override { return true; }
    bool canChange() override { return true; }
    string getProviderName() override { return modelProviderName(m_path, QUERY_MARKER); }
    void changed(IObject* object) override;

    // --- IObjectQuery ---
    void setRefresh(unsigned int interval, unsigned int filter) override {
        m_interval = interval;
        m_filter = filter;
    }
    void setStateListener(EventListener* listener) override { m_run.setListener(listener); }
    void clearStateListener() override { m_run.clearListener(); }
    bool isRunning() override { return m_run.running(); }
    IObject* getRequest() override { return m_request; }
    ObjectMap* getResults() override { return m_results; }
    IObject* getStatus() override { return m_status; }
    void setStartCommand(unsigned int command, bool enabled) override {
        m_commands.entry(QUERY_START).set(command, enabled);
    }
    void setCancelCommand(unsigned int command, bool enabled) override {
        m_commands.entry(QUERY_CANCEL).set(command, enabled);
    }
    void setGetAllCommand(unsigned int command, bool enabled) override;
    void start(EventListener* done) override;
    void cancel(EventListener* done) override;
    void addResultListener(EventListener* listener) override;
    void removeResultListener(EventListener* listener) override;

private:
    // Picks one IBase through IObjectQuery for the Reference holds that keep this query alive
    // while listeners run.
    IBase* self() { return static_cast<IObjectQuery*>(this); }
    ListenerList* listenersOf(IObject* object);
    void onStartReply(IBase* event, StartBinding* binding);
    void onResults(IBase* event);
    void trimToLimit();
    // Withdraws a start still waiting; its done hears the text.
    void withdrawStart(char const* text);
    void onConnectionLost(IBase* event);

    // Indexed by QUERY_START and QUERY_CANCEL.
    CommandTable3 m_commands;
    Reference<IObject> m_request;
    Reference<IObject> m_status;
    Reference<ObjectMap> m_results;
    unsigned int m_limit;
    // Only the pointer is kept, so the caller's array has to stay valid for the life of the query.
    unsigned int const* m_path;
    // Refresh interval in ms, 1000 by default; in listing mode 0 means one load with no running
    // state.
    unsigned int m_interval;
    unsigned int m_filter;
    ListenerList m_statusListeners;
    ListenerList m_requestListeners;
    // Run id taken from the request's STD_ID, then from the start reply; NO_RUN when there is
    // none.
    unsigned int m_id;
    // Shared with the guarded listeners and the start binding; the destructor ends it before doing
    // anything else.
    Reference<LifeToken> m_life;
    // The start request still waiting for its reply, or null; onStartReply ignores any binding
    // that is not this one.
    Reference<StartBinding> m_starting;
    RunState m_run;
};

ObjectQuery::ObjectQuery(IObject* request, IObjectFactory* factory, IObject* status,
                         unsigned int const* path, bool ordered, unsigned int limit)
    : m_request(request), m_status(status), m_limit(limit), m_path(path),
      m_interval(DEFAULT_INTERVAL_MS), m_filter(0), m_id(NO_RUN), m_life(new LifeToken()),
      m_run(createGuardedListener(m_life.get(), this, &ObjectQuery::onConnectionLost)) {
    m_results = ordered ? createOrderedObjectMap(factory, path, false, false, 0)
                        : createObjectMap(factory, path, false, 0);
    m_results->setReadOnly(true);
    m_results->setReplyObserver(createGuardedListener(m_life.get(), this, &ObjectQuery::onResults));
    // Makes listenersOf, changed and commit for these objects go through this query.
    request->setOwner(this);
    if (status)
        status->setOwner(this);
}

// Ends the life token first, then fails a waiting start, detaches the observer and gives up
// ownership only of objects still owned by this query.
ObjectQuery::~ObjectQuery() {
    m_life->end();
    withdrawStart(START_CANCELLED);
    m_results->setReplyObserver(nullptr);
    m_results = nullptr;
    if (m_request->getOwner() == this)
        m_request->setOwner(nullptr);
    if (m_status && m_status->getOwner() == this)
        m_status->setOwner(nullptr);
}

// --- IObjectOwner ---

ListenerList* ObjectQuery::listenersOf(IObject* object) {
    // Returns null for any object other than the request and the status, so adding, removing and
    // change notices for such objects do nothing.
    if (!object)
        return nullptr;
    if (object == m_status.get())
        return &m_statusListeners;
    if (object == m_request.get())
        return &m_requestListeners;
    return nullptr;
}

void ObjectQuery::addListener(IObject* object, EventListener* listener) {
    if (ListenerList* listeners = listenersOf(object))
        listeners->push_back(Reference<EventListener>(listener));
}

void ObjectQuery::removeListener(IObject* object, EventListener* listener) {
    if (ListenerList* listeners = listenersOf(object))
        eraseListener(*listeners, listener);
}

void ObjectQuery::refresh(IObject* object, unsigned int filter) {
    m_results->refresh(object, filter);
}

void ObjectQuery::changed(IObject* object) {
    if (ListenerList* listeners = listenersOf(object))
        tellChanged(*listeners, self());
}

// --- IObjectQuery ---

void ObjectQuery::setGetAllCommand(unsigned int command, bool enabled) {
    m_results->setGetAllCommand(command, enabled);
}

void ObjectQuery::addResultListener(EventListener* listener) {
    m_results->addListener(listener);
}

void ObjectQuery::removeResultListener(EventListener* listener) {
    m_results->removeListener(listener);
}

void ObjectQuery::start(EventListener* done) {
    Reference<IBase> hold(self());
    Reference<EventListener> holdDone(done);
    // Ends any earlier run, which may send its cancel command, and empties the results before the
    // new run begins.
    cancel(nullptr);
    m_results->clear();
    kx::message request;
    if (IPacker* packer = m_request->getPacker())
        packer->save(request, m_request);
    // A request without STD_ID leaves m_id at NO_RUN, so a later cancel sends nothing to the
    // device.
    m_id = request.getU32(kx::STD_ID, NO_RUN);
    CommandEntry const& startCommand = m_commands.entry(QUERY_START);
    // Listing mode: with no start command, the result map lists with the request's fields merged
    // in.
    if (startCommand.command == NO_COMMAND) {
        m_results->setScopeField(new RequestScope(request));
        m_results->setRefresh(m_interval, m_filter);
        // With interval 0 the run is never marked as running, so a later cancel() returns at once.
        if (m_interval == 0)
            m_results->load(0);
        else
            m_run.set(true);
        // The listing is on its way; its outcome is the map's.
        tellResult(done, m_request, false, string());
        return;
    }
    // Run mode: the reply comes to onStartReply through a binding tied to m_life.
    m_starting = new StartBinding(m_life.get(), this, &ObjectQuery::onStartReply, done);
    Reference<Handler> global(getGlobalHandler());
    global->request(startCommand.command, m_path, request, m_starting, 0);
    // Marked as running before the reply arrives, so a cancel in the meantime withdraws the start.
    m_run.set(true);
}

void ObjectQuery::onStartReply(IBase* event, StartBinding* binding) {
    if (!m_run.running() || binding != m_starting.get())
        return;
    Reference<IBase> hold(self());
    Reference<StartBinding> keep(binding);
    // Cleared before done is told, so a cancel made inside that listener finds no start left to
    // withdraw.
    m_starting = nullptr;
    kx::message reply = asMessageEvent(event)->getMessage();
    bool failed = isError(reply, nullptr, nullptr);
    tellResult(binding->done(), m_request, failed, string());
    if (!m_run.running())
        return; // the listener cancelled
    if (failed) {
        m_run.set(false);
        showError("Couldn't start", reply);
        return;
    }
    // The reply's id replaces the request's id when present; results are then scoped to that run
    // id before refreshing starts.
    m_id = reply.getU32(kx::STD_ID, m_id);
    m_results->setScope(kx::STD_ID.key() & kx::KEY_UNTAGGED, m_id);
    m_results->setRefresh(m_interval, m_filter);
}

void ObjectQuery::onResults(IBase* event) {
    Reference<IBase> hold(self());
    kx::message reply = asMessageEvent(event)->getMessage();
    // An error reply ends the run, which does nothing when no run is marked as running, as after a
    // listing with interval 0.
    if (isError(reply, nullptr, nullptr)) {
        cancel(nullptr);
        return;
    }
    vector<vector<unsigned char>> const& records = reply.getMessageArrayRef(kx::STD_OBJS);
    // Only the last record of each reply is loaded into the status object, and its listeners are
    // then told.
    if (m_status && !records.empty()) {
        kx::message last(records[records.size() - 1]);
        if (IPacker* packer = m_status->getPacker())
            packer->load(last, m_status);
        changed(m_status);
    }
    if (reply.getBool(kx::STD_FINISHED, false))
        cancel(nullptr);
    trimToLimit();
}

void ObjectQuery::trimToLimit() {
    // A limit of 0 means no trimming.
    if (m_limit == 0)
        return;
    // The device's total counts results not yet loaded; trimming by it in
    // the middle of a load would drop the results of the batches to come.
    vector<unsigned int> held;
    m_results->getIDs(held);
    unsigned int total = m_results->getTotal();
    // Example: limit 100, device total 250, 120 held: total becomes 120, so the first 20 are
    // removed; with 80 held, nothing is removed.
    if (total > held.size())
        total = held.size();
    if (total <= m_limit)
        return;
    unsigned int excess = total - m_limit;
    vector<unsigned int> oldest;
    Reference<MapIterator> walk(m_results->createIterator());
    // Takes the first excess objects in the map's iteration order, stopping early if the iterator
    // runs out.
    while (oldest.size() < excess) {
        IObject* object = walk->next();
        if (!object)
            break;
        oldest.push_back(object->getID());
    }
    m_results->removeIDs(oldest);
}

// The done listener is ignored and never told.
void ObjectQuery::cancel(EventListener*) {
    if (!m_run.running())
        return;
    Reference<IBase> hold(self());
    // Cleared before the command is sent and the load is cancelled, so a second cancel reached
    // from the calls below returns at once.
    m_run.set(false);
    CommandEntry const& cancelCommand = m_commands.entry(QUERY_CANCEL);
    if (m_id != NO_RUN && cancelCommand.enabled) {
        kx::message request;
        request.setU32(kx::STD_ID, m_id);
        Reference<Handler> global(getGlobalHandler());
        // Sent once, with no reply awaited.
        global->command(cancelCommand.command, m_path, request);
    }
    m_id = NO_RUN;
    m_results->setRefresh(0, 0);
    m_results->cancelLoad();
    withdrawStart(START_CANCELLED);
}

void ObjectQuery::withdrawStart(char const* text) {
    if (!m_starting)
        return;
    Reference<Handler> global(getGlobalHandler());
    failWaiting(m_starting, global, m_request, text);
}

// Closes the run as cancel() does, except that no cancel command is sent and a waiting start hears
// the connection-lost text.
void ObjectQuery::onConnectionLost(IBase*) {
    if (!m_run.running())
        return;
    Reference<IBase> hold(self());
    m_run.set(false);
    m_id = NO_RUN;
    m_results->setRefresh(0, 0);
    m_results->cancelLoad();
    withdrawStart(CONNECTION_LOST_TEXT);
}

} // namespace

IObjectQuery* createObjectQuery(IObject* request, IObjectFactory* factory, IObject* status,
                                unsigned int const* path, bool ordered, unsigned int limit) {
    return new ObjectQuery(request, factory, status, path, ordered, limit);
}
