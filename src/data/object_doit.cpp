// Doit and terminal objects (see object_doit.h).
//
// Each run of a doit has a binding of its own, so a reply reaches the run it
// answers even when an earlier run was cancelled meanwhile; a cancelled
// run's request is withdrawn from the endpoint and its reply goes nowhere.
#include "data/object_doit.h"

#include "data/change_events.h"
#include "data/connection_watch.h"
#include "data/model_name.h"
#include "data/packer.h"
#include "data/record_doit.h"
#include "data/reply_binding.h"
#include "link/handler.h"
#include "link/looper.h"
#include "data/error_text.h"

namespace {

// Used as the error box title while setErrorPrefix has left the prefix empty.
char const* const DEFAULT_ERROR_PREFIX = "Couldn't perform action";
// Every terminal object reports this same provider name, whatever its record.
char const* const TERMINAL_PROVIDER = "term";

// Each perform queues a RunBinding of its own in m_waiting; m_watch stays armed while any run
// waits, so a lost connection fails them all.
class ObjectDoit : public RecordDoit {
public:
    typedef ReplyBinding<ObjectDoit> RunBinding;

    ObjectDoit(IObject* record, unsigned int const* path, unsigned int command)
        : RecordDoit(record), m_path(path), m_command(command), m_life(new LifeToken()),
          m_watch(createGuardedListener(m_life.get(), this, &ObjectDoit::onConnectionLost)) {}
    // Ending the token is all the destructor does: waiting runs are neither withdrawn nor told.
    ~ObjectDoit() override { m_life->end(); }

    string getProviderName() override { return modelProviderName(m_path, DOIT_MARKER); }

    // --- IObjectDoit ---
    void perform(EventListener* listener) override;
    void cancel(EventListener* listener) override;
    void setErrorPrefix(string const& prefix) override { m_errorPrefix = prefix; }
    void setConfirm(string const& text) override { m_confirm = text; }
    string getConfirm() override { return m_confirm; }

private:
    void onReply(IBase* event, RunBinding* binding);
    void onConnectionLost(IBase* event);

    unsigned int const* m_path;
    unsigned int m_command;
    string m_errorPrefix;
    string m_confirm;
    Reference<LifeToken> m_life;
    // Runs sent and not answered, oldest first.
    vector<Reference<RunBinding>> m_waiting;
    ConnectionWatch m_watch;
};

void ObjectDoit::perform(EventListener* listener) {
    Reference<RunBinding> binding(
        new RunBinding(m_life.get(), this, &ObjectDoit::onReply, listener));
    // Queued before the request goes out, so takeWaiting finds the run whenever its reply comes.
    m_waiting.push_back(binding);
    kx::message request;
    if (IPacker* packer = m_record->getPacker())
        packer->save(request, m_record);
    // Armed for every perform; it is disarmed only once m_waiting empties in cancel or onReply.
    m_watch.arm();
    Reference<Handler> global(getGlobalHandler());
    global->request(m_command, m_path, request, binding, 0);
}

void ObjectDoit::cancel(EventListener* listener) {
    // Only the oldest run with this very listener pointer is withdrawn, and null matches a run
    // performed with null. Its reply then finds nothing in takeWaiting.
    for (unsigned int i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting[i]->done() != listener)
            continue;
        Reference<RunBinding> binding(m_waiting[i]);
        m_waiting.erase(m_waiting.begin() + i);
        Reference<Handler> global(getGlobalHandler());
        global->cancelRequest(binding);
        break;
    }
    if (m_waiting.empty())
        m_watch.disarm();
}

// A reply whose binding is no longer queued (cancelled, or failed by a lost connection) is
// dropped.
void ObjectDoit::onReply(IBase* event, RunBinding* binding) {
    // The holds keep the doit and the binding alive while the listener, which may drop the last
    // references, is told.
    Reference<IBase> self(static_cast<IObjectDoit*>(this));
    Reference<RunBinding> keep(binding);
    if (!takeWaiting(m_waiting, binding))
        return;
    if (m_waiting.empty())
        m_watch.disarm();
    kx::message reply = asMessageEvent(event)->getMessage();
    bool failed = isError(reply, nullptr, nullptr);
    // The error box is shown before the listener hears the failure.
    if (failed)
        showError(m_errorPrefix.empty() ? string(DEFAULT_ERROR_PREFIX) : m_errorPrefix, reply);
    tellResult(binding->done(), m_record, failed, string());
}

void ObjectDoit::onConnectionLost(IBase*) {
    Reference<IBase> self(static_cast<IObjectDoit*>(this));
    Reference<Handler> global(getGlobalHandler());
    // Every run still waiting fails with the connection-lost text.
    failWaiting(m_waiting, global, m_record, CONNECTION_LOST_TEXT);
}

// Sends nothing: perform hands the packed fields to the opener and tells the listener of success
// at once, so cancel has nothing to withdraw.
class ObjectTerminal : public RecordDoit {
public:
    ObjectTerminal(IObject* record, void (*opener)(kx::message const&))
        : RecordDoit(record), m_opener(opener) {}

    string getProviderName() override { return TERMINAL_PROVIDER; }

    void perform(EventListener* listener) override {
        Reference<EventListener> hold(listener);
        kx::message fields;
        if (IPacker* packer = m_record->getPacker())
            packer->save(fields, m_record);
        m_opener(fields);
        tellResult(listener, m_record, false, string());
    }
    void cancel(EventListener*) override {}
    void setErrorPrefix(string const&) override {}
    void setConfirm(string const&) override {}
    string getConfirm() override { return string(); }

private:
    void (*m_opener)(kx::message const&);
};

} // namespace

IObjectDoit* createObjectDoit(IObject* record, unsigned int const* path, unsigned int command) {
    return new ObjectDoit(record, path, command);
}

IObjectDoit* createObjectTerminal(IObject* record, void (*opener)(kx::message const&)) {
    return new ObjectTerminal(record, opener);
}
