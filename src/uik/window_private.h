// Process-wide state shared by the files of the window implementation: the
// focus and capture windows, the property atom and the instance handle.
#pragma once

#include <windows.h>

#include "uik/window.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace uik_detail {

// Pointers without references; cleared by destruction before it calls out.
extern IWindow* focusWindow;
extern IWindow* captureWindow;

// Flags of the window record beyond the public ones: whether the window holds
// its reference on itself and on its parent, so each is released once.
enum {
    FlagHoldsSelf = 0x200,
    FlagHoldsParent = 0x400,
};

ATOM propertyAtom();
HCURSOR arrowCursor();

// Capture cleared with ReleaseCapture(), focus cleared with SetFocus(null)
// and onFocusLost(), for whichever of the two the window holds.
void releaseCaptureAndFocus(IWindow* window);
// The focus window loses the focus: cleared, SetFocus(null), onFocusLost().
void dropFocus(IWindow* window);

inline Point pointOf(LParam lParam) {
    return Point(static_cast<long>(lParam));
}

} // namespace uik_detail
