// querycheck: a program that logs in to a device and drives the query
// window, the selector window, and an object window holding an object grid
// and a sub-object list, as a user would (typed names, pressed buttons), for
// their end-to-end tests. What it saw goes to the log; the device logs what
// it got.
//
//   querycheck --case run|stop|error|get|list|selector|grid [--shot PATH]
//              [--port N] HOST USER PASSWORD
//
// run: a named search runs, its results grow while it runs, and a second
//   search replaces them.
// stop: Stop ends a long run on the device.
// error: a search the device refuses shows its error box.
// get: a one-shot query offers "Get" and no "Stop".
// list: a query without parameters lists at once, without buttons.
// selector: three table objects as pages; the window follows the first
//   active page when the device disables the shown one.
// grid: an object grid edits the object's name and value, and a sub-object
//   list over the value switches its fields when the device confirms.
//
// --shot saves the window's picture there at the end of the case.
// Exit code 0 when the case ran to its end, 1 otherwise.
#include <winsock2.h>
#include <windows.h>

#include "app/startup.h"
#include "base/keys.h"
#include "base/stream.h"
#include "data/change_events.h"
#include "data/field_kinds.h"
#include "data/function_factory.h"
#include "data/object_map.h"
#include "data/object_query.h"
#include "data/packer.h"
#include "values/number_convertors.h"
#include "values/text_convertors.h"
#include "views/text_view.h"
#include "link/handler.h"
#include "objwin/object_commands.h"
#include "objwin/object_grid.h"
#include "objwin/object_window.h"
#include "objwin/query_window.h"
#include "objwin/selector_window.h"
#include "objwin/sub_object_list.h"
#include "objwin/table_pane.h"
#include "uik/app.h"
#include "uik/mdi.h"
#include "uik/panes.h"
#include "uik/timer.h"
#include "uik/toolbar.h"
#include "uik/toolbar_button.h"
#include "widget_gui.h"
#include "widgets/column_kinds.h"
#include "widgets/combo_box.h"
#include "data/error_text.h"
#include "widgets/field_pane.h"
#include "widgets/label.h"
#include "widgets/text_edit.h"

#include "common/check_runner.h"
#include "objwincheck/window_probe.h"
#include "common/row_record.h"

#include <functional>
#include <string>
#include <string.h>
#include <vector>

