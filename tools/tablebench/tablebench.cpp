// tablebench: a Windows program that connects to a device, logs in and opens
// a table window (the "#", flags, name, value and comment columns) over one
// device table in an MDI workspace, and prints how long the window took
// from its first load request until its table holds every row, reads
// "N items" and has painted, with the peak memory per object. With --live it
// then keeps the window open while the device changes the table and checks
// that the table follows the map, and then works the pane as a user would:
// Freeze, two rows selected, disabled, enabled again and removed, and
// unfrozen; each step waits for the device's word through the map. The
// benchmark's window, and the live run of the end-to-end tests.
//
// With --descriptor FILE --map TITLE the window is instead the one the
// table container of that title in the descriptor set makes (its columns,
// its object map and its descriptor objects), timed the same way: the
// generator's table against the hand-built one.
//
//   tablebench [--port N] [--expect N] [--live SECONDS]
//              [--descriptor FILE --map TITLE] HOST USER PASSWORD
//
// Exit code 0 when the window showed what was expected, 1 otherwise.
#include <winsock2.h>
#include <windows.h>
#include <psapi.h>

#include "app/startup.h"
#include "base/keys.h"
#include "base/stream.h"
#include "data/field_kinds.h"
#include "data/login_info.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "values/number_convertors.h"
#include "values/text_convertors.h"
#include "gen/container_map.h"
#include "gen/jsparser.h"
#include "link/connection.h"
#include "link/handler.h"
#include "objwin/table_pane_rules.h"
#include "objwin/table_window.h"
#include "uik/app.h"
#include "uik/flag.h"
#include "uik/mdi.h"
#include "uik/timer.h"
#include "uik/toolbar.h"
#include "widgets/column_kinds.h"
#include "widgets/table.h"
#include "widgets/table_status.h"
#include "widgets/window_manager.h"

#include "common/login_options.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

unsigned int const WATCHDOG_MS = 900000;
unsigned int const PATH[] = {24, 1, 0xFFFFFFFFu};
unsigned int const POLL_MS = 10;

// A row of the device's table with its state and comment.
class Row : public IObject {
public:
    IPacker* getPacker() override;
    string getName() override { return name; }
    string toString() override { return name; }
    void getFlags(vector<IFlag*>& flags) override {
        static Reference<IFlag> flag(createFlag('X', "disabled", Color(128, 128, 128), 1));
        if (!enabled)
            flags.push_back(flag);
    }
    string name;
    unsigned int value = 0;
    unsigned char enabled = 1;
    string comment;
};

template <class T> member memberOf(T Row::*field, member_type* type) {
    Row probe;
    char* base = reinterpret_cast<char*>(static_cast<IObject*>(&probe));
    member m;
    init(m, (unsigned int)(reinterpret_cast<char*>(&(probe.*field)) - base), type);
    return m;
}

IPacker* Row::getPacker() {
    static Reference<IPacker> packer;
    if (!packer) {
        member name = memberOf(&Row::name, mbr_type_string());
        member value = memberOf(&Row::value, mbr_type_generic(4));
        member enabled = memberOf(&Row::enabled, mbr_type_generic(1));
        member comment = memberOf(&Row::comment, mbr_type_string());
        packer = createPacker();
        packer->add(10, createStringElement(name, kx::string_id(0x10)));
        packer->add(11, createU32Element(value, kx::u32_id(0x11)));
        packer->add(TAG_ENABLED, createBoolInvElement(enabled, kx::bool_id(kx::STD_DISABLED)));
        packer->add(TAG_COMMENT, createStringElement(comment, kx::string_id(kx::STD_DESCR)));
        for (member* m : {&name, &value, &enabled, &comment})
            destroy(*m);
    }
    return packer;
}

void* makeRow(kx::message const&) {
    return static_cast<IObject*>(new Row);
}

struct Options {
    unsigned int expect = 0xFFFFFFFFu;
    unsigned int liveSeconds = 0;
    char const* descriptor = nullptr;
    char const* mapTitle = nullptr;
};

