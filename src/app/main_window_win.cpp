// The session's main window: construction, layout, the Session and Settings
// commands, the title, initApplication, start and end. The login, safe-mode,
// dashboard and announcement sides live in files of their own; session
// files and view options in main_window_session_files_win.cpp.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "app/file_transfer.h"
#include "app/file_window.h"
#include "app/main_window_private.h"
#include "app/main_window_session_files.h"
#include "app/main_window_title.h"
#include "app/session_names.h"
#include "app/session_start.h"
#include "app/terminal_window.h"
#include "app/traffic_monitor.h"
#include "app/connect_request.h"
#include "base/stream.h"
#include "crypto/wipe.h"
#include "data/login_info.h"
#include "values/hide_passwords.h"
#include "gen/service.h"
#include "gen/slot.h"
#include "objwin/launcher.h"
#include "uik/app.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/mdi.h"
#include "uik/sprite_icons.h"
#include "uik/timer.h"
#include "widgets/header.h"
#include "widgets/inline_comments.h"
#include "widgets/label.h"
#include "link/connection.h"
#include "link/looper.h"

using namespace req;

namespace {
char const CLASS_NAME[] = "dalmarth_main";
int const PROGRAM_ICON_ID = 100;
int const UNDO_BITMAP_ID = 416;
int const REDO_BITMAP_ID = 417;
// Ids from here on come from the Dashboard menu.
unsigned int const FIRST_DASHBOARD_COMMAND = 10002;

// The one main window. The constructor sets it, and the destructor clears it only while it still
// points at that window; both getters below return it.
MainWindow* g_mainWindow = nullptr;

int atLeastZero(int value) {
    return value < 0 ? 0 : value;
}

// The slot's text in the object; empty when the type lacks the slot.
string readSlotText(ASlotRef const& ref, IObject* object) {
    Slot* slot = ref.lookupSlot(object);
    return slot ? slot->toString(object) : string();
}

// Nothing is done for an object that has no owner.
void removeObjectListener(IObject* object, EventListener* listener) {
    if (IObjectOwner* owner = object->getOwner())
        owner->removeListener(object, listener);
}

// A limit of -1 (none) stays; others lose the part taken and stay >= 0.
int lessLimit(int limit, int taken) {
    // For example, a limit of 500 with 120 taken gives 380, and with 600 taken gives 0 rather than
    // a negative width.
    return limit == -1 ? -1 : atLeastZero(limit - taken);
}
} // namespace

MainWindow* getMainWindowObject() {
    return g_mainWindow;
}

IWindow* getSessionMainWindow() {
    return g_mainWindow;
}

// handedSessionFile may fill m_sessionRefusal. The constructor body logs it, and
// showSessionLoadProblem shows it once and then clears it.
MainWindow::MainWindow(kx::message const& request)
    : m_request(request), m_address(request.getString(REQ_CONNECT_TO)),
      m_login(request.getString(REQ_LOGIN)), m_password(request.getString(REQ_PASSWORD)),
      m_sessionPath(stripSessionExtension(
          handedSessionFile(request.getString(REQ_SESSION_FILE), m_sessionRefusal))),
      m_noAutosave(request.getBool(REQ_NO_SAVE_SESSION, false)), m_inlineComments(false),
      m_hidePasswords(true), m_connectionState(1), m_phase(PhaseWaitingForLogin),
      m_safeModeId(NOT_IN_SAFE_MODE), m_disconnectRequested(false), m_identitySlot("Identity"),
      m_versionSlot("Version"), m_architectureSlot("Architecture Name"), m_boardSlot("Board Name") {
    if (!m_sessionRefusal.empty())
        logStream << "ERROR: " << m_sessionRefusal << endl;
    m_inlineCommentsEvent = getInlineCommentsEvent();
    m_hidePasswordsEvent = getHidePasswordsEvent();
    ::setHidePasswords(m_hidePasswords);
    setGlobalInlineComments(m_inlineComments);
    // Set before login is requested, so any code reached from that request already finds this
    // window.
    g_mainWindow = this;

    m_loginListener = createMemberListener(this, &MainWindow::onLogin);
    // The login result arrives at onLogin, through the listener kept in m_loginListener.
    getLogin()->login(m_login, m_password, m_loginListener);

    // The window stays hidden while it is built. The title reads login@address until updateTitle
    // has a version to show.
    setVisible(false);
    setText(initialMainTitle(m_login, m_address));
    create(nullptr);
    // This registration is undone in destroyed, before the base class's destroyed runs.
    registerPersistent(static_cast<IWindow*>(this), static_cast<IPersistent*>(this));

    buildTopBar();
    m_launcher = createLauncher();
    add(m_launcher);
    m_workspace = createMDIWorkspace();
    add(m_workspace);

    m_newInstanceService = createNewInstanceService();
    m_manualService = createManualService();
    m_exitService = createExitService(this);

    // The menus are built before updateSessionName and updateZoomItems. Both return early, or skip
    // their menu part, when the menus are missing.
    setMainWindow(this);
    buildMenus();
    updateSessionName();
    updateZoomItems();
}

