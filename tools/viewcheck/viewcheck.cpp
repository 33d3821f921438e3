// viewcheck: a program that logs in to a device, opens its table in an
// object map and edits the first object in a form of field views grouped by
// a ViewGroup that follows the map, printing what the views show, for the
// end-to-end tests of the field views.
//
//   viewcheck --case follow_device|unnamed_enum [--port N] HOST USER PASSWORD
//
// follow_device: the device changes the object's value on its own (a
// ticking table); the value view follows every change while the name view,
// which the user is editing (posted keystrokes), keeps the user's text; the
// form is then validated, saved and committed, and the device's notice of
// the write shows the new name in the name view again.
//
// unnamed_enum: the value is shown in an enumeration view whose names do
// not include it; the view shows its number, and committing an edit of the
// name alone writes the number back unchanged.
//
// Exit code 0 when the case ran to its end, 1 otherwise.
#include <winsock2.h>
#include <windows.h>

#include "app/startup.h"
#include "base/keys.h"
#include "base/stream.h"
#include "data/change_events.h"
#include "data/login_info.h"
#include "data/object_map.h"
#include "views/choice_views.h"
#include "values/number_convertors.h"
#include "values/text_convertors.h"
#include "views/text_view.h"
#include "views/view.h"
#include "views/view_group.h"
#include "link/connection.h"
#include "link/handler.h"
#include "uik/app.h"
#include "uik/enumeration.h"
#include "uik/timer.h"
#include "widgets/field_pane.h"
#include "widgets/text_edit.h"

#include "common/check_runner.h"
#include "objwincheck/window_probe.h"
#include "common/row_record.h"

#include <string.h>

