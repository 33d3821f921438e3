// The main window's session files and view options: the Session menu's New,
// Open, Save and Save As with their file dialogs, Autosave on Close, the
// session name in the top bar, Hide Passwords, Inline Comments and zoom, and
// what the window keeps in the session's main settings message.
#include <windows.h>
#include <commdlg.h>

#include "app/data_folder.h"
#include "app/main_window_private.h"
#include "app/main_window_session_files.h"
#include "base/stream.h"
#include "data/login_info.h"
#include "uik/modal_loop.h"
#include "values/hide_passwords.h"
#include "objwin/comment_manager.h"
#include "uik/dpi.h"
#include "widgets/inline_comments.h"
#include "widgets/message_box.h"

namespace {
// Characters of the dialogs' file buffer, the terminating NUL included.
unsigned int const FILE_BUFFER = 260;
char const FILTER[] = "Tolvex Session\0*.ZEF\0";
// Policy bit of users who may see passwords.
unsigned int const POLICY_SEE_PASSWORDS = 0x4000;
// Flags of the session's main message when Open reads it.
unsigned int const OPEN_SESSION_FLAGS = 0x4000;
// The dashboard's records in the main message.
unsigned int const DASHBOARD_FLAGS = 0x800;

// The dialog over a buffer that starts with the current session's file.
struct SessionDialog {
    OPENFILENAMEA ofn;
    char file[FILE_BUFFER];
    string folder;
};

// Runs the file dialog, whose modal loop keeps the caller on the stack.
BOOL runModal(BOOL(WINAPI* dialog)(OPENFILENAMEA*), OPENFILENAMEA& ofn) {
    ModalLoop modal;
    return dialog(&ofn);
}

void prepareSessionDialog(SessionDialog& d, char const* title, IWindow* owner,
                          string const& sessionPath) {
    ZeroMemory(&d.ofn, sizeof d.ofn);
    d.ofn.lStructSize = sizeof d.ofn;
    d.ofn.hwndOwner = owner->getHandle();
    d.ofn.lpstrFilter = FILTER;
    d.ofn.nFilterIndex = 1;
    // A path that does not fit starts the dialog empty rather than cut.
    string initial = stripSessionExtension(sessionPath) + ".zef";
    d.file[0] = 0;
    if (initial.size() < FILE_BUFFER)
        memcpy(d.file, initial.c_str(), initial.size() + 1);
    d.ofn.lpstrFile = d.file;
    d.ofn.nMaxFile = FILE_BUFFER;
    d.folder = sessionDialogFolder(sessionPath, getDataFolder());
    d.ofn.lpstrInitialDir = d.folder.c_str();
    d.ofn.lpstrTitle = title;
    d.ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    d.ofn.lpstrDefExt = "ZEF";
}

void setFlagRecord(IMessage* message, char const* key, bool on) {
    message->set(key, string(on ? "\1" : "\0", 1));
}

// A present, non-empty record's first byte as a flag.
bool readFlagRecord(IMessage* message, char const* key, bool* on) {
    string const* value = message->get(key);
    if (!value || value->empty())
        return false;
    *on = (*value)[0] != 0;
    return true;
}

string packInt32(int n) {
    unsigned int u = static_cast<unsigned int>(n);
    char bytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                     static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
    return string(bytes, 4);
}

// A record of at least four bytes as a little-endian signed integer.
bool unpackInt32(string const* value, int* n) {
    if (!value || value->size() < 4)
        return false;
    unsigned int u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | static_cast<unsigned char>((*value)[static_cast<unsigned int>(i)]);
    *n = static_cast<int>(u);
    return true;
}
} // namespace

// New and Open leave the current session as its end does: saved first, or
// asked about when that fails.
void MainWindow::newSession() {
    leaveSession(&MainWindow::startNewSession, true);
}

void MainWindow::startNewSession() {
    m_sessionPath = "";
    m_savePending = false;
    updateSessionName();
    getSettingsManager()->clearSettings();
}

void MainWindow::openSession() {
    leaveSession(&MainWindow::chooseSessionToOpen, true);
}

void MainWindow::chooseSessionToOpen() {
    SessionDialog d;
    prepareSessionDialog(d, "Open Session", this, m_sessionPath);
    d.ofn.Flags |= OFN_FILEMUSTEXIST;
    if (!runModal(GetOpenFileNameA, d.ofn)) {
        logStream << "GetOpenFileName failed" << endl;
        return;
    }
    closeAllWindows();
    m_sessionPath = stripSessionExtension(d.file);
    m_savePending = false;
    if (m_dashboard)
        m_dashboard->clear();
    getSettingsManager()->loadSettings(d.file);
    if (IMessage* main = getSettings(0, nullptr, OPEN_SESSION_FLAGS))
        loadSettings(main);
    updateSessionName();
    showSessionLoadProblem();
}