namespace {

unsigned int const WATCHDOG_MS = 60000;
unsigned int const STEP_MS = 100;
unsigned int const QUERY_PATH[] = {30, 3, 0xFFFFFFFFu};
unsigned int const TABLE_PATH[] = {24, 1, 0xFFFFFFFFu};
unsigned int const DEVICE_RESULTS = 130;

char const* g_shot = nullptr;
Reference<IMDIWorkspace> g_workspace;
Reference<IWindow> g_host;
Reference<IObjectQuery> g_query;
Reference<IObjectPane> g_window;
Reference<ObjectMap> g_map;
Reference<ISelectorWindow> g_selector;
std::vector<std::string> g_errors;
// The grid case's sub-list views, one per case.
Reference<IView> g_small;
Reference<IView> g_large;

// The search request: a name (and a number the device ignores).
class SearchRequest : public Row {
public:
    string getName() override { return "Search"; }
};

// A request without fields: the query lists at once.
class ListRequest : public IObject {
public:
    IPacker* getPacker() override { return nullptr; }
    string getName() override { return "Interfaces"; }
};

// A table row whose type tells whether it is active: the device keeps the
// opposite flag.
class Record : public IObject {
public:
    IPacker* getPacker() override;
    string getName() override { return name; }
    string toString() override { return name; }
    string getType() override { return "row"; }
    string name;
    unsigned int value = 0;
    bool active = true;
};

member memberAt(Record& probe, void* field, member_type* type) {
    member m;
    init(m,
         (unsigned int)(static_cast<char*>(field) -
                        reinterpret_cast<char*>(static_cast<IObject*>(&probe))),
         type);
    return m;
}

member valueMember() {
    Record probe;
    return memberAt(probe, &probe.value, mbr_type_generic(4));
}

IPacker* Record::getPacker() {
    static Reference<IPacker> packer;
    if (!packer) {
        Record probe;
        member name = memberAt(probe, &probe.name, mbr_type_string());
        member value = memberAt(probe, &probe.value, mbr_type_generic(4));
        member active = memberAt(probe, &probe.active, mbr_type_generic(sizeof(bool)));
        packer = createPacker();
        packer->add(10, createStringElement(name, kx::string_id(0x10)));
        packer->add(11, createU32Element(value, kx::u32_id(0x11)));
        packer->add(ROLE_ACTIVE, createBoolInvElement(active, kx::bool_id(kx::STD_DISABLED)));
        destroy(name);
        destroy(value);
        destroy(active);
    }
    return packer;
}

void* makeRecord(kx::message const&) {
    return static_cast<IObject*>(new Record);
}

Record* record(IObject* object) {
    return static_cast<Record*>(object);
}

void cleanUp() {
    if (g_host)
        g_host->destroy();
    g_host = nullptr;
    g_window = nullptr;
    g_selector = nullptr;
    g_query = nullptr;
    g_map = nullptr;
    g_small = nullptr;
    g_large = nullptr;
}

void showHost() {
    g_host = createHostWindow("querycheck_host", Rect(20, 20, 620, 460));
    g_workspace = createMDIWorkspace();
    g_host->add(g_workspace);
    g_host->create(nullptr);
    ShowWindow(g_host->getHandle(), SW_SHOWNORMAL);
    SetForegroundWindow(g_host->getHandle());
    g_host->layout();
}

// Puts the window's frame into the workspace, filling most of it.
IWindow* place(IBase* window) {
    IWindow* frame = static_cast<IWindow*>(window->cast(IWindow::ID));
    g_workspace->add(frame);
    frame->setBounds(nullptr, Rect(8, 8, 560, 400), 0);
    frame->setVisible(true);
    g_workspace->activatePane(frame);
    return frame;
}

IWindow* frame() {
    IBase* window =
        g_window ? static_cast<IBase*>(g_window.get()) : static_cast<IBase*>(g_selector.get());
    return static_cast<IWindow*>(window->cast(IWindow::ID));
}

IWindow* edit(unsigned int index) {
    return editAt(frame(), index, false);
}

void retype(unsigned int index, char const* text) {
    if (!typeInto(edit(index), text))
        finishCheck(1, "failed: no edit to type into");
}

bool shows(unsigned int index, char const* text) {
    return editShows(edit(index), text);
}

IToolbar* toolbar() {
    return static_cast<IToolbar*>(g_window->cast(IToolbar::ID));
}

std::string buttonTexts() {
    IToolbar* bar = toolbar();
    if (!bar)
        return "none";
    std::string texts;
    for (IWindow* child = bar->getChild(nullptr); child; child = bar->getChild(child)) {
        if (!child->cast(IDefaultButton::ID))
            continue;
        ToolbarButton* button = static_cast<ToolbarButton*>(child);
        // The window's own buttons, not the toolbar's overflow button.
        if (button->getId() < 0 || button->getId() > 3)
            continue;
        string const& text = button->buttonText();
        if (!text.empty())
            texts += (texts.empty() ? "" : " ") + std::string(text.c_str());
    }
    return texts;
}

unsigned int resultCount() {
    vector<unsigned int> ids;
    g_query->getResults()->getIDs(ids);
    return ids.size();
}

// Whether every result is named after the search.
bool allNamed(char const* needle) {
    vector<unsigned int> ids;
    g_query->getResults()->getIDs(ids);
    std::string prefix = std::string(needle) + " ";
    for (unsigned int i = 0; i < ids.size(); ++i)
        if (strncmp(row(g_query->getResults()->find(ids[i]))->name.c_str(), prefix.c_str(),
                    prefix.size()) != 0)
            return false;
    return !ids.empty();
}

bool finished(unsigned int count) {
    return !g_query->isRunning() && resultCount() == count;
}

void logTitle(char const* when) {
    logStream << when << " title: " << frame()->getText() << endl;
}

void onShot(IBase*) {
    if (g_shot && !wgui::saveClientPNG(g_host->getHandle(), g_shot)) {
        finishCheck(1, "failed: the screenshot was not saved");
        return;
    }
    finishCheck(0, "case done");
}

// The case as steps: each runs when the previous one's condition holds,
// checked every STEP_MS.
struct Step {
    std::function<bool()> ready;
    std::function<void()> run;
};
std::vector<Step> g_steps;
unsigned int g_next = 0;
unsigned int g_seenWhileRunning = 0;
bool g_ending = false;

void tick(IBase*) {
    if (checkFinished() || g_ending)
        return;
    if (g_query && g_query->isRunning() && resultCount() > 0 && resultCount() < DEVICE_RESULTS &&
        !g_seenWhileRunning)
        g_seenWhileRunning = resultCount();
    if (g_next < g_steps.size() && g_steps[g_next].ready()) {
        Step& step = g_steps[g_next++];
        step.run();
    }
    // Once the steps are done the window gets a moment to paint before
    // its picture is taken.
    if (g_next == g_steps.size() && !g_ending) {
        g_ending = true;
        addTimer(g_shot ? 300 : 0, new Call(onShot), nullptr, false);
    }
}

bool always() {
    return true;
}

void runSteps(std::vector<Step> const& steps) {
    g_steps = steps;
    addTimer(STEP_MS, new Call(tick), nullptr, true);
}

// --- the query cases ---

// The results' name and number, as a descriptor would list them.
void addResultColumns(ITablePane* table) {
    Row probe;
    char* base = reinterpret_cast<char*>(static_cast<IObject*>(&probe));
    member name, value;
    init(name, (unsigned int)(reinterpret_cast<char*>(&probe.name) - base), mbr_type_string());
    init(value, (unsigned int)(reinterpret_cast<char*>(&probe.value) - base), mbr_type_generic(4));
    table->addColumn(createTextColumn(name, textConvertor(0, 64, false), true), "Name", 160,
                     string(), true, nullptr);
    table->addColumn(createTextColumn(value, integerConvertor(0, 100000, -1, 0), false), "Number",
                     80, string(), true, nullptr);
    destroy(name);
    destroy(value);
}

void openQuery(bool withParameters, bool single) {
    Reference<IObject> request(withParameters ? static_cast<IObject*>(new SearchRequest)
                                              : static_cast<IObject*>(new ListRequest));
    g_query = createObjectQuery(request, createFunctionObjectFactory(makeRow, NO_SELECTOR_KEY),
                                nullptr, QUERY_PATH, false, 0);
    if (withParameters) {
        g_query->setStartCommand(kx::CMD_START, true);
        g_query->setCancelCommand(kx::CMD_CANCEL, true);
    }
    g_query->setRefresh(100, 0);
    g_window = createQueryWindow(g_query, 0, false, true, single);
    if (withParameters) {
        Row* search = row(request);
        g_window->addView(
            "name", stringView("Name", &search->name, textConvertor(0, 64, false), 16), string());
    }
    addResultColumns(static_cast<ITablePane*>(g_window->cast(ITablePane::ID)));
    g_window->reload();
    place(g_window);
    logStream << "buttons: " << buttonTexts().c_str() << endl;
}

void startQueryCase() {
    showHost();
    std::string c = checkCase();
    if (c == "run") {
        openQuery(true, false);
        runSteps({
            {always, [] { retype(0, "alpha"); }},
            {[] { return shows(0, "alpha"); }, [] { toolbar()->click(0); }},
            {[] { return finished(DEVICE_RESULTS) && allNamed("alpha"); },
             [] {
                 logStream << "results " << resultCount() << " named alpha, " << g_seenWhileRunning
                           << " seen while running" << endl;
                 logTitle("ended");
                 retype(0, "beta");
             }},
            {[] { return shows(0, "beta"); }, [] { toolbar()->click(0); }},
            {[] { return finished(DEVICE_RESULTS) && allNamed("beta"); },
             [] { logStream << "new search replaced them: " << resultCount() << endl; }},
        });
    } else if (c == "stop") {
        openQuery(true, false);
        runSteps({
            {always, [] { retype(0, "gamma"); }},
            {[] { return shows(0, "gamma"); }, [] { toolbar()->click(0); }},
            {[] { return g_query->isRunning() && resultCount() > 0; },
             [] {
                 logTitle("running");
                 toolbar()->click(1);
             }},
            {[] { return !g_query->isRunning(); }, [] { logTitle("stopped"); }},
        });
    } else if (c == "error") {
        openQuery(true, false);
        runSteps({
            {always, [] { toolbar()->click(0); }},
            {[] { return !g_errors.empty() && !g_query->isRunning(); },
             [] {
                 logStream << "error boxes " << g_errors.size() << ": " << g_errors[0].c_str()
                           << endl;
                 logTitle("refused");
             }},
        });
    } else if (c == "get") {
        openQuery(true, true);
        runSteps({
            {always, [] { retype(0, "delta"); }},
            {[] { return shows(0, "delta"); }, [] { toolbar()->click(0); }},
            {[] { return finished(DEVICE_RESULTS) && allNamed("delta"); },
             [] { logStream << "got " << resultCount() << " results" << endl; }},
        });
    } else {
        openQuery(false, false);
        runSteps({
            {[] { return finished(DEVICE_RESULTS); },
             [] {
                 logStream << "listed " << resultCount() << " results" << endl;
                 logTitle("listed");
             }},
        });
    }
}

// --- the table cases ---

IObject* objectAt(unsigned int index) {
    vector<unsigned int> ids;
    g_map->getIDs(ids);
    return index < ids.size() ? g_map->find(ids[index]) : nullptr;
}

int chosenPage() {
    IMDIPane* mdi = static_cast<IMDIPane*>(frame()->cast(IMDIPane::ID));
    for (IWindow* child = mdi->getChild(nullptr); child; child = mdi->getChild(child))
        if (IComboBox* combo = static_cast<IComboBox*>(child->cast(IComboBox::ID))) {
            unsigned int value = 0;
            return combo->getValue(value) ? static_cast<int>(value) : -1;
        }
    return -1;
}

void startSelector() {
    g_selector = createSelectorWindow("Tunnels");
    for (unsigned int i = 0; i < 3; ++i) {
        IObject* object = objectAt(i);
        // A page that fills the window, as a container's own window does.
        IFieldPane* page = createFieldPane(true);
        page->setInsets(Insets(8, 8, 8, 8));
        page->insertWideAfter(createLabel("The page of " + object->getName(), true), nullptr);
        g_selector->addPage(object->getName(), page, object);
    }
    g_selector->choosePage();
    place(g_selector);
    runSteps({
        {[] { return chosenPage() == 0; },
         [] {
             logStream << "selector shows page 0" << endl;
             // The device disables the object shown.
             record(objectAt(0))->active = false;
             g_map->commit(objectAt(0), nullptr);
         }},
        {[] { return chosenPage() == 1; },
         [] { logStream << "selector follows to page 1" << endl; }},
    });
}

// Whether the sub-list's view of that case is shown (active: shown and
// enabled).
char const* shown(IView* view) {
    return view && view->isActive() ? "yes" : "no";
}

// An object window whose grid edits the name and value and whose sub-list
// shows the name again under a caption that follows the value.
void startGrid() {
    IObject* object = objectAt(0);
    Record* row = record(object);
    ObjectWindow* window = createObjectWindow(object, 0, false, false);
    g_window = window;
    ObjectGrid* grid = window->addObjectGrid("Values", 2);
    grid->addView(stringView("Name", &row->name, textConvertor(1, 64, false), 12), string());
    grid->nextCell();
    grid->addView(textView("Value", &row->value, integerConvertor(0, 1000, -1, 0), 6, 1), string());
    member value = valueMember();
    SubObjectList* list = window->addSubList(object, value);
    destroy(value);
    vector<unsigned int> small;
    for (unsigned int v = 0; v < 10; ++v)
        small.push_back(v);
    list->addCase(small);
    // The cases' views edit texts of their own, so that a save of the case
    // shown leaves the object's fields to the grid.
    static string smallText("small"), largeText("large");
    g_small = stringView("Small", &smallText, textConvertor(0, 64, false), 12);
    list->addView(g_small, string());
    list->addCase(
        [](void const* v, void*) { return v && *static_cast<unsigned int const*>(v) >= 10; },
        nullptr);
    g_large = stringView("Large", &largeText, textConvertor(0, 64, false), 12);
    list->addView(g_large, string());
    window->reload();
    place(window);
    runSteps({
        {always,
         [] {
             logStream << "grid shows " << edit(0)->getText() << " " << edit(1)->getText()
                       << "; small case shown: " << shown(g_small) << ", large: " << shown(g_large)
                       << endl;
             retype(1, "12");
         }},
        {[] { return shows(1, "12"); }, [] { retype(0, "gridname"); }},
        {[] { return shows(0, "gridname"); },
         [] { static_cast<ObjectWindow*>(g_window.get())->press(BUTTON_APPLY); }},
        {[] { return record(objectAt(0))->value == 12 && g_large->isActive(); },
         [] {
             logStream << "after apply: small case shown: " << shown(g_small)
                       << ", large: " << shown(g_large) << endl;
         }},
    });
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
    addTimer(0, new Call([](IBase*) {
                 if (!objectAt(2)) {
                     finishCheck(1, "failed: the table has fewer than 3 objects");
                     return;
                 }
                 showHost();
                 if (std::string(checkCase()) == "selector")
                     startSelector();
                 else
                     startGrid();
             }),
             nullptr, false);
}

// The box's text begins with the title of the failed operation.
void presentError(string const&, string const& text) {
    g_errors.push_back(text.c_str());
}

void startTableCase() {
    g_map = createObjectMap(makeRecord, TABLE_PATH, true, 0);
    g_map->setReplyObserver(new Call(onLoadReply));
    g_map->addListener(new Call([](IBase*) {}));
    g_map->open(false);
}

void beforeConnect() {
    setErrorBoxPresenter(presentError);
}

bool takeOption(int argc, char** argv, int& i) {
    if (!strcmp(argv[i], "--shot") && i + 1 < argc) {
        g_shot = argv[++i];
        return true;
    }
    return false;
}

CheckCase const CASES[] = {
    {"run", startQueryCase},  {"stop", startQueryCase}, {"error", startQueryCase},
    {"get", startQueryCase},  {"list", startQueryCase}, {"selector", startTableCase},
    {"grid", startTableCase},
};

} // namespace

int main(int argc, char** argv) {
    CheckProgram program = {};
    program.usage = "usage: querycheck --case run|stop|error|get|list|selector|grid "
                    "[--shot PATH] [--port N] HOST USER PASSWORD";
    program.cases = CASES;
    program.caseCount = sizeof CASES / sizeof CASES[0];
    program.watchdogMs = WATCHDOG_MS;
    program.takeOption = takeOption;
    program.beforeConnect = beforeConnect;
    program.cleanUp = cleanUp;
    return runChecks(argc, argv, program);
}
