// objwincheck: a program that logs in to a device, opens its table in an
// object map and edits the first object in an object window inside an MDI
// workspace, pressing the window's buttons as a user would after typing
// into its fields (posted keystrokes), for the end-to-end tests of the
// object window. What it saw goes to the log; the device logs what it got.
//
//   objwincheck --case CASE [--control N] [--port N] HOST USER PASSWORD
//
// apply_ok: types a new name, Apply (the window stays and shows the stored
//   name), then a new value and OK (the window closes once the device has
//   confirmed).
// invalid: types a value out of range and presses OK: the error box is
//   shown, nothing is sent, the window stays; after the value is fixed, OK
//   commits and closes.
// copy: Copy opens the copy's window; its OK adds the copy to the device.
// enable: the enable toggle writes the device's disabled flag, and again
//   back.
// remove: Remove removes the object on the device and closes the window.
// nested: the window also shows the settings nested in the object, read
//   through their own holder with the object's id; a change of them on the
//   device reaches the form.
// dynamic: an object the device made itself opens read-only (OK alone, no
//   Cancel, Apply or toggle); OK closes it without a write.
// device_change: the device renames the object (the title and the name
//   follow) and disables it (the toggle shows "Enable").
// device_remove: the device removes the object; the unchanged window closes
//   without a question.
// device_remove_edited: the device removes the object while the name is
//   edited; the window asks, "Yes" keeps the edits as a new object that OK
//   adds; for a second object "No" closes its window.
//
// The device-side changes go through the device's control port (--control).
//
// Exit code 0 when the case ran to its end, 1 otherwise.
#include <winsock2.h>
#include <windows.h>

#include "app/startup.h"
#include "base/keys.h"
#include "base/stream.h"
#include "data/change_events.h"
#include "data/field_kinds.h"
#include "data/login_info.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "values/number_convertors.h"
#include "values/text_convertors.h"
#include "views/text_view.h"
#include "link/connection.h"
#include "link/handler.h"
#include "objwin/object_commands.h"
#include "objwin/object_window.h"
#include "uik/app.h"
#include "uik/mdi.h"
#include "uik/timer.h"
#include "data/error_text.h"
#include "widgets/text_edit.h"
#include "widgets/window_manager.h"

#include "common/check_runner.h"
#include "common/row_record.h"
#include "objwincheck/window_probe.h"

#include <functional>
#include <string>
#include <string.h>
#include <vector>

namespace {

unsigned int const WATCHDOG_MS = 60000;
unsigned int const TABLE_PATH[] = {24, 1, 0xFFFFFFFFu};
// The settings nested in each table object, read by the object's id.
unsigned int const NESTED_PATH[] = {30, 6, 0xFFFFFFFFu};

Reference<ObjectMap> g_map;
Reference<IMDIWorkspace> g_workspace;
Reference<IWindow> g_host;
// The windows opened, the edited object's first.
std::vector<Reference<ObjectWindow>> g_windows;
std::vector<std::string> g_errors;

class Record;
ObjectWindow* makeWindow(IObject* object);

// A table row whose window is the object window the test builds.
class Record : public IObject {
public:
    IPacker* getPacker() override;
    string getName() override { return name; }
    string toString() override { return name; }
    string getType() override { return "row"; }
    IWindow* createWindow() override {
        return static_cast<IWindow*>(makeWindow(this)->cast(IWindow::ID));
    }
    string name;
    unsigned int value = 0;
    bool enabled = true;
    bool dynamic = false;
};

IPacker* Record::getPacker() {
    static Reference<IPacker> packer;
    if (!packer) {
        Record probe;
        char* base = reinterpret_cast<char*>(static_cast<IObject*>(&probe));
        member name, value, enabled, dynamic;
        init(name, (unsigned int)(reinterpret_cast<char*>(&probe.name) - base), mbr_type_string());
        init(value, (unsigned int)(reinterpret_cast<char*>(&probe.value) - base),
             mbr_type_generic(4));
        init(enabled, (unsigned int)(reinterpret_cast<char*>(&probe.enabled) - base),
             mbr_type_generic(sizeof(bool)));
        init(dynamic, (unsigned int)(reinterpret_cast<char*>(&probe.dynamic) - base),
             mbr_type_generic(sizeof(bool)));
        packer = createPacker();
        packer->add(10, createStringElement(name, kx::string_id(0x10)));
        packer->add(11, createU32Element(value, kx::u32_id(0x11)));
        // The device keeps the opposite flag.
        packer->add(ROLE_ENABLED, createBoolInvElement(enabled, kx::bool_id(kx::STD_DISABLED)));
        // Made by the device itself: the window only shows it.
        packer->add(ROLE_DYNAMIC, createBoolElement(dynamic, kx::bool_id(kx::STD_DYNAMIC)));
        destroy(name);
        destroy(value);
        destroy(enabled);
        destroy(dynamic);
    }
    return packer;
}

// The settings nested in the edited object.
Reference<Row> g_options;

void* makeRecord(kx::message const&) {
    return static_cast<IObject*>(new Record);
}

Record* record(IObject* object) {
    return static_cast<Record*>(object);
}

class WorkspaceHost : public IWindowHost {
public:
    Rect getWorkArea() override {
        Rect c = g_workspace->getClientAreaBounds();
        return Rect(0, 0, c.width(), c.height());
    }
    IWindow* getWorkspace() override { return g_workspace; }
    void activate(IWindow* window) override { g_workspace->activatePane(window); }
    void lookupsDone() override {}
};

void cleanUp() {
    closeAllWindows();
    stopWindowManager();
    g_windows.clear();
    if (g_host)
        g_host->destroy();
    g_host = nullptr;
    g_map = nullptr;
    g_options = nullptr;
}

// Counts the form's reloads (the initial one, and each after a confirmed
// Apply or toggle) apart from the updates that follow the device's notices.
unsigned int g_reloads = 0;

class ReloadProbe : public IView {
public:
    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    void reload() override { ++g_reloads; }
    void update() override {}
    void save() override {}
    bool isChanged() override { return false; }
    void enable() override {}
    void disable() override {}
    bool isActive() override { return true; }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}
};

