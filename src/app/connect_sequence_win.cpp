// The connect window's road from a press of Connect to a running session:
// the request filled from the form or a saved record, the address
// classified, the connection opened, keys agreed and the user logged in
// (with the legacy fallback and its challenge login), the required client
// version checked, the descriptors brought up to date, and the session
// started here or handed to a child process; and disconnecting. Each step
// ends by arming a timer or sending a request and goes on in its callback.
#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include "app/connect_sequence.h"
#include "app/connect_window_private.h"
#include "app/descriptor_cache.h"
#include "app/hand_over.h"
#include "app/parse_address.h"
#include "app/session_names.h"
#include "app/session_start.h"
#include "link/login_event.h"
#include "data/login_info.h"
#include "data/object.h"
#include "data/packer.h"
#include "link/connection.h"
#include "link/file_fetcher.h"
#include "link/handover.h"
#include "link/legacy_proxy.h"
#include "link/session_proxy.h"

#include <stdlib.h>

namespace {

unsigned int const kProgressIntervalMs = 500;
kx::bool_id const kRecordNoSaveSession(0x0000000a);
char const* const kWebPrefix = "http://";
char const* const kAgentLoginSuffix = "+r";

bool startsWith(string const& text, char const* prefix) {
    return text.find(prefix) == 0;
}

// The address as a web page in the default browser; the process then ends.
void openInBrowser(string const& address) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    logStream.flush();
    exit(0);
}

} // namespace

// --- Connect ---

void ConnectWindow::onConnect(IBase*) {
    if (m_noticeTimer != -1) {
        onReconnect(nullptr);
        return;
    }
    if (!mayConnect())
        return;
    logStream << "ConnectWindow::onConnect" << endl;
    string sessionFile;
    if (!formSessionFile(sessionFile))
        return;
    if (!m_addressListFile.empty()) {
        m_request.setString(req::REQ_OPEN_FILE, m_addressListFile);
        m_request.setString(req::REQ_ADDRESS_BOOK_PASSWORD, m_masterPassword);
    }
    if (!m_descriptors.empty())
        m_request.setStringArray(req::REQ_DESCRIPTORS, m_descriptors);
    if (m_severalSelected)
        connectOthersInChildren();
    fillRequestFromForm(sessionFile);
    if (m_peluxMode) {
        m_request.setMessage(req::REQ_PELUX_AGENT, m_agentRequest);
    } else if (!trimmedText(m_agent->getText()).empty()) {
        int agent = findRecordByAddress(trimmedText(m_agent->getText()));
        if (agent < 0) {
            showStatusError("Pelux Agent not found. Add it to Managed List");
            return;
        }
        m_request.removeValue(req::REQ_PELUX_AGENT.key());
        m_pendingTarget = m_request;
        kx::message agentRequest;
        string refusal;
        if (!fillRequestFromRecord(static_cast<unsigned int>(agent), agentRequest, refusal)) {
            showStatusError("Pelux Agent " + refusal);
            return;
        }
        m_request = agentRequest;
        m_viaAgent = true;
        m_targetPending = true;
    }
    startConnection();
}

// The connection a start request asks for. Through an agent it needs the
// agent's record, and the managed list is read while the window opens: it
// is looked for a while before the agent counts as missing.
void ConnectWindow::onAutoConnect(IBase* event) {
    string agent = trimmedText(m_agent->getText());
    bool agentMissing =
        m_noticeTimer == -1 && !m_peluxMode && !agent.empty() && findRecordByAddress(agent) < 0;
    if (agentMissing && ++m_autoConnectTries < kAutoConnectTries) {
        addTimer(kAutoConnectMs, m_autoConnectListener, nullptr, false);
        return;
    }
    onConnect(event);
}

// Connect To All: every selected record but the one in the form connects in
// a child process of its own (which connects by itself on start).
void ConnectWindow::connectOthersInChildren() {
    vector<unsigned int> ids;
    asTable(m_managedTable->getTable())->getSelectedKeys(ids);
    string own = trimmedText(m_address->getText());
    for (unsigned int id : ids) {
        kx::message copy(m_request);
        string refusal;
        if (!fillRequestFromRecord(id, copy, refusal)) {
            if (!refusal.empty())
                logStream << "ERROR: " << refusal << endl;
            continue;
        }
        if (copy.getString(req::REQ_CONNECT_TO) == own)
            continue;
        if (!spawnSessionChild(copy))
            logStream << "could not start a process for " << copy.getString(req::REQ_CONNECT_TO)
                      << endl;
    }
}

