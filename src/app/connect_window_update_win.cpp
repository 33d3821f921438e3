// The connect window's update view: Check For Updates shows the updater's
// change log in place of the lists and its status on the status line, and
// offers Upgrade once the updater knows of a newer version. The window also
// carries the updater's settings in its settings record.
#include <windows.h>

#include "app/connect_window_private.h"
#include "app/updater.h"

namespace {

unsigned int const kUpdaterPath[] = {0, UPDATER_ID, kPathEnd};
int const kChangeLogPage = 1;

} // namespace

// The window subscribes to the updater, which starts a look-up for its
// first subscriber; only Cancel is offered while the view shows.
void ConnectWindow::checkForUpdates() {
    endUpdateCheck();
    m_updates = createHandler(nullptr, 0xFFFFFFFFu);
    if (!m_updateListener)
        m_updateListener = createMemberListener(this, &ConnectWindow::onUpdateNotice);
    kx::message empty;
    m_updates->subscribe(m_updateListener, kUpdaterPath, empty);
    m_deck->setCurrent(kChangeLogPage);
    setConnectingState();
    m_deck->setVisible(true);
}

void ConnectWindow::onUpdateNotice(IBase* event) {
    kx::message notice = asMessageEvent(event)->getMessage();
    vector<vector<unsigned char>> objects = notice.getMessageArray(kx::STD_OBJS);
    for (unsigned int i = 0; i < objects.size(); ++i) {
        kx::message object;
        if (objects[i].empty() || !object.unflatten(&objects[i][0], objects[i].size()))
            continue;
        if (object.hasValue(updater::CHANGE_LOG.key()))
            m_changeLog->setText(object.getString(updater::CHANGE_LOG));
        if (object.hasValue(updater::STATUS.key())) {
            string status = object.getString(updater::STATUS);
            setStatus(status, kBlack);
            // Cancel is hidden while an upgrade runs; once the updater has
            // given up, the user can leave the view again.
            if (isUpdateFailure(status))
                m_buttons->setButtonVisible(ButtonCancel, true);
        }
        if (object.getBool(updater::NEWER))
            m_buttons->setButtonVisible(ButtonUpgrade, true);
    }
}

void ConnectWindow::onUpgrade(IBase*) {
    m_buttons->setButtonVisible(ButtonCancel, false);
    kx::message empty;
    if (m_updates)
        m_updates->command(updater::CMD_UPGRADE, kUpdaterPath, empty);
}

// Leaving the subscription lets the updater stop a look-up or download
// that nobody watches; closing the endpoint drops its open requests.
void ConnectWindow::endUpdateCheck() {
    if (!m_updates)
        return;
    kx::message empty;
    m_updates->unsubscribe(m_updateListener, kUpdaterPath, empty);
    m_updates->close();
    m_updates = nullptr;
}

void ConnectWindow::restoreUpdateSettings(IMessage* record) {
    UpdaterSettings settings;
    loadUpdaterSettings(record, settings);
    setUpdaterSettings(settings);
}

void ConnectWindow::storeUpdateSettings(IMessage* record) {
    storeUpdaterSettings(record, updaterSettings());
}
