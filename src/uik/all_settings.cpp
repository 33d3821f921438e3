// Moving the main window's state into and out of settings message 0: its
// IPersistent object's own settings, and its placement under "winsize".
#include "base/stream.h"
#include "uik/app.h"
#include "uik/settings_manager.h"

namespace {

IPersistent* mainWindowPersistent() {
    IWindow* main = getMainWindow();
    return main ? getPersistent(main) : nullptr;
}

} // namespace

void storeAllSettings() {
    logStream << "App::saveAllSettings" << endl;
    Reference<IMessage> settings = getSettings(0, nullptr, 0);
    Reference<IPersistent> persistent = mainWindowPersistent();
    if (persistent && settings)
        persistent->store(settings, 0);
    string winsize = storeMainWindowPlacement();
    if (!winsize.empty() && settings)
        settings->set("winsize", winsize);
    logStream << "App::saveAllSettings done" << endl;
}

void loadAllSettings(Point const& position) {
    Reference<IMessage> settings = getSettings(0, nullptr, 0x4000);
    loadMainWindowPlacement(settings ? settings->get("winsize") : nullptr, position);
    Reference<IPersistent> persistent = mainWindowPersistent();
    if (persistent && settings)
        persistent->restore(settings);
}