// The object window of a record: its name and value.
ObjectWindow* makeWindow(IObject* object) {
    ObjectWindow* window = createObjectWindow(object, 0, false, false);
    window->addView("name",
                    stringView("Name", &record(object)->name, textConvertor(1, 64, false), 16),
                    string());
    window->addView(
        "value", textView("Value", &record(object)->value, integerConvertor(0, 1000, -1, 0), 6, 1),
        string());
    if (g_windows.empty())
        window->registerView(nullptr, new ReloadProbe);
    if (g_windows.empty() && std::string(checkCase()) == "nested") {
        g_options = new Row;
        IObject* main = window->addHolder(g_options, NESTED_PATH, kx::CMD_GET);
        window->addView(
            "option",
            textView("Option", &g_options->value, integerConvertor(0, 100000, -1, 0), 6, 1),
            string());
        window->setObject(main);
    }
    window->reload();
    g_windows.push_back(Reference<ObjectWindow>(window));
    return window;
}

IWindow* frameOf(ObjectWindow* window) {
    return static_cast<IWindow*>(window->cast(IWindow::ID));
}

bool isOpen(ObjectWindow* window) {
    return frameOf(window)->isRealized();
}

// The window's edit of row 0 (name) or 1 (value).
IWindow* edit(ObjectWindow* window, unsigned int row) {
    return editAt(frameOf(window), row, false);
}

// Whether the window is open and its edit shows the text (typed
// keystrokes arrive one by one).
bool shows(ObjectWindow* window, unsigned int row, char const* text) {
    return editShows(isOpen(window) ? edit(window, row) : nullptr, text);
}

void retype(ObjectWindow* window, unsigned int row, char const* text);

// shows(), typing the text again every second until it does: a reload
// from a late reply may have replaced what was typed.
bool typedIn(ObjectWindow* window, unsigned int row, char const* text) {
    static unsigned int calls = 0;
    if (shows(window, row, text))
        return true;
    if (++calls % 10 == 0)
        retype(window, row, text);
    return false;
}

void retype(ObjectWindow* window, unsigned int row, char const* text) {
    if (!typeInto(isOpen(window) ? edit(window, row) : nullptr, text))
        finishCheck(1, "failed: the window is gone");
}

// Whether the window's button column shows the button.
bool showsButton(ObjectWindow* window, int id) {
    return buttonShown(frameOf(window), id);
}

ObjectWindow* first() {
    return g_windows[0].get();
}

IObject* firstObject() {
    vector<unsigned int> ids;
    g_map->getIDs(ids);
    return ids.empty() ? nullptr : g_map->find(ids[0]);
}

