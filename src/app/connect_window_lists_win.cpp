// The connect window's lists side: the message hook that lets Page Up,
// Page Down, Up, Down and the wheel typed in the address fields move the
// list below, Enter and the default button, the address list at start and
// its master password, the sessions folder, and Pelux mode.
#include <windows.h>

#include "app/connect_window_private.h"
#include "app/session_names.h"

namespace {

// The first line of the address-list pointer file, trimmed; empty when it
// cannot be read or is longer than a path.
string readAddressListPath(string const& file) {
    string line = readFirstLine(file, MAX_PATH + 2);
    return line.size() < MAX_PATH ? line : string();
}

} // namespace

// --- keys, the default button and the lists ---

ITablePane* ConnectWindow::getList(ConnectList list) {
    switch (list) {
    case ListManaged:
        return m_managedTable;
    case ListNeighbours:
        return m_neighbourTable;
    case ListPeluxNeighbours:
        return m_peluxTable;
    }
    return nullptr;
}

// The first list, in tab order, whose table is on screen; null when none.
ITablePane* ConnectWindow::visibleList() {
    for (ITablePane* pane : {m_managedTable.get(), m_neighbourTable.get(), m_peluxTable.get()})
        if (pane && pane->getTable()->isShown())
            return pane;
    return nullptr;
}

// Page Up, Page Down, Up and Down and the wheel, typed in the address,
// login or password field, move the selection of the list below.
bool ConnectWindow::onMessage(tagMSG* msg) {
    if (msg->message != WM_KEYDOWN && msg->message != WM_MOUSEWHEEL)
        return false;
    if (!m_address || !(m_address->hasFocus() || m_login->hasFocus() || m_password->hasFocus()))
        return false;
    ITablePane* list = visibleList();
    if (!list)
        return false;
    IWindow* table = list->getTable();
    if (msg->message == WM_KEYDOWN) {
        WParam key = msg->wParam;
        if (key != VK_PRIOR && key != VK_NEXT && key != VK_UP && key != VK_DOWN)
            return false;
        return table->onKeyDown(static_cast<int>(key), static_cast<int>(msg->lParam));
    }
    Point screen(static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam)));
    return table->onMouseWheel(static_cast<int>(LOWORD(msg->wParam)), table->fromScreen(screen),
                               static_cast<short>(HIWORD(msg->wParam)));
}

// Enter: connects (an open pop-up of a list has taken the key before).
void ConnectWindow::onDefaultButton() {
    onConnect(nullptr);
}

// While a form field has the focus, Enter presses Connect (or Connect To
// All with several records selected); elsewhere no button is the default.
void ConnectWindow::onFieldFocus(IBase*) {
    bool inForm = m_address->hasFocus() || m_login->hasFocus() || m_password->hasFocus() ||
                  m_note->hasFocus();
    for (IWindow* combo : {m_session.get(), m_group.get(), m_agent.get()})
        inForm = inForm || comboOf(combo)->hasFocusInside();
    if (!inForm)
        m_buttons->setDefaultButton(-1);
    else
        m_buttons->setDefaultButton(m_severalSelected ? ButtonConnectToAll : ButtonConnect);
}

// --- the address list and its master password ---

void ConnectWindow::setListStatus(string const& text, Color const& color) {
    m_listState = text;
    IStatusBar* status = statusBarOf(m_managedTable);
    status->setFieldColor(kListStateField, color);
    status->setFieldText(kListStateField, text);
}

void ConnectWindow::enableListItems(bool enabled) {
    m_fileMenu->enable(MenuSaveAs, enabled);
    for (unsigned int id : {MenuImport, MenuExport, MenuExportWithoutPasswords})
        m_toolsMenu->enable(id, enabled);
}

// The table, or the master-password prompt in its place.
void ConnectWindow::showManagedTable(bool shown) {
    m_promptShown = !shown;
    m_managedTable->getTable()->setVisible(shown);
    m_panels->setCurrent(shown ? kNoPanel : kPromptPanel);
    m_passwordPanel->show(!shown);
    if (shown)
        m_managedTable->getTable()->requestFocus();
    relayout();
}