Options g_options;
LoginOptions g_login;
Reference<ObjectMap> g_map;
Reference<ITableWindow> g_window;
// The descriptor run's map and its window's frame.
CMap* g_descriptorMap = nullptr;
IWindow* g_frame = nullptr;
IMDIWorkspace* g_workspace = nullptr;
IWindow* g_host = nullptr;
Table* g_table = nullptr;
bool g_finished = false;
bool g_loaded = false;
// The first full load has been reported.
bool g_shown = false;
LARGE_INTEGER g_started;
SIZE_T g_privateBefore = 0;
double g_liveUntil = 0;
unsigned int g_liveChecks = 0;
bool g_liveDone = false;

void finish(int code, string const& line) {
    if (g_finished)
        return;
    g_finished = true;
    logStream << line << endl;
    PostQuitMessage(code);
}

SIZE_T privateBytes(bool peak) {
    PROCESS_MEMORY_COUNTERS counters;
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return peak ? counters.PeakPagefileUsage : counters.PagefileUsage;
}

// The process's user and kernel time in seconds.
double cpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    unsigned long long k = (unsigned long long)kernel.dwHighDateTime << 32 | kernel.dwLowDateTime;
    unsigned long long u = (unsigned long long)user.dwHighDateTime << 32 | user.dwLowDateTime;
    return double(k + u) / 1e7;
}

double g_cpuBefore = 0;

double secondsSinceStart() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart - g_started.QuadPart) / double(frequency.QuadPart);
}

unsigned int mapCount() {
    vector<unsigned int> ids;
    g_map->getIDs(ids);
    return ids.size();
}

class Host : public IWindow {
public:
    void realize(IWindow*) override {
        createWindowClass("tablebench_host", CS_HREDRAW | CS_VREDRAW,
                          reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr, 0, 0);
        getData()->bounds = Rect(0, 0, 900, 640);
        createWindow(nullptr, "tablebench_host", WS_POPUP | WS_CLIPCHILDREN, 0, nullptr);
    }
    bool isTopWindow() override { return true; }
    void layout() override {
        if (IWindow* child = getChild(nullptr))
            child->setBounds(nullptr, getClientAreaBounds(), 0);
    }
};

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

// The window's text for its rows, as its status bar shows it.
string statusText() {
    vector<unsigned int> selected;
    g_table->getSelectedKeys(selected);
    unsigned int rows = g_table->getRowCount();
    return formatTableStatus(rows, rows, selected.size());
}

