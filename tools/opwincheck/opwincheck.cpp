// opwincheck: a program that logs in to a device and drives the windows
// that run device operations (the action, doit and setup windows) in an
// MDI workspace, typing into their forms and pressing their buttons as a
// user would, for the end-to-end tests of those windows. What it saw goes
// to the log; the device logs what it got.
//
//   opwincheck --case CASE [--control N] [--shots DIR] [--port N] HOST USER PASSWORD
//
// action: Start runs the typed target (" (Running)" in the title), the
//   status fields follow each poll, Stop ends the run ("stopped"); a second
//   run ends on the device (the title loses " (Running)"); Close during a
//   third run stops it and closes the window.
// doit_slow: while the slow command runs both buttons are disabled and the
//   progress text shows; its success closes the window.
// doit_closed: the window closed while the slow command runs; its late
//   completion reaches no window and changes nothing.
// doit_fail: a failed command shows the error and leaves the window open
//   with the typed value and its buttons enabled.
// doit_confirm: "No" to the question closes the window without running;
//   "Yes" in a second window runs the command.
// setup: Back is disabled on the first step; Next sends the changed page,
//   Back returns, Next on the unchanged page reuses the known step, the last
//   Next ends the setup with the device's text.
// setup_refused: the device refuses a step once (its text is shown, the
//   page stays); the end without a text says "Setup has completed
//   successfully".
//
// With --shots DIR the action, doit_slow and setup cases save the running
// action, the running doit and the setup's second page there as
// action-window.png, doit-window.png and setup-window.png.
//
// Exit code 0 when the case ran to its end, 1 otherwise.
#include <winsock2.h>
#include <windows.h>

#include "app/startup.h"
#include "base/keys.h"
#include "base/stream.h"
#include "data/object_action.h"
#include "data/object_doit.h"
#include "data/setup_manager.h"
#include "values/number_convertors.h"
#include "values/text_convertors.h"
#include "views/text_view.h"
#include "objwin/action_window.h"
#include "objwin/doit_window.h"
#include "objwin/object_pane_window.h"
#include "objwin/setup_window.h"
#include "uik/app.h"
#include "uik/mdi.h"
#include "uik/timer.h"
#include "uik/toolbar.h"
#include "data/error_text.h"
#include "widgets/status_bar.h"
#include "widgets/text_edit.h"

#include "common/check_runner.h"
#include "common/row_record.h"
#include "objwincheck/window_probe.h"
#include "widget_gui.h"

#include <functional>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

unsigned int const WATCHDOG_MS = 60000;
unsigned int const ACTION_PATH[] = {30, 2, 0xFFFFFFFFu};
unsigned int const SETUP_PATH[] = {30, 4, 0xFFFFFFFFu};
unsigned int const DOIT_PATH[] = {30, 5, 0xFFFFFFFFu};
unsigned int const DOIT_COMMAND = 0x10;
unsigned int const ACTION_INTERVAL_MS = 300;

Reference<IWindow> g_host;
Reference<IMDIWorkspace> g_workspace;
Reference<IObjectAction> g_action;
Reference<IObjectDoit> g_doit;
Reference<ISetupManager> g_setup;
// The window under test and its frame.
Reference<IObjectPane> g_window;
Reference<IWindow> g_frame;
std::vector<std::string> g_errors;
std::string g_shots;

void cleanUp() {
    if (g_frame && g_frame->isRealized())
        g_frame->destroy();
    g_frame = nullptr;
    g_window = nullptr;
    if (g_host)
        g_host->destroy();
    g_host = nullptr;
    g_action = nullptr;
    g_doit = nullptr;
    g_setup = nullptr;
}

// The error box's text (its caption is the program's).
void presentError(string const&, string const& text) {
    g_errors.push_back(text.c_str());
}

void openHost() {
    setErrorBoxPresenter(presentError);
    g_host = createHostWindow("opwincheck_host", Rect(20, 20, 660, 460));
    g_workspace = createMDIWorkspace();
    g_host->add(g_workspace);
    g_host->create(nullptr);
    ShowWindow(g_host->getHandle(), SW_SHOWNORMAL);
    SetForegroundWindow(g_host->getHandle());
    g_host->layout();
}

