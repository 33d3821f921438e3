// What a window does with painting, focus, mouse, key, command, notification,
// colour and DPI messages: the double-buffered paint pass over a native
// window and its lightweight descendants, the focus model that lets a
// lightweight window hold the focus inside a borrowed HWND, mouse dispatch
// with hit testing and capture, and WM_COMMAND / WM_NOTIFY as window events.
#include "uik/window_private.h"

#include "base/stream.h"
#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/notifier.h"
#include "uik/window_event.h"

using namespace uik_detail;

// --- painting ---

bool IWindow::onPaint(WParam, LParam, LParam* result) {
    // Windows without this flag return false and leave WM_PAINT to default processing; addBefore
    // sets the flag when a native window gains a lightweight child, so those children get drawn
    // here.
    if (!(m_data->flags & FlagPaintsItself))
        return false;
    Rect client = getClientAreaBounds();
    IDC* target = createPaintDC(this);
    if (!target) {
        // BeginPaint gave no context: nothing can be drawn. Validate the
        // window so the platform does not send the same WM_PAINT for ever.
        logStream << "BeginPaint failed, paint skipped" << endl;
        ValidateRect(m_data->handle, nullptr);
        *result = 0;
        return true;
    }
    Reference<IDC> dc(createBitmapDC(target, client));
    // The class background brush is filled into the drawing context only when the class has one;
    // otherwise paint() starts from whatever the context holds.
    HBRUSH background =
        reinterpret_cast<HBRUSH>(GetClassLongPtrA(m_data->handle, GCLP_HBRBACKGROUND));
    if (background) {
        RECT rc = {client.left, client.top, client.right, client.bottom};
        FillRect(dc->getHandle(), &rc, background);
    }
    paintAll(dc);
    *result = 0;
    return true;
}

void IWindow::paintAll(IDC* dc) {
    Rect b = getBounds();
    // Skipped only when both sizes are zero, and the whole subtree goes with it; a 0 by 20 window
    // is still painted.
    if (b.width() == 0 && b.height() == 0)
        return;
    paint(dc);
    bool clipped = (m_data->flags & FlagHasLightweightChildren) != 0;
    int state = 0;
    // The clip to the client area is set only when there are lightweight children, and the saved
    // state is restored afterwards so the parent's siblings are drawn unclipped.
    if (clipped) {
        state = dc->save();
        dc->intersectClip(getClientAreaBounds());
    }
    for (IWindow* c = getChild(nullptr); c; c = getChild(c)) {
        // Children are visited in z order, so later ones paint over earlier ones; native children
        // are skipped because they receive their own WM_PAINT.
        if (c->isLightweight() && c->isShown())
            c->paintAll(dc);
    }
    if (clipped)
        dc->restore(state);
}

bool IWindow::invalidate(bool erase) {
    // Nothing is on screen, so there is nothing to invalidate; this counts as success.
    if (!isShown() || !isRealized())
        return true;
    // A lightweight window shares the handle of its hosting native window, as the focus code's
    // handle comparisons rely on, so only its bounds rectangle inside that window is invalidated.
    if (isLightweight()) {
        RECT rc = {m_data->bounds.left, m_data->bounds.top, m_data->bounds.right,
                   m_data->bounds.bottom};
        return InvalidateRect(m_data->handle, &rc, erase) != 0;
    }
    return InvalidateRect(m_data->handle, nullptr, erase) != 0;
}

bool IWindow::invalidate(Rect const& r, bool erase) {
    if (!isRealized() || !isShown())
        return true;
    RECT rc = {r.left, r.top, r.right, r.bottom};
    return InvalidateRect(m_data->handle, &rc, erase) != 0;
}

bool IWindow::update() {
    return isRealized() && UpdateWindow(m_data->handle);
}
bool IWindow::lockUpdate() {
    return LockWindowUpdate(getHandle()) != 0;
}
bool IWindow::unlockUpdate() {
    return LockWindowUpdate(nullptr) != 0;
}

bool IWindow::vScroll(int dy, Rect const& r, int flags) {
    RECT rc = {r.left, r.top, r.right, r.bottom};
    // The invalidate and erase flags are removed so the platform does not repaint the whole
    // rectangle; only the uncovered strip is invalidated below.
    ScrollWindowEx(getHandle(), 0, dy, &rc, &rc, nullptr, nullptr,
                   static_cast<UINT>(flags) & ~(SW_INVALIDATE | SW_ERASE));
    if (flags & (SW_INVALIDATE | SW_ERASE)) {
        // Example: r from top 0 to bottom 100 and dy of -20 exposes rows 80 to 100; dy of +20
        // exposes rows 0 to 20.
        Rect strip = dy < 0 ? Rect(r.left, r.bottom + dy, r.right, r.bottom)
                            : Rect(r.left, r.top, r.right, r.top + dy);
        invalidate(strip, (flags & SW_ERASE) != 0);
        update();
    }
    return true;
}

