// loadbench: a console program that connects to a device, logs in, loads one
// table into an object map and prints how fast that went and how much memory
// the map took per object; with options it then moves or writes objects, for
// end-to-end tests of object maps, or shows the map in a table sorted by
// value and measures the processor time of each of the device's churn
// notices (--churn N: the device changes N objects after the load). With
// --budget MB the objects devices make may take that much instead of the
// machine's budget: a table without end then stops at it quickly. A load
// that stops says what the objects took at most and the process's peak.
// With --show-all a load stopped at the limit is asked again for everything,
// as the table's Show All does, and the map then follows the device's
// additions and removals (three of each) past the limit.
//
//   loadbench [--port N] [--path A.B] [--expect N] [--max N] [--ordered]
//             [--writes] [--churn N] [--budget MB] [--show-all] HOST USER PASSWORD
//
// Exit code 0 when the load (and what the options asked for) went as
// expected, 2 when the map ended the load with an error in its status (a
// device that misbehaves), 1 otherwise.
#include <winsock2.h>
#include <windows.h>
#include <psapi.h>

#include "app/startup.h"
#include "base/block_pool.h"
#include "base/heap.h"
#include "base/keys.h"
#include "base/stream.h"
#include "data/change_events.h"
#include "data/field_kinds.h"
#include "data/login_info.h"
#include "data/object_budget.h"
#include "data/object_map.h"
#include "link/connection.h"
#include "link/handler.h"
#include "uik/app.h"
#include "uik/timer.h"

#include "values/number_convertors.h"
#include "values/text_convertors.h"
#include "uik/window.h"
#include "widgets/column_kinds.h"
#include "widgets/table.h"

#include "common/login_options.h"
#include "common/row_record.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

unsigned int const WATCHDOG_MS = 600000;

struct Options {
    unsigned int path[9] = {24, 1, 0xFFFFFFFFu};
    unsigned int expect = 0xFFFFFFFFu;
    // Asked of the device as STD_MAXOBJS; 0 asks for all.
    unsigned int max = 0;
    bool ordered = false;
    bool writes = false;
    unsigned int churn = 0;
    // Megabytes the objects devices make may take; 0: the machine's budget.
    unsigned int budget = 0;
    bool showAll = false;
};

Options g_options;
LoginOptions g_login;
Reference<ObjectMap> g_map;
bool g_finished = false;
LARGE_INTEGER g_started;
SIZE_T g_privateBefore = 0;
size_t g_poolBefore = 0;

// What a loaded row costs besides its name's heap block, on the shipped i686
// build and on x86_64: the row (object header, name, value) and its id
// table node (three tree links and the object), both from the block
// pool. The load's line shows the pool's share and the rest (the name's heap
// block, batches in flight), from which the i686 figure follows.
static_assert(sizeof(Row) == (sizeof(void*) == 4 ? 24 : 40), "the benchmark's row grew");

void finish(int code, string const& line) {
    if (g_finished)
        return;
    g_finished = true;
    logStream << line << endl;
    g_map = nullptr;
    PostQuitMessage(code);
}

SIZE_T privateBytes(bool peak) {
    PROCESS_MEMORY_COUNTERS counters;
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return peak ? counters.PeakPagefileUsage : counters.PagefileUsage;
}

// The process's user and kernel time in seconds: the work of the load,
// without the time spent waiting for the device.
double cpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    unsigned long long k = (unsigned long long)kernel.dwHighDateTime << 32 | kernel.dwLowDateTime;
    unsigned long long u = (unsigned long long)user.dwHighDateTime << 32 | user.dwLowDateTime;
    return double(k + u) / 1e7;
}

double g_cpuBefore = 0;
double secondsSince(LARGE_INTEGER const& from) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

unsigned int objectCount() {
    vector<unsigned int> ids;
    g_map->getIDs(ids);
    return ids.size();
}

// --- after the load: writes and moves ---

unsigned int g_writesLeft = 0;
bool g_writeFailed = false;

