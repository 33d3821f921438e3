// hostcheck: the test host of the object windows. It plays the main window:
// a top window with the dashboard in its top bar, the launcher down its left
// side and an MDI workspace (the window manager's host), logged in to a
// device, with a settings file that carries the session's windows and
// applets from one run to the next.
//
//   hostcheck --case save|notes|tabs|reopen --settings PATH [--with gone|orphan]
//             [--port N] HOST USER PASSWORD
//   hostcheck --case table|denied --settings PATH [--port N] HOST USER PASSWORD
//   hostcheck --case descriptor --settings PATH --descriptors FILE
//             --container NAME --edit TEXT [--port N] HOST USER PASSWORD
//   hostcheck --case services|services_reopen --settings PATH --services FILE
//             [--shots FOLDER [--shot-prefix TEXT]] [--port N] HOST USER PASSWORD
//   hostcheck --case descriptor|redescriptor --settings PATH --descriptors FILE
//             --container TITLE --steps SCRIPT [--step-shots FOLDER] [--port N]
//             HOST USER PASSWORD
//   hostcheck --case terminal|terminal_refused|terminal_ssh|terminal_reopen|
//             terminal_v6|terminal_bench --settings PATH [--services FILE]
//             [--term-shots FOLDER] [--port N] HOST USER PASSWORD
//             (host_terminal.h)
//
// save opens "Alpha", "Beta" (maximised) and "Gamma" (on top), cascaded, plus the
// "Gone" or "Orphan" window with --with, saves the session and ends. notes
// writes a comment on the first object of the device's table through its
// comment editor, reads it back from the device ("comment read back: TEXT"),
// leaves the editor open, shows the five applets (CPU from the menu), drags
// Uptime from the left end to the right end, removes CPU from its menu, and
// saves the session. tabs opens the notes' tabbed table window, chooses its
// second tab and saves the session. reopen loads the file, restores the
// dashboard, starts the window manager with the session and reports when
// lookupsDone came, which windows opened where, topmost first, and the
// applets shown. Each window is reported as
// "window NAME LEFT TOP RIGHT BOTTOM max M" (a tabbed one followed by
// "tabs NAME selected I"), each applet as
// "applet TITLE LEFT", rightmost first, and "uptime N" the device's uptime.
// descriptor builds the file's containers (host_descriptors.h), opens the
// named one's table over the device ("table NAME rows N"), then its first
// object's form, types the text into the form's first field and presses OK
// ("form closed after OK" once the device took the write). With --steps it
// makes the file's services instead and runs the script over the titled
// container's windows (host_descriptor_steps.h); redescriptor first loads
// the settings file and reopens the saved windows. The terminal opener of
// these runs logs what it was handed ("terminal opener: u1=23"). table opens a
// table window over the device's table of notes, presses F5, adds a note
// through Add and the object window's OK ("added through OK: id N") and
// writes a comment on the first row from the pane's Comment button
// ("comment from the pane on ID"). denied reports whether the pane offers
// Add ("add enabled: no" when the device's policies deny it), presses Insert
// and reports the open windows ("windows open N"). services opens every
// launcher entry of the descriptor set's services (host_services.h) and
// saves the session; services_reopen reads the services again and reopens
// the saved windows as reopen does.
#include <winsock2.h>
#include <windows.h>
#include <ole2.h>

#include "app/startup.h"
#include "app/terminal_window.h"
#include "base/stream.h"
#include "data/login_info.h"
#include "data/object_map.h"
#include "values/device_clock.h"
#include "gen/container_doit.h"
#include "gen/ctype.h"
#include "link/connection.h"
#include "objwin/comment_manager.h"
#include "objwin/dashboard.h"
#include "objwin/launcher.h"
#include "uik/app.h"
#include "uik/mdi.h"
#include "uik/tabs.h"
#include "uik/settings_manager.h"
#include "uik/timer.h"
#include "uik/toolbar.h"
#include "widgets/table.h"
#include "widgets/text_edit.h"
#include "widgets/window_manager.h"

