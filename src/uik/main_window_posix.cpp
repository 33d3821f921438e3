// The main window in the native build, which has no windows: there is never
// a main window, so there is no placement to store or restore.
#include "uik/app.h"

IWindow* getMainWindow() {
    return nullptr;
}

string storeMainWindowPlacement() {
    return string();
}

void loadMainWindowPlacement(string const*, Point const&) {}
