// graphcheck: a Windows program that connects to a device, logs in, loads
// one table into an object map and draws its first object's value live: the
// step of each change in a sliding graph and the rate it makes in a data-rate
// graph, one device second per change. After the asked number of samples it
// holds the read-out of the rate graph and saves the window as a PNG file,
// for the end-to-end test of graphs.
//
//   graphcheck [--port N] [--samples N] [--shot PATH] HOST USER PASSWORD
//
// Exit code 0 when the graph was saved, 1 otherwise.
#include <winsock2.h>
#include <windows.h>

#include "app/startup.h"
#include "base/stream.h"
#include "data/change_events.h"
#include "data/login_info.h"
#include "data/object_map.h"
#include "values/device_clock.h"
#include "link/connection.h"
#include "link/handler.h"
#include "uik/app.h"
#include "uik/timer.h"
#include "widget_gui.h"
#include "widgets/graph.h"
#include "widgets/graph_model.h"

#include "common/check_runner.h"
#include "common/row_record.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

unsigned int const WATCHDOG_MS = 90000;
unsigned int const PATH[] = {24, 1, 0xFFFFFFFFu};
// The device second of the first sample; each change is one second later.
unsigned int const FIRST_SECOND = 86400;
// Counted in bytes: the rate graph shows bits per second.
unsigned int const BITS_PER_STEP = 8 * 1024;

unsigned int g_wanted = 60;
bool g_samplesInRange = true;
char const* g_shot = "graph.png";
Reference<ObjectMap> g_map;
unsigned int g_counter = 0;
unsigned int g_lastValue = 0;
unsigned int g_samples = 0;
unsigned int g_uptime = FIRST_SECOND;

// The two graphs one above the other in a top window.
class GraphTop : public IWindow {
public:
    GraphTop() {
        steps = createSlidingGraphModel(1, " steps");
        rates = createDataRateGraphModel(1);
        stepGraph = createGraph(steps);
        rateGraph = createGraph(rates);
        stepGraph->addCurve("step", Color(0, 110, 0));
        rateGraph->addCurve("rate", Color(0, 0, 200));
        add(stepGraph);
        add(rateGraph);
    }
    void realize(IWindow*) override {
        createWindowClass("graphcheck_top", CS_HREDRAW | CS_VREDRAW,
                          reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr, 0, 0);
        setText("Live counter");
        createWindow(nullptr, "graphcheck_top", WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN, 0,
                     nullptr);
    }
    bool isTopWindow() override { return true; }
    void layout() override {
        Rect c = getClientAreaBounds();
        int half = (c.height() - 12) / 2;
        stepGraph->setBounds(nullptr, Rect(Point(4, 4), Point(c.width() - 8, half)), 0);
        rateGraph->setBounds(nullptr, Rect(Point(4, 8 + half), Point(c.width() - 8, half)), 0);
    }

    Reference<IGraphModel> steps, rates;
    Reference<IGraph> stepGraph, rateGraph;
};

Reference<GraphTop> g_top;

void cleanUp() {
    g_map = nullptr;
}

unsigned int deviceSecond() {
    return g_uptime;
}

void onSave(IBase*) {
    // The window's own picture: other windows on the display do not show.
    if (!wgui::saveClientPNG(g_top->getHandle(), g_shot)) {
        finishCheck(1, "failed: the screenshot was not saved");
        return;
    }
    unsigned int t = g_uptime;
    string step = g_top->steps->formatValue(g_top->steps->getValue(0, t));
    string rate = g_top->rates->formatValue(g_top->rates->getValue(0, t));
    char line[256];
    snprintf(line, sizeof line, "graph saved after %u samples: step %s, rate %s", g_samples,
             step.c_str(), rate.c_str());
    finishCheck(0, line);
}

// Presses on the rate graph a third from its right edge: the picture holds
// and the read-out shows the nearest bar.
void holdReadout() {
    IWindow* graph = g_top->rateGraph;
    Rect c = graph->getClientAreaBounds();
    PostMessageA(graph->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM(c.width() - 2 * 10 - 1, c.height() / 2));
    addTimer(300, new Call(onSave), nullptr, false);
}

void onChange(IBase* event) {
    ContainerEvent* change = asContainerEvent(event);
    if (checkFinished() || change->getKind() != CONTAINER_CHANGED ||
        change->getArg() != g_counter || g_samples >= g_wanted)
        return;
    Row* counter = static_cast<Row*>(g_map->find(g_counter));
    if (!counter)
        return;
    unsigned int step = counter->value - g_lastValue;
    g_lastValue = counter->value;
    ++g_samples;
    g_uptime = FIRST_SECOND + g_samples;
    g_top->steps->setValue(0, g_uptime, step);
    g_top->rates->setValue(0, g_uptime, static_cast<unsigned long long>(step) * BITS_PER_STEP);
    g_top->stepGraph->invalidate(false);
    g_top->rateGraph->invalidate(false);
    if (g_samples == g_wanted)
        holdReadout();
}

void showGraphs() {
    setDeviceClock(deviceSecond, nullptr);
    g_top = new GraphTop;
    g_top->create(nullptr);
    g_top->setBounds(nullptr, Rect(Point(40, 40), Point(440, 400)), 0);
    ShowWindow(g_top->getHandle(), SW_SHOWNORMAL);
    g_top->layout();
}

void onLoadReply(IBase* event) {
    if (checkFinished() || g_counter)
        return;
    kx::message reply = asMessageEvent(event)->getMessage();
    if (isError(reply, nullptr, nullptr)) {
        finishCheck(1, "failed: the load gave an error");
        return;
    }
    if (reply.hasU32(kx::STD_GETALLID) || reply.hasValue(kx::STD_GETALLCTX))
        return;
    vector<unsigned int> ids;
    g_map->getIDs(ids);
    logStream << "loaded " << ids.size() << " objects" << endl;
    for (unsigned int i = 0; i < ids.size(); ++i)
        if (!g_counter || ids[i] < g_counter)
            g_counter = ids[i];
    if (!g_counter) {
        finishCheck(1, "failed: the table is empty");
        return;
    }
    g_lastValue = static_cast<Row*>(g_map->find(g_counter))->value;
    showGraphs();
}

void startGraph() {
    g_map = createObjectMap(makeRow, PATH, true, 0);
    g_map->setReplyObserver(new Call(onLoadReply));
    g_map->open(false);
    g_map->addListener(new Call(onChange));
}

void onClosed(string const& text) {
    finishCheck(1, "failed: " + text);
}

bool takeOption(int argc, char** argv, int& i) {
    char const* a = argv[i];
    if (!strcmp(a, "--samples") && i + 1 < argc) {
        g_wanted = static_cast<unsigned int>(strtoul(argv[++i], nullptr, 10));
        g_samplesInRange = g_samplesInRange && g_wanted != 0 && g_wanted <= 10000;
        return true;
    }
    if (!strcmp(a, "--shot") && i + 1 < argc) {
        g_shot = argv[++i];
        return true;
    }
    return false;
}

// An out-of-range --samples refuses the command line.
bool optionsComplete() {
    return g_samplesInRange;
}

} // namespace

int main(int argc, char** argv) {
    CheckProgram program = {};
    program.usage = "usage: graphcheck [--port N] [--samples N] [--shot PATH] HOST USER PASSWORD";
    program.start = startGraph;
    program.watchdogMs = WATCHDOG_MS;
    program.takeOption = takeOption;
    program.optionsComplete = optionsComplete;
    program.cleanUp = cleanUp;
    program.onClosed = onClosed;
    return runChecks(argc, argv, program);
}
