// The connect window's part of a normal start: made the main window and the
// loop's message hook, registered for settings, shown at the saved placement
// (or a parent's position) and handed the request. A settings file that read
// damaged is named then, with the offer to replace it: Yes keeps it beside
// under another name and saves anew, No leaves it as it is, and the window's
// close then does not save over it. One that could not be opened (held by
// another program even when tried again, or refused) may be whole: it is
// named, never offered for replacement, and left alone. The program's own
// words with a path in them show whole, in lines that fit the screen.
#include <windows.h>

#include "app/connect_window.h"
#include "app/data_folder.h"
#include "app/program_steps.h"
#include "app/request.h"
#include "link/address_book.h"
#include "uik/app.h"
#include "uik/settings_manager.h"
#include "uik/window.h"
#include "widgets/message_box.h"

namespace {

char const* const SETTINGS_TITLE = "Settings";
// The question's answer for Yes.
int const ANSWER_YES = 1;

IConnectWindow* connectWindowOf(IWindow* window) {
    return window ? static_cast<IConnectWindow*>(window->cast(IConnectWindow::ID)) : nullptr;
}

void onReplaceAnswer(IBase* event) {
    SettingsManager* settings = getSettingsManager();
    if (asMessageBoxEvent(event)->getValue() != ANSWER_YES || settings->loadProblem().empty() ||
        !settings->unreadFileIsDamaged())
        return;
    string keptAs;
    if (!settings->setAsideUnreadFile(keptAs)) {
        showNoticeBox(SETTINGS_TITLE, settings->saveProblem(), nullptr);
        return;
    }
    if (!settings->saveSettings(string()))
        showNoticeBox(SETTINGS_TITLE, settings->saveProblem(), nullptr);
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
    offerToReplaceUnreadSettings();
}

bool startConnectWindow(kx::message const& request) {
    tidyDescriptorCache(false);
    createLocalHandlers();
    createDiscovery();
    createUpdater();
    if (!buildConnectWindow())
        return false;
    string data = getDataFolder();
    if (!data.empty())
        getSettingsManager()->loadSettings(data + "\\settings.cfg.zef");
    showConnectWindow(Point(request.getU32(req::REQ_POS_X, 0), request.getU32(req::REQ_POS_Y, 0)),
                      request);
    return true;
}

void offerToReplaceUnreadSettings() {
    SettingsManager* settings = getSettingsManager();
    string const& problem = settings->loadProblem();
    if (problem.empty())
        return;
    if (!settings->unreadFileIsDamaged()) {
        showNoticeBox(SETTINGS_TITLE,
                      problem + ". The settings are not loaded, and this window does not save "
                                "over the file; start the program again once it can be read.",
                      nullptr);
        return;
    }
    Reference<EventListener> answer(new FunctionListener(onReplaceAnswer));
    showQuestionBox(SETTINGS_TITLE,
                    problem + ". Replace it with new settings? The file is kept beside it, with "
                              "\".unreadable\" added to its name. (No leaves it, and this window "
                              "does not save over it.)",
                    answer);
}
