// The main window's side of the device's announcements (see
// main_window_announcements.h): once the session's windows are restored it
// asks for the default configuration (when the login says there is one)
// and the system note, and shows them in big message boxes.
#include <windows.h>

#include "app/main_window_announcements.h"

#include "app/main_window_private.h"
#include "base/keys.h"
#include "data/login_info.h"
#include "link/handler.h"
#include "link/looper.h"
#include "widgets/message_box.h"

namespace {

void commandDefaultConfiguration(unsigned int command) {
    kx::message empty;
    getGlobalHandler()->command(command, defaultConfigurationPath(), empty);
}

} // namespace

void MainWindow::onWindowsRestored() {
    requestFocus();
    if (getLogin()->hasDefaultConfiguration())
        requestDefaultConfiguration();
    requestSystemNote();
}

void MainWindow::requestDefaultConfiguration() {
    kx::message empty;
    getGlobalHandler()->request(kx::CMD_GET, defaultConfigurationPath(), empty,
                                createMemberListener(this, &MainWindow::onDefaultConfiguration), 0);
}

void MainWindow::onDefaultConfiguration(IBase* reply) {
    DefaultConfiguration announcement;
    if (!readDefaultConfiguration(asMessageEvent(reply)->getMessage(), announcement))
        return;
    m_defaultConfigScript = announcement.script;
    IMessageBox* box = createBigMessageBox("Dalmarth Default Configuration", announcement.text);
    box->setListener(createMemberListener(this, &MainWindow::acceptDefaultConfiguration));
    box->addSeparator();
    box->addButton(createMemberListener(this, &MainWindow::removeDefaultConfiguration),
                   "Remove Configuration");
    box->addButton(createMemberListener(this, &MainWindow::showDefaultConfigurationScript),
                   "Show Script...");
    box->show();
}

void MainWindow::acceptDefaultConfiguration(IBase*) {
    commandDefaultConfiguration(DEFAULT_CONFIG_KEEP_COMMAND);
}

void MainWindow::removeDefaultConfiguration(IBase*) {
    // The device may drop the address this session uses; the connection's
    // end then closes the session.
    commandDefaultConfiguration(DEFAULT_CONFIG_REMOVE_COMMAND);
}

void MainWindow::showDefaultConfigurationScript(IBase*) {
    showBigMessageBox("Dalmarth Default Configuration Script", m_defaultConfigScript);
}

void MainWindow::requestSystemNote() {
    kx::message empty;
    getGlobalHandler()->request(kx::CMD_GET, systemNotePath(), empty,
                                createMemberListener(this, &MainWindow::onSystemNote), 0);
}

void MainWindow::onSystemNote(IBase* reply) {
    string text;
    if (readSystemNote(asMessageEvent(reply)->getMessage(), text))
        showBigMessageBox("System Note", text);
}
