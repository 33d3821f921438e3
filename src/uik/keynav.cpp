// focusFirstChild and tryFocus.
#include "uik/keynav.h"

#include <windows.h>

#include "uik/window.h"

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
