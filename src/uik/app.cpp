// The application glue: main window, message hook, the loop step and the
// main window's placement record.
#include <windows.h>

#include "uik/app.h"

#include "base/stream.h"
#include "uik/dpi.h"
#include "uik/placement.h"
#include "uik/window.h"
#include "uik/winsize.h"

#include <stdlib.h>

namespace {

// Keeps the process-wide main window (with one reference held), the message hook and three filter
// slots in file-level globals, and runs one step of the message loop through them.
// processNextMessage offers each message in a fixed order: hook, keyboard navigation, MDI, then
// TranslateMessage, tooltip tracker, dispatch; the first one that consumes it ends the step. The
// main window's placement becomes a WinsizeRecord string with its normal rectangle scaled to 96
// DPI, and is scaled back to the window's current DPI when loaded.
IWindow* g_mainWindow = nullptr;
IMessageHook* g_hook = nullptr;
MessageFilter g_filters[MessageFilterCount] = {nullptr, nullptr, nullptr};

// An empty slot declines, so a message passes on to the next stage.
bool offer(MessageFilterSlot slot, MSG* msg) {
    return g_filters[slot] && g_filters[slot](msg);
}

void toPlacement(WinsizeRecord const& r, WINDOWPLACEMENT& wp) {
    wp.length = r.length;
    wp.flags = r.flags;
    wp.showCmd = r.showCmd;
    wp.ptMinPosition.x = r.minPosition.x;
    wp.ptMinPosition.y = r.minPosition.y;
    wp.ptMaxPosition.x = r.maxPosition.x;
    wp.ptMaxPosition.y = r.maxPosition.y;
    wp.rcNormalPosition.left = r.normal.left;
    wp.rcNormalPosition.top = r.normal.top;
    wp.rcNormalPosition.right = r.normal.right;
    wp.rcNormalPosition.bottom = r.normal.bottom;
}

// (0, 0) means no position was given and leaves the rectangle as it is. Otherwise the top-left
// corner moves and the size is kept: (10, 20, 110, 70) moved to (5, 5) gives (5, 5, 105, 55).
Rect movedTo(Rect const& r, Point const& position) {
    if (position.x == 0 && position.y == 0)
        return r;
    return Rect(position, Point(r.width(), r.height()));
}

} // namespace

IWindow* getMainWindow() {
    return g_mainWindow;
}

// The new window gets its reference before the old one loses its own, so passing the current main
// window again cannot free it in between.
void setMainWindow(IWindow* window) {
    if (window)
        window->addRef();
    IWindow* old = g_mainWindow;
    g_mainWindow = window;
    if (old)
        old->release();
}

void setMessageHook(IMessageHook* hook) {
    g_hook = hook;
}

void clearMessageHook(IMessageHook* hook) {
    if (g_hook == hook)
        g_hook = nullptr;
}

void setMessageFilter(MessageFilterSlot slot, MessageFilter filter) {
    if (slot >= 0 && slot < MessageFilterCount)
        g_filters[slot] = filter;
}

void processNextMessage() {
    MSG msg;
    // GetMessageA returns 0 for WM_QUIT and -1 on error.
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
        logStream << "exiting" << endl;
        exit(static_cast<int>(msg.wParam));
    }
    if (got < 0)
        return; // an invalid window filter cannot happen with a null window
    if (g_hook && g_hook->onMessage(&msg))
        return;
    // Short-circuit order: the MDI filter never sees what keyboard navigation consumed.
    if (offer(KeyNavigationFilter, &msg) || offer(MDIFilter, &msg))
        return;
    TranslateMessage(&msg);
    // The tooltip tracker runs after translation, so consuming a message here stops only its
    // dispatch, not the character messages TranslateMessage may already have posted.
    if (offer(TooltipFilter, &msg))
        return;
    DispatchMessageA(&msg);
}

string storeMainWindowPlacement() {
    IWindow* main = g_mainWindow;
    WINDOWPLACEMENT wp;
    ZeroMemory(&wp, sizeof(wp));
    // length must be set before the placement is read.
    wp.length = sizeof(wp);
    if (!main || !main->getWindowPlacement(&wp))
        return string();
    WinsizeRecord r;
    r.length = wp.length;
    r.flags = wp.flags;
    r.showCmd = wp.showCmd;
    r.minPosition = Point(wp.ptMinPosition.x, wp.ptMinPosition.y);
    r.maxPosition = Point(wp.ptMaxPosition.x, wp.ptMaxPosition.y);
    Rect normal(wp.rcNormalPosition.left, wp.rcNormalPosition.top, wp.rcNormalPosition.right,
                wp.rcNormalPosition.bottom);
    unsigned int dpi = queryWindowDPI(main);
    // At 144 DPI the factor is 96/144, so a 300-pixel-wide rectangle is stored 200 wide. A DPI of
    // 0 counts as 96, which gives factor 1.
    r.normal = normal.scale(96.0 / (dpi ? dpi : 96));
    return encodeWinsize(r);
}

void loadMainWindowPlacement(string const* record, Point const& position) {
    IWindow* main = g_mainWindow;
    if (!main)
        return;
    WinsizeRecord r;
    if (decodeWinsize(record, r)) {
        // Bounds are set before queryWindowDPI, so the DPI read below is taken with the window at
        // the restored position.
        main->setBounds(nullptr, movedTo(dpiScale(r.normal), position), 0);
        unsigned int dpi = queryWindowDPI(main);
        // The inverse of the store: 200 stored units at 144 DPI become 300 pixels.
        Rect normal = movedTo(r.normal.scale((dpi ? dpi : 96) / 96.0), position);
        fitWindowInMonitor(normal, main->computeSize(0, 0));
        r.normal = normal;
        // A window saved minimized comes back in its normal state.
        if (r.showCmd == SW_SHOWMINIMIZED)
            r.showCmd = SW_SHOWNORMAL;
        WINDOWPLACEMENT wp;
        toPlacement(r, wp);
        main->setWindowPlacement(&wp);
        return;
    }
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    Point preferred = main->computeSize(-1, -1);
    // Centres in the work area: width 1920 with a preferred 800 gives x = 560.
    Point origin(((work.right - work.left) - preferred.x) / 2,
                 ((work.bottom - work.top) - preferred.y) / 2);
    if (position.x != 0 || position.y != 0)
        origin = position;
    Rect rect(origin, preferred);
    fitWindowInMonitor(rect, main->computeSize(0, 0));
    main->setBounds(nullptr, rect, 0);
    // Only this path shows the window explicitly; the record path relies on the showCmd passed to
    // setWindowPlacement.
    main->setVisible(true);
}