bool ConnectWindow::formSessionFile(string& path) {
    SessionFile file =
        sessionFilePath(m_sessionsFolder, m_session->getText(), trimmedText(m_address->getText()));
    if (!file.refusal.empty()) {
        showStatusError(file.refusal);
        return false;
    }
    path = file.path;
    return true;
}

void ConnectWindow::fillRequestFromForm(string const& sessionFile) {
    string address = trimmedText(m_address->getText());
    string session = m_session->getText();
    m_request.setString(req::REQ_LOGIN, trimmedText(m_login->getText()));
    m_request.setString(req::REQ_PASSWORD, m_password->getText());
    m_request.setString(req::REQ_CONNECT_TO, address);
    m_request.setBool(req::REQ_SECURE, true);
    m_request.setString(req::REQ_SESSION_FILE, sessionFile);
    m_request.setString(req::REQ_SESSION, session);
    m_request.setBool(req::REQ_NO_SAVE_SESSION,
                      m_autosave->isVisible() && !boxOf(m_autosave)->isChecked());
    m_request.setBool(req::REQ_KEEP_PASSWORD, boxOf(m_keepPassword)->isChecked());
    m_request.setString(req::REQ_NOTE, m_note->getText());
    m_request.setString(req::REQ_GROUP, m_group->getText());
    Rect bounds = getBounds();
    m_request.setU32(req::REQ_POS_X, static_cast<unsigned int>(bounds.left));
    m_request.setU32(req::REQ_POS_Y, static_cast<unsigned int>(bounds.top));
    m_request.setBool(req::REQ_OPEN_IN_NEW_WINDOW, opensInNewWindow());
}

bool ConnectWindow::opensInNewWindow() {
    return m_openInNew->isVisible() && boxOf(m_openInNew)->isChecked();
}

bool ConnectWindow::fillRequestFromRecord(unsigned int id, kx::message& request, string& refusal) {
    refusal = string();
    IObject* object = m_managed ? m_managed->find(id) : nullptr;
    if (!object || !object->getPacker())
        return false;
    kx::message record;
    object->getPacker()->save(record, object);
    string address = record.getString(book::ADDRESS);
    string session = record.getString(book::SESSION);
    SessionFile file = sessionFilePath(m_sessionsFolder, session, address);
    if (!file.refusal.empty()) {
        refusal = address + ": " + file.refusal;
        return false;
    }
    request.setString(req::REQ_LOGIN, record.getString(book::LOGIN));
    request.setString(req::REQ_PASSWORD, record.getString(book::PASSWORD));
    request.setString(req::REQ_CONNECT_TO, address);
    request.setBool(req::REQ_SECURE, true);
    request.setString(req::REQ_SESSION_FILE, file.path);
    request.setString(req::REQ_SESSION, session);
    request.setBool(req::REQ_NO_SAVE_SESSION, record.getBool(kRecordNoSaveSession));
    return true;
}

int ConnectWindow::findRecordByAddress(string const& address) {
    if (!m_managed)
        return -1;
    Reference<MapIterator> rows(m_managed->createIterator());
    for (IObject* object = rows->next(); object; object = rows->next()) {
        kx::message record;
        object->getPacker()->save(record, object);
        if (record.getString(book::ADDRESS) == address)
            return static_cast<int>(object->getID());
    }
    return -1;
}

// --- the connection ---

void ConnectWindow::startConnection() {
    string address = m_request.getString(req::REQ_CONNECT_TO);
    if (address.empty())
        return;
    if (startsWith(address, kWebPrefix))
        openInBrowser(address);
    string host;
    unsigned int port = 0;
    bool mac = false;
    if (!parseAddress(address, host, port, mac)) {
        showStatusError("invalid address - " + address);
        // An agent that could not be reached must not mark the next attempt.
        m_viaAgent = false;
        m_targetPending = false;
        return;
    }
    setConnectingState();
    setStatus("Connecting to " + address + "...", kBlack);
    m_handler = createHandler(nullptr, NO_HANDLER_ID);
    if (m_peluxMode) {
        startPeluxTarget(mac);
        return;
    }
    m_connectionUp = false;
    m_connection = createConnection(mac);
    if (!m_stateListener)
        m_stateListener = createMemberListener(this, &ConnectWindow::onConnectionState);
    m_connection->addListener(m_stateListener);
    m_connection->connect(host, port);
}

