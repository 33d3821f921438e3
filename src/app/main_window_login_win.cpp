// The life of a session in the main window: the login's outcome and the
// after-login sequence (device objects, title, dashboard, the session's
// settings and windows, the services' start), the connection's reports, and
// the ways a session ends. Exit and a failed login end the process; a lost
// connection or a Disconnect starts this program again in a child process
// that shows the connect window (with the reconnect notice after a loss).
#include <windows.h>

#include "app/connect_request.h"
#include "app/file_transfer.h"
#include "app/hand_over.h"
#include "app/main_window_dashboard.h"
#include "app/main_window_private.h"
#include "app/uptime_tracker.h"
#include "base/stream.h"
#include "link/login_event.h"
#include "data/login_info.h"
#include "data/object_holder.h"
#include "gen/service.h"
#include "link/connection.h"
#include "link/handler.h"
#include "link/looper.h"
#include "uik/modal_loop.h"
#include "uik/settings_manager.h"
#include "uik/timer.h"
#include "widgets/message_box.h"
#include "widgets/window_manager.h"

#include <stdio.h>

namespace {

unsigned int const RESOURCE_PATH[] = {24, 2, PATH_END};
unsigned int const IDENTITY_PATH[] = {24, 1, PATH_END};
// Users without this policy bit never see passwords.
unsigned int const POLICY_SEE_PASSWORDS = 0x4000;
// How often connection reports that wait for a modal loop's end look again.
unsigned int const REPORT_RETRY_MS = 100;
unsigned int const DASHBOARD_MENU_POSITION = 2;

// Calls a member of the main window while one exists. The device objects'
// owners hold their listeners and may outlive the window that listened.
class CurrentWindowListener : public EventListener {
public:
    typedef void (MainWindow::*Member)(IBase*);
    explicit CurrentWindowListener(Member member) : m_member(member) {}
    void onEvent(IBase* event) override {
        if (MainWindow* window = getMainWindowObject())
            (window->*m_member)(event);
    }

private:
    Member m_member;
};

// Adds the listener to the object through its owner; nothing without one.
void listenTo(IObject* object, EventListener* listener) {
    if (object && object->getOwner())
        object->getOwner()->addListener(object, listener);
}

} // namespace

void MainWindow::onLogin(IBase* event) {
    if (asLoginEvent(event)->ok())
        afterLogin();
    else
        onLoginFailed();
}

void MainWindow::onLoginFailed() {
    // However many failure reports come, the box shows once.
    if (m_phase == PhaseOver)
        return;
    m_phase = PhaseOver;
    showMessageBox("Dalmarth Tolvex Error", "Wrong username or password",
                   createMemberListener(this, &MainWindow::onFatalBoxClosed));
}

void MainWindow::onFatalBoxClosed(IBase*) {
    destroy();
}

void MainWindow::afterLogin() {
    if (!(getLogin()->getPolicy() & POLICY_SEE_PASSWORDS)) {
        setHidePasswords(true);
        m_settingsMenu->enable(MainMenuHidePasswords, false);
    }
    m_resourceObject = deviceObjectAt(RESOURCE_PATH);
    m_identityObject = deviceObjectAt(IDENTITY_PATH);

    listenTo(m_identityObject, new CurrentWindowListener(&MainWindow::updateTitle));
    m_titleListener = new CurrentWindowListener(&MainWindow::updateTitle);
    listenTo(m_resourceObject, m_titleListener);
    if (m_resourceObject && m_resourceObject->getOwner())
        m_resourceObject->getOwner()->refresh(m_resourceObject, 0);

    attachUptimeTracker(m_resourceObject);
    buildDashboard();
    m_manualService->init();
    m_dashboardMenu = createMenu();
    m_dashboard->fillMenu(m_dashboardMenu, true);
    m_menuBar->addItem(DASHBOARD_MENU_POSITION, "Dashboard", m_dashboardMenu);
    DrawMenuBar(getHandle());
    m_phase = PhaseLoggedIn;

    logStream << "loading all settings" << endl;
    if (!m_sessionPath.empty())
        getSettingsManager()->loadSettings(m_sessionPath + ".zef");
    loadAllSettings(Point(static_cast<int>(m_request.getU32(req::REQ_POS_X, 0)),
                          static_cast<int>(m_request.getU32(req::REQ_POS_Y, 0))));
    showSessionLoadProblem();

    logStream << "startServices" << endl;
    startServices();
    m_newInstanceService->start();
    m_exitService->start();
    logStream << "startServices done" << endl;
}