void onWriteDone(IBase* event) {
    ObjectResultEvent* result = asResultEvent(event);
    logStream << "write " << (result->failed() ? "failed" : "done") << ": "
              << result->getObject()->getName() << endl;
    g_writeFailed = g_writeFailed || result->failed();
    if (--g_writesLeft > 0)
        return;
    unsigned int n = objectCount();
    char line[128];
    snprintf(line, sizeof line, "writes over, %u objects", n);
    finish(0, line);
}

void startWrites() {
    Reference<EventListener> done(new Call(onWriteDone));
    g_writesLeft = 3;
    Row* first = static_cast<Row*>(g_map->find(1));
    IObject* second = g_map->find(2);
    if (!first || !second) {
        finish(1, "failed: objects 1 and 2 are not in the map");
        return;
    }
    first->name = "changed";
    g_map->commit(first, done);
    Reference<Row> fresh(new Row);
    fresh->name = "added";
    g_map->commit(fresh, done);
    g_map->remove(second, done);
}

void onMoved(IBase* event) {
    if (asResultEvent(event)->failed()) {
        finish(1, "failed: the move was refused");
        return;
    }
    vector<unsigned int> ids;
    g_map->asObjectLookup()->getOrderedIDs(ids);
    char line[128];
    snprintf(line, sizeof line, "moved: first %u, index %u", ids.empty() ? 0 : ids[0],
             g_map->getIndex(g_map->find(ids.empty() ? 0 : ids[0])));
    finish(0, line);
}

void startMove() {
    vector<unsigned int> ids;
    g_map->asObjectLookup()->getOrderedIDs(ids);
    if (ids.size() < 2) {
        finish(1, "failed: too few objects to move");
        return;
    }
    g_map->move(g_map->find(ids.back()), ids.front(), new Call(onMoved));
}

// --- after the load: churn through a sorted table ---

// The window the table lives in: the table listens to its map while shown.
class ChurnHost : public IWindow {
public:
    void realize(IWindow*) override {
        createWindowClass("loadbench_host", CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, 0, 0);
        getData()->bounds = Rect(Point(20, 20), Point(800, 600));
        createWindow(nullptr, "loadbench_host", WS_POPUP | WS_CLIPCHILDREN, 0, nullptr);
    }
    bool isTopWindow() override { return true; }
    void layout() override {
        if (IWindow* child = getChild(nullptr))
            child->setBounds(nullptr, getClientAreaBounds(), 0);
    }
};

Reference<ChurnHost> g_host;
unsigned int g_changes = 0;
double g_churnCpu = 0;
LARGE_INTEGER g_churnStarted;

void onChurnEvent(IBase* event) {
    if (g_finished || asContainerEvent(event)->getKind() != CONTAINER_CHANGED)
        return;
    // The first change also pays for what the table builds on first use
    // (its key index): shown apart, it tells a one-off from a steady cost.
    if (++g_changes == 1) {
        char line[120];
        snprintf(line, sizeof line, "first change: %.1f ms of processor time since shown",
                 (cpuSeconds() - g_churnCpu) * 1e3);
        logStream << line << endl;
    }
    if (g_changes < g_options.churn)
        return;
    double cpu = cpuSeconds() - g_churnCpu;
    double seconds = secondsSince(g_churnStarted);
    char line[200];
    snprintf(line, sizeof line,
             "churn: %u changes over %u rows sorted by value in %.3f s, %.0f ns of processor "
             "time per change",
             g_changes, objectCount(), seconds, cpu * 1e9 / g_changes);
    IWindow* host = g_host.get();
    g_host = nullptr;
    host->destroy();
    finish(0, line);
}

