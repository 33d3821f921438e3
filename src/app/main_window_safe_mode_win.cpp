// The main window's Undo, Redo and Safe Mode buttons (see
// main_window_safe_mode.h): each sends its message to the device's history
// and shows a refusal under the action's title.
#include <windows.h>

#include "app/main_window_safe_mode.h"

#include "app/main_window_private.h"
#include "link/handler.h"
#include "link/looper.h"
#include "data/error_text.h"

// Each click sends a new request with a new listener, and several can be in flight at once. The
// reply handler acts only on an error, because a success needs no change in the window.
void MainWindow::onUndo(IBase*) {
    requestHistoryStep(getGlobalHandler(), HISTORY_UNDO_COMMAND,
                       createMemberListener(this, &MainWindow::onUndoReply));
}

void MainWindow::onRedo(IBase*) {
    requestHistoryStep(getGlobalHandler(), HISTORY_REDO_COMMAND,
                       createMemberListener(this, &MainWindow::onRedoReply));
}

void MainWindow::onUndoReply(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    if (isError(reply, nullptr, nullptr))
        showError("Could not Undo", reply);
}

void MainWindow::onRedoReply(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    if (isError(reply, nullptr, nullptr))
        showError("Could not Redo", reply);
}

// The toolbar's checked state at this moment decides whether to enter or leave. The returned id
// replaces m_safeModeId, which becomes SAFE_MODE_NONE once a session is left.
void MainWindow::onSafeModeToggle(IBase*) {
    m_safeModeId =
        safeModeToggled(getGlobalHandler(), m_toolbar->isChecked(ToolSafeMode), m_safeModeId,
                        createMemberListener(this, &MainWindow::onSafeModeReply));
}

// The checked state is read again when the reply comes, so an uncheck made while the request was
// pending ends the new session at once. On failure the button is unchecked and m_safeModeId keeps
// its old value.
void MainWindow::onSafeModeReply(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    if (safeModeEntered(getGlobalHandler(), reply, m_toolbar->isChecked(ToolSafeMode),
                        m_safeModeId))
        return;
    m_toolbar->setChecked(ToolSafeMode, false);
    showError("Could not enable Safe Mode", reply);
}