std::vector<CheckStep> caseSteps() {
    std::string c = checkCase();
    if (c == "apply_ok") {
        return {
            {always, [] { retype(first(), 0, "renamed"); }},
            {[] { return shows(first(), 0, "renamed"); },
             [] {
                 logStream << "name typed" << endl;
                 first()->press(BUTTON_APPLY);
             }},
            // The device's reply to the write reloads the form.
            {[] { return g_reloads == 2 && record(firstObject())->name == "renamed"; },
             [] {
                 logStream << "apply kept the window open: " << (isOpen(first()) ? "yes" : "no")
                           << ", name view shows " << edit(first(), 0)->getText() << endl;
                 retype(first(), 1, "7");
             }},
            {[] { return typedIn(first(), 1, "7"); }, [] { first()->press(BUTTON_OK); }},
            {[] { return !isOpen(first()); }, [] { logStream << "ok closed the window" << endl; }},
        };
    } else if (c == "invalid") {
        return {
            {always, [] { retype(first(), 1, "5000"); }},
            {[] { return shows(first(), 1, "5000"); },
             [] {
                 first()->press(BUTTON_OK);
                 logStream << "error boxes " << g_errors.size() << ": "
                           << (g_errors.empty() ? "" : g_errors[0].c_str()) << endl;
                 logStream << "window open after the refused OK: "
                           << (isOpen(first()) ? "yes" : "no") << endl;
                 retype(first(), 1, "12");
             }},
            {[] { return shows(first(), 1, "12"); }, [] { first()->press(BUTTON_OK); }},
            {[] { return !isOpen(first()); }, [] { logStream << "ok closed the window" << endl; }},
        };
    } else if (c == "copy") {
        return {
            {always, [] { first()->press(BUTTON_COPY); }},
            {[] { return g_windows.size() == 2; },
             [] {
                 logStream << "copy window shows " << edit(g_windows[1], 0)->getText() << endl;
                 retype(g_windows[1], 0, "copied");
             }},
            {[] { return shows(g_windows[1], 0, "copied"); },
             [] { g_windows[1]->press(BUTTON_OK); }},
            {[] { return !isOpen(g_windows[1]); },
             [] { logStream << "the copy's OK closed its window" << endl; }},
        };
    } else if (c == "enable") {
        static bool before = false;
        return {
            {always,
             [] {
                 before = record(firstObject())->enabled;
                 logStream << "enabled before: " << (before ? "yes" : "no") << endl;
                 first()->press(before ? BUTTON_DISABLE : BUTTON_ENABLE);
             }},
            {[] { return record(firstObject())->enabled != before; },
             [] {
                 logStream << "the toggle flipped the object" << endl;
                 first()->press(before ? BUTTON_ENABLE : BUTTON_DISABLE);
             }},
            {[] { return record(firstObject())->enabled == before; },
             [] { logStream << "the second toggle flipped it back" << endl; }},
        };
    } else if (c == "nested") {
        return {
            {[] { return shows(first(), 2, "101"); },
             [] {
                 logStream << "nested view shows 101" << endl;
                 tellDevice("nested 1 555");
             }},
            {[] { return shows(first(), 2, "555"); },
             [] { logStream << "the nested view follows the device: 555" << endl; }},
        };
    } else if (c == "dynamic") {
        return {
            {always,
             [] {
                 logStream << "read-only window: OK " << (showsButton(first(), 1) ? "yes" : "no")
                           << ", Cancel " << (showsButton(first(), 2) ? "yes" : "no") << ", Apply "
                           << (showsButton(first(), 3) ? "yes" : "no") << ", toggle "
                           << (showsButton(first(), 5) || showsButton(first(), 6) ? "yes" : "no")
                           << endl;
                 first()->press(BUTTON_OK);
             }},
            {[] { return !isOpen(first()); },
             [] { logStream << "ok closed the read-only window" << endl; }},
        };
    } else if (c == "device_change") {
        return {
            {always, [] { tellDevice("rename 1 moved"); }},
            {[] { return frameOf(first())->getText() == "moved" && shows(first(), 0, "moved"); },
             [] {
                 logStream << "title and name follow the device: moved" << endl;
                 logStream << "Disable shown: " << (showsButton(first(), 6) ? "yes" : "no") << endl;
                 tellDevice("disable 1 yes");
             }},
            {[] { return showsButton(first(), 5) && !showsButton(first(), 6); },
             [] { logStream << "the device's disabling shows Enable" << endl; }},
        };
    } else if (c == "device_remove") {
        return {
            {always, [] { tellDevice("remove 1"); }},
            {[] { return !isOpen(first()); },
             [] {
                 logStream << "the window closed, asked: "
                           << (messageBox("obj1 was removed") ? "yes" : "no") << endl;
             }},
        };
    } else if (c == "device_remove_edited") {
        return {
            {always, [] { retype(first(), 0, "kept"); }},
            {[] { return shows(first(), 0, "kept"); }, [] { tellDevice("remove 1"); }},
            {[] { return messageBox("obj1 was removed") != nullptr; },
             [] {
                 logStream << "asked: obj1 was removed" << endl;
                 pressBoxButton(messageBox("obj1 was removed"), "Yes");
             }},
            {[] { return !messageBox("obj1 was removed"); },
             [] {
                 logStream << "after Yes the window is open: " << (isOpen(first()) ? "yes" : "no")
                           << ", name view shows " << edit(first(), 0)->getText() << endl;
                 first()->press(BUTTON_OK);
             }},
            {[] { return !isOpen(first()); },
             [] {
                 logStream << "ok added the kept object and closed" << endl;
                 openWindow(static_cast<IBase*>(makeWindow(g_map->find(2))), "row");
                 retype(g_windows[1], 0, "lost");
             }},
            {[] { return shows(g_windows[1], 0, "lost"); }, [] { tellDevice("remove 2"); }},
            {[] { return messageBox("obj2 was removed") != nullptr; },
             [] { pressBoxButton(messageBox("obj2 was removed"), "No"); }},
            {[] { return !isOpen(g_windows[1]); },
             [] { logStream << "No closed the second window" << endl; }},
        };
    } else if (c == "remove") {
        return {
            {always, [] { first()->press(BUTTON_REMOVE); }},
            {[] { return !isOpen(first()); },
             [] { logStream << "remove closed the window" << endl; }},
            {[] { return firstObject() == nullptr || record(firstObject())->name != "obj1"; },
             [] { logStream << "the table no longer holds obj1" << endl; }},
        };
    }
    return {};
}