void MainWindow::buildTopBar() {
    m_topPane = createSurroundedPane(0, 0);
    add(m_topPane);
    m_topPane->setTop(createHeader(""));

    // The left side holds the toolbar, the "Session:" label and the box whose text
    // updateSessionName sets.
    IFlowPane* left = createFlowPane(2, true, true);
    m_topPane->setLeft(left);
    buildToolbar();
    left->add(m_toolbar);
    left->add(createLabel("Session:", false));
    m_sessionBox = createStaticBox("", 0);
    left->add(m_sessionBox);

    IFlowPane* centre = createFlowPane(2, true, true);
    centre->setInsets(Insets(3, 5, 5, 5));
    m_topPane->setCenter(centre);
    m_dashboard = createDashboard();
    centre->add(m_dashboard);
    m_meter = createMeter();
    centre->add(m_meter);
}

void MainWindow::buildToolbar() {
    m_toolbar = createToolbar(false);
    m_toolbar->setMargins(Insets(2, 3, 10, 2));
    Reference<IIcon> undo = loadIconFromBitmap(getInstanceHandle(), UNDO_BITMAP_ID, 0);
    Reference<IIcon> redo = loadIconFromBitmap(getInstanceHandle(), REDO_BITMAP_ID, 0);
    // The toolbar keeps its items in id order, whatever the order of adding.
    m_toolbar->addSeparator(ToolSpacer);
    m_toolbar->addButton(ToolSafeMode, "Safe Mode", nullptr, "");
    m_toolbar->addButton(ToolUndo, "", undo, "Undo");
    m_toolbar->addButton(ToolRedo, "", redo, "Redo");
    // Only Safe Mode toggles; Undo and Redo act as plain buttons whose clicks go to their
    // listeners.
    m_toolbar->setToggle(ToolSafeMode);
    m_toolbar->setListener(ToolUndo, createMemberListener(this, &MainWindow::onUndo));
    m_toolbar->setListener(ToolRedo, createMemberListener(this, &MainWindow::onRedo));
    m_toolbar->setListener(ToolSafeMode, createMemberListener(this, &MainWindow::onSafeModeToggle));
    // Every id from ToolUndo to ToolSafeMode loses its tab stop, which covers the three buttons
    // only while their ids lie in that range.
    for (int id = ToolUndo; id <= ToolSafeMode; ++id)
        m_toolbar->setTabStop(id, false);
}

void MainWindow::buildMenus() {
    m_sessionMenu = createMenu();
    m_sessionMenu->addItem(MainMenuNew, "New", false);
    m_sessionMenu->addItem(MainMenuOpen, "Open...", false);
    m_sessionMenu->addItem(MainMenuSave, "Save", false);
    m_sessionMenu->addItem(MainMenuSaveAs, "Save As...", false);
    m_sessionMenu->addSeparator(MainMenuSessionSeparator1);
    // Autosave starts checked unless the request asked not to save the session. updateSessionName
    // then unchecks and disables it while the session has no file.
    m_sessionMenu->addItem(MainMenuAutosave, "Autosave on Close", !m_noAutosave);
    m_sessionMenu->addSeparator(MainMenuSessionSeparator2);
    m_sessionMenu->addItem(MainMenuCloseAllWindows, "Close All Windows", false);
    m_sessionMenu->addSeparator(MainMenuSessionSeparator3);
    m_sessionMenu->addItem(MainMenuDisconnect, "Disconnect", false);
    m_sessionMenu->addItem(MainMenuExit, "Exit", false);

    m_settingsMenu = createMenu();
    m_settingsMenu->addItem(MainMenuInlineComments, "Inline Comments", m_inlineComments);
    m_settingsMenu->addItem(MainMenuHidePasswords, "Hide Passwords", m_hidePasswords);
    m_settingsMenu->addSeparator(MainMenuSettingsSeparator);
    m_settingsMenu->addItem(MainMenuZoomIn, "Zoom In", false);
    m_settingsMenu->addItem(MainMenuZoomOut, "Zoom Out", false);

    m_menuBar = createMenu();
    // The bar's own entries use ids 0 and 1. The items of both submenus come back as WM_COMMAND to
    // onCommand.
    m_menuBar->addItem(0, "Session", m_sessionMenu);
    m_menuBar->addItem(1, "Settings", m_settingsMenu);
    SetMenu(getHandle(), m_menuBar->getHandle());
}

