// The object action (see object_action.h): start, polls one interval apart,
// the finish and the cancel that closes every run, and the listeners of the
// run's state and of the reply object.
#include "data/object_action.h"

#include "base/keys.h"
#include "data/change_events.h"
#include "data/command_table.h"
#include "data/model_name.h"
#include "data/packer.h"
#include "data/reply_binding.h"
#include "data/run_state.h"
#include "link/handler.h"
#include "link/looper.h"
#include "uik/timer.h"
#include "data/error_text.h"

namespace {

// Positions of the three commands in the table.
unsigned int const ACTION_START = 0;
unsigned int const ACTION_POLL = 1;
unsigned int const ACTION_CANCEL = 2;
unsigned int const DEFAULT_INTERVAL_MS = 1000;
unsigned int const NO_RUN = 0xFFFFFFFFu;
// What a start still waiting for its reply hears when the run ends first.
char const* const START_CANCELLED = "Couldn't start: the run was cancelled";

// Owns the request and reply objects as their IObjectOwner: a commit of the request starts a run,
// and a change to the reply reaches the result listeners. Every callback it hands out is made
// through createGuardedListener with m_life, which the destructor ends.
class ObjectAction : public IObjectAction {
public:
    // Carries one start's done listener to onStartReply; m_starting holds the current start's
    // binding, so the reply to an older start can be told apart and ignored.
    typedef ReplyBinding<ObjectAction> StartBinding;

    ObjectAction(IObject* request, IObject* reply, unsigned int const* path);
    ~ObjectAction() override;

    // Answers only OBJECT_ACTION_ID; any other id, OBJECT_INTERFACE_ID included, gives null.
    void* cast(unsigned int id) override {
        return id == OBJECT_ACTION_ID ? static_cast<IObjectAction*>(this) : nullptr;
    }

    // --- IObjectOwner ---
    void addListener(IObject* object, EventListener* listener) override;
    void removeListener(IObject* object, EventListener* listener) override;
    void commit(IObject* object, EventListener* done) override;
    // Nothing to read: the reply object is filled only by the polls' answers.
    void refresh(IObject*, unsigned int) override {}
    bool isReady() override { return true; }
    bool canChange() override { return true; }
    string getProviderName() override { return modelProviderName(m_path, ACTION_MARKER); }
    void changed(IObject* object) override;

    // --- IObjectAction ---
    void fetchPolicies() override { m_commands.fetchPolicies(m_path); }
    void setInterval(unsigned int interval) override { m_interval = interval; }
    // The listener hangs on m_run, which tells it each time begin() or end() changes the running
    // state.
    void setStateListener(EventListener* listener) override { m_run.setListener(listener); }
    void clearStateListener() override { m_run.clearListener(); }
    IObject* getRequest() override { return m_request; }
    IObject* getReply() override { return m_reply; }
    // Replaces the kx::CMD_START the constructor put in this entry; the poll and cancel setters do
    // the same for theirs.
    void setStartCommand(unsigned int command, bool enabled) override {
        m_commands.entry(ACTION_START).set(command, enabled);
    }
    void setPollCommand(unsigned int command, bool enabled) override {
        m_commands.entry(ACTION_POLL).set(command, enabled);
    }
    void setCancelCommand(unsigned int command, bool enabled) override {
        m_commands.entry(ACTION_CANCEL).set(command, enabled);
    }
    // Once fixed, every later start sends this id in place of the one the request's fields carry;
    // nothing unfixes it.
    void setId(unsigned int id) override {
        m_id = id;
        m_idFixed = true;
    }
    void start(EventListener* done) override;
    void cancel(EventListener* done) override;
    void addResultListener(EventListener* listener) override;
    void removeResultListener(EventListener* listener) override;

private:
    // The IBase that this action hands out as the source of its events and holds while a callback
    // runs.
    IBase* self() { return static_cast<IObjectAction*>(this); }
    void begin();
    void end();
    void onStartReply(IBase* event, StartBinding* binding);
    void poll(IBase* event);
    void onPollReply(IBase* event);
    // Stops the poll and withdraws a start still waiting (its done hears
    // the text); true when a run was in progress.
    bool stopRun(char const* startText);
    // The cancel command for the run in progress, if any.
    void sendCancel();
    void onConnectionLost(IBase* event);

