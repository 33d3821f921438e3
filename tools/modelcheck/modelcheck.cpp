// modelcheck: a console program that logs in to a device and drives one of
// the single-object models against it, printing what the model reports, for
// end-to-end tests of holders, actions, queries, the set-up wizard, doit
// objects and container maps.
//
//   modelcheck --case holder|action|query|setup|doit|containers
//              [--port N] HOST USER PASSWORD
//
// Exit code 0 when the case ran to its end, 1 otherwise.
#include <winsock2.h>
#include <windows.h>

#include "app/startup.h"
#include "base/keys.h"
#include "base/stream.h"
#include "data/change_events.h"
#include "data/container_map.h"
#include "data/field_kinds.h"
#include "data/function_factory.h"
#include "data/login_info.h"
#include "data/object_action.h"
#include "data/object_doit.h"
#include "data/object_holder.h"
#include "data/object_map.h"
#include "data/object_query.h"
#include "data/running_event.h"
#include "data/setup_manager.h"
#include "link/connection.h"
#include "link/handler.h"
#include "uik/app.h"
#include "uik/timer.h"

#include "common/check_runner.h"
#include "common/row_record.h"

#include <string.h>

namespace {

unsigned int const WATCHDOG_MS = 60000;
// Where the simulated device keeps its model services and tables.
unsigned int const SETTINGS_PATH[] = {30, 1, 0xFFFFFFFFu};
unsigned int const ACTION_PATH[] = {30, 2, 0xFFFFFFFFu};
unsigned int const QUERY_PATH[] = {30, 3, 0xFFFFFFFFu};
unsigned int const SETUP_PATH[] = {30, 4, 0xFFFFFFFFu};
unsigned int const DOIT_PATH[] = {30, 5, 0xFFFFFFFFu};
unsigned int const TABLE_PATH[] = {24, 1, 0xFFFFFFFFu};
unsigned int const DOIT_COMMAND = 0x10;
unsigned int const QUERY_LIMIT = 100;

// The models of the case, dropped when it ends.
Reference<IObjectHolder> g_holder;
Reference<IObjectAction> g_action;
Reference<IObjectQuery> g_query;
Reference<ISetupManager> g_setup;
Reference<IObjectDoit> g_doit;
Reference<ContainerMap> g_containers;

void cleanUp() {
    g_holder = nullptr;
    g_action = nullptr;
    g_query = nullptr;
    g_setup = nullptr;
    g_doit = nullptr;
    g_containers = nullptr;
}

string resultText(IBase* event) {
    ObjectResultEvent* result = asResultEvent(event);
    if (!result->failed())
        return "ok";
    string text = result->getText();
    return text.empty() ? string("failed") : "failed: " + text;
}

// --- holder: read, edit and commit one settings object ---

bool g_holderCommitted = false;

void onHolderCommitted(IBase* event) {
    finishCheck(0, "holder commit " + resultText(event));
}

void onHolderChanged(IBase*) {
    if (checkFinished())
        return; // the models are gone
    Row* settings = row(g_holder->getObject());
    logStream << "holder shows " << settings->name << " " << settings->value << endl;
    if (g_holderCommitted)
        return;
    g_holderCommitted = true;
    logStream << "holder can change: " << (g_holder->canChange() ? "yes" : "no") << endl;
    settings->value = 9000;
    g_holder->commit(settings, new Call(onHolderCommitted));
}

void startHolder() {
    g_holder = createObjectHolder(new Row, SETTINGS_PATH, false);
    g_holder->addListener(g_holder->getObject(), new Call(onHolderChanged));
    g_holder->open();
}

// --- action: run to its end, or to the connection's end ---

void onActionState(IBase* event) {
    if (checkFinished())
        return; // the models are gone
    bool running = asRunningEvent(event)->isRunning();
    logStream << "action running: " << (running ? "yes" : "no") << endl;
    if (!running)
        finishCheck(0,
                    "action ended after " + toString(row(g_action->getReply())->value) + " polls");
}

void onActionResult(IBase*) {
    if (checkFinished())
        return; // the models are gone
    Row* reply = row(g_action->getReply());
    if (!reply->name.empty())
        logStream << "action progress: " << reply->name << endl;
}

void startAction() {
    Row* request = new Row;
    request->name = "backup";
    g_action = createObjectAction(request, new Row, ACTION_PATH);
    g_action->setInterval(100);
    g_action->setStateListener(new Call(onActionState));
    g_action->addResultListener(new Call(onActionResult));
    g_action->start(
        new Call([](IBase* event) { logStream << "action start " << resultText(event) << endl; }));
}

// --- query: a run with more results than the limit ---

void reportQuery(IBase*) {
    if (checkFinished())
        return; // the models are gone
    vector<unsigned int> ids;
    g_query->getResults()->getIDs(ids);
    string line = "query ended: " + toString(ids.size()) + " results";
    if (!ids.empty())
        line += ", first " + toString(ids[0]) + ", last " + toString(ids.back());
    line += ", status " + row(g_query->getStatus())->name;
    finishCheck(0, line);
}

void onQueryState(IBase* event) {
    if (checkFinished())
        return; // the models are gone
    // The query trims its results after it has ended the run: report on
    // the next turn.
    if (!asRunningEvent(event)->isRunning())
        addTimer(0, new Call(reportQuery), nullptr, false);
}

void startQuery() {
    Row* request = new Row;
    request->name = "host";
    g_query = createObjectQuery(request, createFunctionObjectFactory(makeRow, NO_SELECTOR_KEY),
                                new Row, QUERY_PATH, false, QUERY_LIMIT);
    g_query->setStartCommand(kx::CMD_START, true);
    g_query->setCancelCommand(kx::CMD_CANCEL, true);
    g_query->setRefresh(100, 0);
    g_query->setStateListener(new Call(onQueryState));
    g_query->addResultListener(new Call([](IBase*) {}));
    g_query->start(nullptr);
}

// --- setup: the three-step wizard, one step retried, back and forth ---

bool g_setupWentBack = false;
bool g_setupMovingLocally = false;

void onSetupStep(IBase* event) {
    if (checkFinished())
        return; // the models are gone
    SetupStepEvent* step = asSetupStepEvent(event);
    if (step->isFinal()) {
        finishCheck(0, "setup final: " + step->getText());
        return;
    }
    if (!step->getText().empty()) {
        logStream << "setup step failed: " << step->getText() << "; retrying" << endl;
        g_setup->next(false);
        return;
    }
    logStream << "setup at step " << g_setup->getStepId() << " <" << g_setup->getStepTitle() << ">"
              << endl;
    if (g_setupMovingLocally)
        return;
    if (g_setup->getStepId() == 3 && !g_setupWentBack) {
        // Back and forward again through the history, without the device.
        g_setupWentBack = true;
        g_setupMovingLocally = true;
        g_setup->back();
        g_setup->next(true);
        g_setupMovingLocally = false;
    }
    g_setup->next(false);
}

void startSetup() {
    g_setup = createSetupManager(makeRow, SETUP_PATH);
    row(g_setup->getObject())->name = "office";
    g_setup->setStepListener(new Call(onSetupStep));
    g_setup->next(false);
}

// --- doit: one command with a record ---

void startDoit() {
    Row* record = new Row;
    record->name = "10.0.0.9";
    g_doit = createObjectDoit(record, DOIT_PATH, DOIT_COMMAND);
    g_doit->setErrorPrefix("Couldn't ping");
    g_doit->perform(new Call([](IBase* event) { finishCheck(0, "doit " + resultText(event)); }));
}

// --- containers: the maps of two sub-ids ---

unsigned int g_containersLoaded = 0;

void onContainerLoad(IBase* event) {
    if (checkFinished())
        return; // the models are gone
    kx::message reply = asMessageEvent(event)->getMessage();
    if (isError(reply, nullptr, nullptr)) {
        finishCheck(1, "failed: a container's load was refused");
        return;
    }
    if (reply.hasU32(kx::STD_GETALLID) || reply.hasValue(kx::STD_GETALLCTX))
        return;
    if (++g_containersLoaded < 2)
        return;
    for (unsigned int subId : {1u, 2u}) {
        vector<unsigned int> ids;
        g_containers->getMap(subId)->getIDs(ids);
        logStream << "container " << subId << ": " << ids.size() << " objects" << endl;
    }
    finishCheck(0, "containers done");
}

void startContainers() {
    g_containers = createContainerMap(makeRow, TABLE_PATH, false);
    g_containers->open();
    for (unsigned int subId : {1u, 2u}) {
        ObjectMap* map = g_containers->getMap(subId);
        map->setReplyObserver(new Call(onContainerLoad));
        map->addListener(new Call([](IBase*) {}));
    }
}

// --- the session ---

CheckCase const CASES[] = {
    {"holder", startHolder}, {"action", startAction}, {"query", startQuery},
    {"setup", startSetup},   {"doit", startDoit},     {"containers", startContainers},
};

} // namespace

int main(int argc, char** argv) {
    CheckProgram program = {};
    program.usage = "usage: modelcheck --case holder|action|query|setup|doit|containers "
                    "[--port N] HOST USER PASSWORD";
    program.cases = CASES;
    program.caseCount = sizeof CASES / sizeof CASES[0];
    program.watchdogMs = WATCHDOG_MS;
    program.cleanUp = cleanUp;
    return runChecks(argc, argv, program);
}