MainWindow::~MainWindow() {
    logStream << "~MainWindow" << endl;
    // Another window may have taken g_mainWindow since, so only this window's own entry is
    // cleared.
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
    releaseTerminalProvider();
    shutdownServices();
    logStream << "~MainWindow done" << endl;
    // The password goes with the window; wipe it first.
    if (!m_password.empty())
        secureWipe(m_password.data(), m_password.size());
}

void MainWindow::realize(IWindow* parent) {
    // registered stays false after a failed registration, so the next realize tries again; after a
    // success the class is registered once for the process.
    static bool registered = false;
    if (!registered) {
        Reference<IIcon> icon = loadIcon(getInstanceHandle(), PROGRAM_ICON_ID);
        registered = createWindowClass(CLASS_NAME, 0, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                                       icon, 0, 0);
    }
    createWindow(parent, CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                 WS_EX_APPWINDOW | WS_EX_WINDOWEDGE, nullptr);
}

void MainWindow::start() {
    logStream << "MainWindow::start" << endl;
    Connection* connection = getConnection();
    // Without a connection no state or activity listener is installed, and destroyed then has none
    // to detach.
    if (!connection)
        return;
    m_stateListener = createMemberListener(this, &MainWindow::onConnectionState);
    connection->addListener(m_stateListener);
    m_activityListener = createMemberListener(this, &MainWindow::onActivity);
    connection->setActivityListener(m_activityListener);
}

void MainWindow::destroyed() {
    logStream << "MainWindow::destroyed" << endl;
    if (m_reportRetryListener)
        removeTimer(m_reportRetryListener, nullptr);
    // However the window ends, no transfer outlives it with its temporary
    // file, and no question about the session is left to answer.
    cancelAllTransfers();
    if (m_leaveQuestion)
        m_leaveQuestion->close();
    m_leaveQuestion = nullptr;
    unregisterFileDropTarget();
    // Listeners are detached before releaseConnection, so the connection holds no listener into a
    // window that is going away.
    if (Connection* connection = getConnection()) {
        if (m_stateListener)
            connection->removeListener(m_stateListener);
        if (m_activityListener)
            connection->setActivityListener(nullptr);
    }
    releaseSessionCache();
    releaseLooper();
    releaseConnection();
    // The login is reset before it is released. The object pointers are dropped before the uptime
    // tracker and sprite icons go.
    getLogin()->reset();
    releaseLogin();
    m_resourceObject = nullptr;
    m_identityObject = nullptr;
    releaseUptimeTracker();
    freeSpriteIcons();
    // Without a main window tables show no inline comments.
    setGlobalInlineComments(false);
    unregisterPersistent(static_cast<IWindow*>(this), static_cast<IPersistent*>(this));
    IWindow::destroyed();
    setMainWindow(nullptr);
    // Posting quit ends the message loop, so destroying the main window ends the application.
    PostQuitMessage(0);
}

void MainWindow::onFocus() {
    if (m_workspace)
        m_workspace->requestFocus();
}

void* MainWindow::cast(unsigned int id) {
    if (id == IWindow::ID)
        return static_cast<IWindow*>(this);
    return nullptr;
}

