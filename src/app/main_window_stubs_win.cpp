// Empty bodies of the main window's login, safe-mode, dashboard and
// announcement members until their own files land; each body moves out of
// here into those files.
#include <windows.h>

#include "app/main_window_private.h"

void MainWindow::onLogin(IBase*) {}
void MainWindow::onConnectionState(IBase*) {}
void MainWindow::onActivity(IBase*) {}
void MainWindow::onClose() {}
void MainWindow::onQuitAnswer(IBase*) {}
void MainWindow::closeDown() {}

void MainWindow::onUndo(IBase*) {}
void MainWindow::onRedo(IBase*) {}
void MainWindow::onSafeModeToggle(IBase*) {}
void MainWindow::onUndoReply(IBase*) {}
void MainWindow::onRedoReply(IBase*) {}
void MainWindow::onSafeModeReply(IBase*) {}

void MainWindow::buildDashboard() {}
void releaseUptimeTracker() {}

void MainWindow::onWindowsRestored() {}
void MainWindow::requestDefaultConfiguration() {}
void MainWindow::onDefaultConfiguration(IBase*) {}
void MainWindow::acceptDefaultConfiguration(IBase*) {}
void MainWindow::removeDefaultConfiguration(IBase*) {}
void MainWindow::showDefaultConfigurationScript(IBase*) {}
void MainWindow::requestSystemNote() {}
void MainWindow::onSystemNote(IBase*) {}
