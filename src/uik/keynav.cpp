// Keyboard navigation: the loop's key pre-filter and the focus-moving steps.
// The candidates of a container are its shown and enabled descendants, depth
// first in child order; the container itself is not one of them.
#include "uik/keynav.h"

#include <windows.h>

#include "uik/app.h"
#include "uik/window.h"

namespace {

unsigned int dialogCodeOf(MSG* msg) {
    return static_cast<unsigned int>(
        SendMessageA(msg->hwnd, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg)));
}

bool isDown(int key) {
    return GetKeyState(key) < 0;
}

// The toolkit window that a key message belongs to: the window of its HWND,
// or of the nearest ancestor HWND that has one, so the inner windows of a
// foreign control count as part of the toolkit window around them.
IWindow* windowOfMessage(MSG* msg) {
    for (HWND h = msg->hwnd; h;) {
        if (IWindow* w = IWindow::findWindow(h))
            return w;
        if (!(GetWindowLongA(h, GWL_STYLE) & WS_CHILD))
            return nullptr;
        h = GetParent(h);
    }
    return nullptr;
}

// Enter: the first default button among the top window and its candidates.
bool pressDefaultButton(IWindow* top) {
    vector<IWindow*> list;
    list.push_back(top);
    top->getVisibleChildren(list);
    for (unsigned int i = 0; i < list.size(); ++i) {
        IDefaultButton* button = static_cast<IDefaultButton*>(list[i]->cast(IDefaultButton::ID));
        if (button && button->isDefault()) {
            Reference<IWindow> held(list[i]);
            button->click();
            return true;
        }
    }
    return false;
}

// Ctrl+Tab: the first tab strip among the top window's candidates.
bool switchTab(IWindow* top, bool forward) {
    vector<IWindow*> list;
    top->getVisibleChildren(list);
    for (unsigned int i = 0; i < list.size(); ++i) {
        ITabStrip* strip = static_cast<ITabStrip*>(list[i]->cast(ITabStrip::ID));
        if (strip) {
            Reference<IWindow> held(list[i]);
            strip->selectNext(forward);
            return true;
        }
    }
    return false;
}

bool navigateOnKey(IWindow* top, MSG* msg) {
    unsigned int code = dialogCodeOf(msg);
    switch (msg->wParam) {
    case VK_RETURN:
        return !(code & DLGC_WANTALLKEYS) && pressDefaultButton(top);
    case VK_TAB:
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
            return false;
        if (isDown(VK_CONTROL))
            return switchTab(top, !isDown(VK_SHIFT));
        return navigateFocus(top, !isDown(VK_SHIFT), true);
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        // The key that moved the focus is used up: delivered as well, it
        // would also act in the field it reached (step a combo, open its
        // list). A key that moved nothing goes on to be dispatched.
        if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))
            return false;
        return navigateFocus(top, msg->wParam == VK_RIGHT || msg->wParam == VK_DOWN, false);
    case VK_ESCAPE:
        return closeOnEscape(top, msg);
    case VK_F4:
        return isDown(VK_CONTROL) && closeOnEscape(top, msg);
    default:
        return false;
    }
}

} // namespace

bool processKeyNavigation(tagMSG* msg) {
    if (msg->message != WM_KEYDOWN)
        return false;
    IWindow* window = windowOfMessage(msg);
    IWindow* top = window ? window->getTopParent() : nullptr;
    if (!top)
        return false;
    Reference<IWindow> held(top);
    return navigateOnKey(top, msg);
}

void installKeyNavigation() {
    setMessageFilter(KeyNavigationFilter, processKeyNavigation);
}

bool closeOnEscape(IWindow* top, tagMSG* msg) {
    if ((dialogCodeOf(msg) & DLGC_WANTALLKEYS) || top == getMainWindow())
        return false;
    if (ICloseKeyTarget* target = static_cast<ICloseKeyTarget*>(top->cast(ICloseKeyTarget::ID))) {
        Reference<IWindow> held(top);
        target->onCloseKey();
        return true;
    }
    top->destroy();
    return true;
}

bool tryFocus(IWindow* window, bool tabStopsOnly) {
    bool acceptable =
        tabStopsOnly ? window->hasTabStop() : (window->getDialogCode(nullptr) & DLGC_STATIC) == 0;
    if (!acceptable)
        return false;
    window->requestFocus();
    if (window->getDialogCode(nullptr) & DLGC_HASSETSEL)
        window->sendMessage(EM_SETSEL, 0, -1);
    return true;
}

void focusFirstChild(IWindow* container) {
    vector<IWindow*> candidates;
    container->getVisibleChildren(candidates);
    for (unsigned int i = 0; i < candidates.size(); ++i) {
        if (candidates[i]->hasTabStop()) {
            tryFocus(candidates[i], true);
            return;
        }
    }
}

bool focusNext(IWindow* container, IWindow* current) {
    return moveFocus(container, current, true, false);
}

bool moveFocus(IWindow* container, IWindow* current, bool forward, bool tabStopsOnly) {
    vector<IWindow*> candidates;
    container->getVisibleChildren(candidates);
    unsigned int n = candidates.size();
    if (n == 0)
        return false;
    unsigned int start = 0;
    while (start < n && candidates[start] != current)
        ++start;
    if (start == n) {
        if (tryFocus(candidates[0], tabStopsOnly))
            return true;
        start = 0;
    }
    for (unsigned int step = 1; step < n; ++step) {
        unsigned int i = forward ? (start + step) % n : (start + n - step) % n;
        if (tryFocus(candidates[i], tabStopsOnly))
            return true;
    }
    return false;
}

bool navigateFocus(IWindow* container, bool forward, bool tabStopsOnly) {
    Reference<IWindow> current(IWindow::getFocusWindow());
    return moveFocus(container, current, forward, tabStopsOnly);
}
