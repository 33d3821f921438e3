// The setup manager (see setup_manager.h): the step history, the requests
// forward and the device's three kinds of answer.
#include "data/setup_manager.h"

#include "data/change_events.h"
#include "data/command_table.h"
#include "data/connection_watch.h"
#include "data/model_name.h"
#include "data/packer.h"
#include "data/reply_binding.h"
#include "link/handler.h"
#include "link/looper.h"
#include "uik/provider.h"

namespace {

// The id every set-up starts from: reset makes it the only entry of m_stepIds, so the first
// request names it.
unsigned int const FIRST_STEP_ID = 1;
// Put in place of an error reply's missing text before the step listener hears it.
char const* const NO_ERROR_TEXT = "failed";
// The failure text given to the done listener of each step request that reset or the destructor
// withdraws.
char const* const STEP_WITHDRAWN = "Couldn't continue: the set-up was reset";

// One object serves both as the form object's owner and as the provider registered under
// m_providerName, which the constructor registers and the destructor unregisters.
class SetupManager : public ISetupManager, public IObjectProvider {
public:
    // One binding per step request. It holds the life token, so a reply that arrives after the
    // manager is gone reaches nothing.
    typedef ReplyBinding<SetupManager> StepBinding;

    SetupManager(IObject* object, unsigned int const* path);
    ~SetupManager() override;

    void* cast(unsigned int id) override {
        return id == SETUP_MANAGER_ID ? static_cast<ISetupManager*>(this) : nullptr;
    }

    // --- IObjectOwner ---
    void addListener(IObject* object, EventListener* listener) override;
    void removeListener(IObject* object, EventListener* listener) override;
    void commit(IObject* object, EventListener* done) override;
    void refresh(IObject*, unsigned int) override {}
    bool isReady() override { return true; }
    bool canChange() override { return true; }
    string getProviderName() override { return m_providerName; }
    void changed(IObject*) override {}

    // --- ISetupManager ---
    void addListener(EventListener* listener) override;
    void removeListener(EventListener* listener) override;
    IObject* getObject() override { return m_object; }
    // m_current stays below m_stepIds.size(): reset leaves one entry, a reply pushes the entry at
    // the new m_current, and back and local next move only within the list.
    unsigned int getStepId() override { return m_stepIds[m_current]; }
    string getStepTitle() override;
    bool isFirstStep() override { return m_current == 0; }
    void reset() override;
    void next(bool local) override;
    void back() override;
    void setStepListener(EventListener* listener) override { m_stepListener = listener; }
    void clearStepListener(EventListener* listener) override;

    // --- IObjectProvider ---
    void provide(string const&, unsigned int, IObjectConsumer* consumer) override {
        // The name and number are ignored; every consumer gets the same form object.
        consumer->consume(m_object.get());
    }

private:
    // Callbacks hold this as an IBase for their length, so a listener that drops the last count
    // cannot destroy the manager mid-method.
    IBase* self() { return static_cast<ISetupManager*>(this); }
    void sendStep(EventListener* done);
    void onStepReply(IBase* event, StepBinding* binding);
    void onConnectionLost(IBase* event);
    // Fails every step request still out with the text.
    void withdrawSteps(char const* text);
    void stepEvent(bool final, string const& text);