namespace {

unsigned int const WATCHDOG_MS = 60000;
unsigned int const TABLE_PATH[] = {24, 1, 0xFFFFFFFFu};
// Device changes the value view follows before and while the name is edited.
unsigned int const CHANGES_BEFORE_EDIT = 2;
unsigned int const CHANGES_WHILE_EDITED = 2;
char const* const TYPED = "-x";

// A top-level window that the form fills.
Reference<ObjectMap> g_map;
Reference<ViewGroup> g_group;
Reference<IWindow> g_host;
Reference<IObject> g_object;
IWindow* g_nameEdit = nullptr;
IWindow* g_valueEdit = nullptr;
Reference<EventListener> g_objectListener;
Reference<IView> g_enumView;

enum Phase { LOADING, FOLLOWING, EDITED, COMMITTING, DONE };
Phase g_phase = LOADING;
unsigned int g_changes = 0;
// The commit's reply and the device's notice may come in either order.
bool g_commitAnswered = false;
bool g_newNameShown = false;

void cleanUp() {
    if (g_map && g_object && g_objectListener)
        g_map->removeListener(g_object, g_objectListener);
    g_group = nullptr;
    g_enumView = nullptr;
    if (g_host)
        g_host->destroy();
    g_host = nullptr;
    g_map = nullptr;
}

void typeIntoName() {
    g_nameEdit->requestFocus();
    unsigned int end = g_nameEdit->getText().size();
    static_cast<ITextEdit*>(g_nameEdit->cast(ITextEdit::ID))->setSelection(end, end);
    for (char const* c = TYPED; *c; ++c)
        PostMessageA(g_host->getHandle(), WM_CHAR, static_cast<unsigned char>(*c), 1);
}

void onCommitted(IBase* event) {
    if (checkFinished())
        return;
    if (asResultEvent(event)->failed()) {
        finishCheck(1, "failed: the commit was refused");
        return;
    }
    logStream << "commit ok" << endl;
    g_commitAnswered = true;
    if (g_newNameShown)
        finishCheck(0, "case done");
}

void commit() {
    string title, text;
    if (!g_group->validate(title, text)) {
        finishCheck(1, "failed: " + title + ": " + text);
        return;
    }
    g_group->save();
    g_phase = COMMITTING;
    g_map->commit(g_object, new Call(onCommitted));
}

// Runs after the group's own listener has updated the views.
void onObjectChanged(IBase* event) {
    if (checkFinished() || asContainerEvent(event)->getKind() == CONTAINER_REMOVED)
        return;
    Row* object = row(g_object);
    string shownValue = g_valueEdit->getText();
    string shownName = g_nameEdit->getText();
    if (shownValue != toString(object->value)) {
        finishCheck(1, "failed: the value view shows " + shownValue + ", the object " +
                           toString(object->value));
        return;
    }
    logStream << "value view follows " << shownValue << endl;
    switch (g_phase) {
    case FOLLOWING:
        if (++g_changes == CHANGES_BEFORE_EDIT) {
            typeIntoName();
            g_phase = EDITED;
            g_changes = 0;
        }
        break;
    case EDITED:
        if (!g_group->isChanged() || shownName != string("obj1") + TYPED)
            break; // the keystrokes are still on their way
        logStream << "name view keeps " << shownName << " (object " << object->name << ")" << endl;
        if (++g_changes == CHANGES_WHILE_EDITED)
            commit();
        break;
    case COMMITTING:
        if (object->name == shownName && shownName == string("obj1") + TYPED) {
            g_phase = DONE;
            g_newNameShown = true;
            logStream << "name view shows " << shownName << " after the commit" << endl;
            if (g_commitAnswered)
                finishCheck(0, "case done");
        }
        break;
    default:
        break;
    }
}

void buildForm() {
    vector<unsigned int> ids;
    g_map->getIDs(ids);
    if (ids.empty()) {
        finishCheck(1, "failed: the table is empty");
        return;
    }
    g_object = g_map->find(ids[0]);
    Row* object = row(g_object);
    g_group = createViewGroup(g_object, g_map);
    IFieldPane* pane = createFieldPane(false);
    IView* name = stringView("Name", &object->name, textConvertor(1, 64, false), 0);
    IView* value = textView("Value", &object->value, integerConvertor(0, 0x7FFFFFFF, -1, 0), 10, 1);
    for (IView* view : {name, value}) {
        IWindow* label = view->createLabel();
        IWindow* widget = view->createWidget(label);
        pane->insertAfter(label, widget, nullptr, nullptr);
        g_group->add(view == name ? "name" : "value", view);
        (view == name ? g_nameEdit : g_valueEdit) = widget;
    }
    g_host = createHostWindow("viewcheck_host", Rect(40, 40, 440, 160));
    g_host->add(pane);
    g_host->create(nullptr);
    ShowWindow(g_host->getHandle(), SW_SHOWNORMAL);
    SetForegroundWindow(g_host->getHandle());
    g_host->layout();
    g_group->reload();
    logStream << "form shows " << g_nameEdit->getText() << " " << g_valueEdit->getText() << endl;
    // After the group's listener, so the views are up to date when it runs.
    g_objectListener = new Call(onObjectChanged);
    g_map->addListener(g_object, g_objectListener);
    g_phase = FOLLOWING;
}

// The last reply of the load (no continuation) builds the form, once the
// map has told its listeners.
void onLoadReply(IBase* event) {
    if (checkFinished() || g_phase != LOADING)
        return;
    kx::message reply = asMessageEvent(event)->getMessage();
    if (isError(reply, nullptr, nullptr)) {
        finishCheck(1, "failed: the table did not load");
        return;
    }
    if (reply.hasU32(kx::STD_GETALLID) || reply.hasValue(kx::STD_GETALLCTX))
        return;
    addTimer(0, new Call([](IBase*) { buildForm(); }), nullptr, false);
}

void startFollowDevice() {
    g_map = createObjectMap(makeRow, TABLE_PATH, false, 0);
    g_map->setReplyObserver(new Call(onLoadReply));
    g_map->addListener(new Call([](IBase*) {}));
    g_map->open(false);
}

// Names that leave out the values the device gives its first objects.
MapEntry const FAR_NAMES[] = {{10, "ten"}, {20, "twenty"}, {0, nullptr}};
char const* const TYPED_NAME = "-y";

void onUnnamedCommitted(IBase* event) {
    if (checkFinished())
        return;
    if (asResultEvent(event)->failed()) {
        finishCheck(1, "failed: the commit was refused");
        return;
    }
    logStream << "commit ok" << endl;
    finishCheck(0, "case done");
}

// Commits once the typed characters have reached the name view.
void commitWhenTyped(IBase*) {
    if (checkFinished())
        return;
    static unsigned int polls = 0;
    if (g_nameEdit->getText() != string("obj1") + TYPED_NAME) {
        // Keystrokes reach only a focused window: when another program on
        // the display holds the focus, the name is set as the edit shows it.
        if (++polls == 40)
            g_nameEdit->setText(string("obj1") + TYPED_NAME);
        addTimer(50, new Call(commitWhenTyped), nullptr, false);
        return;
    }
    string title, text;
    if (!g_group->validate(title, text)) {
        finishCheck(1, "failed: " + title + ": " + text);
        return;
    }
    g_group->save();
    logStream << "saved value " << toString(row(g_object)->value) << endl;
    g_map->commit(g_object, new Call(onUnnamedCommitted));
}

void buildUnnamedForm() {
    vector<unsigned int> ids;
    g_map->getIDs(ids);
    if (ids.empty()) {
        finishCheck(1, "failed: the table is empty");
        return;
    }
    g_object = g_map->find(ids[0]);
    Row* object = row(g_object);
    g_group = createViewGroup(g_object, g_map);
    IFieldPane* pane = createFieldPane(false);
    IView* name = stringView("Name", &object->name, textConvertor(1, 64, false), 0);
    g_enumView = enumView("Value", &object->value, createEnum(FAR_NAMES), false, false);
    IWindow* valueWidget = nullptr;
    for (IView* view : {name, g_enumView.get()}) {
        IWindow* label = view->createLabel();
        IWindow* widget = view->createWidget(label);
        pane->insertAfter(label, widget, nullptr, nullptr);
        g_group->add(view == name ? "name" : "value", view);
        (view == name ? g_nameEdit : valueWidget) = widget;
    }
    g_host = createHostWindow("viewcheck_host", Rect(40, 40, 440, 160));
    g_host->add(pane);
    g_host->create(nullptr);
    ShowWindow(g_host->getHandle(), SW_SHOWNORMAL);
    SetForegroundWindow(g_host->getHandle());
    g_host->layout();
    g_group->reload();
    logStream << "enum view shows " << valueWidget->getText() << ", changed "
              << (g_enumView->isChanged() ? "yes" : "no") << endl;
    g_nameEdit->requestFocus();
    unsigned int end = g_nameEdit->getText().size();
    static_cast<ITextEdit*>(g_nameEdit->cast(ITextEdit::ID))->setSelection(end, end);
    for (char const* c = TYPED_NAME; *c; ++c)
        PostMessageA(g_host->getHandle(), WM_CHAR, static_cast<unsigned char>(*c), 1);
    addTimer(50, new Call(commitWhenTyped), nullptr, false);
}

void onUnnamedLoadReply(IBase* event) {
    if (checkFinished() || g_phase != LOADING)
        return;
    kx::message reply = asMessageEvent(event)->getMessage();
    if (isError(reply, nullptr, nullptr)) {
        finishCheck(1, "failed: the table did not load");
        return;
    }
    if (reply.hasU32(kx::STD_GETALLID) || reply.hasValue(kx::STD_GETALLCTX))
        return;
    g_phase = EDITED;
    addTimer(0, new Call([](IBase*) { buildUnnamedForm(); }), nullptr, false);
}

void startUnnamedEnum() {
    g_map = createObjectMap(makeRow, TABLE_PATH, false, 0);
    g_map->setReplyObserver(new Call(onUnnamedLoadReply));
    g_map->addListener(new Call([](IBase*) {}));
    g_map->open(false);
}

CheckCase const CASES[] = {
    {"follow_device", startFollowDevice},
    {"unnamed_enum", startUnnamedEnum},
};

} // namespace

int main(int argc, char** argv) {
    CheckProgram program = {};
    program.usage =
        "usage: viewcheck --case follow_device|unnamed_enum [--port N] HOST USER PASSWORD";
    program.cases = CASES;
    program.caseCount = sizeof CASES / sizeof CASES[0];
    program.watchdogMs = WATCHDOG_MS;
    program.cleanUp = cleanUp;
    return runChecks(argc, argv, program);
}