// The map goes into a table sorted by its value column, shown, so that every
// change notice places one row; the processor time counts from here on.
void startChurn() {
    IWindow* window = createTable(false);
    Table* table = asTable(window);
    member value = rowMember(true), name = rowMember(false);
    // The first column is the sort key.
    table->addColumn(createTextColumn(value, numberConvertor(0, 0xFFFFFFFFu), false), "Value", 90,
                     string(), true, nullptr);
    table->addColumn(createTextColumn(name, textConvertor(0, 0xFFFFFFFFu, false), true), "Name",
                     140, string(), true, nullptr);
    destroy(value);
    destroy(name);
    g_host = new ChurnHost;
    g_host->add(window);
    g_host->create(nullptr);
    ShowWindow(g_host->getHandle(), SW_SHOWNORMAL);
    g_host->layout();
    table->setSource(static_cast<IMapModel*>(g_map.get()));
    logStream << "table shown, " << table->getRowCount() << " rows; waiting for " << g_options.churn
              << " changes" << endl;
    g_map->addListener(new Call(onChurnEvent));
    g_churnCpu = cpuSeconds();
    QueryPerformanceCounter(&g_churnStarted);
}

// --- after Show All: following the device past the limit ---

unsigned int const FOLLOWED_CHANGES = 3;
bool g_shownWhole = false;
unsigned int g_added = 0;
unsigned int g_removed = 0;

void onFollowEvent(IBase* event) {
    unsigned int kind = asContainerEvent(event)->getKind();
    if (g_finished || (kind != CONTAINER_ADDED && kind != CONTAINER_REMOVED))
        return;
    ++(kind == CONTAINER_ADDED ? g_added : g_removed);
    if (g_added < FOLLOWED_CHANGES || g_removed < FOLLOWED_CHANGES)
        return;
    char line[160];
    snprintf(line, sizeof line, "shown whole: followed %u additions and %u removals, %u objects%s",
             g_added, g_removed, objectCount(),
             g_map->getStatus(nullptr).empty() ? "" : ", status set");
    finish(0, line);
}

// --- the load ---

void onLoadReply(IBase* event) {
    if (g_finished)
        return;
    kx::message reply = asMessageEvent(event)->getMessage();
    unsigned int code = 0;
    // The load that the limit stopped is followed by the one of Show All.
    if (g_options.showAll && isError(reply, &code, nullptr) && code == kx::ERROR_TOOMANY &&
        g_shownWhole)
        return;
    if (isError(reply, &code, nullptr) && code != kx::ERROR_UNKNOWNID) {
        finish(1, "failed: the load gave error " + toString(code));
        return;
    }
    if (reply.hasU32(kx::STD_GETALLID) || reply.hasValue(kx::STD_GETALLCTX) || code)
        return;
    double seconds = secondsSince(g_started);
    double cpu = cpuSeconds() - g_cpuBefore;
    // The peak of the load itself, before the count's list of ids.
    SIZE_T peak = privateBytes(true);
    unsigned int n = objectCount();
    double perObject = n ? double(peak - g_privateBefore) / n : 0;
    double pooled = n ? double(sharedBlockPool().reserved() - g_poolBefore) / n : 0;
    char line[400];
    snprintf(line, sizeof line,
             "loaded %u objects in %.3f s: %.0f objects/s; %.3f s of processor time (%.0f "
             "objects per processor second); peak private memory %.1f MB above the start, %.1f "
             "bytes/object (%.1f in block pool chunks, %.1f else)",
             n, seconds, seconds > 0 ? n / seconds : 0.0, cpu, cpu > 0 ? n / cpu : 0.0,
             (peak - g_privateBefore) / 1048576.0, perObject, pooled, perObject - pooled);
    logStream << line << endl;
    if (g_options.expect != 0xFFFFFFFFu && n != g_options.expect) {
        finish(1, "failed: expected " + toString(g_options.expect) + " objects");
        return;
    }
    if (g_options.showAll && g_shownWhole)
        g_map->addListener(new Call(onFollowEvent));
    else if (g_options.showAll)
        finish(1, "failed: the load was not stopped at the limit");
    else if (g_options.churn)
        startChurn();
    else if (g_options.ordered)
        startMove();
    else if (g_options.writes)
        startWrites();
    else
        finish(0, "done");
}