#include "common/check_runner.h"
#include "host_descriptor_steps.h"
#include "host_descriptors.h"
#include "host_kinds.h"
#include "host_services.h"
#include "host_terminal.h"
#include "objwin/object_commands.h"
#include "objwin/object_window.h"
#include "objwin/table_pane_rules.h"
#include "objwin/table_window.h"
#include "objwincheck/window_probe.h"

#include <stdio.h>
#include <string.h>

namespace {

unsigned int const WATCHDOG_MS = 60000;
// Past the window manager's 6000 ms wait.
unsigned int const REPORT_AFTER_MS = 7000;
unsigned int const STEP_MS = 100;
// The main window saves its settings under this tag.
unsigned int const MAIN_SETTINGS_TAG = 0x800;
char const NOTE_TEXT[] = "rack 4, port 12";

char const* g_settings = nullptr;
char const* g_with = nullptr;
char const* g_edit = nullptr;
DWORD g_startTick = 0;
int g_lookupsDone = 0;
// The table case's window over the notes.
Reference<ITableWindow> g_notesTable;
// The descriptor case's form and the object it edits.
Reference<ObjectWindow> g_form;
Reference<IObject> g_edited;

class HostWindow : public IWindow, public IWindowHost {
public:
    HostWindow() {
        dashboard = createDashboard();
        launcher = createLauncher();
        workspace = createMDIWorkspace();
        add(dashboard);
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
        int bar = dashboard->computeSize(c.width(), 0).y;
        dashboard->setBounds(nullptr, Rect(0, 0, c.width(), bar), 0);
        int width = launcher->computeSize(0, 0).x;
        launcher->setBounds(nullptr, Rect(0, bar, width, c.height()), 0);
        workspace->setBounds(nullptr, Rect(width, bar, c.width(), c.height()), 0);
    }
    Rect getWorkArea() override {
        Rect c = workspace->getClientAreaBounds();
        return Rect(0, 0, c.width(), c.height());
    }
    IWindow* getWorkspace() override { return workspace; }
    void activate(IWindow* window) override { workspace->activatePane(window); }
    void lookupsDone() override;

    IDashboard* dashboard;
    IWindow* launcher;
    IMDIWorkspace* workspace;
};

Reference<HostWindow> g_top;

void cleanUp() {
    // The main window closing.
    stopWindowManager();
    g_form = nullptr;
    g_edited = nullptr;
    releaseDescriptors();
    releaseNoteWindow();
    g_notesTable = nullptr;
    releaseTerminalProvider();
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
        if (ITabbedPane* tabs = static_cast<ITabbedPane*>(findChildWith(pane, ITabbedPane::ID)))
            logStream << "tabs " << pane->getText() << " selected " << tabs->getSelected() << endl;
    }
}

// The shown applets, rightmost first.
void reportApplets() {
    vector<IWindow*> applets;
    g_top->dashboard->getVisibleChildren(applets);
    for (unsigned int i = 0; i < applets.size(); ++i) {
        for (unsigned int j = i + 1; j < applets.size(); ++j) {
            if (applets[j]->getBounds().left > applets[i]->getBounds().left) {
                IWindow* t = applets[i];
                applets[i] = applets[j];
                applets[j] = t;
            }
        }
    }
    for (IWindow* applet : applets)
        logStream << "applet " << applet->getText() << " " << applet->getBounds().left << endl;
    logStream << "uptime " << hostUptime() << endl;
}

void HostWindow::lookupsDone() {
    ++g_lookupsDone;
    logStream << "lookupsDone after " << static_cast<unsigned int>(GetTickCount() - g_startTick)
              << " ms" << endl;
}

void onReport(IBase*) {
    reportWindows();
    reportApplets();
    logStream << "lookupsDone calls " << g_lookupsDone << endl;
    finishCheck(0, "reopen checked");
}

// Opens a window as the launcher does; windows of one type cascade, so
// each saved place differs.
void open(char const* name) {
    if (IWindowProducer* producer = hostPaneProducer(name))
        openWindow(producer, nullptr);
}

