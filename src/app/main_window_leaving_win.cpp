// Leaving a session in the main window: Exit, Disconnect, a lost link and
// Session > New and Open. Nothing the session holds is dropped unasked: the
// running file transfers are named in a question before the end cancels
// them, and the session is saved as its end saves it; a save that fails (or
// that keeps another copy's file) is named in a question that lets the user
// leave the session unsaved, save it elsewhere, or stay.
#include <windows.h>

#include "app/connect_request.h"
#include "app/file_transfer.h"
#include "app/main_window_private.h"
#include "base/stream.h"
#include "link/connection.h"
#include "objwin/object_window.h"
#include "objwin/unanswered_commits.h"
#include "uik/settings_manager.h"
#include "widgets/message_box.h"
#include "widgets/window_manager.h"

namespace {

char const* const NOT_SAVED_TITLE = "Session Not Saved";
char const* const SAVED_TITLE = "Session Saved";
char const* const TRANSFERS_TITLE = "File Transfers";

// A question box's answers.
int const ANSWER_YES = 1;

} // namespace

// Tries the save the end of the session makes: with Autosave on Close, or
// when a save failed before and is still pending.
bool MainWindow::saveForLeaving(string& problem) {
    if (m_noAutosave && !m_savePending)
        return true;
    SettingsManager* settings = getSettingsManager();
    if (settings->getFileName().empty()) {
        if (!m_savePending)
            return true;
        problem = "The session was not saved to a file.";
        return false;
    }
    if (settings->autosaveSettings()) {
        m_savePending = false;
        return true;
    }
    m_savePending = true;
    problem = settings->saveProblem();
    return false;
}

void MainWindow::leaveSession(LeaveStep next, bool mayStay) {
    if (m_leaveQuestion)
        return;
    m_afterLeave = next;
    m_leaveMayStay = mayStay;
    string problem;
    if (saveForLeaving(problem)) {
        (this->*next)();
        return;
    }
    askToLeaveUnsaved(problem);
}

// With a link that is gone the session cannot stay: the box offers only to
// go on, or to save elsewhere first.
void MainWindow::askToLeaveUnsaved(string const& problem) {
    if (!m_leaveAnswerListener) {
        m_leaveAnswerListener = createMemberListener(this, &MainWindow::onLeaveAnswer);
        m_leaveSaveAsListener = createMemberListener(this, &MainWindow::onLeaveSaveAs);
    }
    string text = problem + (m_leaveMayStay ? " Close the session anyway?"
                                            : " The connection is gone: go on without saving?");
    m_leaveQuestion = m_leaveMayStay ? createQuestionBox(NOT_SAVED_TITLE, text)
                                     : createMessageBox(NOT_SAVED_TITLE, text);
    m_leaveQuestion->addButton(m_leaveSaveAsListener, "Save As...");
    m_leaveQuestion->setListener(m_leaveAnswerListener);
    m_leaveQuestion->show();
}

void MainWindow::onLeaveAnswer(IBase* event) {
    m_leaveQuestion = nullptr;
    if (asMessageBoxEvent(event)->getValue() == ANSWER_YES) {
        logStream << "leaving the session unsaved" << endl;
        (this->*m_afterLeave)();
        return;
    }
    // Staying: a Disconnect asked for is forgotten, as in safe mode.
    m_disconnectRequested = false;
}

void MainWindow::onLeaveSaveAs(IBase*) {
    m_leaveQuestion = nullptr;
    if (saveSessionAs()) {
        (this->*m_afterLeave)();
        return;
    }
    // The failure's own box has said why; a session whose link is gone
    // asks again, as it cannot stay.
    if (!m_leaveMayStay)
        askToLeaveUnsaved("The session was not saved.");
    else
        m_disconnectRequested = false;
}

bool MainWindow::reportSave(bool saved) {
    if (saved) {
        m_savePending = false;
        // Written without a setting too large for the file: the save
        // counts, and the user learns what it left out.
        string const& note = getSettingsManager()->saveNote();
        if (!note.empty())
            showNoticeBox(SAVED_TITLE, note, nullptr);
        return true;
    }
    m_savePending = true;
    showNoticeBox(NOT_SAVED_TITLE, getSettingsManager()->saveProblem(), nullptr);
    return false;
}

void MainWindow::closeDown() {
    if (m_phase == PhaseClosing || m_leaveQuestion)
        return;
    if (unsigned int running = runningTransfers()) {
        if (!m_transfersListener)
            m_transfersListener = createMemberListener(this, &MainWindow::onTransfersAnswer);
        string text = running == 1 ? string("A file transfer is running. Cancel it")
                                   : toString(running) + " file transfers are running. Cancel them";
        m_leaveQuestion =
            showQuestionBox(TRANSFERS_TITLE, text + " and close the session?", m_transfersListener);
        return;
    }
    leaveSession(&MainWindow::finishClosing, true);
}

void MainWindow::onTransfersAnswer(IBase* event) {
    m_leaveQuestion = nullptr;
    if (asMessageBoxEvent(event)->getValue() != ANSWER_YES) {
        m_disconnectRequested = false;
        return;
    }
    // Sent while the link is up: the device drops its half of an upload.
    cancelAllTransfers();
    closeDown();
}

void MainWindow::finishClosing() {
    if (m_phase == PhaseClosing)
        return;
    m_phase = PhaseClosing;
    // A connection that closes at once reports it from inside close().
    Reference<IWindow> self(this);
    stopWindowManager();
    // The state report that follows the close finishes the job.
    if (Connection* connection = getConnection())
        connection->close(true, string());
    else
        destroy();
}

void MainWindow::noteWhatWasInFlight(string const& reason) {
    m_lostLink = LostLinkReport();
    m_lostLink.reason = reason;
    vector<ObjectWindow*> forms;
    listObjectWindows(forms);
    // Each form with what it holds unapplied, told as a commit would be.
    for (ObjectWindow* form : forms) {
        if (form->inFlight() != FORM_UNAPPLIED)
            continue;
        vector<string> edits;
        form->describeEdits(edits);
        m_lostLink.unapplied.push_back(describeCommit(form->title(), edits));
    }
    // Commits without an answer are listed whether or not their form is
    // still open, each with the values it sent.
    takeUnansweredCommits(m_lostLink.unanswered);
    describeRunningTransfers(m_lostLink.transfers);
    logStream << "link lost: " << (reason.empty() ? string("no reason given") : reason) << ", "
              << m_lostLink.unapplied.size() << " forms not applied, "
              << m_lostLink.unanswered.size() << " applies unanswered, "
              << m_lostLink.transfers.size() << " transfers cut" << endl;
}

void MainWindow::restartAfterLoss() {
    stopWindowManager();
    kx::message child(m_request);
    child.setBool(req::REQ_RECONNECT_NOTICE, true);
    child.setBool(req::REQ_NO_AUTOCONNECT, false);
    child.setMessage(req::REQ_LOST_LINK, lostLinkMessage(m_lostLink));
    restartInChild(child);
}
