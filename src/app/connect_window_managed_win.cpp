// The connect window's Managed tab: a chosen saved device fills the form (a
// double click connects), Add/Set writes the form back as a record, the
// button row follows how many records are selected, the list's errors and
// locks reach the tab's status bar, and the address-list files: which one
// is in use (remembered in "path"), New, Open, Save As, Import and Export
// through the common file dialogs.
#include <windows.h>

#include <commdlg.h>

#include "app/address_list_names.h"
#include "app/connect_window_private.h"
#include "data/change_events.h"
#include "data/object.h"
#include "data/packer.h"
#include "link/address_book_file.h"
#include "widgets/table_events.h"

namespace {

kx::bool_id const kRecordNoSaveSession(0x0000000a);
// Import and Export send these keys besides the file.
kx::bool_id const kWithPasswords(0x00000007);
unsigned int const kNameBuffer = MAX_PATH;

// One use of the common file dialogs (all share the owner, the current
// folder as the start, the first filter, a buffer of a path's length).
struct FileDialog {
    bool save;
    char const* title;
    // Pairs of a description and a pattern, ended by an empty description.
    char const* filters;
    char const* defaultExtension;
    char const* initialName;
    DWORD flags;
};

char const kListFilters[] = "Tolvex Addresses\0*.CDB\0All Files\0*.*\0";
char const kLoaderFilters[] = "Tolvex Loader Addresses\0*.TLX\0All Files\0*.*\0";

FileDialog const kNewDialog = {true, "New Addresses List", kListFilters, "CDB", "Addresses", 0x802};
FileDialog const kOpenDialog = {false, "Open Addresses List", kListFilters, "CDB", "", 0x1804};
FileDialog const kSaveAsDialog = {true,  "Save Addresses As", kListFilters,
                                  "CDB", "Addresses",         0x802};
FileDialog const kImportDialog = {
    false, "Import Addresses From", kLoaderFilters, "TLX", "addresses", 0x1004};
FileDialog const kExportDialog = {true,  "Export Addresses To", kLoaderFilters,
                                  "TLX", "addresses",           0x802};

// The chosen name; false when the dialog was cancelled or failed (the
// caller logs which). noExtension: the dialog says the name has none.
bool runFileDialog(HWND owner, FileDialog const& use, string& name, bool& noExtension) {
    char folder[kNameBuffer] = "";
    GetCurrentDirectoryA(sizeof folder, folder);
    char chosen[kNameBuffer] = "";
    lstrcpynA(chosen, use.initialName, sizeof chosen);
    OPENFILENAMEA dialog;
    ZeroMemory(&dialog, sizeof dialog);
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = use.filters;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = chosen;
    dialog.nMaxFile = sizeof chosen;
    dialog.lpstrInitialDir = folder;
    dialog.lpstrTitle = use.title;
    dialog.Flags = use.flags;
    dialog.lpstrDefExt = use.defaultExtension;
    BOOL ok = use.save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
    if (!ok || chosen[0] == 0)
        return false;
    name = chosen;
    noExtension = dialog.nFileExtension == 0 || chosen[dialog.nFileExtension] == 0;
    return true;
}

string savedText(kx::message const& record, kx::string_id key) {
    return record.getString(key);
}

} // namespace

// --- choosing and adding records ---

void ConnectWindow::onManagedRow(IBase* event) {
    TableEvent* row = event ? asTableEvent(event) : nullptr;
    IObject* chosen = row ? row->getObject() : nullptr;
    if (!chosen)
        return;
    onFieldChanged(nullptr);
    updateSelectionButtons();
    vector<unsigned int> ids;
    asTable(m_managedTable->getTable())->getSelectedKeys(ids);
    IObject* record = nullptr;
    for (unsigned int id : ids)
        if (chosen->hasID() && id == chosen->getID())
            record = chosen;
    if (!record && !ids.empty())
        record = m_managed->find(ids[0]);
    if (!record || !record->getPacker())
        return;
    kx::message saved;
    record->getPacker()->save(saved, record);
    fillFormFromRecord(saved);
    m_password->requestFocus();
    onFieldChanged(nullptr);
    if (row->isDoubleClick())
        onConnect(nullptr);
}

