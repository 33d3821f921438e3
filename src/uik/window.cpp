// The window core: construction, realisation, window classes, the lookup from
// HWND to window, the window procedure with its default dispatch, and
// destruction.
#include "uik/window_private.h"

#include "base/stream.h"
#include "uik/gdi.h"
#include "uik/invariant.h"
#include "uik/keynav.h"
#include "uik/notifier.h"
#include "uik/window_event.h"

#include <stdio.h>

using namespace uik_detail;

namespace uik_detail {

// The window the toolkit treats as focused. It may be a lightweight window while the system focus
// sits on its borrowed HWND. Key messages arriving at an HWND go to it only when its handle is
// that HWND.
IWindow* focusWindow = nullptr;
// The window holding mouse capture. releaseCaptureAndFocus clears it and calls ReleaseCapture only
// when it matches the window being torn down.
IWindow* captureWindow = nullptr;

namespace {
// Atom naming the property that links an HWND to its IWindow; 0 until propertyAtom first runs.
ATOM g_atom = 0;
// Recorded with the atom. findWindow answers null for any HWND of another process, since the
// stored pointer only has meaning in this address space.
DWORD g_processId = 0;
// Null until setInstanceHandle or the first getInstanceHandle, which then falls back to the
// executable's module handle.
HINSTANCE g_instance = nullptr;

// The last window found by its handle. Reading the property is a round trip
// to the system for every message dispatched (under Wine, to its server),
// and a busy window, such as the link's socket window, gets one message
// after another. Any attach or detach forgets it, and so does the handle's
// end, so it never outlives the property it stands for.
struct FoundWindow {
    HWND handle;
    IWindow* window;
};
// The empty state can never match, because findWindow returns before the cache for a null handle.
FoundWindow g_lastFound = {nullptr, nullptr};

void forgetFoundWindow() {
    g_lastFound = FoundWindow{nullptr, nullptr};
}
} // namespace

// Made with the first window class; also on first need, so that a system
// control subclassed before any class was registered still gets its property.
ATOM propertyAtom() {
    // The process id is set together with the atom, so findWindow's comparison is never made
    // against an unset id once the atom exists.
    if (!g_atom) {
        g_atom = GlobalAddAtomA("quillane_tolvex");
        g_processId = GetCurrentProcessId();
    }
    return g_atom;
}

HCURSOR arrowCursor() {
    // Loaded once on the first call and shared by every window that keeps the default getCursor.
    static HCURSOR arrow = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    return arrow;
}

void dropFocus(IWindow* window) {
    // A call for any window other than the focused one leaves focus untouched.
    if (focusWindow != window)
        return;
    // The pointer and the system focus are dropped before onFocusLost runs, so the handler already
    // sees the window as unfocused.
    focusWindow = nullptr;
    SetFocus(nullptr);
    window->onFocusLost();
}

// Both native and lightweight teardown run this, so a destroyed window never stays the capture or
// focus target.
void releaseCaptureAndFocus(IWindow* window) {
    if (captureWindow == window) {
        captureWindow = nullptr;
        ReleaseCapture();
    }
    dropFocus(window);
}

} // namespace uik_detail

// Should come before the first class is registered: getInstanceHandle otherwise fixes the instance
// to the module handle on first use.
void setInstanceHandle(HINSTANCE__* instance) {
    g_instance = instance;
}

HINSTANCE__* getInstanceHandle() {
    if (!g_instance)
        g_instance = GetModuleHandleA(nullptr);
    return g_instance;
}

bool createWindowClass(string const& name, unsigned int style, HBRUSH__* background, IIcon* icon,
                       int wndExtra, int clsExtra) {
    logStream << "creating Window Class " << name << endl;
    // Ensures the atom exists before any window of this class can reach WM_NCCREATE.
    propertyAtom();
    if (icon)
        icon->addRef(); // kept for the life of the class
    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.style = style;
    // Every class shares one procedure; windowProc tells windows apart through the property set at
    // WM_NCCREATE.
    wc.lpfnWndProc = reinterpret_cast<WNDPROC>(&IWindow::windowProc);
    wc.cbClsExtra = clsExtra;
    wc.cbWndExtra = wndExtra;
    wc.hInstance = getInstanceHandle();
    wc.hIcon = icon ? icon->getHandle() : nullptr;
    // With no class cursor, the default procedure has none to restore; WM_SETCURSOR over the
    // client area is answered 1 in processDefaultMsg so the cursor chosen by updateCursor stays.
    wc.hCursor = nullptr; // set on every mouse move
    wc.hbrBackground = background;
    wc.lpszClassName = name.c_str();
    // False when registration fails, which includes a class of that name already existing in the
    // process.
    return RegisterClassA(&wc) != 0;
}