// The list named by the request, else the one in "path", else the default
// list; a missing default list imports the old configuration once.
void ConnectWindow::openStartupAddressList() {
    string password = m_request.getString(req::REQ_ADDRESS_BOOK_PASSWORD);
    string file = m_request.getString(req::REQ_OPEN_FILE);
    string data = getDataFolder();
    bool importOld = false;
    if (file.empty()) {
        // Without a data folder nothing is read or written relative to it.
        if (data.empty())
            return;
        file = readAddressListPath(getPathFileName());
        if (file.empty())
            file = data + "\\Addresses.cdb";
        HANDLE h = CreateFileA(file.c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        else
            importOld = GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    openAddressList(file, password);
    // Without an old configuration there is nothing to import (and no
    // failed import to report).
    string old = data + "\\tolvex.cfg";
    if (importOld && GetFileAttributesA(old.c_str()) != INVALID_FILE_ATTRIBUTES)
        importAddressFile(old);
}

// A locked list gives way to the prompt and its file commands wait.
void ConnectWindow::onAddressListOpened(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    if (keepListOnRefusal(reply))
        return;
    if (m_rememberOpened) {
        m_rememberOpened = false;
        rememberAddressList(m_addressListFile);
    }
    if (reply.getBool(book::LOCKED)) {
        // The password it was opened with did not open it: nothing is
        // written or handed on under it.
        forgetPassword(m_masterPassword);
        showManagedTable(false);
        enableListItems(false);
        setListStatus("Encrypted", kBlack);
        return;
    }
    // A list that opened shows as it is, whatever the list before waited
    // for: the prompt of that one does not stay in front of this one.
    if (m_promptShown) {
        enableListItems(true);
        showManagedTable(true);
    }
    setListStatus(m_masterPassword.empty() ? "" : "Encrypted", kBlack);
}

void ConnectWindow::onMasterPasswordEntered(IBase* event) {
    PasswordEvent* entered = asPasswordEvent(event);
    if (!entered)
        return;
    // The list's password only once the list took it: a refused one never
    // writes the list (a Save As from the prompt keeps the list's own). The
    // prompt only unlocks: a list that waits for no password keeps its own.
    forgetPassword(m_enteredPassword);
    m_enteredPassword = entered->password;
    kx::message set;
    set.setString(kListPassword, m_enteredPassword);
    set.setBool(book::UNLOCK_ONLY, true);
    if (!m_passwordReplyListener)
        m_passwordReplyListener = createMemberListener(this, &ConnectWindow::onMasterPasswordReply);
    getGlobalHandler()->request(book::CMD_SET_PASSWORD, kAddressBookPath, set,
                                m_passwordReplyListener, 0);
}

void ConnectWindow::onMasterPasswordReply(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    if (isError(reply, nullptr, nullptr)) {
        forgetPassword(m_enteredPassword);
        // A list that opened meanwhile waits for no password.
        if (!m_promptShown)
            return;
        m_passwordPanel->showRejected();
        setListStatus("Bad password", kRed);
        return;
    }
    forgetPassword(m_masterPassword);
    m_masterPassword.swap(m_enteredPassword);
    enableListItems(true);
    showManagedTable(true);
    setListStatus("Encrypted", kBlack);
}

// The panel stands above the table, which stays in view: the user sees
// which list the password will guard.
void ConnectWindow::onSetMasterPassword(IBase*) {
    m_panels->setCurrent(kSetPanel);
    m_setPasswordPanel->show(true);
    relayout();
}

void ConnectWindow::onMasterPasswordSet(IBase* event) {
    PasswordEvent* set = asPasswordEvent(event);
    m_setPasswordPanel->show(false);
    m_panels->setCurrent(m_promptShown ? kPromptPanel : kNoPanel);
    // A locked list's table stays hidden behind its prompt.
    m_managedTable->getTable()->setVisible(!m_promptShown);
    if (!m_promptShown)
        m_managedTable->getTable()->requestFocus();
    relayout();
    if (!set || set->cancelled)
        return;
    // The list may refuse it (one whose file is guarded writes nothing):
    // only a taken password shows the list encrypted.
    m_newMasterPassword = set->password;
    kx::message request;
    request.setString(kListPassword, m_newMasterPassword);
    if (!m_newPasswordListener)
        m_newPasswordListener =
            createMemberListener(this, &ConnectWindow::onNewMasterPasswordReply);
    getGlobalHandler()->request(book::CMD_SET_PASSWORD, kAddressBookPath, request,
                                m_newPasswordListener, 0);
}

void ConnectWindow::onNewMasterPasswordReply(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    string why;
    if (isError(reply, nullptr, &why)) {
        setListError(why.empty() ? string("the master password was not set") : why);
        return;
    }
    m_masterPassword = m_newMasterPassword;
    setListStatus(m_masterPassword.empty() ? "" : "Encrypted", kBlack);
    if (!m_masterPassword.empty())
        boxOf(m_keepPassword)->setChecked(true);
}

// --- the sessions folder ---

// The chosen session file into the Session box: a name when it lies in the
// sessions folder, else its path, without ".zef".
void ConnectWindow::onBrowseSession(IBase*) {
    string chosen = browseSessionFile(getHandle(), m_sessionsFolder, m_session->getText(),
                                      trimmedText(m_address->getText()));
    if (!chosen.empty())
        m_session->setText(chosen);
}

// The session files move to the chosen folder, which becomes the sessions
// folder once every one has moved and "sessionpath" names it; the files that
// stayed behind are named in one message.
void ConnectWindow::moveSessionsFolder() {
    string folder = browseSessionsFolder(getHandle(), m_sessionsFolder);
    if (folder.empty())
        return;
    takeSessionsFolder(moveSessionFiles(m_sessionsFolder, folder), "Move Sessions Folder");
}

// The folder that holds the sessions becomes the window's; a failure on
// the way is shown in a box with the title.
void ConnectWindow::takeSessionsFolder(SessionsFolderChange const& change, char const* title) {
    if (change.folder != m_sessionsFolder) {
        m_sessionsFolder = change.folder;
        if (!m_sessionsFolder.empty())
            announceSessionsFolder(m_sessionsFolder);
    }
    if (!change.problem.empty())
        showNoticeBox(title, change.problem, nullptr);
}

// --- Pelux mode ---

void ConnectWindow::setPeluxMode(bool on, kx::message const& agentRequest, bool targetPending) {
    m_peluxMode = on;
    m_agentRequest = agentRequest;
    m_targetPending = targetPending;
    showManagedColumns();
    setIdleState();
}