void MainWindow::onActivity(IBase* event) {
    m_meter->setValue(asActivityEvent(event)->getLevel());
}

// A report can come from inside one of this window's own calls (a login
// step, the dashboard's build, a service's start), and what it starts ends
// the session and destroys windows: it is handled from the message loop,
// once that call has returned.
void MainWindow::onConnectionState(IBase* event) {
    m_stateReports.push_back(Reference<IBase>(event));
    // One message takes every report that waits.
    if (m_stateReports.size() == 1 && !postMessage(MAIN_CONNECTION_REPORT, 0, 0))
        onPostedConnectionState();
}

void MainWindow::onPostedConnectionState() {
    // A modal loop of the program (a file dialog, a popup menu) dispatches
    // this message while the call that started it is still on the stack:
    // the reports wait until it has ended.
    if (inModalLoop()) {
        if (!m_reportRetryListener)
            m_reportRetryListener = createMemberListener(this, &MainWindow::onReportRetry);
        if (!hasTimer(m_reportRetryListener, nullptr))
            addTimer(REPORT_RETRY_MS, m_reportRetryListener, nullptr, false);
        return;
    }
    Reference<IWindow> self(this);
    // Once the window is gone, nothing of the session is left to end.
    while (!m_stateReports.empty() && isRealized()) {
        Reference<IBase> event(m_stateReports.front());
        m_stateReports.erase(m_stateReports.begin());
        handleConnectionState(event);
    }
}

void MainWindow::onReportRetry(IBase*) {
    onPostedConnectionState();
}

void MainWindow::handleConnectionState(IBase* event) {
    // The window may be destroyed on the way.
    Reference<IWindow> self(this);
    // Once the child has started, the session here is gone.
    if (m_childStarted)
        return;
    // The link ends once: a report after its end (a second close of the
    // transport, a late failure) neither says "Could not connect" nor ends
    // a session that is being saved or left.
    if (m_linkEnded) {
        logStream << "the link's end was handled: a later report is ignored" << endl;
        return;
    }
    int previous = m_connectionState;
    m_connectionState = asConnectionEvent(event)->getState();
    if (m_connectionState != CONNECTION_CLOSED)
        return;
    m_linkEnded = true;
    if (previous != CONNECTION_UP) {
        char text[256];
        snprintf(text, sizeof text, "Could not connect to %s!", m_address.c_str());
        showMessageBox("Could not connect", text,
                       createMemberListener(this, &MainWindow::onFatalBoxClosed));
        return;
    }
    if (m_phase == PhaseOver)
        return;
    if (m_phase == PhaseClosing) {
        logStream << "closing down" << endl;
        if (!m_disconnectRequested) {
            destroy();
            return;
        }
        kx::message child(m_request);
        child.setBool(req::REQ_NO_AUTOCONNECT, true);
        restartInChild(child);
        return;
    }
    // The connection was lost: what ran over it is gone, and the child
    // starts once the session is saved or the user let it go.
    m_phase = PhaseOver;
    noteWhatWasInFlight(asConnectionEvent(event)->getText());
    cancelAllTransfers();
    if (m_leaveQuestion) {
        m_leaveQuestion->close();
        m_leaveQuestion = nullptr;
    }
    leaveSession(&MainWindow::restartAfterLoss, false);
}

void MainWindow::restartInChild(kx::message& request) {
    Rect bounds = getBounds();
    request.setU32(req::REQ_POS_X, static_cast<unsigned int>(bounds.left));
    request.setU32(req::REQ_POS_Y, static_cast<unsigned int>(bounds.top));
    // The window's end no longer finds the connection to leave: leave it now,
    // so that nothing it still reports reaches the window after it is gone.
    if (Connection* connection = getConnection()) {
        if (m_stateListener)
            connection->removeListener(m_stateListener);
        connection->setActivityListener(nullptr);
    }
    releaseLooper();
    releaseConnection();
    m_childStarted = true;
    if (!spawnSessionChild(request))
        logStream << "could not start the connect window again" << endl;
    destroy();
}

void MainWindow::onClose() {
    if (m_safeModeId != NOT_IN_SAFE_MODE) {
        showQuestionBox("Tolvex", "You are in Safe Mode.  Quitting will unroll changes. Quit?",
                        createMemberListener(this, &MainWindow::onQuitAnswer));
        return;
    }
    closeDown();
}

void MainWindow::onQuitAnswer(IBase* event) {
    if (asMessageBoxEvent(event)->getValue())
        closeDown();
    else
        m_disconnectRequested = false;
}