// --- construction and the default operations ---

IWindow::IWindow() : m_data(new WindowData) {
    // A new window is visible and enabled but not yet shown, not lightweight, and has no handle,
    // parent or children.
    m_data->flags = FlagVisible | FlagEnabled;
    m_data->autoExpandBlock = 0;
    m_data->handle = nullptr;
    // The fallback for unhandled messages until createWindow finds a subclassed control's own
    // procedure; detach compares against it to decide whether to restore one.
    m_data->prevProc = reinterpret_cast<WindowProcedure>(&DefWindowProcA);
    m_data->zIndex = 0;
    m_data->parent = nullptr;
    m_data->children = nullptr;
}

IWindow::~IWindow() {
    // A native or alien window still attached to its HWND when deleted trips the assertion; a
    // lightweight one is exempt because its handle is only borrowed.
    if (m_data->handle && !isLightweight())
        toolkitAssert("uik/window", 375);
    // Without this, a later lookup of the cached handle would return the freed address.
    if (g_lastFound.window == this)
        forgetFoundWindow();
    // Registrations are keyed by address: a window freed without being
    // destroyed (never realised) must not leave its listeners to the next
    // window allocated there.
    getWindowNotifier()->removeWindow(this);
    // Children first lose the array, so their own destructors find nothing
    // to remove themselves from.
    vector<IWindow*>* children = m_data->children;
    m_data->children = nullptr;
    // Leaving the parent here releases the parent reference taken at realisation, if one is held.
    removeFromParent();
    if (children) {
        // Null slots left by removed children are skipped; each live slot owns one reference.
        for (unsigned int i = 0; i < children->size(); ++i) {
            if ((*children)[i])
                (*children)[i]->release();
        }
        delete children;
    }
    delete m_data;
}

// Leaves the parent: out of its array, its reference released when held.
void IWindow::removeFromParent() {
    IWindow* parent = m_data->parent;
    if (!parent)
        return;
    // Only realisation with a parent (createWindow, createLightweight, createAlienWindow) takes a
    // reference to it; the flag records whether one is owed.
    bool held = (m_data->flags & FlagHoldsParent) != 0;
    setFlag(FlagHoldsParent, false);
    // Cleared before the parent is told, so any later call finds no parent and returns at once.
    m_data->parent = nullptr;
    parent->remove(this);
    // Released only after remove, since this release may delete the parent.
    if (held)
        parent->release();
}

void IWindow::setFlag(unsigned int flag, bool on) {
    // flags is an unsigned short, so each result is narrowed back after the int arithmetic.
    if (on)
        m_data->flags = static_cast<unsigned short>(m_data->flags | flag);
    else
        m_data->flags = static_cast<unsigned short>(m_data->flags & ~flag);
}

// The default makes nothing, so a plain IWindow stays unrealised; subclasses make their window
// here.
void IWindow::realize(IWindow*) {}
void IWindow::destroyed() {}
void IWindow::sysColorsChanged() {}
void IWindow::showingWindow(bool) {}
void IWindow::paint(IDC*) {}
bool IWindow::onLButtonDown(int, Point const&) {
    return false;
}
bool IWindow::onLButtonUp(int, Point const&) {
    return false;
}
bool IWindow::onLButtonDblClick(int, Point const&) {
    return false;
}
bool IWindow::onRButtonDown(int, Point const&) {
    return false;
}
bool IWindow::onRButtonUp(int, Point const&) {
    return false;
}
bool IWindow::onMouseMove(int, Point const&) {
    return false;
}
bool IWindow::onMouseWheel(int, Point const&, int) {
    return false;
}
CursorHandle IWindow::getCursor(Point const&) {
    return arrowCursor();
}
void IWindow::activate() {}