void ConnectWindow::fillFormFromRecord(kx::message const& saved) {
    bool keep = saved.getBool(book::KEEP_PASSWORD);
    m_address->setText(savedText(saved, book::ADDRESS));
    m_login->setText(savedText(saved, book::LOGIN));
    m_note->setText(savedText(saved, book::NOTE));
    m_group->setText(savedText(saved, book::GROUP));
    if (m_advanced && !m_peluxMode)
        m_agent->setText(savedText(saved, book::FILTER_TAG));
    boxOf(m_keepPassword)->setChecked(keep);
    m_session->setText(savedText(saved, book::SESSION));
    boxOf(m_autosave)->setChecked(!saved.getBool(kRecordNoSaveSession));
    m_password->setText(keep ? savedText(saved, book::PASSWORD) : string());
}

void ConnectWindow::onManagedSelectionChanged(IBase*) {
    updateSelectionButtons();
}

// Connect, or Connect To All with more than one record selected on the
// Managed tab (those the list shows: a record its filter hides is never
// started); only a change of that answer touches the buttons, and none
// while an attempt shows its own (its end shows the answer).
void ConnectWindow::updateSelectionButtons() {
    unsigned int selected = 0;
    if (m_tabs->getSelected() == ListManaged) {
        vector<unsigned int> ids;
        selected = asTable(m_managedTable->getTable())->getSelectedKeys(ids);
    }
    bool several = selected > 1;
    if (several == m_severalSelected)
        return;
    m_severalSelected = several;
    if (m_busy)
        return;
    bool hadDefault = m_buttons->hasDefaultButton();
    m_buttons->setButtonVisible(ButtonConnect, !several);
    m_buttons->setButtonVisible(ButtonConnectToAll, several);
    if (several) {
        m_buttons->setButtonVisible(ButtonConnectToPelux, false);
    } else {
        showConnectToPelux();
        m_buttons->setButtonVisible(ButtonDisconnectFromPelux, m_peluxMode);
    }
    if (hadDefault)
        m_buttons->setDefaultButton(several ? ButtonConnectToAll : ButtonConnect);
    relayout();
}

void ConnectWindow::showConnectToPelux() {
    m_buttons->setButtonVisible(ButtonConnectToPelux, !m_peluxMode && m_agent->getText().empty());
}

void ConnectWindow::onTabChanged(IBase*) {
    updateSelectionButtons();
}

// A field changed: the last attempt's line goes. The buttons are left alone
// while an attempt hides the form's own ones.
void ConnectWindow::onFieldChanged(IBase*) {
    setStatus("", kBlack);
    if (!m_severalSelected && m_deck && m_deck->isVisible())
        showConnectToPelux();
}

void ConnectWindow::onAddSet(IBase*) {
    bool keep = boxOf(m_keepPassword)->isChecked();
    kx::message saved;
    saved.setString(book::ADDRESS, trimmedText(m_address->getText()));
    saved.setString(book::LOGIN, trimmedText(m_login->getText()));
    saved.setString(book::NOTE, m_note->getText());
    saved.setString(book::GROUP, m_group->getText());
    saved.setString(book::FILTER_TAG, m_agent->getText());
    saved.setBool(book::KEEP_PASSWORD, keep);
    saved.setString(book::SESSION, m_session->getText());
    saved.setBool(kRecordNoSaveSession, m_autosave->isVisible() && !boxOf(m_autosave)->isChecked());
    saved.setString(book::PASSWORD, keep ? m_password->getText() : string());
    Reference<IObject> record(m_managed->createObject(saved, NO_OBJECT_ID));
    if (record) {
        m_managed->getPacker()->load(saved, record);
        if (!m_committedListener)
            m_committedListener = createMemberListener(this, &ConnectWindow::onRecordCommitted);
        m_managed->commitObject(record, m_committedListener);
    }
    // Selecting the tab shows its table afresh (a long list sorts again):
    // only when another tab is in front.
    if (m_tabs->getSelected() != ListManaged)
        m_tabs->select(ListManaged);
}