bool IWindow::hScroll(int dx, Rect const& r, int flags) {
    RECT rc = {r.left, r.top, r.right, r.bottom};
    return ScrollWindowEx(getHandle(), dx, 0, &rc, nullptr, nullptr, nullptr,
                          static_cast<UINT>(flags)) != ERROR;
}

// Returns false so default processing still runs. This window and its lightweight descendants are
// redrawn through invalidate, while the message is passed on only to shown, realized native
// children.
bool IWindow::onSysColorChange(WParam wParam, LParam lParam, LParam*) {
    sysColorsChanged();
    invalidate(false);
    for (IWindow* c = getChild(nullptr); c; c = getChild(c)) {
        if (!c->isLightweight() && c->isRealized() && c->isShown())
            c->sendMessage(WM_SYSCOLORCHANGE, wParam, lParam);
    }
    return false;
}

bool IWindow::onCtlColor(WParam hdc, LParam control, LParam*) {
    // wParam carries the control's device context and lParam its handle; controls unknown to the
    // toolkit keep the platform colours.
    IWindow* window = findWindow(reinterpret_cast<HWND>(control));
    if (!window)
        return false;
    Reference<IDC> dc(createDC(window, reinterpret_cast<HDC>(hdc)));
    dc->setBkColor(window->getBackground());
    dc->setTextColor(window->getForeground());
    return true;
}

// --- focus ---

bool IWindow::requestFocus() {
    // Already focused: success. Unrealized: success without any change. Disabled: refused.
    if (focusWindow == this)
        return true;
    if (!isRealized())
        return true;
    if (!isEnabled())
        return false;
    IWindow* old = focusWindow;
    // The focus is switched before the old window's onFocusLost runs, so that handler already sees
    // the new owner.
    focusWindow = this;
    bool sameHwnd = false;
    if (old) {
        old->onFocusLost();
        // Moving focus between windows that share one handle, such as lightweight siblings, needs
        // no SetFocus call.
        sameHwnd = old->m_data->handle == m_data->handle;
    }
    if (!sameHwnd && GetFocus() != m_data->handle) {
        if (SetFocus(m_data->handle) != m_data->handle)
            return true; // the WM_SETFOCUS that follows completes the change
    }
    // Read again, because onFocusLost or the platform's focus messages may already have moved or
    // cleared the focus.
    IWindow* focus = focusWindow;
    if (!focus)
        return true;
    focus->onFocus();
    if (focus->m_data->parent)
        focus->m_data->parent->onChildFocus(focus);
    focus->activateTopParent();
    return true;
}

bool IWindow::hasFocus() const {
    return focusWindow == this;
}

bool IWindow::onSetFocus(WParam, LParam, LParam*) {
    if (m_data->flags & FlagDestroying)
        return false;
    // If the focus already sits on a window in this handle, such as a lightweight child, that
    // window keeps it; otherwise this window takes it over.
    if (!focusWindow || focusWindow->m_data->handle != m_data->handle) {
        IWindow* old = focusWindow;
        focusWindow = this;
        if (old)
            old->onFocusLost();
    }
    if (IWindow* focus = focusWindow) {
        focus->onFocus();
        focus->activateTopParent();
    }
    return false;
}

bool IWindow::onKillFocus(WParam, LParam, LParam*) {
    // Only a focus held inside this handle is cleared; a WM_KILLFOCUS for any other handle is left
    // to default processing.
    if ((m_data->flags & FlagDestroying) || !focusWindow ||
        focusWindow->m_data->handle != m_data->handle)
        return false;
    HWND own = m_data->handle;
    IWindow* old = focusWindow;
    focusWindow = nullptr;
    old->onFocusLost();
    // Taken over only when the handler destroyed this window meanwhile.
    return m_data->handle != own;
}

bool IWindow::isActive() {
    return !isLightweight() && isRealized() && GetActiveWindow() == m_data->handle;
}

void IWindow::setEnabled(bool enabled) {
    // The flag is set first, so an unrealized window still remembers the state. Any change drops
    // the capture and focus this window holds.
    setFlag(FlagEnabled, enabled);
    if (!isRealized())
        return;
    if (!isLightweight())
        EnableWindow(m_data->handle, enabled);
    releaseCaptureAndFocus(this);
    invalidate(false);
}

void IWindow::setTabStop(bool tabStop) {
    setFlag(FlagTabStop, tabStop);
}

// --- mouse ---

void IWindow::updateCursor(WParam, LParam lParam) {
    Point pt = pointOf(lParam);
    // While the cursor is captured, the capture window chooses the cursor; a null cursor leaves
    // the current one as it is.
    IWindow* target = captureWindow ? captureWindow : findChild(pt);
    HCURSOR cursor = target ? target->getCursor(pt) : nullptr;
    if (cursor)
        SetCursor(cursor);
}