    Reference<IObject> m_object;
    CommandTable1 m_commands;
    unsigned int const* m_path;
    vector<Reference<EventListener>> m_listeners;
    Reference<EventListener> m_stepListener;
    vector<unsigned int> m_stepIds;
    vector<string> m_stepTitles;
    unsigned int m_current;
    // The data the device sent with the latest step; each request starts from a copy of it.
    kx::message m_data;
    string m_providerName;
    Reference<LifeToken> m_life;
    // The step requests still out. More than one may be out when next or commit is called again
    // before a reply.
    vector<Reference<StepBinding>> m_waiting;
    // Armed while m_waiting is not empty.
    ConnectionWatch m_watch;
};

// m_life is declared before m_watch, so the token exists when the watch's guarded listener is
// made. reset here finds no request and no step listener, so it only sets up step 1.
SetupManager::SetupManager(IObject* object, unsigned int const* path)
    : m_object(object), m_path(path), m_current(0),
      m_providerName(modelProviderName(path, SETUP_MARKER)), m_life(new LifeToken()),
      m_watch(createGuardedListener(m_life.get(), this, &SetupManager::onConnectionLost)) {
    object->setOwner(this);
    m_commands.entry(0).set(CMD_SETUP, true);
    reset();
    registerProvider(m_providerName, this);
}

// The token is ended first, so replies and a lost connection arriving from now on are dropped. The
// owner is cleared only if it was not changed meanwhile.
SetupManager::~SetupManager() {
    unregisterProvider(m_providerName, this);
    m_life->end();
    withdrawSteps(STEP_WITHDRAWN);
    if (m_object->getOwner() == this)
        m_object->setOwner(nullptr);
}

// --- listeners ---

void SetupManager::addListener(IObject* object, EventListener* listener) {
    if (object && object == m_object.get())
        addListener(listener);
}

void SetupManager::removeListener(IObject* object, EventListener* listener) {
    if (object && object == m_object.get())
        removeListener(listener);
}

// No duplicate check: a listener added twice is kept twice.
void SetupManager::addListener(EventListener* listener) {
    m_listeners.push_back(Reference<EventListener>(listener));
}

void SetupManager::removeListener(EventListener* listener) {
    eraseListener(m_listeners, listener);
}

void SetupManager::clearStepListener(EventListener* listener) {
    if (listener == m_stepListener.get())
        m_stepListener = nullptr;
}

// --- the steps ---

string SetupManager::getStepTitle() {
    return m_current < m_stepTitles.size() ? m_stepTitles[m_current] : string();
}

// Withdrawn requests fail before the data goes, so their done listeners hear of it first.
void SetupManager::reset() {
    withdrawSteps(STEP_WITHDRAWN);
    m_data = kx::message();
    m_current = 0;
    m_stepIds.clear();
    m_stepIds.push_back(FIRST_STEP_ID);
    stepEvent(false, string());
}

// The object argument is not checked; any commit sends the current step.
void SetupManager::commit(IObject*, EventListener* done) {
    Reference<EventListener> hold(done);
    sendStep(done);
}

// Example: ids [1,7,9] with m_current 1; next(true) moves to 2 without asking, and a further
// next(true) sends step 9 to the device.
void SetupManager::next(bool local) {
    if (local && m_current + 1 < m_stepIds.size()) {
        ++m_current;
        stepEvent(false, string());
        return;
    }
    sendStep(nullptr);
}

// On the first step nothing happens and the step listener hears nothing.
void SetupManager::back() {
    if (m_current == 0)
        return;
    --m_current;
    stepEvent(false, string());
}

// The packer overwrites the copied device data with the form's values; the result is sent under
// STD_SETUPDATA with the current step's id.
void SetupManager::sendStep(EventListener* done) {
    kx::message data(m_data);
    if (IPacker* packer = m_object->getPacker())
        packer->save(data, m_object);
    kx::message request;
    request.setMessage(STD_SETUPDATA, data);
    request.setU32(STD_SETUPSTEP, m_stepIds[m_current]);
    Reference<StepBinding> binding(
        new StepBinding(m_life.get(), this, &SetupManager::onStepReply, done));
    m_waiting.push_back(binding);
    m_watch.arm();
    Reference<Handler> global(getGlobalHandler());
    global->request(m_commands.entry(0).command, m_path, request, binding, 0);
}

void SetupManager::onStepReply(IBase* event, StepBinding* binding) {
    Reference<IBase> hold(self());
    Reference<StepBinding> keep(binding);
    // Not waiting means reset, the destructor or a lost connection withdrew it; its done listener
    // was already told.
    if (!takeWaiting(m_waiting, binding))
        return;
    if (m_waiting.empty())
        m_watch.disarm();
    kx::message reply = asMessageEvent(event)->getMessage();
    unsigned int code = 0;
    string text;
    if (isError(reply, &code, &text)) {
        if (text.empty())
            text = NO_ERROR_TEXT;
        // The done listener hears a failure with no text; the text goes to the step listener
        // instead. ERROR_STEPFAILED gives a non-final event, so the user stays on the step; any
        // other code is final.
        tellResult(binding->done(), m_object, true, string());
        stepEvent(code != ERROR_STEPFAILED, text);
        return;
    }
    if (reply.getBool(kx::STD_FINISHED, false)) {
        // Resetting first withdraws any other request still out and clears the data before the
        // listeners hear of completion.
        reset();
        tellResult(binding->done(), m_object, false, string());
        stepEvent(true, reply.getString(kx::STD_DESCR));
        return;
    }
    // Without new data the previous m_data stays and is loaded into the object again.
    if (reply.hasValue(STD_SETUPDATA.key()))
        m_data = kx::message(reply.getMessageRef(STD_SETUPDATA));
    if (IPacker* packer = m_object->getPacker())
        packer->load(m_data, m_object);
    ++m_current;
    // Steps visited past the current one are dropped. Example: ids [1,7,9], back twice to 0, reply
    // with step 5: m_current 1, resize to [1], push gives [1,5]. Titles follow the same index.
    m_stepIds.resize(m_current, 0);
    m_stepIds.push_back(reply.getU32(STD_SETUPSTEP, 0));
    m_stepTitles.resize(m_current, string());
    m_stepTitles.push_back(reply.getString(kx::STD_DESCR));
    tellResult(binding->done(), m_object, false, string());
    stepEvent(false, string());
}

void SetupManager::withdrawSteps(char const* text) {
    if (m_waiting.empty())
        return;
    // failWaiting empties m_waiting before telling any listener, so a listener may send a new step
    // meanwhile.
    m_watch.disarm();
    Reference<Handler> global(getGlobalHandler());
    failWaiting(m_waiting, global, m_object, text);
}

void SetupManager::onConnectionLost(IBase*) {
    if (m_waiting.empty())
        return;
    Reference<IBase> hold(self());
    withdrawSteps(CONNECTION_LOST_TEXT);
    // Only after a request was out does the step listener hear a final event.
    stepEvent(true, CONNECTION_LOST_TEXT);
}

void SetupManager::stepEvent(bool final, string const& text) {
    if (!m_stepListener)
        return;
    // A held copy lets the listener clear or replace itself inside onEvent.
    Reference<EventListener> listener(m_stepListener);
    Reference<IBase> event(new SetupStepEvent(final, text));
    listener->onEvent(event);
}

} // namespace

ISetupManager* createSetupManager(IObject* object, unsigned const* path) {
    return new SetupManager(object, path);
}

ISetupManager* createSetupManager(ObjectMaker maker, unsigned int const* path) {
    kx::message empty;
    // The maker gets an empty message; its result is taken as an IObject.
    IObject* object = static_cast<IObject*>(maker(empty));
    return new SetupManager(object, path);
}