// Shows the window in the workspace; it becomes the one under test.
void show(IObjectPane* window) {
    g_window = window;
    g_frame = static_cast<IWindow*>(window->cast(IWindow::ID));
    g_workspace->add(g_frame);
    g_frame->setBounds(nullptr, Rect(10, 10, 470, 300), 0);
    g_frame->setVisible(true);
    window->reload();
}

// Saves the workspace as the named screenshot when shots are wanted.
void shoot(char const* name) {
    if (g_shots.empty())
        return;
    if (!wgui::saveClientPNG(g_host->getHandle(), g_shots + "/" + name))
        finishCheck(1, "failed: the screenshot was not saved");
    else
        logStream << "saved " << name << endl;
}

bool isOpen() {
    return g_frame && g_frame->isRealized();
}

void click(int id) {
    static_cast<IToolbar*>(g_window->cast(IToolbar::ID))->click(id);
}

std::string status(unsigned int field) {
    IWindow* bar = isOpen() ? findChildWith(g_frame, IStatusBar::ID) : nullptr;
    return bar ? static_cast<IStatusBar*>(bar->cast(IStatusBar::ID))->getFieldText(field).c_str()
               : std::string();
}

std::string title() {
    return isOpen() ? g_frame->getText().c_str() : std::string();
}

char const* yesNo(bool value) {
    return value ? "yes" : "no";
}

// The shown edit with the index (the pages not shown have none).
IWindow* edit(unsigned int index) {
    return isOpen() ? editAt(g_frame, index, true) : nullptr;
}

bool shows(unsigned int index, char const* text) {
    return editShows(edit(index), text);
}

void retype(unsigned int index, char const* text) {
    if (!typeInto(edit(index), text))
        finishCheck(1, "failed: no field to type into");
}

// --- the action window ---

Row* reply() {
    return row(g_action->getReply());
}

// The poll whose reply the status fields show ("step N" and N), or 0 when
// they show none or disagree.
unsigned int shownPoll() {
    std::string name = status(0);
    if (name.compare(0, 5, "step ") != 0 || name.substr(5) != status(1))
        return 0;
    return static_cast<unsigned int>(atoi(status(1).c_str()));
}

unsigned int g_firstPoll = 0;

void startAction() {
    openHost();
    Row* request = new Row;
    request->name = "ping";
    g_action = createObjectAction(request, new Row, ACTION_PATH);
    g_action->setInterval(ACTION_INTERVAL_MS);
    IObjectPane* window = createActionWindow(g_action, 0, true, nullptr, nullptr, false);
    window->addView("target", stringView("Target", &request->name, textConvertor(1, 64, false), 16),
                    string());
    ObjectPaneWindow* action = static_cast<ObjectPaneWindow*>(window->cast(IActionWindow::ID));
    action->addStatusText(&reply()->name);
    action->addStatusField(&reply()->value, integerConvertor(0, 1000000, -1, 0), false, 0);
    show(window);
    runSteps({
        {always, [] { retype(0, "gw1"); }},
        {[] { return shows(0, "gw1"); }, [] { click(0); }},
        {[] { return title() == "gw1 (Running)"; },
         [] { logStream << "title: " << title().c_str() << endl; }},
        // A slow turn of the loop may skip a poll: any poll will do, then a
        // later one.
        {[] { return shownPoll() > 0; },
         [] {
             g_firstPoll = shownPoll();
             logStream << "status fields show the poll's name and value" << endl;
         }},
        {[] { return shownPoll() > g_firstPoll; },
         [] {
             logStream << "status fields follow the polls" << endl;
             shoot("action-window.png");
             click(1);
         }},
        {[] { return title() == "gw1" && status(0) == "stopped"; },
         [] {
             logStream << "stop: title gw1, status stopped" << endl;
             click(0);
         }},
        {[] { return title() == "gw1 (Running)"; }, [] { tellDevice("end-action"); }},
        {[] { return title() == "gw1"; },
         [] {
             logStream << "the device ended the run" << endl;
             click(0);
         }},
        {[] { return title() == "gw1 (Running)"; }, [] { click(2); }},
        {[] { return !isOpen(); },
         [] { logStream << "close while running closed the window" << endl; }},
    });
}

