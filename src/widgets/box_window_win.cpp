// The shared part of the message boxes (see box_window.h).
#include "widgets/box_window.h"

#include <windows.h>

#include "uik/app.h"
#include "widgets/message_box.h"

namespace {

// Shown boxes that still exist.
int g_shownBoxes = 0;

const unsigned int BoxStyle = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION;

} // namespace

bool createBoxWindow(IWindow* box, IWindow* parent, char const* className) {
    static vector<string> registered;
    bool known = false;
    for (unsigned int i = 0; i < registered.size(); ++i)
        known = known || registered[i] == className;
    if (!known) {
        registered.push_back(className);
        createWindowClass(className, 0, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr, 0, 0);
    }
    return box->createWindow(parent, className, BoxStyle, 0, nullptr);
}

void showBoxWindow(IWindow* box, bool takeFocus) {
    IWindow* main = getMainWindow();
    if (main)
        main->setEnabled(false);
    ++g_shownBoxes;
    box->captureCursor();
    box->releaseCursor();
    Point size = box->computeSize(0, 0);
    centerWindow(box, size.x, size.y, main);
    box->setVisible(true);
    if (takeFocus)
        box->requestFocus();
    box->update();
    SetActiveWindow(box->getHandle());
}

void boxWindowGone() {
    if (g_shownBoxes > 0)
        --g_shownBoxes;
    if (g_shownBoxes > 0)
        return;
    IWindow* main = getMainWindow();
    if (main) {
        main->setEnabled(true);
        SetActiveWindow(main->getHandle());
    }
}

void tellBoxListener(EventListener* listener, int value) {
    if (!listener)
        return;
    Reference<IBase> event(new MessageBoxEvent(value));
    Reference<EventListener> held(listener);
    listener->onEvent(event);
}
