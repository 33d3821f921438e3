// The connect window's part of a normal start: made the main window and the
// loop's message hook, registered for settings, shown at the saved placement
// (or a parent's position) and handed the request. A settings file that did
// not read whole is named then: the window's close does not save over it.
#include <windows.h>

#include "app/connect_window.h"
#include "app/program_steps.h"
#include "uik/app.h"
#include "uik/settings_manager.h"
#include "uik/window.h"
#include "widgets/message_box.h"

namespace {

IConnectWindow* connectWindowOf(IWindow* window) {
    return window ? static_cast<IConnectWindow*>(window->cast(IConnectWindow::ID)) : nullptr;
}

} // namespace

bool buildConnectWindow() {
    Reference<IWindow> window(createConnectWindow());
    IConnectWindow* connect = connectWindowOf(window);
    if (!connect)
        return false;
    setMainWindow(window);
    registerPersistent(window.get(), connect->getPersistent());
    setMessageHook(connect->getMessageHook());
    return true;
}

void showConnectWindow(Point const& position, kx::message const& request) {
    // The main window holds the only reference the start keeps.
    Reference<IWindow> window(getMainWindow());
    IConnectWindow* connect = connectWindowOf(window);
    if (!connect)
        return;
    loadAllSettings(position);
    connect->setRequest(request);
    string const& problem = getSettingsManager()->loadProblem();
    if (!problem.empty())
        showMessageBox("Settings", problem + ", so closing this window does not save over it.",
                       nullptr);
}
