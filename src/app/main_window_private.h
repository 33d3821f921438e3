// The main window's class, shared by the files that build it: the window
// itself (main_window_win.cpp: construction, layout, commands, title, start
// and end), its session files and view options
// (main_window_session_files_win.cpp), and the login, safe-mode, dashboard
// and announcement sides, each in files of their own.
#pragma once

#include "app/builtin_services.h"
#include "app/lost_link_report.h"
#include "app/main_window.h"
#include "base/message.h"
#include "base/reference.h"
#include "base/string.h"
#include "base/vector.h"
#include "data/object.h"
#include "gen/slot_ref.h"
#include "objwin/dashboard.h"
#include "uik/event.h"
#include "uik/menu.h"
#include "uik/notifier.h"
#include "uik/panes.h"
#include "uik/settings_manager.h"
#include "uik/toolbar.h"
#include "uik/window.h"
#include "widgets/message_box.h"
#include "widgets/meter.h"
#include "widgets/static_box.h"
#include "widgets/window_manager.h"

// Command ids of the Session and Settings menus.
enum MainMenuId {
    MainMenuOpen = 100,
    MainMenuSave = 101,
    MainMenuSaveAs = 102,
    MainMenuSessionSeparator1 = 103,
    MainMenuAutosave = 104,
    MainMenuInlineComments = 105,
    MainMenuHidePasswords = 106,
    MainMenuSettingsSeparator = 107,
    MainMenuZoomIn = 108,
    MainMenuZoomOut = 109,
    MainMenuSessionSeparator2 = 110,
    MainMenuExit = 111,
    MainMenuDisconnect = 112,
    MainMenuNew = 113,
    MainMenuSessionSeparator3 = 114,
    MainMenuCloseAllWindows = 115,
};

// The toolbar's items.
enum MainToolbarId {
    ToolUndo = 1,
    ToolRedo = 2,
    ToolSpacer = 3,
    ToolSafeMode = 4,
};

// The session's phase.
enum MainPhase {
    PhaseWaitingForLogin = 0,
    PhaseLoggedIn = 1,
    PhaseOver = 2,
    PhaseClosing = 3,
};

unsigned int const NOT_IN_SAFE_MODE = 0xFFFFFFFFu;

// The window's own message (in the application's range, from WM_APP on)
// that hands it a connection report from the message loop.
unsigned int const MAIN_CONNECTION_REPORT = 0x8000 + 16;

class MainWindow : public IWindow, public IPersistent, public IWindowHost {
public:
    explicit MainWindow(kx::message const& request);
    ~MainWindow() override;

    // Adds the connection's state and activity listeners.
    void start();

    // --- IWindow ---
    void realize(IWindow* parent) override;
    void destroyed() override;
    void onFocus() override;
    bool onMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result) override;
    bool isTopWindow() override { return true; }
    void layout() override;
    Point computeSize(int width, int height) override;
    void dpiChanged() override;
    void* cast(unsigned int id) override;

    // --- IPersistent ---
    void restore(IMessage* message) override { loadSettings(message); }
    void store(IMessage* message, unsigned int level) override { saveSettings(message, level); }

    // --- IWindowHost ---
    Rect getWorkArea() override;
    IWindow* getWorkspace() override { return m_workspace; }
    void activate(IWindow* window) override;
    void lookupsDone() override { onWindowsRestored(); }

    // --- commands and title ---
    bool onCommand(WParam wParam);
    void updateTitle(IBase* event);

    // --- login, connection loss and closing ---
    void onLogin(IBase* event);
    void onConnectionState(IBase* event);
    void onActivity(IBase* event);
    void onClose();
    void onQuitAnswer(IBase* event);
    void closeDown();

    // --- session files and view options ---
    void loadSettings(IMessage* message);
    void saveSettings(IMessage* message, unsigned int flags);
    void newSession();
    void openSession();
    // True when the whole session was written; otherwise a box says why and
    // the save stays pending.
    bool saveSession();
    bool saveSessionAs();
    void setAutosave(bool on);
    void updateSessionName();
    void setInlineComments(bool on);
    void setHidePasswords(bool hide);
    void setZoom(unsigned int dpi);
    void updateZoomItems();

    // --- safe mode, undo and redo ---
    void onUndo(IBase* event);
    void onRedo(IBase* event);
    void onSafeModeToggle(IBase* event);
    void onUndoReply(IBase* event);
    void onRedoReply(IBase* event);
    void onSafeModeReply(IBase* event);

    // --- dashboard ---
    void buildDashboard();

    // --- default configuration and system note ---
    void onWindowsRestored();
    void requestDefaultConfiguration();
    void onDefaultConfiguration(IBase* reply);
    void acceptDefaultConfiguration(IBase* event);
    void removeDefaultConfiguration(IBase* event);
    void showDefaultConfigurationScript(IBase* event);
    void requestSystemNote();
    void onSystemNote(IBase* reply);

    // --- read by tests and the login side ---
    IToolbar* toolbar() const { return m_toolbar; }
    IMenu* menuBar() const { return m_menuBar; }
    IMenu* sessionMenu() const { return m_sessionMenu; }
    IMenu* settingsMenu() const { return m_settingsMenu; }
    IWindow* launcher() const { return m_launcher; }
    IStaticBox* sessionBox() const { return m_sessionBox; }
    IDashboard* dashboard() const { return m_dashboard; }
    string const& sessionPath() const { return m_sessionPath; }
    bool autosave() const { return !m_noAutosave; }
    int phase() const { return m_phase; }
    unsigned int safeModeId() const { return m_safeModeId; }
    BuiltinService* newInstanceService() const { return m_newInstanceService; }
    BuiltinService* manualService() const { return m_manualService; }
    BuiltinService* exitService() const { return m_exitService; }