void IWindow::onFocus() {
    // A window whose children draw in its own HWND passes the focus on to the first of them.
    if (m_data->flags & FlagHasLightweightChildren)
        focusFirstChild(this);
}

void IWindow::onFocusLost() {}

void IWindow::onChildFocus(IWindow*) {
    // Each ancestor hears of it with its own direct child as the argument, up to but not past a
    // top window.
    if (!isTopWindow() && m_data->parent)
        m_data->parent->onChildFocus(this);
}

bool IWindow::onKeyDown(int, int) {
    return false;
}
bool IWindow::onKeyUp(int, int) {
    return false;
}
bool IWindow::onChar(char, int) {
    return false;
}

void* IWindow::cast(unsigned int id) {
    // Only ID 1 gives the IWindow view; any other id gives null here.
    return id == ID ? static_cast<IWindow*>(this) : nullptr;
}

bool IWindow::onMsg(unsigned int, WParam, LParam, LParam*) {
    return false;
}
void IWindow::add(IWindow* child) {
    addBefore(child, nullptr);
}
bool IWindow::isTopWindow() {
    return false;
}
IWindow* IWindow::getTooltipWindow(Point const&) {
    return nullptr;
}
bool IWindow::createDragImage(IDragContext*, Point const&) {
    return false;
}
void IWindow::layout() {}
Point IWindow::computeSize(int, int) {
    return Point(0, 0);
}
int IWindow::getBaseline(int height) {
    // The default baseline is the bottom of the given height, e.g. 20 for a height of 20.
    return height;
}
void IWindow::dpiChanged() {}

// Depth first: a window rebuilds for the new DPI before its children do; getChild(c) yields the
// child after c, and null ends the walk.
void IWindow::doDpiChange() {
    dpiChanged();
    for (IWindow* c = getChild(nullptr); c; c = getChild(c))
        c->doDpiChange();
}

bool IWindow::isMaximized() {
    return false;
}
void IWindow::maximize(bool) {}
Rect IWindow::getRestoreBounds() {
    // The base window has no separate restored state, so its restored bounds are its current ones.
    return getBounds();
}
Color IWindow::getBackground() {
    return SysColor(COLOR_BTNFACE);
}
Color IWindow::getForeground() {
    return SysColor(COLOR_BTNTEXT);
}
void IWindow::setBackground(Color const&) {}
void IWindow::setForeground(Color const&) {}

unsigned int IWindow::getDialogCode(tagMSG* msg) {
    // With no HWND of its own to ask, the answer comes from the tab stop flag: 0 with a tab stop,
    // DLGC_STATIC without one.
    if (isLightweight() || !isRealized())
        return hasTabStop() ? 0 : DLGC_STATIC;
    return static_cast<unsigned int>(sendMessage(WM_GETDLGCODE, 0, reinterpret_cast<LParam>(msg)));
}

// --- realisation ---

void IWindow::create(IWindow* parent) {
    // create may run again on a realised window; it then only reaches the children and re-applies
    // visibility.
    bool realizedBefore = isRealized();
    if (!realizedBefore)
        realize(parent);
    // Children are realised after their parent and with it as parent, so a lightweight child
    // borrows an HWND that already exists.
    for (IWindow* c = getChild(nullptr); c; c = getChild(c)) {
        c->create(this);
        // A native window with lightweight children paints them in its own pass, so its background
        // erase is skipped (WM_ERASEBKGND answered 1).
        if (c->isLightweight()) {
            setFlag(FlagHasLightweightChildren, true);
            if (!isLightweight())
                setFlag(FlagPaintsItself, true);
        }
    }
    IWindow* p = m_data->parent;
    // A window with no parent, or a top window, counts its parent as shown; any other follows the
    // parent's shown flag.
    bool parentShown = !p || isTopWindow() ? true : p->isShown();
    // A window already counted as shown when its native window was made
    // (added to a shown pane before it was realized) has no change of
    // visibility left to show that window with.
    if (!realizedBefore && parentShown && isShown() && isRealized() && !isLightweight())
        ShowWindow(m_data->handle, SW_SHOWNA);
    // Always run, so the shown state of this window and its subtree follows the parent even when
    // nothing was newly realised.
    parentVisibilityChanged(parentShown);
}

