// The list of the object windows open now (see object_window.h): the
// notice of a lost link asks each what it held. Apart from the window
// itself, so that every object window, the program's and the tests' stand-
// ins alike, is listed without the window system.
#include "objwin/object_window.h"

namespace {

vector<ObjectWindow*>& openWindows() {
    static vector<ObjectWindow*>& windows = *new vector<ObjectWindow*>;
    return windows;
}

} // namespace

void ObjectWindow::noteOpen() {
    openWindows().push_back(this);
}

ObjectWindow::~ObjectWindow() {
    forgetObjectWindow(this);
}

void listObjectWindows(vector<ObjectWindow*>& out) {
    out = openWindows();
}

void forgetObjectWindow(ObjectWindow* window) {
    vector<ObjectWindow*>& windows = openWindows();
    for (unsigned int i = 0; i < windows.size(); ++i)
        if (windows[i] == window) {
            windows.erase(windows.begin() + i);
            return;
        }
}
