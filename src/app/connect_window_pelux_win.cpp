// The connect window's Pelux side: logging in to an agent ("Connect To
// Pelux", or on the way to a target whose Pelux Agent names a saved device),
// the agent's checks that Pelux runs, Pelux mode with the agent's neighbour
// list polled into the Pelux Neighbors tab, targets reached through an
// overlay session of the agent, and leaving (Disconnect From Pelux, or the
// agent's link closing). The shared steps (request, connection, login,
// download, start, disconnect) are the connect sequence's.
#include <windows.h>

#include "app/connect_sequence.h"
#include "app/connect_window_private.h"
#include "app/pelux_messages.h"
#include "data/packer.h"
#include "link/address_book_file.h"
#include "link/log_dump.h"
#include "link/session_proxy.h"
#include "widgets/table_events.h"

namespace {

unsigned int const kPeluxPollMs = 1000;
int const kPeluxTab = 2;

// The route of the looper's session proxy: where all device traffic goes.
void setProxyRoute(unsigned int route) {
    if (ILooper* looper = findLooper())
        looper->getProxy()->setAgent(route);
}

} // namespace

// --- reaching the agent ---

void ConnectWindow::onConnectToPelux(IBase*) {
    string sessionFile;
    if (!formSessionFile(sessionFile))
        return;
    m_viaAgent = true;
    m_request = kx::message();
    fillRequestFromForm(sessionFile);
    m_request.removeBool(req::REQ_OPEN_IN_NEW_WINDOW);
    startConnection();
}

// The agent has logged in (the connect sequence's login reply): does it
// run Pelux?
void ConnectWindow::askPeluxStatus() {
    kx::message empty;
    m_handler->request(pelux::STATUS_COMMAND, pelux::SETTINGS_PATH, empty,
                       createMemberListener(this, &ConnectWindow::onPeluxStatus), 0);
}

void ConnectWindow::onPeluxStatus(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    PeluxCheck check = readPeluxStatus(reply);
    if (check == PELUX_READY) {
        onPeluxAgentReady();
        return;
    }
    dumpReplyForLog(logStream, reply, pelux::STATUS_COMMAND);
    if (check == PELUX_ASK_SETTINGS) {
        kx::message empty;
        m_handler->request(kx::CMD_GET, pelux::SETTINGS_PATH, empty,
                           createMemberListener(this, &ConnectWindow::onPeluxSettings), 0);
        return;
    }
    showStatusError(peluxCheckError(check));
    disconnect();
}

void ConnectWindow::onPeluxSettings(IBase* event) {
    PeluxCheck check = readPeluxSettings(asMessageEvent(event)->getMessage());
    if (check == PELUX_READY) {
        onPeluxAgentReady();
        return;
    }
    showStatusError(peluxCheckError(check));
    disconnect();
}

// Pelux mode from here on. The agent's link is watched by the Pelux
// listener in place of the connect sequence's, also while a pending target
// is connected, so that losing the agent always ends Pelux mode.
void ConnectWindow::onPeluxAgentReady() {
    m_agentRequest = m_request;
    m_peluxMode = true;
    m_viaAgent = false;
    stopWatchingLink();
    listenToAgent(true);
    showManagedColumns();
    if (m_targetPending) {
        m_targetPending = false;
        m_request = m_pendingTarget;
        m_request.setMessage(req::REQ_PELUX_AGENT, m_agentRequest);
        m_pendingTarget = kx::message();
        startConnection();
        return;
    }
    string address = m_agentRequest.getString(req::REQ_CONNECT_TO);
    m_agent->setText(address);
    setIdleState();
    tellAddressBookAgent(address);
    startPeluxDiscovery();
    m_tabs->select(kPeluxTab);
}

void ConnectWindow::tellAddressBookAgent(string const& address) {
    kx::message agent;
    agent.setString(book::FILTER_TAG, address);
    getGlobalHandler()->command(book::CMD_FILTER, kAddressBookPath, agent);
}

void ConnectWindow::listenToAgent(bool listen) {
    if (!m_connection)
        return;
    if (!m_peluxStateListener)
        m_peluxStateListener = createMemberListener(this, &ConnectWindow::onPeluxConnectionState);
    m_connection->removeListener(m_peluxStateListener);
    if (listen)
        m_connection->addListener(m_peluxStateListener);
}

// --- a target through the agent ---

// The connection of startConnection in Pelux mode: an overlay session to
// the target's MAC address, with the target's own login.
void ConnectWindow::startPeluxTarget(bool mac) {
    stopPeluxDiscovery();
    kx::message session;
    if (!mac || !makePeluxSessionRequest(m_request.getString(req::REQ_CONNECT_TO),
                                         m_request.getString(req::REQ_LOGIN),
                                         m_request.getString(req::REQ_PASSWORD), session)) {
        showStatusError("bad PELUX address");
        disconnect();
        return;
    }
    m_handler->request(pelux::SESSION_COMMAND, pelux::SESSION_PATH, session,
                       createMemberListener(this, &ConnectWindow::onPeluxSession), 0);
}