bool IWindow::createWindow(IWindow* parent, string const& className, unsigned int style,
                           unsigned int exStyle, void* param) {
    // windowProc reads the creation parameter as the IWindow to attach at WM_NCCREATE; by default
    // that is this window.
    void* createParam = param ? param : static_cast<void*>(static_cast<IWindow*>(this));
    Rect const& b = m_data->bounds;
    // WS_VISIBLE is stripped: create shows the window with SW_SHOWNA once the parent's state is
    // known. Bounds and text come from the data kept while unrealised.
    HWND hwnd = CreateWindowExA(exStyle, className.c_str(), m_data->text.c_str(),
                                style & ~WS_VISIBLE, b.left, b.top, b.width(), b.height(),
                                parent ? parent->getHandle() : nullptr, nullptr,
                                getInstanceHandle(), createParam);
    if (!hwnd) {
        logStream << "ERROR: createWindow failed error="
                  << static_cast<unsigned int>(GetLastError()) << endl;
        return false;
    }
    // Returns at once if WM_NCCREATE already attached this HWND; otherwise attaches and sets the
    // property now.
    attachTo(hwnd, true);
    if (parent) {
        parent->addRef();
        m_data->parent = parent;
        setFlag(FlagHoldsParent, true);
    }
    // A self reference for the life of the native window, released in onDestroy or at
    // WM_NCDESTROY. Until here the count may be 0, which is why windowProc does not hold a window
    // still being made.
    addRef();
    setFlag(FlagHoldsSelf, true);
    WindowProcedure proc = reinterpret_cast<WindowProcedure>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    // A class whose procedure is not windowProc (such as a system control) is subclassed; its own
    // procedure becomes prevProc so unhandled messages still reach it.
    if (proc != &IWindow::windowProc) {
        m_data->prevProc = proc;
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&IWindow::windowProc));
    }
    // The native window now holds the text; getText and setText go to it from here on.
    m_data->text.clear();
    // A window disabled before realisation gets that state applied to its new HWND.
    if (!isEnabled())
        setEnabled(false);
    return true;
}

bool IWindow::createCanvas(IWindow* parent, int style, int exStyle, bool doubleClicks,
                           void* param) {
    // One class per choice, indexed 0 or 1 and registered on first use; with double clicks the
    // name is "dalmarth_dbl_canvas", without them "dalmarth_canvas".
    static bool registered[2] = {false, false};
    char name[64];
    snprintf(name, sizeof(name), "dalmarth_%scanvas", doubleClicks ? "dbl_" : "");
    if (!registered[doubleClicks]) {
        registered[doubleClicks] = true;
        unsigned int classStyle = CS_HREDRAW | CS_VREDRAW | (doubleClicks ? CS_DBLCLKS : 0);
        createWindowClass(name, classStyle, nullptr, nullptr, 0, 0);
    }
    return createWindow(parent, name, static_cast<unsigned int>(style),
                        static_cast<unsigned int>(exStyle), param);
}

bool IWindow::createLightCanvas(IWindow* parent, int style, int exStyle) {
    // A light canvas always uses the double-click class and skips background erasing.
    setFlag(FlagPaintsItself, true);
    return createCanvas(parent, style, exStyle, true, nullptr);
}

bool IWindow::createPane(IWindow* parent) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        // COLOR_BTNFACE + 1 is the WNDCLASS convention for a system-colour brush.
        createWindowClass("dalmarth_pane", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                          reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr, 0, 0);
    }
    // WS_EX_CONTROLPARENT lets dialog keyboard navigation step into the pane's children.
    return createWindow(parent, "dalmarth_pane", WS_CHILD | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
                        nullptr);
}

bool IWindow::createLightweight(IWindow* parent) {
    // No HWND is made: the window borrows its parent's, so the parent must already be realised, or
    // getHandle asserts.
    if (!parent)
        return false;
    HWND__* handle = parent->getHandle();
    // Both references are taken as for a native window and are given back by destroyLightweight.
    parent->addRef();
    addRef();
    setFlag(FlagHoldsParent | FlagHoldsSelf | FlagLightweight, true);
    m_data->handle = handle;
    m_data->parent = parent;
    return true;
}