// Before the link is up a closed state means it could not be made; once
// it is up, a close during login or download ends the attempt with the
// link's own reason (the requests have no time-out and would wait forever).
void ConnectWindow::onConnectionState(IBase* event) {
    ConnectionEvent* state = asConnectionEvent(event);
    if (state->getState() == CONNECTION_UP) {
        if (m_connectionUp)
            return;
        m_connectionUp = true;
        setStatus("Logging in...", kBlack);
        if (!m_loginTimerListener)
            m_loginTimerListener = createMemberListener(this, &ConnectWindow::startLogin);
        m_loginTimer = static_cast<int>(addTimer(1, m_loginTimerListener, nullptr, false));
        return;
    }
    if (m_connection && m_stateListener)
        m_connection->removeListener(m_stateListener);
    if (m_connectionUp) {
        string reason = state->getText();
        showStatusError(reason.empty() ? string("connection closed") : reason);
    } else {
        setStatus("", kBlack);
        showStatusError("could not connect to " + trimmedText(m_address->getText()));
    }
    disconnect();
}

void ConnectWindow::startLogin(IBase*) {
    m_loginTimer = -1;
    if (!m_peluxMode) {
        logStream << "startKeyExchange" << endl;
        m_legacyInUse = false;
        string user = m_request.getString(req::REQ_LOGIN);
        if (m_viaAgent)
            user += kAgentLoginSuffix;
        if (!m_keyExchangeListener)
            m_keyExchangeListener = createMemberListener(this, &ConnectWindow::onKeyExchangeResult);
        getLooper()->getProxy()->startKeyExchange(user, m_request.getString(req::REQ_PASSWORD),
                                                  m_keyExchangeListener);
    }
    m_secureLoginListener = sendToLogin(login::LOGIN_COMMAND, kx::message(),
                                        &ConnectWindow::onLoginReply, login::SECURE_LOGIN_STEP);
}

// Each step waits a bounded time: a device that takes the bytes and never
// answers (a secure device after the legacy fallback, a link that died)
// would otherwise leave the window logging in until Cancel.
EventListener* ConnectWindow::sendToLogin(unsigned int command, kx::message const& message,
                                          void (ConnectWindow::*onReply)(IBase*),
                                          char const* step) {
    if (!m_handler)
        return nullptr;
    m_loginStep = step;
    kx::message sent(message);
    EventListener* listener = createMemberListener(this, onReply);
    m_handler->request(command, identity::IDENTITY_PATH, sent, listener, login::ANSWER_TIMEOUT_MS);
    return listener;
}

// A step that timed out ends the attempt, naming the step.
bool ConnectWindow::endedUnanswered(kx::message const& reply) {
    unsigned int code = 0;
    if (!isError(reply, &code, nullptr) || code != kx::ERRNO_TIMEOUT ||
        reply.hasValue(kx::SYS_ERRSTR))
        return false;
    logStream << "no answer to " << m_loginStep << endl;
    showStatusError(string("the device did not answer ") + m_loginStep);
    disconnect();
    return true;
}

void ConnectWindow::onKeyExchangeResult(IBase* event) {
    LoginEvent* outcome = asLoginEvent(event);
    if (outcome->ok())
        return;
    logStream << "kex failed" << endl;
    if (!outcome->timedOut()) {
        showStatusError("wrong username or password");
        disconnect();
        return;
    }
    if (!m_legacy) {
        // The device will not speak the secure session: nothing more can
        // come of this connection, so it is closed as well.
        showStatusError("router does not support secure connection, please enable Legacy Mode "
                        "if you want to connect anyway");
        disconnect();
        return;
    }
    m_legacyInUse = true;
    // The secure login waited in the proxy that the legacy layer replaces:
    // no answer can come to it, and its time-out must not end the attempt.
    if (m_handler && m_secureLoginListener)
        m_handler->cancelRequest(m_secureLoginListener);
    m_secureLoginListener = nullptr;
    installLegacyProxy();
    sendToLogin(login::LEGACY_CHALLENGE_COMMAND, kx::message(), &ConnectWindow::onLegacyChallenge,
                login::LEGACY_LOGIN_STEP);
}