void ConnectWindow::onPeluxSession(IBase* event) {
    PeluxSessionReply session = readPeluxSession(asMessageEvent(event)->getMessage());
    if (!session.error.empty()) {
        showStatusError(session.error);
        disconnect();
        return;
    }
    setProxyRoute(session.route);
    if (session.secureLogin)
        sendToLogin(login::LOGIN_COMMAND, kx::message(), &ConnectWindow::onLoginReply,
                    login::SECURE_LOGIN_STEP);
    else
        sendToLogin(login::LEGACY_CHALLENGE_COMMAND, kx::message(),
                    &ConnectWindow::onLegacyChallenge, login::LEGACY_LOGIN_STEP);
}

// What disconnect does in Pelux mode: only the target's overlay session
// ends; the agent's link, the proxy and the login stay, and the neighbour
// list starts again.
void ConnectWindow::endPeluxTarget() {
    setProxyRoute(NO_AGENT);
    m_peluxNeighbours->clear();
    startPeluxDiscovery();
}

// --- the agent's neighbour list ---

void ConnectWindow::startPeluxDiscovery() {
    if (!m_peluxLists)
        m_peluxLists = createHandler(&m_peluxListReplies, NO_HANDLER_ID);
    kx::message empty;
    m_peluxListRequest = m_peluxLists->request(kx::CMD_START, pelux::NEIGHBOURS_PATH, empty);
    listenToAgent(true);
}

void ConnectWindow::onPeluxDiscoveryStarted(unsigned int requestId, kx::message const& reply) {
    unsigned int id = 0;
    bool started = readPeluxListId(reply, id);
    if (requestId != m_peluxListRequest) {
        // Stopped, or replaced by a newer start, before the agent answered.
        if (started)
            sendPeluxListStop(id);
        return;
    }
    m_peluxListRequest = 0;
    if (!started)
        return;
    logStream << "pelux discovery started" << endl;
    m_peluxListStarted = true;
    m_peluxNeighbours->setScope(kx::STD_ID.key(), id);
    m_peluxNeighbours->load(0);
    m_peluxNeighbours->setRefresh(kPeluxPollMs, 0);
}

void ConnectWindow::stopPeluxDiscovery() {
    m_peluxNeighbours->setRefresh(0, 0);
    m_peluxNeighbours->cancelLoad();
    // A start still on its way is stopped when its reply comes.
    m_peluxListRequest = 0;
    if (!m_peluxListStarted)
        return;
    m_peluxListStarted = false;
    sendPeluxListStop(m_peluxNeighbours->getScopeValue());
}

void ConnectWindow::sendPeluxListStop(unsigned int id) {
    if (!m_peluxLists)
        return;
    kx::message stop;
    stop.setU32(kx::STD_ID, id);
    m_peluxLists->command(pelux::LIST_STOP_COMMAND, pelux::NEIGHBOURS_PATH, stop);
}

void ConnectWindow::onRefreshPeluxNeighbours(IBase*) {
    if (!m_peluxMode)
        return;
    stopPeluxDiscovery();
    m_peluxNeighbours->clear();
    startPeluxDiscovery();
}

void ConnectWindow::closePeluxLists() {
    m_peluxListRequest = 0;
    if (!m_peluxLists)
        return;
    m_peluxLists->close();
    m_peluxLists = nullptr;
}

void ConnectWindow::onPeluxNeighbour(IBase* event) {
    applyNeighbourChoice(choosePeluxNeighbour(event ? asTableEvent(event)->getObject() : nullptr));
}

// --- leaving ---

void ConnectWindow::onPeluxConnectionState(IBase* event) {
    if (asConnectionEvent(event)->getState() != CONNECTION_CLOSED || !m_peluxMode)
        return;
    leavePeluxMode();
    showStatusError("disconnected from Pelux");
    disconnect();
}

void ConnectWindow::onDisconnectFromPelux(IBase*) {
    leavePeluxMode();
    disconnect();
    setIdleState();
}

// Out of Pelux mode: the agent hears that its list is no longer read
// (while its link lasts), the list is empty, the agent forgotten. The
// disconnect that follows is then the ordinary one.
void ConnectWindow::leavePeluxMode() {
    stopPeluxDiscovery();
    closePeluxLists();
    m_peluxNeighbours->clear();
    listenToAgent(false);
    m_peluxMode = false;
    m_agentRequest = kx::message();
    showManagedColumns();
    m_agent->setText("");
}