bool IWindow::createAlienWindow(IWindow* parent, HWND__* hwnd) {
    // Adopted without property or subclassing: findWindow won't find it and windowProc never sees
    // its messages. No self reference is taken.
    attachTo(hwnd, false);
    if (parent) {
        parent->addRef();
        m_data->parent = parent;
        setFlag(FlagHoldsParent, true);
    }
    return true;
}

// --- attachment and lookup ---

void IWindow::attachTo(HWND__* hwnd, bool setProperty) {
    // Re-attaching the same handle does nothing; a different one first undoes the old attachment.
    if (hwnd == m_data->handle)
        return;
    detach();
    forgetFoundWindow();
    m_data->handle = hwnd;
    // Only windows whose messages pass through windowProc get the property; alien windows pass
    // false.
    if (hwnd && setProperty)
        SetPropA(hwnd, MAKEINTATOM(propertyAtom()), static_cast<IWindow*>(this));
}

void IWindow::detach() {
    forgetFoundWindow();
    HWND hwnd = m_data->handle;
    // A lightweight window never set the property on its borrowed HWND, so it must not remove the
    // owner's.
    if (hwnd && !isLightweight()) {
        WindowProcedure proc =
            reinterpret_cast<WindowProcedure>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
        // Restores only while windowProc is still installed and the property points here, so a
        // procedure installed later by other code is left in place.
        if (proc == &IWindow::windowProc &&
            GetPropA(hwnd, MAKEINTATOM(propertyAtom())) == static_cast<IWindow*>(this)) {
            RemovePropA(hwnd, MAKEINTATOM(propertyAtom()));
            // A subclassed control gets its own procedure back, so the
            // messages after this one (WM_NCDESTROY) still reach it.
            WindowProcedure defProc = reinterpret_cast<WindowProcedure>(&DefWindowProcA);
            // A window of a toolkit class keeps windowProc; its remaining messages find no
            // property and go to DefWindowProcA.
            if (m_data->prevProc != defProc)
                SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_data->prevProc));
        }
    }
    m_data->handle = nullptr;
}

IWindow* IWindow::findWindow(HWND__* hwnd) {
    if (!hwnd)
        return nullptr;
    ATOM atom = propertyAtom();
    DWORD pid = 0;
    // An invalid handle leaves pid at 0, which never equals this process's id, so it gets null
    // before the cache is consulted.
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != g_processId)
        return nullptr;
    if (hwnd == g_lastFound.handle)
        return g_lastFound.window;
    IWindow* window = static_cast<IWindow*>(GetPropA(hwnd, MAKEINTATOM(atom)));
    // Misses are not cached, so a window attached later is found on its next lookup.
    if (window)
        g_lastFound = FoundWindow{hwnd, window};
    return window;
}

IWindow* IWindow::getFocusWindow() {
    if (focusWindow)
        return focusWindow;
    // Without a toolkit focus, walks from the system focus up through parent HWNDs; e.g. focus in
    // an unwrapped child control yields its nearest wrapped ancestor.
    for (HWND h = GetFocus(); h; h = GetParent(h)) {
        if (IWindow* w = findWindow(h))
            return w;
    }
    return nullptr;
}

IWindow* IWindow::getCaptureWindow() {
    return captureWindow;
}

HWND__* IWindow::getHandle() {
    // Asking an unrealised window for its handle is a fault caught here.
    if (!m_data->handle)
        toolkitAssert("uik/window", 563);
    return m_data->handle;
}

long IWindow::getLong(int index) {
    return GetWindowLongA(getHandle(), index);
}

void IWindow::setLong(int index, unsigned int value) {
    // The unsigned value is stored as a LONG bit for bit.
    SetWindowLongA(getHandle(), index, static_cast<LONG>(value));
}

int IWindow::getStyle() {
    return static_cast<int>(getLong(GWL_STYLE));
}
void IWindow::setStyle(int style) {
    setLong(GWL_STYLE, static_cast<unsigned int>(style));
}
int IWindow::getExStyle() {
    return static_cast<int>(getLong(GWL_EXSTYLE));
}