// --- the doit window ---

IObjectPane* openDoit(string const& question) {
    Row* record = new Row;
    record->name = "10.0.0.9";
    g_doit = createObjectDoit(record, DOIT_PATH, DOIT_COMMAND);
    g_doit->setErrorPrefix("Couldn't ping");
    IObjectPane* window = createDoitWindow(record, "Ping", 0, "Pinging...", question);
    window->addView("host", stringView("Host", &record->name, textConvertor(1, 64, false), 16),
                    string());
    show(window);
    return window;
}

void startDoitSlow() {
    openHost();
    openDoit(string());
    runSteps({
        {always, [] { retype(0, "10.0.0.7"); }},
        {[] { return shows(0, "10.0.0.7"); },
         [] {
             click(0);
             logStream << "while running: Ping enabled " << yesNo(buttonEnabled(g_frame, 0))
                       << ", Cancel enabled " << yesNo(buttonEnabled(g_frame, 1)) << ", status "
                       << status(0).c_str() << endl;
         }},
        {always, [] { shoot("doit-window.png"); }},
        {[] { return !isOpen(); }, [] { logStream << "success closed the window" << endl; }},
    });
}

// Ticks of the step timer since the mark.
unsigned int g_ticksSince = 0;

void startDoitClosed() {
    openHost();
    openDoit(string());
    runSteps({
        {always, [] { click(0); }},
        {always,
         [] {
             g_frame->destroy();
             g_ticksSince = 0;
             logStream << "closed while running" << endl;
         }},
        // Past the device's delay: the completion has come and gone.
        {[] { return ++g_ticksSince * CHECK_STEP_MS > 2500; },
         [] {
             logStream << "the late completion changed nothing, errors " << g_errors.size() << endl;
         }},
    });
}

void startDoitFail() {
    openHost();
    openDoit(string());
    runSteps({
        {always, [] { retype(0, "10.0.0.8"); }},
        {[] { return shows(0, "10.0.0.8"); }, [] { click(0); }},
        {[] { return !g_errors.empty() && buttonEnabled(g_frame, 0); },
         [] {
             logStream << "error box: " << g_errors[0].c_str() << endl;
             logStream << "after the failure: open " << yesNo(isOpen()) << ", host shows "
                       << edit(0)->getText() << ", Ping enabled "
                       << yesNo(buttonEnabled(g_frame, 0)) << ", progress cleared "
                       << yesNo(status(0).empty()) << endl;
         }},
    });
}

void startDoitConfirm() {
    openHost();
    openDoit("Ping the host now?");
    runSteps({
        {always, [] { click(0); }},
        {[] { return messageBox("10.0.0.9") != nullptr; },
         [] {
             logStream << "asked: " << boxMessage(messageBox("10.0.0.9")).c_str() << endl;
             pressBoxButton(messageBox("10.0.0.9"), "No");
         }},
        {[] { return !isOpen(); },
         [] {
             logStream << "No closed the window" << endl;
             openDoit("Ping the host now?");
             click(0);
         }},
        {[] { return messageBox("10.0.0.9") != nullptr; },
         [] { pressBoxButton(messageBox("10.0.0.9"), "Yes"); }},
        {[] { return !isOpen(); }, [] { logStream << "Yes ran it and closed" << endl; }},
    });
}

// --- the setup window ---

void openSetup() {
    openHost();
    Row* record = new Row;
    record->name = "uplink";
    g_setup = createSetupManager(record, SETUP_PATH);
    IObjectPane* window = createSetupWindow(g_setup);
    window->addFieldTab("Name", 0);
    window->addView("name", stringView("Name", &record->name, textConvertor(1, 64, false), 16),
                    string());
    window->addFieldTab("Addresses", 0);
    window->addView(
        "port", textView("Port", &record->value, integerConvertor(0, 1000, -1, 0), 6, 1), string());
    window->addFieldTab("Password", 0);
    show(window);
}