bool saveSession() {
    IMessage* settings = getSettings(0, nullptr, 0);
    if (IPersistent* persistent = getPersistent(g_top->dashboard))
        persistent->store(settings, MAIN_SETTINGS_TAG);
    saveOpenWindows(settings);
    if (!getSettingsManager()->saveSettings(g_settings)) {
        finishCheck(1, "failed: the settings were not saved");
        return false;
    }
    return true;
}

// Posts keys to the dashboard once its menu's modal loop runs.
class MenuKeys : public EventListener {
public:
    MenuKeys(vector<int> const& keys) : m_keys(keys) {}
    void onEvent(IBase*) override {
        for (int vk : m_keys) {
            PostMessageA(g_top->dashboard->getHandle(), WM_KEYDOWN, vk, 1);
            PostMessageA(g_top->dashboard->getHandle(), WM_KEYUP, vk, 0xC0000001);
        }
    }

private:
    vector<int> m_keys;
};

// Runs the context menu of an applet (of the free area when null) with keys.
void runDashboardMenu(IWindow* applet, vector<int> const& keys) {
    SetForegroundWindow(g_top->getHandle());
    addTimer(STEP_MS, new MenuKeys(keys), nullptr, false);
    if (applet) {
        g_top->dashboard->popupMenu(applet, nullptr);
        return;
    }
    Rect r = g_top->dashboard->getClientAreaBounds();
    Point p(r.left + 2, r.top + 2);
    SendMessageA(g_top->dashboard->getHandle(), WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

// The shown applet whose title starts with the name.
IWindow* appletNamed(char const* name) {
    vector<IWindow*> applets;
    g_top->dashboard->getVisibleChildren(applets);
    for (IWindow* applet : applets) {
        if (applet->getText().find(name) == 0)
            return applet;
    }
    return nullptr;
}

void setLeftButton(bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_LBUTTON] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// A drag of one applet as the user makes it: a press, a move past the drag
// distance (which starts the drag loop), then, from a thread timer that
// runs inside that loop, the pointer moved to the target, a few moves there
// and the release.
struct AppletDrag {
    HWND source;
    POINT target;
    int ticks;
    bool done;
};
AppletDrag g_drag;
UINT_PTR g_dragTimer = 0;

void CALLBACK driveDrag(HWND, UINT, UINT_PTR, DWORD) {
    if (g_drag.done)
        return;
    HWND to = GetCapture() ? GetCapture() : g_drag.source;
    if (++g_drag.ticks == 1)
        SetCursorPos(g_drag.target.x, g_drag.target.y);
    if (g_drag.ticks < 5) {
        PostMessageA(to, WM_MOUSEMOVE, MK_LBUTTON, 0);
        return;
    }
    setLeftButton(false);
    PostMessageA(to, WM_LBUTTONUP, 0, 0);
    g_drag.done = true;
}

// Drags the applet onto the right half of the rightmost one.
void dragToRightEnd(IWindow* applet, IWindow* rightmost) {
    SetForegroundWindow(g_top->getHandle());
    Rect r = rightmost->getBounds();
    g_drag.source = applet->getHandle();
    g_drag.target = {r.right - 3, r.top + 3};
    ClientToScreen(g_top->dashboard->getHandle(), &g_drag.target);
    g_drag.ticks = 0;
    g_drag.done = false;
    POINT press = {3, 3};
    ClientToScreen(g_drag.source, &press);
    SetCursorPos(press.x, press.y);
    setLeftButton(true);
    PostMessageA(g_drag.source, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PostMessageA(g_drag.source, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(15, 3));
    g_dragTimer = SetTimer(nullptr, 0, 60, driveDrag);
}

// The notes case, one step per timer tick: each step waits for its
// condition and then acts.
enum NotesStep { WAIT_LOAD, WAIT_WRITTEN, WAIT_READ_BACK, WAIT_TICKS, WAIT_DRAG, NOTES_DONE };
NotesStep g_step = WAIT_LOAD;
Reference<IObject> g_note;
unsigned int g_firstUptime = 0;
unsigned int g_stepStart = 0;

IObject* firstNote() {
    vector<unsigned int> ids;
    hostNotes()->getIDs(ids);
    return ids.empty() ? nullptr : hostNotes()->find(ids[0]);
}

// Writes the text in the comment editor that is the active pane and
// presses its OK.
void fillCommentEditor(char const* text) {
    IWindow* pane = g_top->workspace->getActivePane();
    IWindow* edit = pane ? findChildWith(pane, ITextEdit::ID) : nullptr;
    IToolbar* buttons = pane ? static_cast<IToolbar*>(findChildWith(pane, IToolbar::ID)) : nullptr;
    if (!edit || !buttons) {
        finishCheck(1, "failed: no comment editor");
        return;
    }
    logStream << "editor " << pane->getText() << endl;
    edit->setText(text);
    buttons->click(0);
}

void writeComment() {
    openCommentFor(g_note);
    fillCommentEditor(NOTE_TEXT);
}

void onNotesStep(IBase*) {
    Reference<Call> again(new Call(onNotesStep));
    switch (g_step) {
    case WAIT_LOAD:
        g_note = firstNote();
        if (!g_note)
            break;
        writeComment();
        g_step = WAIT_WRITTEN;
        break;
    case WAIT_WRITTEN:
        if (g_top->workspace->getPaneCount() != 0)
            break;
        // Forget the text here, so that only the device can give it back.
        setNoteComment(g_note, string());
        hostNotes()->reload();
        g_step = WAIT_READ_BACK;
        break;
    case WAIT_READ_BACK:
        if (noteComment(g_note).empty())
            break;
        logStream << "comment read back: " << noteComment(g_note) << endl;
        openCommentFor(g_note);
        g_top->dashboard->show(0);
        g_top->dashboard->show(1);
        // "Add Time", "Add Date", "Add CPU": the third.
        runDashboardMenu(nullptr, {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
        g_top->dashboard->show(3);
        g_top->dashboard->show(4);
        g_firstUptime = hostUptime();
        g_stepStart = GetTickCount();
        g_step = WAIT_TICKS;
        break;
    case WAIT_TICKS:
        if (hostUptime() < g_firstUptime + 2 && GetTickCount() - g_stepStart < 10000)
            break;
        reportApplets();
        logStream << "uptime ticked " << hostUptime() - g_firstUptime << endl;
        // The leftmost, Uptime, goes to the right end.
        dragToRightEnd(appletNamed("Uptime"), appletNamed("Time"));
        g_stepStart = GetTickCount();
        g_step = WAIT_DRAG;
        break;
    case WAIT_DRAG:
        if (!g_drag.done && GetTickCount() - g_stepStart < 5000)
            break;
        KillTimer(nullptr, g_dragTimer);
        setLeftButton(false);
        logStream << "dragged" << endl;
        reportApplets();
        // CPU's menu holds "Add" and "Remove"; Up picks Remove.
        if (IWindow* cpu = appletNamed("CPU"))
            runDashboardMenu(cpu, {VK_UP, VK_RETURN});
        reportApplets();
        reportWindows();
        g_step = NOTES_DONE;
        if (saveSession())
            finishCheck(0, "notes saved");
        return;
    case NOTES_DONE:
        return;
    }
    addTimer(STEP_MS, again, nullptr, false);
}

void runNotes() {
    addTimer(STEP_MS, new Call(onNotesStep), nullptr, false);
}

// The tabs case: the notes' tabbed window opened, its second tab chosen,
// and the session saved.
void runTabs() {
    openWindow(notesTabsProducer(), nullptr);
    IWindow* pane = g_top->workspace->getActivePane();
    ITabbedPane* tabs =
        pane ? static_cast<ITabbedPane*>(findChildWith(pane, ITabbedPane::ID)) : nullptr;
    if (!tabs) {
        finishCheck(1, "failed: the notes' tabbed window did not open");
        return;
    }
    tabs->select(1);
    reportWindows();
    if (saveSession())
        finishCheck(0, "tabs saved");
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
    if (saveSession())
        finishCheck(0, "session saved");
}

// The descriptor case, as steps over the named container.

IObject* firstDescriptorObject() {
    vector<unsigned int> ids;
    descriptorMap()->getIDs(ids);
    return ids.empty() ? nullptr : descriptorMap()->find(ids[0]);
}

IWindow* formFrame() {
    return static_cast<IWindow*>(g_form->cast(IWindow::ID));
}

void runDescriptor() {
    if (!loadDescriptors()) {
        finishCheck(1, "failed: the descriptors gave no container to open");
        return;
    }
    runSteps({
        // The shown table is what makes the map load.
        {always, [] { openDescriptorTable(); }},
        {[] { return asTable(descriptorTable()->getTable())->getRowCount() > 0; },
         [] {
             logStream << "table " << descriptorType()->getName() << " rows "
                       << asTable(descriptorTable()->getTable())->getRowCount() << endl;
             g_edited = firstDescriptorObject();
             g_form = openDescriptorForm(g_edited);
             if (!g_form)
                 finishCheck(1, "failed: the container gives its object no form");
         }},
        {always, [] { typeInto(editAt(formFrame(), 0, true), g_edit); }},
        {[] { return editShows(editAt(formFrame(), 0, true), g_edit); },
         [] {
             logStream << "typed " << g_edit << endl;
             g_form->press(BUTTON_OK);
         }},
        {[] { return !formFrame()->isRealized(); },
         [] { logStream << "form closed after OK" << endl; }},
    });
}

// The test's terminal opener: the program has none of its own yet.
void logTerminal(kx::message const& record) {
    logStream << "terminal opener:";
    for (unsigned int key = 0; key < 0x20; ++key)
        if (record.hasU32(kx::u32_id(key)))
            logStream << " u" << key << "=" << record.getU32(kx::u32_id(key));
    logStream << endl;
}

// The file's services for a step script.
bool loadStepServices() {
    setTerminalOpener(logTerminal);
    // As the main window: the device's clock is the uptime it reports,
    // which the dashboard's applets keep reading.
    for (unsigned int applet = 0; applet < 5; ++applet)
        g_top->dashboard->show(applet);
    setDeviceClock(hostUptime, nullptr);
    if (loadDescriptorServices())
        return true;
    finishCheck(1, "failed: the descriptors gave no container to open");
    return false;
}

// Runs the step script over the services' windows.
void runStepScript() {
    StepTargets targets = {g_top->workspace, descriptorProducer, saveSession, descriptorShots(),
                           g_top->getHandle()};
    std::vector<CheckStep> steps;
    std::string error;
    if (!parseDescriptorSteps(descriptorSteps(), targets, steps, error)) {
        finishCheck(2, string(error.c_str()));
        return;
    }
    runSteps(steps, [] { finishCheck(0, "steps done"); });
}

// The table case: a table window over the notes, F5, Add through the
// object window's OK, and a comment written from the pane's Comment button.
char const ADDED_NAME[] = "added1";
char const PANE_NOTE[] = "written from the pane";
unsigned int g_commented = 0;
DWORD g_waitFrom = 0;

Table* notesTable() {
    return asTable(g_notesTable->getTable());
}

IToolbar* notesToolbar() {
    return static_cast<IToolbar*>(g_notesTable->cast(IToolbar::ID));
}

IObject* noteNamed(char const* name) {
    vector<unsigned int> ids;
    hostNotes()->getIDs(ids);
    for (unsigned int id : ids)
        if (IObject* note = hostNotes()->find(id))
            if (noteName(note) == name)
                return note;
    return nullptr;
}

// A click on the main line of the table's row, as the user makes it.
void clickNoteRow(unsigned int row) {
    Table* table = notesTable();
    int y = rowClickY(table, row);
    PostMessageA(table->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, y));
    PostMessageA(table->getHandle(), WM_LBUTTONUP, 0, MAKELPARAM(60, y));
}

IWindow* noteFrame() {
    return static_cast<IWindow*>(lastNoteWindow()->cast(IWindow::ID));
}

bool waited(DWORD ms) {
    return GetTickCount() - g_waitFrom >= ms;
}

// The step that opens the table window over the notes.
CheckStep openNotesTable() {
    return {always, [] {
                g_notesTable = createNotesTable();
                openWindow(g_notesTable.get(), "notes-table");
            }};
}

// Focuses the notes' table and presses the key in it; the wait for what the
// key does starts here.
void pressTableKey(int vk) {
    SetForegroundWindow(g_top->getHandle());
    notesTable()->requestFocus();
    PostMessageA(notesTable()->getHandle(), WM_KEYDOWN, vk, 1);
    PostMessageA(notesTable()->getHandle(), WM_KEYUP, vk, 0xC0000001);
    g_waitFrom = GetTickCount();
}

void runTable() {
    runSteps({
        openNotesTable(),
        {[] { return notesTable()->getRowCount() > 0; },
         [] {
             logStream << "notes rows " << notesTable()->getRowCount() << endl;
             pressTableKey(VK_F5);
         }},
        {[] { return waited(1000) && notesTable()->getRowCount() > 0; },
         [] {
             logStream << "F5 pressed" << endl;
             notesToolbar()->click(PANE_ADD);
         }},
        {[] { return lastNoteWindow() != nullptr; },
         [] { typeInto(editAt(noteFrame(), 0, true), ADDED_NAME); }},
        {[] { return editShows(editAt(noteFrame(), 0, true), ADDED_NAME); },
         [] { lastNoteWindow()->press(BUTTON_OK); }},
        {[] { return noteNamed(ADDED_NAME) && !noteFrame()->isRealized(); },
         [] {
             logStream << "added through OK: id " << noteNamed(ADDED_NAME)->getID() << endl;
             g_commented = notesTable()->getRowKey(0);
             clickNoteRow(0);
         }},
        {[] {
             vector<unsigned int> keys;
             notesTable()->getSelectedKeys(keys);
             return keys.size() == 1 && keys[0] == g_commented;
         },
         [] { notesToolbar()->click(PANE_COMMENT); }},
        {[] { return g_top->workspace->getPaneCount() == 2; },
         [] { fillCommentEditor(PANE_NOTE); }},
        {[] {
             IObject* note = hostNotes()->find(g_commented);
             return note && noteComment(note) == PANE_NOTE && g_top->workspace->getPaneCount() == 1;
         },
         [] { logStream << "comment from the pane on " << g_commented << endl; }},
    });
}

// The denied case: the device's policies deny adding, so the pane offers no
// Add and Insert opens nothing.
void runDenied() {
    runSteps({
        openNotesTable(),
        {[] { return notesTable()->getRowCount() > 0; },
         [] {
             IWindow* frame = static_cast<IWindow*>(g_notesTable->cast(IWindow::ID));
             logStream << "add enabled: " << (buttonEnabled(frame, PANE_ADD) ? "yes" : "no")
                       << endl;
             pressTableKey(VK_INSERT);
         }},
        {[] { return waited(1500); },
         [] { logStream << "windows open " << g_top->workspace->getPaneCount() << endl; }},
    });
}

void startSession() {
    // Drag and drop (the dashboard's reordering) needs OLE on this thread.
    OleInitialize(nullptr);
    g_top = new HostWindow;
    g_top->create(nullptr);
    g_top->setBounds(nullptr, Rect(Point(0, 0), Point(760, 520)), 0);
    ShowWindow(g_top->getHandle(), SW_SHOWNORMAL);
    g_top->layout();
    for (HostKind const* kind = hostKinds; kind->type; ++kind)
        kind->install();
    for (HostKind const* kind = hostDeviceKinds; kind->type; ++kind)
        kind->install();
    // As the main window: editors can be restored once the manager runs.
    initCommentManager();
    // The main window's own entry.
    addToLauncher(new Call(onClose), "Close", nullptr, 1000);
    g_startTick = GetTickCount();
    if (isTerminalCase(checkCase())) {
        runTerminalCase({g_top.get(), g_top->workspace, g_top->getHandle(), saveSession});
        return;
    }
    if (!strcmp(checkCase(), "descriptor") || !strcmp(checkCase(), "table") ||
        !strcmp(checkCase(), "denied")) {
        initWindowManager(g_top, nullptr);
        if (!strcmp(checkCase(), "table"))
            runTable();
        else if (!strcmp(checkCase(), "denied"))
            runDenied();
        else if (!descriptorSteps())
            runDescriptor();
        else if (loadStepServices())
            runStepScript();
        return;
    }
    if (!strcmp(checkCase(), "redescriptor")) {
        // The saved windows' producers exist once the services do.
        if (!loadStepServices())
            return;
        initWindowManager(g_top, getSettings(0, nullptr, 0));
        runStepScript();
        return;
    }
    if (!strcmp(checkCase(), "services")) {
        initWindowManager(g_top, nullptr);
        if (loadServices())
            runServices({g_top.get(), g_top->workspace, saveSession});
        else
            finishCheck(1, "failed: the services were not read");
        return;
    }
    bool servicesAgain = !strcmp(checkCase(), "services_reopen");
    if (servicesAgain && !loadServices()) {
        finishCheck(1, "failed: the services were not read");
        return;
    }
    if (!strcmp(checkCase(), "reopen") || servicesAgain) {
        g_top->dashboard->clear();
        if (IPersistent* persistent = getPersistent(g_top->dashboard))
            persistent->restore(getSettings(0, nullptr, 0));
        initWindowManager(g_top, getSettings(0, nullptr, 0));
        addTimer(REPORT_AFTER_MS, new Call(onReport), nullptr, false);
        return;
    }
    initWindowManager(g_top, nullptr);
    if (!strcmp(checkCase(), "notes"))
        runNotes();
    else if (!strcmp(checkCase(), "tabs"))
        runTabs();
    else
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
    else if (!strcmp(a, "--edit") && i + 1 < argc)
        g_edit = argv[++i];
    else if (takeServicesOption(argc, argv, i) || takeTerminalOption(argc, argv, i) ||
             takeControlOption(argc, argv, i))
        return true;
    else
        return takeDescriptorOption(argc, argv, i);
    return true;
}

bool optionsComplete() {
    if (!strcmp(checkCase(), "descriptor") || !strcmp(checkCase(), "redescriptor"))
        return g_settings && (g_edit || descriptorSteps()) && descriptorOptionsGiven();
    if (!strncmp(checkCase(), "services", 8))
        return g_settings && servicesOptionGiven();
    return g_settings != nullptr;
}

void loadSavedSession() {
    if (!strcmp(checkCase(), "reopen") || !strcmp(checkCase(), "services_reopen") ||
        !strcmp(checkCase(), "redescriptor") || !strcmp(checkCase(), "terminal_reopen"))
        getSettingsManager()->loadSettings(g_settings);
}

CheckCase const CASES[] = {
    {"save", startSession},
    {"notes", startSession},
    {"reopen", startSession},
    {"descriptor", startSession},
    {"table", startSession},
    {"denied", startSession},
    {"tabs", startSession},
    {"services", startSession},
    {"services_reopen", startSession},
    {"redescriptor", startSession},
    {"terminal", startSession},
    {"terminal_refused", startSession},
    {"terminal_ssh", startSession},
    {"terminal_reopen", startSession},
    {"terminal_v6", startSession},
    {"terminal_bench", startSession},
};

} // namespace

int main(int argc, char** argv) {
    CheckProgram program = {};
    program.usage =
        "usage: hostcheck --case save|notes|tabs|reopen|table|denied --settings PATH [--with "
        "gone|orphan] "
        "[--port N] HOST USER PASSWORD\n"
        "       hostcheck --case descriptor --settings PATH --descriptors FILE --container NAME "
        "--edit TEXT [--port N] HOST USER PASSWORD\n"
        "       hostcheck --case services|services_reopen --settings PATH --services FILE "
        "[--shots FOLDER [--shot-prefix TEXT]] [--port N] HOST USER PASSWORD\n"
        "       hostcheck --case descriptor|redescriptor --settings PATH --descriptors FILE "
        "--container TITLE --steps SCRIPT [--step-shots FOLDER] [--port N] HOST USER PASSWORD\n"
        "       hostcheck --case "
        "terminal|terminal_refused|terminal_ssh|terminal_reopen|terminal_v6|"
        "terminal_bench --settings PATH [--services FILE] [--term-shots FOLDER] [--port N] HOST "
        "USER PASSWORD";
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