string IWindow::getClass() {
    char name[256];
    int n = GetClassNameA(getHandle(), name, sizeof(name));
    // A failed call returns 0 and gives an empty string; names past 255 characters are cut.
    return string(name, n > 0 ? static_cast<unsigned int>(n) : 0);
}

LParam IWindow::sendMessage(unsigned int msg, WParam wParam, LParam lParam) {
    return SendMessageA(getHandle(), msg, wParam, lParam);
}

bool IWindow::postMessage(unsigned int msg, WParam wParam, LParam lParam) {
    return PostMessageA(getHandle(), msg, wParam, lParam) != 0;
}

string IWindow::getText() {
    // Lightweight and unrealised windows keep their text in the data, since they have no HWND of
    // their own to hold it.
    if (isLightweight() || !isRealized())
        return m_data->text;
    int length = GetWindowTextLengthA(m_data->handle);
    if (length <= 0)
        return string();
    // One extra byte for the terminator GetWindowTextA writes; resizing to the copied count drops
    // it. E.g. "Hi": length 2, buffer 3, copied 2, result "Hi".
    string text(static_cast<unsigned int>(length) + 1, '\0');
    int copied = GetWindowTextA(m_data->handle, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<unsigned int>(copied) : 0);
    return text;
}

string IWindow::getTrimmedText() {
    string text = getText();
    // Only spaces and tabs are trimmed. For "  a b\t": first 2, last 4, substr(2, 3) gives "a b".
    unsigned int first = text.find_first_not_of(" \t", 0, 2);
    if (first == string::npos)
        return string();
    unsigned int last = text.find_last_not_of(" \t", string::npos, 2);
    return text.substr(first, last - first + 1);
}

void IWindow::setText(string const& text) {
    if (isLightweight() || !isRealized()) {
        // Guards the case of a caller passing the stored text itself.
        if (&text != &m_data->text)
            m_data->text = text;
        return;
    }
    SetWindowTextA(m_data->handle, text.c_str());
}

// --- destruction ---

void IWindow::destroy() {
    if (isLightweight()) {
        // A lightweight window has no HWND of its own, so its teardown runs directly rather than
        // through WM_DESTROY.
        destroyLightweight();
        return;
    }
    // For a native window, DestroyWindow sends WM_DESTROY, which reaches onDestroy through
    // windowProc; an unrealised window does nothing.
    if (m_data->handle && !DestroyWindow(m_data->handle))
        logStream << "DestroyWindow failed " << static_cast<unsigned int>(GetLastError()) << endl;
}

void IWindow::destroyLightweight() {
    // Once the flag is set, after the destroy notice, a second call returns at once.
    if (m_data->flags & FlagDestroying)
        return;
    // Keeps the object alive to the end, since removeFromParent and the self release below may
    // drop the other references.
    Reference<IWindow> self(this);
    {
        // Listeners get the same WM_DESTROY event as for a native window. The block drops the
        // event before teardown starts.
        Reference<IBase> event(createWindowEvent(this, WM_DESTROY, 0));
        getWindowNotifier()->notify(this, WM_DESTROY, 0, event);
        getWindowNotifier()->removeWindow(this);
    }
    setFlag(FlagDestroying, true);
    // Children go first. The destroyed hook runs while the borrowed handle is still set; the
    // handle is cleared only after the parent is left.
    destroyChildren();
    releaseCaptureAndFocus(this);
    destroyed();
    removeFromParent();
    m_data->handle = nullptr;
    // Drops the reference taken by createLightweight; the local self reference keeps this alive
    // through it.
    if (m_data->flags & FlagHoldsSelf) {
        setFlag(FlagHoldsSelf, false);
        release();
    }
}

void IWindow::destroyChildren() {
    vector<IWindow*>* children = m_data->children;
    if (!children)
        return;
    // Detached before any child is destroyed, as in the destructor.
    m_data->children = nullptr;
    for (unsigned int i = 0; i < children->size(); ++i) {
        IWindow* child = (*children)[i];
        // Only lightweight children are destroyed here; native children are destroyed by the
        // system together with their parent HWND.
        if (child && child->isLightweight())
            child->destroy();
    }
    // References are dropped only after every destroy, so no child is freed while its siblings are
    // still being torn down.
    for (unsigned int i = 0; i < children->size(); ++i) {
        if ((*children)[i])
            (*children)[i]->release();
    }
    delete children;
}

