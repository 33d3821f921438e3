// The doit type of a command slot with fields and its runtime (see
// slot_command_doit.h).
//
// A run sends its requests together and waits for all of them; each request
// has a binding of its own that names the run, so a reply reaches the run it
// answers even when another run was cancelled meanwhile. Like the data
// layer's doits, the bindings hold the runtime's life token, not the
// runtime, and a lost connection fails every run still waiting.
#include "gen/slot_command_doit.h"

#include "base/keys.h"
#include "base/message.h"
#include "data/change_events.h"
#include "data/connection_watch.h"
#include "data/life_token.h"
#include "data/model_name.h"
#include "data/object_doit.h"
#include "data/packer.h"
#include "data/record_doit.h"
#include "data/reply_binding.h"
#include "gen/jsnode.h"
#include "link/handler.h"
#include "link/looper.h"
#include "data/error_text.h"

#include <stdlib.h>

namespace {

class FieldsDoit;

// The reply listener of one request of a run.
class RunReply : public EventListener {
public:
    RunReply(LifeToken* life, FieldsDoit* doit, unsigned int run)
        : m_life(life), m_doit(doit), m_run(run) {}
    void onEvent(IBase* event) override;
    unsigned int run() const { return m_run; }

private:
    Reference<LifeToken> m_life;
    FieldsDoit* m_doit;
    unsigned int m_run;
};

class FieldsDoit : public RecordDoit {
public:
    FieldsDoit(IObject* record, unsigned int const* path, unsigned int command,
               string const& errorTitle, string const& confirm)
        : RecordDoit(record), m_path(copyPath(path)), m_command(command), m_errorTitle(errorTitle),
          m_confirm(confirm), m_nextRun(0), m_life(new LifeToken()),
          m_watch(createGuardedListener(m_life.get(), this, &FieldsDoit::onConnectionLost)) {
        m_targets.push_back(NO_OBJECT_ID);
    }
    ~FieldsDoit() override {
        m_life->end();
        // A window still showing the record must not commit to a freed owner.
        if (m_record->getOwner() == this)
            m_record->setOwner(nullptr);
        free(m_path);
    }

    string getProviderName() override { return modelProviderName(m_path, DOIT_MARKER); }

    // --- IObjectDoit ---
    void perform(EventListener* listener) override;
    void cancel(EventListener* listener) override;
    void setErrorPrefix(string const& prefix) override { m_errorTitle = prefix; }
    void setConfirm(string const& text) override { m_confirm = text; }
    string getConfirm() override { return m_confirm; }

    void setTargets(vector<unsigned int> const& ids) {
        m_targets = ids;
        if (m_targets.empty())
            m_targets.push_back(NO_OBJECT_ID);
    }
    void onReply(IBase* event, RunReply* binding);

private:
    struct Run {
        unsigned int number;
        Reference<EventListener> done;
        vector<Reference<RunReply>> waiting;
        bool failed;
    };

    unsigned int indexOfRun(unsigned int number) const;
    // Withdraws the run's requests and forgets it.
    Run withdraw(unsigned int index);
    void onConnectionLost(IBase* event);

    unsigned int* m_path;
    unsigned int m_command;
    string m_errorTitle;
    string m_confirm;
    vector<unsigned int> m_targets;
    // Runs with requests not answered, oldest first.
    vector<Run> m_runs;
    unsigned int m_nextRun;
    Reference<LifeToken> m_life;
    ConnectionWatch m_watch;
};

void RunReply::onEvent(IBase* event) {
    if (m_life->alive())
        m_doit->onReply(event, this);
}

void FieldsDoit::perform(EventListener* listener) {
    Reference<EventListener> hold(listener);
    kx::message fields;
    if (IPacker* packer = m_record->getPacker())
        packer->save(fields, m_record);
    Run run;
    run.number = m_nextRun++;
    run.done = listener;
    run.failed = false;
    for (unsigned int i = 0; i < m_targets.size(); ++i)
        run.waiting.push_back(Reference<RunReply>(new RunReply(m_life.get(), this, run.number)));
    m_runs.push_back(run);
    m_watch.arm();
    // The list is copied: a reply handled while sending may end the run.
    vector<unsigned int> targets = m_targets;
    Reference<Handler> global(getGlobalHandler());
    for (unsigned int i = 0; i < targets.size(); ++i) {
        kx::message request(fields);
        if (targets[i] != NO_OBJECT_ID)
            request.setU32(kx::STD_ID, targets[i]);
        global->request(m_command, m_path, request, run.waiting[i], 0);
    }
}

unsigned int FieldsDoit::indexOfRun(unsigned int number) const {
    unsigned int i = 0;
    while (i < m_runs.size() && m_runs[i].number != number)
        ++i;
    return i;
}

FieldsDoit::Run FieldsDoit::withdraw(unsigned int index) {
    Run run = m_runs[index];
    m_runs.erase(m_runs.begin() + index);
    Reference<Handler> global(getGlobalHandler());
    for (Reference<RunReply> const& binding : run.waiting)
        global->cancelRequest(binding);
    if (m_runs.empty())
        m_watch.disarm();
    return run;
}

void FieldsDoit::cancel(EventListener* listener) {
    for (unsigned int i = 0; i < m_runs.size(); ++i)
        if (m_runs[i].done.get() == listener) {
            withdraw(i);
            return;
        }
}

void FieldsDoit::onReply(IBase* event, RunReply* binding) {
    Reference<IBase> self(static_cast<IObjectDoit*>(this));
    Reference<RunReply> keep(binding);
    unsigned int index = indexOfRun(binding->run());
    if (index == m_runs.size() || !takeWaiting(m_runs[index].waiting, binding))
        return;
    MessageEvent* answer = asMessageEvent(event);
    if (answer) {
        kx::message reply = answer->getMessage();
        if (isError(reply, nullptr, nullptr)) {
            m_runs[index].failed = true;
            showError(m_errorTitle, reply);
        }
    }
    // The box may have let other replies in: look the run up again.
    index = indexOfRun(binding->run());
    if (index == m_runs.size() || !m_runs[index].waiting.empty())
        return;
    Run done = withdraw(index);
    tellResult(done.done, m_record, done.failed, string());
}

void FieldsDoit::onConnectionLost(IBase*) {
    Reference<IBase> self(static_cast<IObjectDoit*>(this));
    while (!m_runs.empty()) {
        Run lost = withdraw(0);
        tellResult(lost.done, m_record, true, CONNECTION_LOST_TEXT);
    }
}

} // namespace

void SlotDoitType::setTargets(vector<unsigned int> const& ids) {
    init();
    if (m_runtime)
        static_cast<FieldsDoit*>(m_runtime)->setTargets(ids);
}

IObjectDoit* SlotDoitType::makeRuntime() {
    return new FieldsDoit(create(), path(), getCommand(),
                          getErrorPrefix() ? string(getErrorPrefix()) : string(),
                          getConfirm() ? string(getConfirm()) : string());
}