bool IWindow::processMouseMsg(int keys, Point const& pt,
                              bool (IWindow::*handler)(int, Point const&)) {
    // A captured cursor bypasses hit testing and disabled state entirely.
    if (captureWindow)
        return (captureWindow->*handler)(keys, pt);
    IWindow* w = findMouseWindow(pt);
    // The message bubbles up from the hit window: each enabled window is offered it, and disabled
    // ones are passed over. The walk ends at the first native window. Example: lightweight button,
    // then lightweight panel, then native frame.
    while (w) {
        if (w->isEnabled() && (w->*handler)(keys, pt))
            return true;
        if (!w->isLightweight())
            return false;
        w = w->m_data->parent;
    }
    return false;
}

bool IWindow::processMouseWheel(int keys, Point const& pt, int delta) {
    // Same bubbling as processMouseMsg, with the wheel delta added.
    if (captureWindow)
        return captureWindow->onMouseWheel(keys, pt, delta);
    IWindow* w = findMouseWindow(pt);
    while (w) {
        if (w->isEnabled() && w->onMouseWheel(keys, pt, delta))
            return true;
        if (!w->isLightweight())
            return false;
        w = w->m_data->parent;
    }
    return false;
}

bool IWindow::captureCursor() {
    // From here on, all mouse dispatch and cursor choice go to this window until releaseCursor.
    captureWindow = this;
    return SetCapture(getHandle()) != nullptr;
}

bool IWindow::releaseCursor() {
    // Only the window holding the capture can release it.
    if (captureWindow != this)
        return false;
    captureWindow = nullptr;
    return ReleaseCapture() != 0;
}

bool IWindow::hasCapturedCursor() {
    // True only when the toolkit's record and the platform's capture agree.
    return captureWindow == this && m_data->handle && GetCapture() == m_data->handle;
}

bool IWindow::showCursor(bool show) {
    return ShowCursor(show) != 0;
}

IWindow* IWindow::findChild(Point const& pt) {
    IWindow* current = this;
    for (;;) {
        // Windows without lightweight children are leaves for hit testing.
        if (!(current->m_data->flags & FlagHasLightweightChildren))
            return current;
        IWindow* hit = nullptr;
        for (IWindow* c = current->getChild(nullptr); c; c = current->getChild(c)) {
            // The first matching child in z order wins. Because the same point is tested at every
            // depth, lightweight bounds at all levels share the hosting native window's coordinate
            // space.
            if (c->isLightweight() && c->isShown() && c->m_data->bounds.includes(pt)) {
                hit = c;
                break;
            }
        }
        if (!hit)
            return current;
        current = hit;
    }
}

IWindow* IWindow::findMouseWindow(Point const& pt) {
    // Capture redirects only when the capture window lives in this same handle.
    if (captureWindow && captureWindow->m_data->handle == m_data->handle)
        return captureWindow;
    return findChild(pt);
}

IWindow* IWindow::findWindowAt(Point const& screenPt) {
    IWindow* w = findWindow(windowFromPoint(screenPt));
    if (!w || !w->isRealized())
        return w;
    Point origin = w->toScreen(Point(0, 0));
    // Example: screen point (500,300) with the window's client origin at (400,200) gives
    // (100,100), which is then hit tested against lightweight descendants.
    return w->findChild(Point(screenPt.x - origin.x, screenPt.y - origin.y));
}

// --- commands, notifications, DPI ---

bool IWindow::onCommand(WParam wParam, LParam lParam, LParam* result) {
    IWindow* control = findWindow(reinterpret_cast<HWND>(lParam));
    // Only a WM_COMMAND from a control known to the toolkit becomes an event; otherwise default
    // processing runs.
    if (!control)
        return false;
    // Example: wParam 0x00010064 gives code 1 and command id 100.
    int code = HIWORD(wParam);
    Reference<IBase> event(createWindowEvent(control, WM_COMMAND, code));
    asWindowEvent(event)->setCommandId(LOWORD(wParam));
    getWindowNotifier()->notify(control, WM_COMMAND, code, event);
    *result = asWindowEvent(event)->getResult();
    return true;
}

bool IWindow::onNotify(WParam, LParam lParam, LParam* result) {
    NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
    IWindow* sender = header ? findWindow(header->hwndFrom) : nullptr;
    if (!sender)
        return false;
    int code = static_cast<int>(header->code);
    Reference<IBase> event(createWindowEvent(sender, WM_NOTIFY, code));
    asWindowEvent(event)->setNotifyHeader(header);
    getWindowNotifier()->notify(sender, WM_NOTIFY, code, event);
    *result = asWindowEvent(event)->getResult();
    // A listener result of 4 sends the message on to default processing; any other result is
    // returned as handled.
    return *result != 4;
}

bool IWindow::onDpiChanged(WParam wParam, LParam lParam, LParam* result) {
    // Only a top window takes the new DPI from HIWORD(wParam) and the suggested rectangle from
    // lParam; children just recompute for the DPI they inherit.
    bool top = m_data->parent == nullptr;
    if (top)
        setDPI(HIWORD(wParam));
    doDpiChange();
    if (top) {
        RECT const* suggested = reinterpret_cast<RECT const*>(lParam);
        setBounds(nullptr,
                  Rect(suggested->left, suggested->top, suggested->right, suggested->bottom), 0);
    }
    *result = 0;
    return true;
}