void IWindow::addDestroyListener(EventListener* listener) {
    // Keyed by this window's address and WM_DESTROY; both onDestroy and destroyLightweight notify
    // these listeners.
    getWindowNotifier()->addListener(this, listener, WM_DESTROY, 0);
}

void IWindow::removeDestroyListener(EventListener* listener) {
    getWindowNotifier()->removeListener(this, listener, WM_DESTROY, 0);
}

bool IWindow::onDestroy(WParam wParam, LParam lParam, LParam* result) {
    {
        // Listeners hear first, while the window and its children are still whole; the previous
        // procedure then sees WM_DESTROY.
        Reference<IBase> event(createWindowEvent(this, WM_DESTROY, 0));
        getWindowNotifier()->notify(this, WM_DESTROY, 0, event);
        getWindowNotifier()->removeWindow(this);
    }
    *result = CallWindowProcA(reinterpret_cast<WNDPROC>(m_data->prevProc), m_data->handle,
                              WM_DESTROY, wParam, lParam);
    // The rest mirrors destroyLightweight, except that focus and capture go before the children
    // are destroyed.
    setFlag(FlagDestroying, true);
    releaseCaptureAndFocus(this);
    destroyChildren();
    destroyed();
    // Removes the property and restores a subclassed control's procedure, so the WM_NCDESTROY that
    // follows no longer finds this window.
    detach();
    removeFromParent();
    if (m_data->flags & FlagHoldsSelf) {
        setFlag(FlagHoldsSelf, false);
        release(); // may delete this window
    }
    return true;
}

// --- the window procedure ---