// The end of a setup: the window is gone and the box titled with the
// record's name tells the outcome.
bool endedWithBox(char const* name) {
    return !isOpen() && messageBox(name) != nullptr;
}

void logEnd(char const* name) {
    logStream << "ended: " << boxMessage(messageBox(name)).c_str() << endl;
    pressBoxButton(messageBox(name), "OK");
}

void startSetup() {
    openSetup();
    runSteps({
        {always,
         [] {
             logStream << "first step: Back enabled " << yesNo(buttonEnabled(g_frame, 0))
                       << ", Next enabled " << yesNo(buttonEnabled(g_frame, 1)) << endl;
             retype(0, "lan");
         }},
        {[] { return shows(0, "lan"); }, [] { click(1); }},
        {[] { return status(0) == "Addresses"; },
         [] {
             logStream << "step 2: Addresses" << endl;
             click(0);
         }},
        {[] { return status(0) != "Addresses" && !buttonEnabled(g_frame, 0); },
         [] {
             logStream << "back on the first step, name shows " << edit(0)->getText() << endl;
             click(1);
         }},
        {[] { return status(0) == "Addresses"; },
         [] {
             logStream << "Next reused step 2" << endl;
             retype(0, "8");
         }},
        // The picture a step after the typing, once the edit has painted it.
        {[] { return shows(0, "8"); }, [] {}},
        {always,
         [] {
             shoot("setup-window.png");
             click(1);
         }},
        {[] { return status(0) == "Password"; },
         [] {
             logStream << "step 3: Password" << endl;
             click(1);
         }},
        {[] { return endedWithBox("lan"); }, [] { logEnd("lan"); }},
    });
}

void startSetupRefused() {
    openSetup();
    runSteps({
        {always, [] { retype(0, "wan"); }},
        {[] { return shows(0, "wan"); }, [] { click(1); }},
        {[] { return status(0) == "Addresses"; }, [] { retype(0, "9"); }},
        {[] { return shows(0, "9"); }, [] { click(1); }},
        {[] { return messageBox("wan") != nullptr; },
         [] {
             logStream << "refused: " << boxMessage(messageBox("wan")).c_str() << ", status "
                       << status(0).c_str() << ", Next enabled " << yesNo(buttonEnabled(g_frame, 1))
                       << endl;
             pressBoxButton(messageBox("wan"), "OK");
         }},
        {[] { return messageBox("wan") == nullptr; }, [] { click(1); }},
        {[] { return status(0) == "Password"; }, [] { click(1); }},
        {[] { return endedWithBox("wan"); }, [] { logEnd("wan"); }},
    });
}

CheckCase const CASES[] = {
    {"action", startAction},
    {"doit_slow", startDoitSlow},
    {"doit_fail", startDoitFail},
    {"doit_closed", startDoitClosed},
    {"doit_confirm", startDoitConfirm},
    {"setup", startSetup},
    {"setup_refused", startSetupRefused},
};

bool takeOption(int argc, char** argv, int& i) {
    if (strcmp(argv[i], "--shots") == 0 && i + 1 < argc) {
        g_shots = argv[++i];
        return true;
    }
    return takeControlOption(argc, argv, i);
}

} // namespace

int main(int argc, char** argv) {
    CheckProgram program = {};
    program.usage =
        "usage: opwincheck --case action|doit_slow|doit_fail|doit_closed|doit_confirm|setup|"
        "setup_refused [--control N] [--shots DIR] [--port N] HOST USER PASSWORD";
    program.cases = CASES;
    program.caseCount = sizeof CASES / sizeof CASES[0];
    program.watchdogMs = WATCHDOG_MS;
    program.cleanUp = cleanUp;
    program.takeOption = takeOption;
    return runChecks(argc, argv, program);
}