bool MainWindow::onMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result) {
    switch (msg) {
    case WM_GETDLGCODE: {
        MSG* m = reinterpret_cast<MSG*>(lParam);
        // Escape and F4 keydowns are claimed as wanted keys, so dialog-style key handling does not
        // act on them for this window.
        if (m && m->message == WM_KEYDOWN && (m->wParam == VK_ESCAPE || m->wParam == VK_F4)) {
            *result = DLGC_WANTALLKEYS;
            return true;
        }
        return false;
    }
    case WM_ACTIVATE:
        // A deactivation, with wParam 0, gets default handling; an activation puts focus in the
        // workspace.
        if (wParam == 0)
            return false;
        if (m_workspace)
            m_workspace->requestFocus();
        *result = 0;
        return true;
    case WM_CLOSE:
        // Closing is handled here through onClose, so the message does not reach the default close
        // handling.
        onClose();
        *result = 0;
        return true;
    case MAIN_CONNECTION_REPORT:
        onPostedConnectionState();
        *result = 0;
        return true;
    case WM_COMMAND:
        *result = 0;
        return onCommand(wParam);
    case WM_INITMENUPOPUP:
        // The Dashboard menu offers only the applets not shown now.
        if (m_dashboard && m_dashboardMenu &&
            reinterpret_cast<HMENU>(wParam) == m_dashboardMenu->getHandle())
            m_dashboard->enableMenu(m_dashboardMenu);
        return false;
    }
    return false;
}

bool MainWindow::onCommand(WParam wParam) {
    // Only menu commands, whose notification code in HIWORD is 0, are handled; accelerator and
    // control notifications fall through.
    if (HIWORD(wParam) != 0)
        return false;
    unsigned int id = LOWORD(wParam);
    // Ids from FIRST_DASHBOARD_COMMAND upward pick a dashboard applet by offset. For example,
    // 10005 shows applet 3.
    if (id >= FIRST_DASHBOARD_COMMAND) {
        if (m_dashboard)
            m_dashboard->show(id - FIRST_DASHBOARD_COMMAND);
        return true;
    }
    switch (id) {
    case MainMenuNew:
        newSession();
        break;
    case MainMenuOpen:
        openSession();
        break;
    case MainMenuSave:
        // Save with no session file yet falls back to Save As, which names the file.
        if (!m_sessionPath.empty())
            saveSession();
        else
            saveSessionAs();
        break;
    case MainMenuSaveAs:
        saveSessionAs();
        break;
    case MainMenuAutosave:
        // m_noAutosave is true while autosave is off, so passing it flips the setting: off turns
        // on and on turns off.
        setAutosave(m_noAutosave);
        break;
    case MainMenuCloseAllWindows:
        closeAllWindows();
        break;
    case MainMenuDisconnect:
        // The flag is set first, then the window closes exactly as it does for Exit, through
        // WM_CLOSE and onClose.
        m_disconnectRequested = true;
        sendMessage(WM_CLOSE, 0, 0);
        break;
    case MainMenuExit:
        sendMessage(WM_CLOSE, 0, 0);
        break;
    case MainMenuInlineComments:
        setInlineComments(!m_inlineComments);
        break;
    case MainMenuHidePasswords:
        setHidePasswords(!m_hidePasswords);
        break;
    case MainMenuZoomIn:
        zoomBy(1);
        break;
    case MainMenuZoomOut:
        zoomBy(-1);
        break;
    default:
        break;
    }
    return true;
}

void MainWindow::zoomBy(int direction) {
    // The next zoom step from one DPI above or below the current one. updateZoomItems disables an
    // item when that step would not change the DPI.
    setZoom(static_cast<unsigned int>(nextZoomDPI(static_cast<int>(getDPI()) + direction)));
}

void MainWindow::dpiChanged() {
    // The zoom items are checked again after every DPI change, whether it came from zooming or
    // from the monitor.
    IWindow::dpiChanged();
    updateZoomItems();
}

