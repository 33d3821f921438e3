// The connect window and an address list whose changes could not be
// written (its folder gone, the file changed by another running copy, a
// master password changed elsewhere): before the window quits or opens
// another list it asks the list to save once more, and when the changes
// still cannot be written it names the list and the reason in a question
// that offers Save As or leaving the changes knowingly. The list's error
// text shows whole in a box on a double click on its status field.
#include <windows.h>

#include "app/connect_window_private.h"
#include "app/data_folder.h"
#include "link/address_book_file.h"
#include "widgets/message_box.h"

namespace {

// The question's added buttons, by index.
int const kSaveElsewhere = 0;

// The question, naming the list first (the box wraps it whole). A list
// that no file can take as it is (an entry too big for any) is not offered
// a Save As that cannot succeed.
string questionText(string const& path, string const& reason, char const* next, bool savable) {
    string named = reason.find(path.c_str()) == string::npos ? path + ": " + reason : reason;
    if (!savable)
        return named + ". No file can take the list as it is: " + next +
               " and leave these changes unsaved?";
    return named + ". Save the list elsewhere, or " + next + " and leave these changes unsaved?";
}

} // namespace

bool ConnectWindow::mayLeaveList(UnsavedListNext next) {
    if (m_leaveUnsaved) {
        m_leaveUnsaved = false;
        m_discardOnOpen = next == LeaveToNew || next == LeaveToOpen;
        return true;
    }
    m_discardOnOpen = false;
    string path, reason;
    if (addressBookSaved(path, reason))
        return true;
    logStream << "WARNING: " << path << " has unsaved changes: " << reason << endl;
    if (m_unsavedQuestion)
        return false;
    m_afterUnsaved = next;
    // What the question offers to do, and its button that does it.
    char const* doing = "open another list";
    char const* button = "Open Without Saving";
    if (next == LeaveToQuit) {
        doing = "quit";
        button = "Quit Without Saving";
    } else if (next == LeaveToConnect) {
        doing = "connect";
        button = "Connect Without Saving";
    }
    // A box with Cancel (Esc) that keeps the window and the list as they are.
    m_unsavedOffersSaveAs = addressBookFitsAFile();
    m_unsavedQuestion =
        createProgressBox(kTitle, questionText(path, reason, doing, m_unsavedOffersSaveAs));
    m_unsavedQuestion->setListener(createMemberListener(this, &ConnectWindow::onUnsavedCancel));
    Reference<EventListener> choice(createMemberListener(this, &ConnectWindow::onUnsavedChoice));
    if (m_unsavedOffersSaveAs)
        m_unsavedQuestion->addButton(choice, "Save As...");
    m_unsavedQuestion->addButton(choice, button);
    m_unsavedQuestion->show();
    return false;
}

// Cancel keeps the window and the list as they are.
void ConnectWindow::onUnsavedCancel(IBase*) {
    m_unsavedQuestion = nullptr;
}

// The choice goes on as a posted command, once the box has gone: the box
// hands the window back to the main window as it ends.
void ConnectWindow::onUnsavedChoice(IBase* event) {
    m_unsavedQuestion = nullptr;
    if (m_unsavedOffersSaveAs && asMessageBoxEvent(event)->getValue() == kSaveElsewhere) {
        m_afterSave = m_afterUnsaved == LeaveToQuit      ? SaveThenQuit
                      : m_afterUnsaved == LeaveToConnect ? SaveThenConnect
                                                         : SaveOnly;
        PostMessageA(getHandle(), WM_COMMAND, MenuSaveAs, 0);
        return;
    }
    m_leaveUnsaved = true;
    if (m_afterUnsaved == LeaveToConnect)
        connectAgainSoon();
    else if (m_afterUnsaved == LeaveToQuit)
        PostMessageA(getHandle(), WM_CLOSE, 0, 0);
    else
        PostMessageA(getHandle(), WM_COMMAND, m_afterUnsaved == LeaveToNew ? MenuNew : MenuOpen, 0);
}

// Closing asks about an unsaved list first, then about the window's settings.
void ConnectWindow::requestQuit() {
    if (mayLeaveList(LeaveToQuit))
        quit();
}

// A session started here destroys the window, and the list goes with it:
// Connect writes the list's changes first, and asks where it cannot, as
// quitting does. A session opened in a new window leaves both here.
bool ConnectWindow::mayConnect() {
    if (opensInNewWindow())
        return true;
    return mayLeaveList(LeaveToConnect);
}

// Connect goes on from the message loop, once the question has gone.
void ConnectWindow::connectAgainSoon() {
    if (!m_connectAgainListener)
        m_connectAgainListener = createMemberListener(this, &ConnectWindow::onConnect);
    addTimer(0, m_connectAgainListener, nullptr, false);
}

// "path" names the list at the next start; where it cannot be written the
// list is used for this run only, and the user is told.
bool ConnectWindow::rememberAddressList(string const& file) {
    string pointer = getPathFileName();
    vector<unsigned char> bytes(reinterpret_cast<unsigned char const*>(file.c_str()),
                                reinterpret_cast<unsigned char const*>(file.c_str()) +
                                    file.length());
    if (pointer.empty() || writeFileSafely(pointer, bytes))
        return true;
    logStream << "WARNING: " << pointer << " not written" << endl;
    showMessageBox(kTitle,
                   "The address list " + file + " is used for this run only: " + pointer +
                       " could not be written, so the next start opens the list "
                       "named there before.",
                   m_afterSave == SaveThenQuit
                       ? createMemberListener(this, &ConnectWindow::onQuitNotice)
                       : nullptr);
    return false;
}

void ConnectWindow::onQuitNotice(IBase*) {
    PostMessageA(getHandle(), WM_CLOSE, 0, 0);
}

void ConnectWindow::onListErrorClicked(IBase*) {
    string text = statusBarOf(m_managedTable)->getFieldText(kListErrorField);
    if (!text.empty())
        showBigMessageBox("Address List", text);
}