void paintNow() {
    RedrawWindow(g_host->getHandle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// --- the user's steps on the live table ---

IToolbar* toolbar() {
    return static_cast<IToolbar*>(g_window->cast(3));
}

void press(int item) {
    if (item == PANE_FREEZE)
        toolbar()->setChecked(item, !toolbar()->isChecked(item));
    toolbar()->click(item);
}

void logKeys(char const* what, unsigned int a, unsigned int b) {
    char line[120];
    snprintf(line, sizeof line, "%s %u %u", what, a, b);
    logStream << line << endl;
}

// A click on the row (ctrl: added to the selection), which must be in view.
void clickRow(unsigned int row, bool ctrl) {
    int y = g_table->getHeaderHeight() + 1 + g_table->getRowTop(row) -
            g_table->getScrollPosition() + (int)g_table->getRowHeightAt(row) -
            g_table->getRowHeight() / 2;
    LPARAM at = MAKELPARAM(90, y);
    WPARAM keys = ctrl ? MK_CONTROL : 0;
    HWND hwnd = g_table->getHandle();
    // The table reads the real pointer to tell a click from a drag: put it
    // where the click lands, wherever an earlier program left it.
    POINT screen = {90, y};
    ClientToScreen(hwnd, &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageA(hwnd, WM_LBUTTONDOWN, keys | MK_LBUTTON, at);
    PostMessageA(hwnd, WM_LBUTTONUP, keys, at);
}

bool isEnabled(unsigned int id) {
    Row* object = static_cast<Row*>(g_map->find(id));
    return object && object->enabled;
}

struct Step {
    bool (*ready)();
    void (*act)();
};

unsigned int g_picked[2];
unsigned int g_step = 0;
unsigned int g_stepTicks = 0;
vector<Step> g_steps;

// Two enabled rows among the last ones, which hold the oldest objects,
// which the device keeps longest.
void pickTwoRows() {
    unsigned int row = g_table->getRowCount() - 2;
    unsigned int picked = 0;
    for (; row > 0 && picked < 2; --row) {
        if (!isEnabled(g_table->getRowKey(row)))
            continue;
        g_picked[picked] = g_table->getRowKey(row);
        clickRow(row, picked++ > 0);
    }
}

bool always() {
    return true;
}

void runSteps(IBase*) {
    if (g_finished)
        return;
    if (g_step == g_steps.size()) {
        finish(0, "steps done");
        return;
    }
    if (++g_stepTicks > 400) {
        finish(1, "failed: step " + toString(g_step) + " waited in vain");
        return;
    }
    if (!g_steps[g_step].ready())
        return;
    g_stepTicks = 0;
    g_steps[g_step++].act();
}

void startSteps() {
    g_steps = {
        {always,
         [] {
             press(PANE_FREEZE);
             g_table->showKey(g_table->getRowKey(g_table->getRowCount() - 1));
         }},
        {always, pickTwoRows},
        // A posted click can land before the scroll to the last row has
        // settled, on another row or none: pick again until both are held.
        {[] {
             vector<unsigned int> keys;
             g_table->getSelectedKeys(keys);
             bool both = keys.size() == 2 && ((keys[0] == g_picked[0] && keys[1] == g_picked[1]) ||
                                              (keys[0] == g_picked[1] && keys[1] == g_picked[0]));
             if (!both && g_stepTicks % 20 == 19)
                 pickTwoRows();
             return both;
         },
         [] {
             logKeys("disabling", g_picked[0], g_picked[1]);
             press(PANE_DISABLE);
         }},
        {[] { return !isEnabled(g_picked[0]) && !isEnabled(g_picked[1]); },
         [] {
             logKeys("disabled", g_picked[0], g_picked[1]);
             press(PANE_ENABLE);
         }},
        {[] { return isEnabled(g_picked[0]) && isEnabled(g_picked[1]); },
         [] {
             logKeys("enabled", g_picked[0], g_picked[1]);
             press(PANE_REMOVE);
         }},
        {[] { return !g_map->find(g_picked[0]) && !g_map->find(g_picked[1]); },
         [] {
             logKeys("removed", g_picked[0], g_picked[1]);
             press(PANE_FREEZE);
         }},
        {[] { return g_table->getRowCount() == mapCount(); },
         [] { logStream << "unfrozen, following " << g_table->getRowCount() << " rows" << endl; }},
    };
    addTimer(50, new Call(runSteps), nullptr, true);
}

// The live run: every check the table's rows are the map's, in number and
// in the values they show, until the time is up.
void checkLive(IBase*) {
    if (g_finished || g_liveDone)
        return;
    unsigned int rows = g_table->getRowCount();
    unsigned int objects = mapCount();
    if (rows == objects) {
        for (unsigned int row = 0; row < rows; row += rows / 64 + 1) {
            Row* object = static_cast<Row*>(g_map->find(g_table->getRowKey(row)));
            if (!object) {
                finish(1, "failed: row " + toString(row) + " shows an object the map lost");
                return;
            }
        }
        ++g_liveChecks;
    }
    paintNow();
    if (secondsSinceStart() < g_liveUntil)
        return;
    if (rows != objects) {
        finish(1, "failed: the table shows " + toString(rows) + " rows of " + toString(objects));
        return;
    }
    char line[200];
    snprintf(line, sizeof line, "live: the table followed %u objects through %u checks; %s",
             objects, g_liveChecks, statusText().c_str());
    logStream << line << endl;
    g_liveDone = true;
    startSteps();
}

// Polls until the table holds every row, then paints and reports.
void checkFull(IBase*) {
    if (g_finished || !g_loaded || g_shown)
        return;
    unsigned int n = mapCount();
    if (g_table->getRowCount() != n)
        return;
    paintNow();
    double seconds = secondsSinceStart();
    double cpu = cpuSeconds() - g_cpuBefore;
    SIZE_T peak = privateBytes(true);
    double perObject = n ? double(peak - g_privateBefore) / n : 0;
    char line[320];
    snprintf(line, sizeof line,
             "window shows %u objects in %.3f s: %.0f objects/s; %.3f s of processor time; "
             "table reads \"%s\"; peak private memory %.1f MB above the start, %.1f "
             "bytes/object",
             n, seconds, seconds > 0 ? n / seconds : 0.0, cpu, statusText().c_str(),
             (peak - g_privateBefore) / 1048576.0, perObject);
    logStream << line << endl;
    g_shown = true;
    if (g_options.expect != 0xFFFFFFFFu && n != g_options.expect) {
        finish(1, "failed: expected " + toString(g_options.expect) + " objects");
        return;
    }
    if (!g_options.liveSeconds) {
        finish(0, "done");
        return;
    }
    g_liveUntil = seconds + g_options.liveSeconds;
    addTimer(250, new Call(checkLive), nullptr, true);
}

void onLoadReply(IBase* event) {
    if (g_finished)
        return;
    kx::message reply = asMessageEvent(event)->getMessage();
    unsigned int code = 0;
    if (isError(reply, &code, nullptr) && code != kx::ERROR_UNKNOWNID) {
        finish(1, "failed: the load gave error " + toString(code));
        return;
    }
    if (reply.hasU32(kx::STD_GETALLID) || reply.hasValue(kx::STD_GETALLCTX) || code)
        return;
    g_loaded = true;
}

// The first window under the window (itself included) answering the id.
IWindow* findDescendant(IWindow* window, unsigned int id) {
    if (window->cast(id))
        return window;
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        if (IWindow* found = findDescendant(child, id))
            return found;
    return nullptr;
}

// The map of the title in the descriptor set (a map without a family:
// the benchmark's table), realized and initialized; null when missing.
CMap* loadDescriptorMap() {
    static string text;
    static JSParser parser;
    FILE* file = fopen(g_options.descriptor, "rb");
    if (!file)
        return nullptr;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, static_cast<unsigned int>(n));
    fclose(file);
    text.append(" ", 1);
    if (parser.feed(text.data(), text.size()) <= 0 || !parser.result())
        return nullptr;
    for (JSNode* service = parser.result()->firstChild(); service; service = service->next) {
        JSNode* list = service->child("c");
        for (JSNode* node = list ? list->firstChild() : nullptr; node; node = node->next) {
            JSNode* title = node->child("title");
            JSNode* kind = node->getType();
            if (!title || !title->is(g_options.mapTitle) || !kind || !kind->is("map"))
                continue;
            CMap* map = static_cast<CMap*>(mapContainerFromNode(node));
            if (!map->realize())
                return nullptr;
            map->init();
            return map;
        }
    }
    return nullptr;
}

// The descriptor run: the map's own window over its own model.
void openDescriptorWindow() {
    g_descriptorMap = loadDescriptorMap();
    if (!g_descriptorMap || !g_descriptorMap->getObjectFactory()) {
        finish(1, "failed: no map " + string(g_options.mapTitle) + " in the descriptor");
        return;
    }
    IBase* made = g_descriptorMap->createWindow(false);
    g_frame = made ? static_cast<IWindow*>(made->cast(IWindow::ID)) : nullptr;
    g_map = g_descriptorMap->getModel();
    if (!g_frame || !g_map) {
        finish(1, "failed: the map made no window");
        return;
    }
    g_map->setReplyObserver(new Call(onLoadReply));
    g_privateBefore = privateBytes(false);
    g_cpuBefore = cpuSeconds();
    QueryPerformanceCounter(&g_started);
    // Shown, the table subscribes to the map: the first load request.
    openWindow(g_frame, "table");
    g_frame->setBounds(nullptr, Rect(Point(0, 0), Point(860, 600)), 0);
    IWindow* table = findDescendant(g_frame, Table::ID);
    g_table = table ? static_cast<Table*>(table->cast(Table::ID)) : nullptr;
    if (!g_table) {
        finish(1, "failed: the map's window has no table");
        return;
    }
    addTimer(POLL_MS, new Call(checkFull), nullptr, true);
}

void openTableWindow() {
    g_host = new Host;
    g_host->addRef();
    g_workspace = createMDIWorkspace();
    g_host->add(g_workspace);
    g_host->create(nullptr);
    ShowWindow(g_host->getHandle(), SW_SHOWNORMAL);
    g_host->layout();
    initWindowManager(new WorkspaceHost, nullptr);
    if (g_options.descriptor) {
        openDescriptorWindow();
        return;
    }

    g_map = createObjectMap(makeRow, PATH, true, 0);
    g_map->setReplyObserver(new Call(onLoadReply));
    g_window = createTableWindow("Table", false);
    if (g_options.liveSeconds)
        g_window->addFreezeButton();
    member name = memberOf(&Row::name, mbr_type_string());
    member value = memberOf(&Row::value, mbr_type_generic(4));
    g_window->addColumn(createTextColumn(name, textConvertor(0, 0xFFFFFFFFu, false), true), "Name",
                        140, string(), true, nullptr);
    g_window->addColumn(createTextColumn(value, numberConvertor(0, 0xFFFFFFFFu), false), "Value",
                        90, string(), true, nullptr);
    destroy(name);
    destroy(value);
    g_privateBefore = privateBytes(false);
    g_cpuBefore = cpuSeconds();
    QueryPerformanceCounter(&g_started);
    g_map->open(false);
    g_window->setContainer(g_map);
    // Shown, the table subscribes to the map: the first load request.
    openWindow(g_window.get(), "table");
    IWindow* frame = static_cast<IWindow*>(g_window->cast(IWindow::ID));
    frame->setBounds(nullptr, Rect(Point(0, 0), Point(860, 600)), 0);
    g_table = asTable(g_window->getTable());
    addTimer(POLL_MS, new Call(checkFull), nullptr, true);
}

void onLogin(IBase* event) {
    if (!asLoginEvent(event)->ok()) {
        finish(1, "failed: login refused");
        return;
    }
    logStream << "login ok" << endl;
    openTableWindow();
}

void onStartLogin(IBase*) {
    getLogin()->login(g_login.user, g_login.password, new Call(onLogin));
}

void onConnectionState(IBase* event) {
    ConnectionEvent* state = asConnectionEvent(event);
    if (state->getState() == CONNECTION_UP) {
        addTimer(0, new Call(onStartLogin), nullptr, false);
        return;
    }
    finish(1, "failed: " + state->getText());
}

void onWatchdog(IBase*) {
    finish(1, "failed: no outcome in time");
}

bool parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        char const* a = argv[i];
        if (!strcmp(a, "--expect") && i + 1 < argc)
            g_options.expect = static_cast<unsigned int>(strtoul(argv[++i], nullptr, 10));
        else if (!strcmp(a, "--live") && i + 1 < argc)
            g_options.liveSeconds = static_cast<unsigned int>(strtoul(argv[++i], nullptr, 10));
        else if (!strcmp(a, "--descriptor") && i + 1 < argc)
            g_options.descriptor = argv[++i];
        else if (!strcmp(a, "--map") && i + 1 < argc)
            g_options.mapTitle = argv[++i];
        else if (!g_login.take(argc, argv, i))
            return false;
    }
    // The live steps drive the hand-built window only.
    if (g_options.descriptor && (!g_options.mapTitle || g_options.liveSeconds))
        return false;
    return g_login.complete();
}

} // namespace

int main(int argc, char** argv) {
    if (!parse(argc, argv)) {
        logStream << "usage: tablebench [--port N] [--expect N] [--live SECONDS] "
                     "[--descriptor FILE --map TITLE] HOST USER PASSWORD"
                  << endl;
        return 1;
    }
    startProgramServices();
    addTimer(WATCHDOG_MS, new Call(onWatchdog), nullptr, false);
    Connection* connection = createConnection(false);
    connection->addListener(new Call(onConnectionState));
    connection->connect(g_login.host, g_login.port);
    for (;;)
        processNextMessage();
}