    // The action owns both objects: the constructor makes itself their owner, and the destructor
    // clears that only where it still holds.
    Reference<IObject> m_request;
    Reference<IObject> m_reply;
    CommandTable3 m_commands;
    // Kept by pointer, not copied: the caller's path array must outlive the action.
    unsigned int const* m_path;
    unsigned int m_interval;
    // The run's id: fixed by setId or read from the request at start, then replaced by the STD_ID
    // of the start reply; NO_RUN means that polls and the cancel carry no id.
    unsigned int m_id;
    bool m_idFixed;
    vector<Reference<EventListener>> m_resultListeners;
    Reference<LifeToken> m_life;
    // Made once and reused by every poll, so stopRun can withdraw the waiting timer and poll
    // request through these same listeners.
    Reference<EventListener> m_pollTimer;
    Reference<EventListener> m_pollReply;
    // The binding of the start still waiting for its reply; null once it has answered or been
    // withdrawn.
    Reference<StartBinding> m_starting;
    // Whether a run is in progress; built with the onConnectionLost listener.
    RunState m_run;
};

// Sets up the three default commands only: nothing is sent until start().
ObjectAction::ObjectAction(IObject* request, IObject* reply, unsigned int const* path)
    : m_request(request), m_reply(reply), m_path(path), m_interval(DEFAULT_INTERVAL_MS),
      m_id(NO_RUN), m_idFixed(false), m_life(new LifeToken()),
      m_pollTimer(createGuardedListener(m_life.get(), this, &ObjectAction::poll)),
      m_pollReply(createGuardedListener(m_life.get(), this, &ObjectAction::onPollReply)),
      m_run(createGuardedListener(m_life.get(), this, &ObjectAction::onConnectionLost)) {
    request->setOwner(this);
    reply->setOwner(this);
    m_commands.entry(ACTION_START).set(kx::CMD_START, true);
    m_commands.entry(ACTION_POLL).set(kx::CMD_POLL, true);
    m_commands.entry(ACTION_CANCEL).set(kx::CMD_CANCEL, true);
}

ObjectAction::~ObjectAction() {
    // The run is closed on the device, but nobody is told of it with this
    // action as the source: nothing may take a reference to it any more.
    sendCancel();
    stopRun(START_CANCELLED);
    // Ended after the stop, so the callbacks made from m_life are ended before the objects are let
    // go; each owner is cleared only if it is still this action.
    m_life->end();
    if (m_request->getOwner() == this)
        m_request->setOwner(nullptr);
    if (m_reply->getOwner() == this)
        m_reply->setOwner(nullptr);
}

// --- IObjectOwner ---

void ObjectAction::addListener(IObject* object, EventListener* listener) {
    if (object && object == m_reply.get())
        addResultListener(listener);
}

void ObjectAction::removeListener(IObject* object, EventListener* listener) {
    if (object && object == m_reply.get())
        removeResultListener(listener);
}

void ObjectAction::commit(IObject* object, EventListener* done) {
    // The hold takes a reference to done even when the object is not the request and start is
    // never called.
    Reference<EventListener> hold(done);
    if (object && object == m_request.get())
        start(done);
}

void ObjectAction::changed(IObject* object) {
    // Only the reply has listeners: a change to the request object is told to nobody.
    if (object && object == m_reply.get())
        tellChanged(m_resultListeners, self());
}

void ObjectAction::addResultListener(EventListener* listener) {
    m_resultListeners.push_back(Reference<EventListener>(listener));
}

void ObjectAction::removeResultListener(EventListener* listener) {
    eraseListener(m_resultListeners, listener);
}

// --- the run ---

void ObjectAction::begin() {
    // Marks the run before telling the result listeners, so they already see it running.
    m_run.set(true);
    changed(m_reply);
}

void ObjectAction::end() {
    m_run.set(false);
    changed(m_reply);
}

void ObjectAction::start(EventListener* done) {
    Reference<IBase> hold(self());
    Reference<EventListener> holdDone(done);
    // Closes any earlier run first (sending its cancel and failing a start that still waits), so
    // at most one run exists at a time.
    cancel(nullptr);
    begin();
    kx::message request;
    if (IPacker* packer = m_request->getPacker())
        packer->save(request, m_request);
    // With setId(7), STD_ID 7 overwrites whatever the packer wrote; without it, the packer's
    // STD_ID, or NO_RUN when the field is absent, becomes the id until the start reply names
    // another.
    if (m_idFixed)
        request.setU32(kx::STD_ID, m_id);
    else
        m_id = request.getU32(kx::STD_ID, NO_RUN);
    // A new binding for each start: a reply to a replaced one no longer matches m_starting.
    m_starting = new StartBinding(m_life.get(), this, &ObjectAction::onStartReply, done);
    Reference<Handler> global(getGlobalHandler());
    global->request(m_commands.entry(ACTION_START).command, m_path, request, m_starting, 0);
}

void ObjectAction::onStartReply(IBase* event, StartBinding* binding) {
    // A start that was withdrawn (its run cancelled or replaced) is over.
    if (!m_run.running() || binding != m_starting.get())
        return;
    // The self hold and the binding keep are taken before done is told, since its listener may
    // drop the last reference to either.
    Reference<IBase> hold(self());
    Reference<StartBinding> keep(binding);
    m_starting = nullptr;
    kx::message reply = asMessageEvent(event)->getMessage();
    bool failed = isError(reply, nullptr, nullptr);
    tellResult(binding->done(), m_request, failed, string());
    if (!m_run.running())
        return; // the listener ended the run
    if (!failed) {
        // The reply's STD_ID, if any, becomes the run id; without it the id sent with the start
        // stays.
        m_id = reply.getU32(kx::STD_ID, m_id);
        // The first poll goes out at once; only later polls wait an interval.
        poll(nullptr);
        return;
    }
    // A failed start ends the run locally; no cancel command is sent for it.
    showError("Couldn't start", reply);
    end();
}

void ObjectAction::poll(IBase*) {
    kx::message request;
    if (m_id != NO_RUN)
        request.setU32(kx::STD_ID, m_id);
    Reference<Handler> global(getGlobalHandler());
    global->request(m_commands.entry(ACTION_POLL).command, m_path, request, m_pollReply, 0);
}

// Called when a poll answers; an answer that comes while no run is in progress, or while a new
// start still waits, is dropped.
void ObjectAction::onPollReply(IBase* event) {
    if (!m_run.running() || m_starting)
        return;
    Reference<IBase> hold(self());
    kx::message reply = asMessageEvent(event)->getMessage();
    if (isError(reply, nullptr, nullptr)) {
        showError("Couldn't continue", reply);
        // A failed poll closes the run on the device too: cancel sends the cancel command.
        cancel(nullptr);
        return;
    }
    if (IPacker* packer = m_reply->getPacker())
        packer->load(reply, m_reply);
    // Result listeners hear every answer, not just the last one.
    changed(m_reply);
    if (!m_run.running())
        return; // a result listener cancelled the run
    // STD_FINISHED closes the run with the cancel command; otherwise the next poll goes out one
    // m_interval after this answer.
    if (reply.getBool(kx::STD_FINISHED, false))
        cancel(nullptr);
    else
        addTimer(m_interval, m_pollTimer, nullptr, false);
}

// Leaves m_run as it is: callers that end the run call end() themselves.
bool ObjectAction::stopRun(char const* startText) {
    if (!m_run.running())
        return false;
    Reference<Handler> global(getGlobalHandler());
    global->cancelRequest(m_pollReply);
    removeTimer(m_pollTimer, nullptr);
    failWaiting(m_starting, global, m_request, startText);
    return true;
}

void ObjectAction::cancel(EventListener* done) {
    Reference<IBase> hold(self());
    Reference<EventListener> holdDone(done);
    // The cancel command goes before stopRun and end(), because sendCancel sends nothing once the
    // run is marked stopped.
    sendCancel();
    stopRun(START_CANCELLED);
    end();
    // done always hears success, even when no run was in progress.
    tellResult(done, m_request, false, string());
}

void ObjectAction::sendCancel() {
    if (!m_run.running())
        return;
    kx::message request;
    if (m_id != NO_RUN)
        request.setU32(kx::STD_ID, m_id);
    Reference<Handler> global(getGlobalHandler());
    global->command(m_commands.entry(ACTION_CANCEL).command, m_path, request);
}

// Without a run in progress, a lost connection changes nothing and tells nobody.
void ObjectAction::onConnectionLost(IBase*) {
    Reference<IBase> hold(self());
    // Nothing can reach the device any more: no cancel command.
    if (stopRun(CONNECTION_LOST_TEXT))
        end();
}

} // namespace

IObjectAction* createObjectAction(IObject* request, IObject* reply, unsigned int const* path) {
    return new ObjectAction(request, reply, path);
}