LParam UIK_CALLBACK IWindow::windowProc(HWND__* hwnd, unsigned int msg, WParam wParam,
                                        LParam lParam) {
    IWindow* window;
    // Messages before WM_NCCREATE (such as WM_GETMINMAXINFO for a top-level window) find no
    // property and go to DefWindowProcA.
    if (msg == WM_NCCREATE) {
        CREATESTRUCTA* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        window = static_cast<IWindow*>(cs->lpCreateParams);
        // A window of these classes made without an IWindow as its parameter gets plain default
        // handling.
        if (!window)
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        window->attachTo(hwnd, true);
    } else {
        if (msg == WM_NCDESTROY)
            forgetFoundWindow();
        window = findWindow(hwnd);
        if (!window)
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // Held for the dispatch: a handler may destroy its own window, and with
    // it the last reference, and return into code that still uses it. A
    // window still being made has no owner yet (count 0): holding it would
    // free it on release.
    Reference<IWindow> hold(window->refCount() > 0 ? window : nullptr);
    LParam result = 0;
    if (msg == WM_MOUSEMOVE)
        window->updateCursor(wParam, lParam);
    if (!window->onMsg(msg, wParam, lParam, &result))
        window->processDefaultMsg(msg, wParam, lParam, &result);
    return result;
}

bool IWindow::processDefaultMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result) {
    // Taken before any handler runs, so the final CallWindowProcA goes to the HWND and procedure
    // this message arrived for.
    WNDPROC prev = reinterpret_cast<WNDPROC>(m_data->prevProc);
    HWND hwnd = m_data->handle;
    bool handled = false;
    switch (msg) {
    case WM_DESTROY:
        // onDestroy may have freed the window, so nothing after it touches members.
        onDestroy(wParam, lParam, result); // this window may be gone now
        return true;
    case WM_ACTIVATE:
        // When the top window is deactivated (e.g. the user switches away), the toolkit focus is
        // dropped with a notice; the message still reaches the previous procedure.
        if (wParam == WA_INACTIVE && focusWindow) {
            IWindow* old = focusWindow;
            old->onFocusLost();
            focusWindow = nullptr;
        }
        break;
    case WM_SETFOCUS:
        onSetFocus(wParam, lParam, result);
        break;
    case WM_KILLFOCUS:
        handled = onKillFocus(wParam, lParam, result);
        break;
    case WM_PAINT:
        handled = onPaint(wParam, lParam, result);
        break;
    case WM_ERASEBKGND:
        // Answering 1 tells the system the background is erased, so the window's own painting
        // covers it.
        if (m_data->flags & FlagPaintsItself) {
            *result = 1;
            handled = true;
        }
        break;
    case WM_SYSCOLORCHANGE:
        onSysColorChange(wParam, lParam, result);
        break;
    case WM_SETCURSOR:
        // Only the client area is answered: borders and caption go on to the default procedure for
        // its sizing cursors.
        if (LOWORD(lParam) == HTCLIENT) {
            *result = 1;
            handled = true;
        }
        break;
    case WM_GETMINMAXINFO:
        onGetMinMaxInfo(wParam, lParam, result);
        break;
    case WM_WINDOWPOSCHANGED:
        onWindowPosChanged(wParam, lParam, result);
        break;
    case WM_NOTIFY:
        handled = onNotify(wParam, lParam, result);
        break;
    case WM_NCDESTROY:
        // Cleared before the release, since the destructor asserts that a native window has no
        // handle.
        m_data->handle = nullptr;
        if (m_data->flags & FlagHoldsSelf) {
            setFlag(FlagHoldsSelf, false);
            release();
        }
        return true;
    case WM_GETDLGCODE:
        // The HWND answers with the dialog code of its focused lightweight child, so that child's
        // tab stop decides how dialog navigation treats it.
        if (focusWindow && focusWindow->isLightweight() && focusWindow->m_data->handle == hwnd) {
            *result = focusWindow->getDialogCode(reinterpret_cast<tagMSG*>(lParam));
            handled = true;
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        // Keys reach the focused window only when it lives on this HWND; a key it does not take
        // goes on to the previous procedure.
        if (focusWindow && focusWindow->m_data->handle == hwnd) {
            int lp = static_cast<int>(lParam);
            // WM_SYSKEYDOWN goes to onKeyDown as well; WM_CHAR passes only the low byte.
            bool taken = msg == WM_KEYUP ? focusWindow->onKeyUp(static_cast<int>(wParam), lp)
                         : msg == WM_CHAR
                             ? focusWindow->onChar(static_cast<char>(wParam & 0xFF), lp)
                             : focusWindow->onKeyDown(static_cast<int>(wParam), lp);
            if (taken) {
                *result = 0;
                handled = true;
            }
        }
        break;
    case WM_COMMAND:
        handled = onCommand(wParam, lParam, result);
        break;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        *result = CallWindowProcA(prev, hwnd, msg, wParam, lParam);
        onCtlColor(wParam, lParam, result);
        return true;
    case WM_MOUSEMOVE:
        handled = processMouseMsg(static_cast<int>(wParam), pointOf(lParam), &IWindow::onMouseMove);
        break;
    case WM_LBUTTONDOWN:
        handled =
            processMouseMsg(static_cast<int>(wParam), pointOf(lParam), &IWindow::onLButtonDown);
        break;
    case WM_LBUTTONUP:
        handled = processMouseMsg(static_cast<int>(wParam), pointOf(lParam), &IWindow::onLButtonUp);
        break;
    case WM_LBUTTONDBLCLK:
        handled =
            processMouseMsg(static_cast<int>(wParam), pointOf(lParam), &IWindow::onLButtonDblClick);
        break;
    case WM_RBUTTONDOWN:
        handled =
            processMouseMsg(static_cast<int>(wParam), pointOf(lParam), &IWindow::onRButtonDown);
        break;
    case WM_RBUTTONUP:
        handled = processMouseMsg(static_cast<int>(wParam), pointOf(lParam), &IWindow::onRButtonUp);
        break;
    case WM_MOUSEWHEEL:
        // The wheel point arrives in screen coordinates and is converted to client ones; the high
        // word read as short gives the signed delta, e.g. 0xFF88 is -120.
        handled = processMouseWheel(LOWORD(wParam), fromScreen(pointOf(lParam)),
                                    static_cast<short>(HIWORD(wParam)));
        break;
    case WM_DPICHANGED:
        onDpiChanged(wParam, lParam, result);
        break;
    default:
        break;
    }
    if (handled) {
        // Handled mouse messages answer 0; other handled messages keep the result their handler
        // set.
        if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSEWHEEL)
            *result = 0;
        return true;
    }
    *result = CallWindowProcA(prev, hwnd, msg, wParam, lParam);
    return true;
}