// A record the list did not take: the list's error box has told why; the
// tab's error field keeps it.
void ConnectWindow::onRecordCommitted(IBase* event) {
    ObjectResultEvent* result = event ? asResultEvent(event) : nullptr;
    if (result && result->failed())
        setListError(result->getText().empty() ? string("could not add the record")
                                               : result->getText());
}

// --- what the list reports ---

void ConnectWindow::setListError(string const& text) {
    IStatusBar* status = statusBarOf(m_managedTable);
    status->setFieldText(kListErrorField, text.empty() ? string() : "ERROR: " + text);
}

// Every load reply of the list: its error texts, else its notice (the field
// empties once a reply holds neither), and its lock.
void ConnectWindow::onManagedEvent(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    if (isError(reply, nullptr, nullptr))
        return;
    vector<string> texts = reply.getStringArray(book::STATUS_TEXTS);
    if (!texts.empty())
        setListError(texts[0]);
    else // a notice, or nothing
        statusBarOf(m_managedTable)
            ->setFieldText(kListErrorField, reply.getString(book::NOTICE_TEXT));
    if (reply.getBool(book::LOCKED) && !m_promptShown)
        showManagedTable(false);
}

// --- address-list files ---

void ConnectWindow::openAddressList(string const& file, string const& password) {
    m_previousList = m_addressListFile;
    forgetPassword(m_previousPassword);
    m_previousPassword = m_masterPassword;
    setText(addressListTitle(file));
    m_addressListFile = file;
    m_masterPassword = password;
    kx::message open;
    open.setString(kListFile, file);
    open.setString(kListPassword, password);
    if (m_discardOnOpen)
        open.setBool(book::DISCARD_UNSAVED, true);
    m_discardOnOpen = false;
    if (!m_openListener)
        m_openListener = createMemberListener(this, &ConnectWindow::onAddressListOpened);
    getGlobalHandler()->request(book::CMD_OPEN, kAddressBookPath, open, m_openListener, 0);
}

// "path" names the list at the next start, once it opened. A list this
// window has just written under its master password opens with it: the
// user is not asked again for the password just used.
void ConnectWindow::useAddressList(string const& file, string const& password) {
    openAddressList(file, password);
    m_rememberOpened = true;
}

// Another list replaces the one in use (New, Open): the form's password
// belongs to the list before, and never passes into the other one by an
// Add/Set or a connect. It is kept aside only until the other list opens,
// so that an open the book refuses gives it back. The other fields stay.
void ConnectWindow::switchAddressList(string const& file) {
    forgetPassword(m_formPasswordBefore);
    m_formPasswordBefore = m_password->getText();
    m_password->setText(string());
    useAddressList(file);
}

// A list the book would not open (the list in use has changes it cannot
// write) leaves the window on the list in use, with the form's password.
bool ConnectWindow::keepListOnRefusal(kx::message const& reply) {
    string why;
    if (!isError(reply, nullptr, &why)) {
        forgetPassword(m_formPasswordBefore);
        forgetPassword(m_previousPassword);
        return false;
    }
    if (m_password->getText().empty())
        m_password->setText(m_formPasswordBefore);
    forgetPassword(m_formPasswordBefore);
    m_rememberOpened = false;
    setText(addressListTitle(m_previousList));
    m_addressListFile = m_previousList;
    m_masterPassword = m_previousPassword;
    forgetPassword(m_previousPassword);
    setListError(why);
    return true;
}