// The map ended its load with an error: what its status says, and what it
// kept.
void onMapError(IBase*) {
    if (g_options.showAll && !g_shownWhole) {
        g_shownWhole = true;
        logStream << g_map->getStatus(nullptr) << ": shown whole" << endl;
        g_map->reload();
        return;
    }
    unsigned long long const MB = 1 << 20;
    SIZE_T peak = privateBytes(true);
    char memory[200];
    snprintf(memory, sizeof memory,
             "objects took at most %.1f MB of a %.0f MB budget; peak private memory %.1f MB above "
             "the start",
             double(objectBytesPeak()) / MB, double(objectBudget()) / MB,
             double(peak > g_privateBefore ? peak - g_privateBefore : 0) / MB);
    logStream << memory << endl;
    char line[320];
    snprintf(line, sizeof line, "load stopped: %s (%u objects)", g_map->getStatus(nullptr).c_str(),
             objectCount());
    finish(2, line);
}

void startLoad() {
    g_map = g_options.ordered ? createOrderedObjectMap(makeRow, g_options.path, true, true, 0)
                              : createObjectMap(makeRow, g_options.path, true, 0);
    g_map->setMaxObjects(g_options.max, "too many objects");
    g_map->addErrorListener(new Call(onMapError));
    g_map->setReplyObserver(new Call(onLoadReply));
    g_privateBefore = privateBytes(false);
    g_poolBefore = sharedBlockPool().reserved();
    g_cpuBefore = cpuSeconds();
    if (g_options.budget != 0)
        setObjectBudget((unsigned long long)g_options.budget << 20);
    QueryPerformanceCounter(&g_started);
    g_map->open(false);
    g_map->addListener(new Call([](IBase*) {}));
}

void onLogin(IBase* event) {
    if (!asLoginEvent(event)->ok()) {
        finish(1, "failed: login refused");
        return;
    }
    logStream << "login ok" << endl;
    startLoad();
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

bool parsePath(char const* text) {
    unsigned int n = 0;
    char const* at = text;
    while (*at && n < 8) {
        char* end = nullptr;
        unsigned long hop = strtoul(at, &end, 10);
        if (end == at || hop >= 0xFFFFFFFFul)
            return false;
        g_options.path[n++] = static_cast<unsigned int>(hop);
        at = *end == '.' ? end + 1 : end;
        if (*end && *end != '.')
            return false;
    }
    g_options.path[n] = 0xFFFFFFFFu;
    return n > 0 && !*at;
}

bool parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        char const* a = argv[i];
        if (!strcmp(a, "--expect") && i + 1 < argc)
            g_options.expect = static_cast<unsigned int>(strtoul(argv[++i], nullptr, 10));
        else if (!strcmp(a, "--max") && i + 1 < argc)
            g_options.max = static_cast<unsigned int>(strtoul(argv[++i], nullptr, 10));
        else if (!strcmp(a, "--path") && i + 1 < argc) {
            if (!parsePath(argv[++i]))
                return false;
        } else if (!strcmp(a, "--ordered"))
            g_options.ordered = true;
        else if (!strcmp(a, "--writes"))
            g_options.writes = true;
        else if (!strcmp(a, "--churn") && i + 1 < argc)
            g_options.churn = static_cast<unsigned int>(strtoul(argv[++i], nullptr, 10));
        else if (!strcmp(a, "--show-all"))
            g_options.showAll = true;
        else if (!strcmp(a, "--budget") && i + 1 < argc)
            g_options.budget = static_cast<unsigned int>(strtoul(argv[++i], nullptr, 10));
        else if (!g_login.take(argc, argv, i))
            return false;
    }
    return g_login.complete();
}

} // namespace

int main(int argc, char** argv) {
    if (!parse(argc, argv)) {
        logStream << "usage: loadbench [--port N] [--path A.B] [--expect N] [--max N] "
                     "[--ordered] [--writes] [--churn N] [--budget MB] [--show-all] HOST USER "
                     "PASSWORD"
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