void ConnectWindow::onLegacyChallenge(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    if (endedUnanswered(reply))
        return;
    if (isError(reply, nullptr, nullptr) || !reply.hasValue(login::LEGACY_CHALLENGE.key())) {
        showStatusError("could not start authentication");
        disconnect();
        return;
    }
    kx::message answer = legacyLoginMessage(m_request.getString(req::REQ_LOGIN),
                                            m_request.getString(req::REQ_PASSWORD),
                                            reply.getRaw(login::LEGACY_CHALLENGE), m_viaAgent);
    sendToLogin(login::LEGACY_RESPONSE_COMMAND, answer, &ConnectWindow::onLoginReply,
                login::LEGACY_LOGIN_STEP);
}

void ConnectWindow::onLoginReply(IBase* event) {
    m_secureLoginListener = nullptr;
    kx::message reply = asMessageEvent(event)->getMessage();
    if (endedUnanswered(reply))
        return;
    if (isError(reply, nullptr, nullptr)) {
        showStatusError("wrong username or password");
        disconnect();
        return;
    }
    mergeLoginReply(m_request, reply);
    if (m_viaAgent) {
        askPeluxStatus();
        return;
    }
    if (requiresNewerProgram(reply)) {
        setStatus("", kBlack);
        showStatusError("router requires newer tolvex, please upgrade");
        disconnect();
        return;
    }
    if (m_request.hasArray(req::REQ_DESCRIPTORS.key())) {
        startPlugins();
        return;
    }
    startDownload();
}

// --- the descriptors ---

void ConnectWindow::startDownload() {
    setStatus("Downloading descriptors...", kBlack);
    logStream << "Downloading descriptors..." << endl;
    Reference<IFileFetcher> fetcher(m_legacyInUse && !m_peluxMode
                                        ? createFileFetcher(m_connection.get())
                                        : createMessageFileFetcher());
    m_cache = new DescriptorCache(fetcher);
    if (!m_progressListener)
        m_progressListener = createMemberListener(this, &ConnectWindow::onDownloadProgress);
    m_progressTick = GetTickCount();
    m_progressBytes = 0;
    m_cache->start(m_progressListener);
}

void ConnectWindow::onDownloadProgress(IBase*) {
    if (!m_cache)
        return;
    bool handled = m_cache->fileCount() > 0 && m_cache->next() >= m_cache->fileCount();
    if (handled || !m_cache->error().empty()) {
        if (m_finishTimer != -1)
            return;
        if (!m_finishTimerListener)
            m_finishTimerListener = createMemberListener(this, &ConnectWindow::onDownloadFinished);
        m_finishTimer = static_cast<int>(addTimer(1, m_finishTimerListener, nullptr, false));
        return;
    }
    unsigned int now = GetTickCount();
    if (now - m_progressTick <= kProgressIntervalMs || m_cache->totalBytes() == 0)
        return;
    unsigned int done = m_cache->doneBytes() + m_cache->receivedBytes();
    unsigned int rate = downloadRate(done, m_progressBytes, now - m_progressTick);
    m_progressTick = now;
    m_progressBytes = done;
    setStatus(downloadProgressText(done, m_cache->totalBytes(), rate), kBlack);
}

void ConnectWindow::onDownloadFinished(IBase*) {
    m_finishTimer = -1;
    if (!m_cache)
        return;
    string error = m_cache->error();
    if (!error.empty()) {
        showStatusError(error);
        disconnect();
        return;
    }
    startPlugins();
}

// --- the session ---

