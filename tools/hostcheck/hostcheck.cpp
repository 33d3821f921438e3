// hostcheck: the test host of the object windows. It plays the main window:
// a top window with the launcher down its left side and an MDI workspace
// (the window manager's host), logged in to a device, with a settings file
// that carries the session's windows from one run to the next.
//
//   hostcheck --case save|reopen --settings PATH [--with gone|orphan]
//             [--port N] HOST USER PASSWORD
//
// save opens "Alpha", "Beta" (maximised) and "Gamma" (on top), cascaded, plus the
// "Gone" or "Orphan" window with --with, saves the session and ends; reopen
// loads the file, starts the window manager with the session and reports
// when lookupsDone came and which windows opened where, topmost first.
// Each window is reported as "window NAME LEFT TOP RIGHT BOTTOM max M".
#include <winsock2.h>
#include <windows.h>

#include "app/startup.h"
#include "base/stream.h"
#include "data/login_info.h"
#include "link/connection.h"
#include "objwin/launcher.h"
#include "uik/app.h"
#include "uik/mdi.h"
#include "uik/settings_manager.h"
#include "uik/timer.h"
#include "widgets/window_manager.h"

#include "common/check_runner.h"
#include "host_kinds.h"

#include <stdio.h>
#include <string.h>

namespace {

unsigned int const WATCHDOG_MS = 60000;
// Past the window manager's 6000 ms wait.
unsigned int const REPORT_AFTER_MS = 7000;

char const* g_settings = nullptr;
char const* g_with = nullptr;
DWORD g_startTick = 0;
int g_lookupsDone = 0;

class HostWindow : public IWindow, public IWindowHost {
public:
    HostWindow() {
        launcher = createLauncher();
        workspace = createMDIWorkspace();
        add(launcher);
        add(workspace);
    }
    void realize(IWindow*) override {
        createWindowClass("hostcheck_top", CS_HREDRAW | CS_VREDRAW,
                          reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr, 0, 0);
        setText("Test host");
        createWindow(nullptr, "hostcheck_top", WS_POPUP | WS_CLIPCHILDREN, 0, nullptr);
    }
    bool isTopWindow() override { return true; }
    void layout() override {
        Rect c = getClientAreaBounds();
        int width = launcher->computeSize(0, 0).x;
        launcher->setBounds(nullptr, Rect(0, 0, width, c.height()), 0);
        workspace->setBounds(nullptr, Rect(width, 0, c.width(), c.height()), 0);
    }
    Rect getWorkArea() override {
        Rect c = workspace->getClientAreaBounds();
        return Rect(0, 0, c.width(), c.height());
    }
    IWindow* getWorkspace() override { return workspace; }
    void activate(IWindow* window) override { workspace->activatePane(window); }
    void lookupsDone() override;

    IWindow* launcher;
    IMDIWorkspace* workspace;
};

Reference<HostWindow> g_top;

void cleanUp() {
    // The main window closing.
    stopWindowManager();
}

void onClose(IBase*) {
    finishCheck(0, "closed from the launcher");
}

void reportWindows() {
    for (unsigned int i = 0; i < g_top->workspace->getPaneCount(); ++i) {
        IWindow* pane = g_top->workspace->getPane(i);
        Rect r = pane->getRestoreBounds();
        char line[160];
        snprintf(line, sizeof line, "window %s %d %d %d %d max %d", pane->getText().c_str(), r.left,
                 r.top, r.right, r.bottom, pane->isMaximized() ? 1 : 0);
        logStream << line << endl;
    }
}

void HostWindow::lookupsDone() {
    ++g_lookupsDone;
    logStream << "lookupsDone after " << static_cast<unsigned int>(GetTickCount() - g_startTick)
              << " ms" << endl;
}

void onReport(IBase*) {
    reportWindows();
    logStream << "lookupsDone calls " << g_lookupsDone << endl;
    finishCheck(0, "reopen checked");
}

// Opens a window as the launcher does; windows of one type cascade, so
// each saved place differs.
void open(char const* name) {
    if (IWindowProducer* producer = hostPaneProducer(name))
        openWindow(producer, nullptr);
}

void runSave() {
    open("Alpha");
    if (g_with)
        open(!strcmp(g_with, "gone") ? "Gone" : "Orphan");
    open("Beta");
    if (IWindow* beta = g_top->workspace->getActivePane())
        beta->maximize(true);
    open("Gamma");
    reportWindows();
    saveOpenWindows(getSettings(0, nullptr, 0));
    if (!getSettingsManager()->saveSettings(g_settings)) {
        finishCheck(1, "failed: the settings were not saved");
        return;
    }
    finishCheck(0, "session saved");
}

void startSession() {
    g_top = new HostWindow;
    g_top->create(nullptr);
    g_top->setBounds(nullptr, Rect(Point(0, 0), Point(760, 520)), 0);
    ShowWindow(g_top->getHandle(), SW_SHOWNORMAL);
    g_top->layout();
    for (HostKind const* kind = hostKinds; kind->type; ++kind)
        kind->install();
    // The main window's own entry.
    addToLauncher(new Call(onClose), "Close", nullptr, 1000);
    g_startTick = GetTickCount();
    if (!strcmp(checkCase(), "reopen")) {
        initWindowManager(g_top, getSettings(0, nullptr, 0));
        addTimer(REPORT_AFTER_MS, new Call(onReport), nullptr, false);
        return;
    }
    initWindowManager(g_top, nullptr);
    runSave();
}

void onClosed(string const&) {
    finishCheck(1, "failed: the connection went down");
}

bool takeOption(int argc, char** argv, int& i) {
    char const* a = argv[i];
    if (!strcmp(a, "--settings") && i + 1 < argc)
        g_settings = argv[++i];
    else if (!strcmp(a, "--with") && i + 1 < argc)
        g_with = argv[++i];
    else
        return false;
    return true;
}

bool optionsComplete() {
    return g_settings != nullptr;
}

void loadSavedSession() {
    if (!strcmp(checkCase(), "reopen"))
        getSettingsManager()->loadSettings(g_settings);
}

CheckCase const CASES[] = {
    {"save", startSession},
    {"reopen", startSession},
};

} // namespace

int main(int argc, char** argv) {
    CheckProgram program = {};
    program.usage = "usage: hostcheck --case save|reopen --settings PATH [--with gone|orphan] "
                    "[--port N] HOST USER PASSWORD";
    program.cases = CASES;
    program.caseCount = sizeof CASES / sizeof CASES[0];
    program.watchdogMs = WATCHDOG_MS;
    program.takeOption = takeOption;
    program.optionsComplete = optionsComplete;
    program.beforeConnect = loadSavedSession;
    program.cleanUp = cleanUp;
    program.onClosed = onClosed;
    return runChecks(argc, argv, program);
}