void openFirst() {
    IObject* object = firstObject();
    if (!object) {
        finishCheck(1, "failed: the table is empty");
        return;
    }
    g_host = createHostWindow("objwincheck_host", Rect(20, 20, 660, 460));
    g_workspace = createMDIWorkspace();
    g_host->add(g_workspace);
    g_host->create(nullptr);
    ShowWindow(g_host->getHandle(), SW_SHOWNORMAL);
    SetForegroundWindow(g_host->getHandle());
    g_host->layout();
    initWindowManager(new WorkspaceHost, nullptr);
    openWindow(static_cast<IBase*>(makeWindow(object)), "row");
    logStream << "window shows " << edit(first(), 0)->getText() << " "
              << edit(first(), 1)->getText() << endl;
    runSteps(caseSteps());
}

void onLoadReply(IBase* event) {
    if (checkFinished() || g_host)
        return;
    kx::message reply = asMessageEvent(event)->getMessage();
    if (isError(reply, nullptr, nullptr)) {
        finishCheck(1, "failed: the table did not load");
        return;
    }
    if (reply.hasU32(kx::STD_GETALLID) || reply.hasValue(kx::STD_GETALLCTX))
        return;
    addTimer(0, new Call([](IBase*) { openFirst(); }), nullptr, false);
}

void presentError(string const& title, string const&) {
    g_errors.push_back(title.c_str());
}

// Every case starts alike: the table opens and its first object's window
// follows once it has loaded.
void startCase() {
    setErrorBoxPresenter(presentError);
    g_map = createObjectMap(makeRecord, TABLE_PATH, true, 0);
    g_map->setReplyObserver(new Call(onLoadReply));
    g_map->addListener(new Call([](IBase*) {}));
    g_map->open(false);
}

CheckCase const CASES[] = {
    {"apply_ok", startCase},      {"invalid", startCase},       {"copy", startCase},
    {"enable", startCase},        {"remove", startCase},        {"nested", startCase},
    {"device_change", startCase}, {"device_remove", startCase}, {"device_remove_edited", startCase},
    {"dynamic", startCase},
};

} // namespace

int main(int argc, char** argv) {
    CheckProgram program = {};
    program.usage =
        "usage: objwincheck --case apply_ok|invalid|copy|enable|remove|nested|"
        "device_change|device_remove|device_remove_edited|dynamic [--control N] [--port N] "
        "HOST USER PASSWORD";
    program.cases = CASES;
    program.caseCount = sizeof CASES / sizeof CASES[0];
    program.watchdogMs = WATCHDOG_MS;
    program.cleanUp = cleanUp;
    program.takeOption = takeControlOption;
    return runChecks(argc, argv, program);
}