// The top pane spans the width, or its wanted width if wider. The launcher sits below it on the
// left, and the workspace fills the rest. For a client of 800x600, a top wanting 700x40 and a
// launcher wanting 120x300, the result is top 800x40, launcher (0,40)-(120,600) and workspace
// (120,40)-(800,600).
void MainWindow::layout() {
    Rect client = getClientAreaBounds();
    int width = client.right - client.left;
    int height = client.bottom - client.top;
    Point top = m_topPane ? m_topPane->computeSize(0, 0) : Point(0, 0);
    int topWidth = width > top.x ? width : top.x;
    int topHeight = atLeastZero(top.y);
    if (m_topPane)
        m_topPane->setBounds(nullptr, Rect(0, 0, topWidth, topHeight), 0);
    int rest = atLeastZero(height - topHeight);
    Point side = m_launcher ? m_launcher->computeSize(0, 0) : Point(0, 0);
    int sideWidth = atLeastZero(side.x);
    if (m_launcher)
        m_launcher->setBounds(
            nullptr, Rect(0, topHeight, sideWidth, topHeight + (rest > side.y ? rest : side.y)), 0);
    if (m_workspace)
        m_workspace->setBounds(nullptr,
                               Rect(sideWidth, topHeight,
                                    sideWidth + atLeastZero(width - sideWidth), topHeight + rest),
                               0);
}

Point MainWindow::computeSize(int width, int height) {
    Point frame = clientAreaToFrame(Point(0, 0));
    Point top = m_topPane ? m_topPane->computeSize(0, 0) : Point(0, 0);
    Point side = m_launcher ? m_launcher->computeSize(0, 0) : Point(0, 0);
    // A limit of -1 means unbounded and passes through unchanged. Other limits lose the frame,
    // then the launcher width and the top height, before the workspace is asked for its size.
    int clientWidth = width == -1 ? -1 : atLeastZero(width - frame.x);
    int clientHeight = height == -1 ? -1 : atLeastZero(height - frame.y);
    Point inner = m_workspace ? m_workspace->computeSize(lessLimit(clientWidth, side.x),
                                                         lessLimit(clientHeight, top.y))
                              : Point(0, 0);
    // The width is the larger of workspace plus launcher and the top; the height is the taller of
    // workspace and launcher plus the top. The sum is turned back into a frame size.
    int w = inner.x + side.x > top.x ? inner.x + side.x : top.x;
    int h = (inner.y > side.y ? inner.y : side.y) + top.y;
    return clientAreaToFrame(Point(w, h));
}

Rect MainWindow::getWorkArea() {
    if (!m_workspace)
        return Rect();
    // The workspace's client size with its origin moved to 0,0; an empty Rect when there is no
    // workspace.
    Rect r = m_workspace->getClientAreaBounds();
    return Rect(0, 0, r.right - r.left, r.bottom - r.top);
}

void MainWindow::activate(IWindow* window) {
    if (IMDIWorkspace* workspace = getMDIWorkspace())
        workspace->activatePane(window);
}

void MainWindow::updateTitle(IBase*) {
    if (!m_identityObject)
        return;
    MainTitleParts parts;
    parts.version = readSlotText(m_versionSlot, m_identityObject);
    // Without a version the title stays as it is, because mainTitle would give empty text.
    if (parts.version.empty())
        return;
    parts.login = m_login;
    parts.address = m_address;
    parts.identity = readSlotText(m_identitySlot, m_identityObject);
    if (m_request.hasValue(REQ_PELUX_AGENT.key())) {
        parts.viaAgent = true;
        // The agent's address is the REQ_CONNECT_TO inside the nested agent message, not the
        // device address in the request.
        parts.agent =
            kx::message(m_request.getMessageRef(REQ_PELUX_AGENT)).getString(REQ_CONNECT_TO);
    }
    if (m_resourceObject) {
        parts.board = readSlotText(m_boardSlot, m_resourceObject);
        parts.architecture = readSlotText(m_architectureSlot, m_resourceObject);
    }
    if (!parts.board.empty()) {
        // The board is known: later resource changes no longer retitle.
        if (m_titleListener && m_resourceObject) {
            removeObjectListener(m_resourceObject, m_titleListener);
            m_titleListener = nullptr;
        }
        parts.daughter = daughter;
    }
    // The title says read-only when the login carries no policy.
    parts.noRights = !getLogin()->hasPolicy();
    setText(mainTitle(parts));
}

void initApplication(kx::message const& request) {
    InitCommonControls();
    // A failed OleInitialize is only logged, and start-up goes on.
    if (OleInitialize(nullptr) != 0)
        logStream << "OleInitialize FAILED" << endl;
    MainWindow* window = new MainWindow(request);
    registerTerminalProvider();
    registerFileDropTarget(window);
    registerGlarix();
    initServices();
    // start runs last, after the window, terminal provider, drop target and services exist, and
    // hooks the connection's state and activity listeners.
    window->start();
}