private:
    void buildTopBar();
    void buildToolbar();
    void buildMenus();
    void zoomBy(int direction);

    // Fields, in the order they are made; each reference is released in the
    // destructor, last first.
    Reference<ISurroundedPane> m_topPane;
    Reference<IToolbar> m_toolbar;
    Reference<IMenu> m_menuBar;
    Reference<IMenu> m_sessionMenu;
    Reference<IMenu> m_settingsMenu;
    Reference<IWindow> m_launcher;
    Reference<IWindow> m_workspace;
    Reference<IStaticBox> m_sessionBox;
    Reference<IDashboard> m_dashboard;
    // Filled after login; its items follow what the dashboard shows.
    Reference<IMenu> m_dashboardMenu;
    Reference<IMeter> m_meter;
    Reference<EventListener> m_titleListener;
    string m_defaultConfigScript;
    Reference<Notifier> m_inlineCommentsEvent;
    Reference<Notifier> m_hidePasswordsEvent;
    kx::message m_request;
    string m_address;
    string m_login;
    // Handed to the login; never shown.
    string m_password;
    // Why the session file the request handed over is not used; shown once
    // the session is up.
    string m_sessionRefusal;
    // The session file without ".zef"; empty: none.
    string m_sessionPath;
    bool m_noAutosave;
    bool m_inlineComments;
    bool m_hidePasswords;
    Reference<BuiltinService> m_newInstanceService;
    Reference<BuiltinService> m_manualService;
    Reference<BuiltinService> m_exitService;
    int m_connectionState;
    // The link's end was handled: a later report of it changes nothing.
    bool m_linkEnded = false;
    int m_phase;
    unsigned int m_safeModeId;
    bool m_disconnectRequested;
    Reference<IObject> m_resourceObject;
    Reference<IObject> m_identityObject;
    ASlotRef m_identitySlot;
    ASlotRef m_versionSlot;
    ASlotRef m_architectureSlot;
    ASlotRef m_boardSlot;

    // Listeners the window keeps while it lives (the toolkit and the
    // connection hold their own references).
    Reference<EventListener> m_loginListener;
    Reference<EventListener> m_stateListener;
    Reference<EventListener> m_activityListener;

    // --- added by the login, safe-mode, dashboard and announcement side ---
    // (keep additions in this block)
public:
    // The after-login sequence and a refused login.
    void afterLogin();
    void onLoginFailed();
    // A fatal box was dismissed: the window goes, and the process with it.
    void onFatalBoxClosed(IBase* event);

    // A connection report posted to the window earlier is handled now.
    void onPostedConnectionState();

private:
    // What a connection report does, run from the message loop.
    void handleConnectionState(IBase* event);
    // Starts the child with the request and the window's position, then
    // destroys the window.
    void restartInChild(kx::message& request);
    void onReportRetry(IBase* event);
    // Connection reports not yet handled, oldest first.
    vector<Reference<IBase>> m_stateReports;
    Reference<EventListener> m_reportRetryListener;
    // Set once the child has started: later connection reports are ignored.
    bool m_childStarted = false;

    // --- leaving the session (main_window_leaving_win.cpp) ---
public:
    // What follows once the session may be left.
    typedef void (MainWindow::*LeaveStep)();
    // Saves the session as its end does (with Autosave on Close, or a save
    // still pending); where that fails, asks whether to leave it unsaved,
    // save it elsewhere, or stay. next runs once the session may be left.
    void leaveSession(LeaveStep next, bool mayStay);
    // A save that failed and was not made good since: it is tried again,
    // and asked about, when the session is left.
    bool savePending() const { return m_savePending; }

private:
    bool saveForLeaving(string& problem);
    void askToLeaveUnsaved(string const& problem);
    void onLeaveAnswer(IBase* event);
    void onLeaveSaveAs(IBase* event);
    void onTransfersAnswer(IBase* event);
    bool reportSave(bool saved);
    void finishClosing();
    // Notes, for the reconnect notice, why the link ended and what of the
    // user's work it cut: taken before the transfers are cancelled and the
    // owners fail what waited on the link.
    void noteWhatWasInFlight(string const& reason);
    void restartAfterLoss();
    void startNewSession();
    void chooseSessionToOpen();
    void showSessionLoadProblem();

    bool m_savePending = false;
    LostLinkReport m_lostLink;
    // The question up while the session is being left, and what follows it.
    IMessageBox* m_leaveQuestion = nullptr;
    LeaveStep m_afterLeave = nullptr;
    bool m_leaveMayStay = true;
    Reference<EventListener> m_leaveAnswerListener;
    Reference<EventListener> m_leaveSaveAsListener;
    Reference<EventListener> m_transfersListener;
};

// The window while it exists (set by the constructor, cleared by the
// destructor).
MainWindow* getMainWindowObject();

// Drops the session's uptime tracker (the dashboard side keeps it).
void releaseUptimeTracker();