void ConnectWindow::startPlugins() {
    setStatus("", kBlack);
    if (m_request.getBool(req::REQ_OPEN_IN_NEW_WINDOW)) {
        if (!m_handOverListener)
            m_handOverListener = createMemberListener(this, &ConnectWindow::handOverToChild);
        addTimer(0, m_handOverListener, nullptr, false);
        return;
    }
    stopWatchingLink();
    // Connect wrote the list's changes (or the user left them); one made
    // since, while the form was locked, is written now as the list goes.
    string unsavedList, reason;
    if (!addressBookSaved(unsavedList, reason))
        logStream << "WARNING: " << unsavedList << " has unsaved changes: " << reason << endl;
    // The neighbours list's subscription ends while discovery can still take
    // it: once the window goes, its close would find no handler to tell.
    if (m_neighbours)
        m_neighbours->unsubscribe();
    releaseDiscovery();
    // On success the session destroys this window: nothing of it may be
    // touched afterwards, and the object itself stays until this call and
    // the timer that made it have returned.
    Reference<IWindow> self(this);
    Reference<Connection> connection(m_connection);
    Reference<DescriptorCache> cache(m_cache);
    if (startSession(m_request, this, cache.get(), connection.get()))
        return;
    showStatusError("Could not start plugins");
    disconnect();
    createDiscovery();
    if (m_neighbours)
        m_neighbours->open(true);
}

// Open In New Window: the live session moves to a child process (the
// socket is shared for the child's process id), and this window lets go of
// it without shutting the link down. Back on its agent in Pelux mode.
void ConnectWindow::handOverToChild(IBase*) {
    kx::message handed(m_request);
    if (m_cache)
        handed.setRaw(req::REQ_DESCRIPTOR_LIST, m_cache->listBytes());
    bool handedOver = m_connection && handOverSession(nullptr, handed, true);
    if (handedOver) {
        // The link belongs to the child now: nothing here closes it.
        stopWatchingLink();
        m_connection = nullptr;
    }
    kx::message agent(m_request.getMessage(req::REQ_PELUX_AGENT, vector<unsigned char>()));
    // The agent's link went with the child: Pelux mode starts again on a
    // new one. A failed hand-over ends only the target, as any failure does.
    bool backToAgent = handedOver && m_peluxMode;
    if (backToAgent)
        leavePeluxMode();
    disconnect();
    setIdleState();
    if (!handedOver) {
        showStatusError("could not open new window");
        return;
    }
    if (backToAgent) {
        m_viaAgent = true;
        m_request = agent;
        startConnection();
    }
}

// Neither the connect sequence nor Pelux mode hears the link's states any
// more.
void ConnectWindow::stopWatchingLink() {
    if (m_connection && m_stateListener)
        m_connection->removeListener(m_stateListener);
    listenToAgent(false);
}

// --- Disconnect ---

void ConnectWindow::disconnect() {
    logStream << "disconnect" << endl;
    if (!m_peluxMode)
        tellAddressBookAgent("");
    if (m_viaAgent && m_targetPending)
        m_request = m_pendingTarget;
    m_viaAgent = false;
    m_targetPending = false;
    stopSequenceTimers();
    if (m_handler) {
        m_handler->close();
        m_handler = nullptr;
    }
    m_secureLoginListener = nullptr;
    m_cache = nullptr;
    m_request = kx::message();
    if (!m_peluxMode) {
        if (m_connection) {
            if (m_stateListener)
                m_connection->removeListener(m_stateListener);
            m_connection->close(false, string());
            m_connection = nullptr;
        }
        releaseConnection();
        if (ILooper* looper = findLooper())
            looper->setProxy(nullptr);
        getLogin()->reset();
        releaseLogin();
    } else {
        endPeluxTarget();
    }
    m_connectionUp = false;
    if (m_addressListFile.empty())
        openStartupAddressList();
}

void ConnectWindow::stopSequenceTimers() {
    if (m_loginTimer != -1 && m_loginTimerListener)
        removeTimer(m_loginTimerListener, nullptr);
    m_loginTimer = -1;
    if (m_finishTimer != -1 && m_finishTimerListener)
        removeTimer(m_finishTimerListener, nullptr);
    m_finishTimer = -1;
    if (m_handOverListener)
        removeTimer(m_handOverListener, nullptr);
}

// The window goes while an attempt may run: its callbacks are cut off, the
// link itself is left to the process's end (or to the session that took it).
void ConnectWindow::endSequence() {
    stopSequenceTimers();
    stopWatchingLink();
    closePeluxLists();
    m_connection = nullptr;
    if (m_handler) {
        m_handler->close();
        m_handler = nullptr;
    }
    m_secureLoginListener = nullptr;
    m_cache = nullptr;
}