// The list goes to the file under the master password; only once it is
// there does the window use it (a failed save stays on the list in use and
// says why).
void ConnectWindow::saveAddressList(string const& name) {
    m_savingTo = name;
    kx::message save;
    save.setString(kListFile, name.empty() ? m_addressListFile : name);
    save.setString(kListPassword, m_masterPassword);
    if (!m_savedListener)
        m_savedListener = createMemberListener(this, &ConnectWindow::onAddressListSaved);
    getGlobalHandler()->request(book::CMD_SAVE_AS, kAddressBookPath, save, m_savedListener, 0);
}

void ConnectWindow::onAddressListSaved(IBase* event) {
    string name = m_savingTo;
    AfterSave after = m_afterSave;
    m_savingTo = string();
    m_afterSave = SaveOnly;
    string why;
    if (isError(asMessageEvent(event)->getMessage(), nullptr, &why)) {
        // A quit or a connect asks again, naming the reason; a Save As of
        // its own shows it whole (the list's status field cuts it).
        if (after == SaveThenQuit)
            requestQuit();
        else if (after == SaveThenConnect)
            onConnect(nullptr);
        else if (!why.empty())
            showBigMessageBox("Address List", "ERROR: " + why);
        return;
    }
    if (after != SaveThenQuit) {
        // The list goes on in the new file, under the password it was just
        // written with.
        if (!name.empty())
            useAddressList(name, m_masterPassword);
        if (after == SaveThenConnect)
            onConnect(nullptr);
        return;
    }
    m_afterSave = SaveThenQuit;
    if (rememberAddressList(name))
        quit();
}

void ConnectWindow::importAddressFile(string const& file) {
    kx::message import;
    import.setString(kListFile, file);
    getGlobalHandler()->command(book::CMD_IMPORT, kAddressBookPath, import);
}

void ConnectWindow::exportAddressFile(string const& file, bool withPasswords) {
    kx::message out;
    out.setString(kListFile, file);
    out.setBool(kWithPasswords, withPasswords);
    getGlobalHandler()->command(book::CMD_EXPORT, kAddressBookPath, out);
}

bool ConnectWindow::chooseSaveAsName(string& name) {
    bool noExtension = false;
    if (runFileDialog(getHandle(), kSaveAsDialog, name, noExtension))
        return true;
    logStream << "GetSaveFileName failed" << endl;
    return false;
}

// The File and Tools menus' list items.
void ConnectWindow::onListMenu(unsigned int id) {
    HWND owner = getHandle();
    string name;
    bool noExtension = false;
    switch (id) {
    case MenuNew:
    case MenuOpen: {
        if (m_promptShown) {
            enableListItems(true);
            showManagedTable(true);
        }
        bool isNew = id == MenuNew;
        if (!mayLeaveList(isNew ? LeaveToNew : LeaveToOpen))
            return;
        if (!runFileDialog(owner, isNew ? kNewDialog : kOpenDialog, name, noExtension)) {
            logStream << (isNew ? "GetSaveFileName failed" : "GetOpenFileName failed") << endl;
            return;
        }
        if (isNew) {
            if (noExtension)
                name += ".cdb";
            HANDLE made = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (made != INVALID_HANDLE_VALUE)
                CloseHandle(made);
        }
        switchAddressList(name);
        return;
    }
    case MenuSaveAs: {
        // A Save As the question asked for quits or connects once it is
        // written.
        AfterSave after = m_afterSave;
        m_afterSave = SaveOnly;
        if (chooseSaveAsName(name)) {
            m_afterSave = after;
            saveAddressList(name);
        }
        return;
    }
    case MenuImport:
        if (!runFileDialog(owner, kImportDialog, name, noExtension)) {
            logStream << "GetOpenFileName failed" << endl;
            return;
        }
        importAddressFile(name);
        return;
    case MenuExport:
    case MenuExportWithoutPasswords:
        if (!runFileDialog(owner, kExportDialog, name, noExtension)) {
            logStream << "GetSaveFileName failed" << endl;
            return;
        }
        if (noExtension)
            name += ".tlx";
        exportAddressFile(name, id == MenuExport);
        return;
    default:
        return;
    }
}
