// The platform side of DPI scaling: the DPI of a window's monitor, the DPI to
// start with, and the measured em.
#include <windows.h>

#include "uik/app.h"
#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/window.h"

unsigned int queryWindowDPI(IWindow* window) {
    typedef UINT(WINAPI * GetDpiForWindowFn)(HWND);
    // Both statics are resolved once. Where user32 lacks GetDpiForWindow, GetProcAddress gives
    // null and the fallback below is used.
    static HMODULE user32 = LoadLibraryExA("user32.dll", nullptr, 0);
    static GetDpiForWindowFn getDpiForWindow =
        user32 ? reinterpret_cast<GetDpiForWindowFn>(
                     reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")))
               : nullptr;
    // The per-window query is used only for a realized window. Otherwise the screen's vertical
    // logical DPI is used, or 96 when no screen context is available.
    if (getDpiForWindow && window && window->isRealized())
        return getDpiForWindow(window->getHandle());
    HDC screen = GetDC(nullptr);
    unsigned int dpi = screen ? static_cast<unsigned int>(GetDeviceCaps(screen, LOGPIXELSY)) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi;
}

unsigned int queryStartDPI() {
    IWindow* main = getMainWindow();
    // Without a main window the start DPI is 96.
    return main ? queryWindowDPI(main) : 96;
}

int measureEmHeight() {
    Reference<IDC> dc(createWindowDC(getMainWindow()));
    // Answering 0 here makes emsToPixels fall back to a nominal height and measure again on its
    // next use.
    if (!dc)
        return 0;
    // The em is the height of "M" in the default GUI font.
    dc->selectFont(getDefaultGUIFont());
    return dc->getTextSize("M").y;
}