// A session file that did not read whole is not saved over by the session's
// end: the user is told so when it opens. A handed-over file that was
// refused is told once.
void MainWindow::showSessionLoadProblem() {
    if (!m_sessionRefusal.empty()) {
        showNoticeBox("Session",
                      m_sessionRefusal + ", so this session has no file: Save As keeps it in one.",
                      nullptr);
        m_sessionRefusal = string();
        return;
    }
    string const& problem = getSettingsManager()->loadProblem();
    if (!problem.empty())
        showNoticeBox("Session",
                      problem + ", so closing the session does not save over it: "
                                "Save As keeps the session in another file.",
                      nullptr);
}

bool MainWindow::saveSession() {
    return reportSave(getSettingsManager()->saveSettings(m_sessionPath + ".zef"));
}

// The session takes the new name only once a file of that name was
// written.
bool MainWindow::saveSessionAs() {
    SessionDialog d;
    prepareSessionDialog(d, "Save Session As", this, m_sessionPath);
    d.ofn.Flags |= OFN_OVERWRITEPROMPT;
    if (!runModal(GetSaveFileNameA, d.ofn)) {
        logStream << "GetSaveFileName failed" << endl;
        return false;
    }
    string chosen = stripSessionExtension(d.file);
    SettingsManager* settings = getSettingsManager();
    bool saved = settings->saveSettings(chosen + ".zef");
    if (settings->getFileName() == chosen + ".zef") {
        m_sessionPath = chosen;
        updateSessionName();
    }
    return reportSave(saved);
}

void MainWindow::setAutosave(bool on) {
    m_noAutosave = !on;
    if (m_sessionMenu)
        m_sessionMenu->check(MainMenuAutosave, on);
}

void MainWindow::updateSessionName() {
    if (m_sessionBox) {
        m_sessionBox->setText(sessionDisplayName(m_sessionPath));
        relayout();
    }
    if (!m_sessionMenu)
        return;
    if (m_sessionPath.empty()) {
        m_sessionMenu->check(MainMenuAutosave, false);
        m_sessionMenu->enable(MainMenuAutosave, false);
    } else {
        m_sessionMenu->enable(MainMenuAutosave, true);
        m_sessionMenu->check(MainMenuAutosave, !m_noAutosave);
    }
}

void MainWindow::setInlineComments(bool on) {
    m_inlineComments = on;
    if (m_settingsMenu)
        m_settingsMenu->check(MainMenuInlineComments, on);
    setGlobalInlineComments(on);
}

void MainWindow::setHidePasswords(bool hide) {
    m_hidePasswords = hide;
    if (m_settingsMenu)
        m_settingsMenu->check(MainMenuHidePasswords, hide);
    ::setHidePasswords(hide);
}

void MainWindow::setZoom(unsigned int dpi) {
    setDPI(dpi);
    doDpiChange();
    layout();
}

void MainWindow::updateZoomItems() {
    if (!m_settingsMenu)
        return;
    int dpi = static_cast<int>(getDPI());
    m_settingsMenu->enable(MainMenuZoomIn, nextZoomDPI(dpi + 1) > dpi);
    m_settingsMenu->enable(MainMenuZoomOut, nextZoomDPI(dpi - 1) < dpi);
}

void MainWindow::saveSettings(IMessage* message, unsigned int) {
    logStream << "MainWindow::saveSettings" << endl;
    saveOpenWindows(message);
    setFlagRecord(message, "hpwd", m_hidePasswords);
    setFlagRecord(message, "inlc", m_inlineComments);
    int base = nextZoomDPI(static_cast<int>(queryWindowDPI(this)));
    message->set("zoom", packInt32(zoomStepsFrom(base, static_cast<int>(getDPI()))));
    if (IPersistent* dashboard = m_dashboard ? getPersistent(m_dashboard) : nullptr)
        dashboard->store(message, DASHBOARD_FLAGS);
}

void MainWindow::loadSettings(IMessage* message) {
    initCommentManager();
    initWindowManager(this, message);
    bool on = false;
    if ((getLogin()->getPolicy() & POLICY_SEE_PASSWORDS) != 0 &&
        readFlagRecord(message, "hpwd", &on))
        setHidePasswords(on);
    if (readFlagRecord(message, "inlc", &on))
        setInlineComments(on);
    int steps = 0;
    if (unpackInt32(message->get("zoom"), &steps) && steps != 0)
        setZoom(static_cast<unsigned int>(zoomBySteps(static_cast<int>(getDPI()), steps)));
    // A session that saved its dashboard replaces the login's items with
    // its own (an empty one included); one that saved none keeps them.
    if (IPersistent* dashboard = m_dashboard ? getPersistent(m_dashboard) : nullptr) {
        if (message->get("dboard"))
            m_dashboard->clear();
        dashboard->restore(message);
    }
}
