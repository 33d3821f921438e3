// The window tree: children and their order, the shown state down the tree,
// relayout from the top, bounds (direct or batched), coordinates, and the
// placement of top windows on a monitor.
#include "uik/window_private.h"

#include "base/stream.h"
#include "uik/invariant.h"
#include "uik/placement.h"

using namespace uik_detail;

namespace {

// Batches setBounds calls on native windows through DeferWindowPos. Pending moves are applied
// together when end() runs, either from flush or from the destructor. The 10 is only an initial
// capacity.
class BoundsContext : public IBoundsContext {
public:
    BoundsContext() : m_defer(BeginDeferWindowPos(10)) {
        if (!m_defer)
            logStream << "ERROR: BeginDeferWindowPos failed err="
                      << static_cast<unsigned int>(GetLastError()) << endl;
    }
    ~BoundsContext() override { end(); }

    void* getDeferHandle() override { return m_defer; }
    // setBounds stores here the handle that DeferWindowPos returns, which may differ from the one
    // passed in. A null handle makes later setBounds calls use SetWindowPos directly.
    void setDeferHandle(void* defer) override { m_defer = defer; }
    void flush() override {
        end();
        // Pending moves are applied, then a new batch starts for the calls that follow.
        m_defer = BeginDeferWindowPos(10);
    }

private:
    void end() {
        if (m_defer && !EndDeferWindowPos(m_defer))
            logStream << "ERROR: EndDeferWindowPos failed err="
                      << static_cast<unsigned int>(GetLastError()) << endl;
        m_defer = nullptr;
    }

    HDWP m_defer;
};

bool isNativeRealized(IWindow* w) {
    return w->isRealized() && !w->isLightweight();
}

Rect toRect(RECT const& rc) {
    return Rect(rc.left, rc.top, rc.right, rc.bottom);
}

Rect workAreaNear(Rect const& r) {
    RECT rc = {r.left, r.top, r.right, r.bottom};
    HMONITOR monitor = MonitorFromRect(&rc, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info;
    info.cbSize = sizeof(info);
    // Without a monitor or its info, the system work area is used instead.
    if (!monitor || !GetMonitorInfoA(monitor, &info)) {
        RECT work;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        return toRect(work);
    }
    return toRect(info.rcWork);
}

} // namespace

IBoundsContext* createBoundsContext() {
    return new BoundsContext;
}

// --- tree ---

void IWindow::addBefore(IWindow* child, IWindow* before) {
    if (child->m_data->parent) {
        logStream << "ERROR: adding window to more than one parent" << endl;
        toolkitAssert("uik/window", 654);
    }
    // Top windows keep index 0. They are never stored in the children array and get no reference
    // from the parent.
    child->m_data->zIndex = 0;
    child->m_data->parent = this;
    if (!child->isTopWindow()) {
        child->addRef();
        if (!m_data->children)
            m_data->children = new vector<IWindow*>;
        vector<IWindow*>& children = *m_data->children;
        // The child is appended by default, or takes the slot of `before` when that index lies
        // inside the array. Example: [a,b,c] with before b puts the child at 1, and compaction
        // renumbers b to 2 and c to 3.
        unsigned int slot = children.size();
        if (before && before->m_data->zIndex < slot)
            slot = before->m_data->zIndex;
        child->m_data->zIndex = slot;
        children.insert(children.begin() + slot, child);
        if (before)
            compactChildren();
        else
            // Later slots moved up by one.
            for (unsigned int i = slot + 1; i < children.size(); ++i)
                if (children[i])
                    children[i]->m_data->zIndex = i;
    }
    // Children added to a realized parent are created at once.
    if (isRealized())
        child->create(this);
    // A native parent with a lightweight child must draw it itself, so onPaint takes over its
    // WM_PAINT.
    if (child->isLightweight()) {
        setFlag(FlagHasLightweightChildren, true);
        if (!isLightweight())
            setFlag(FlagPaintsItself, true);
    }
}

void IWindow::remove(IWindow* child) {
    vector<IWindow*>* children = m_data->children;
    if (!children || !child)
        return;
    unsigned int z = child->m_data->zIndex;
    if (z >= children->size() || (*children)[z] != child)
        return;
    (*children)[z] = nullptr;
    child->release();
    // The child's release may have changed the array.
    children = m_data->children;
    // Compaction runs only when the slot just before the removed one is occupied; otherwise the
    // empty slot stays until a later compaction.
    if (children && z > 0 && z - 1 < children->size() && (*children)[z - 1])
        compactChildren();
}

// Keeps the order, drops null slots and renumbers each zIndex. Example: [a,null,b] becomes [a,b],
// with b's index becoming 1.
void IWindow::compactChildren() {
    vector<IWindow*>* children = m_data->children;
    if (!children)
        return;
    unsigned int out = 0;
    for (unsigned int i = 0; i < children->size(); ++i) {
        IWindow* c = (*children)[i];
        if (!c)
            continue;
        c->m_data->zIndex = out;
        (*children)[out++] = c;
    }
    children->resize(out);
}

IWindow* IWindow::getChild(IWindow* after) {
    vector<IWindow*>* children = m_data->children;
    if (!children)
        return nullptr;
    // Iteration resumes after the `after` child's zIndex and skips empty slots, so that child must
    // still hold its current index.
    for (unsigned int i = after ? after->m_data->zIndex + 1 : 0; i < children->size(); ++i) {
        if ((*children)[i])
            return (*children)[i];
    }
    return nullptr;
}

IWindow* IWindow::getLastChild() {
    vector<IWindow*>* children = m_data->children;
    for (unsigned int i = children ? children->size() : 0; i > 0; --i) {
        if ((*children)[i - 1])
            return (*children)[i - 1];
    }
    return nullptr;
}

unsigned int IWindow::getChildrenCount() {
    unsigned int count = 0;
    for (IWindow* c = getChild(nullptr); c; c = getChild(c))
        ++count;
    return count;
}

void IWindow::getVisibleChildren(vector<IWindow*>& out) {
    for (IWindow* c = getChild(nullptr); c; c = getChild(c)) {
        if (c->isShown() && c->isEnabled()) {
            out.push_back(c);
            // Depth first, parent before children; a hidden or disabled child hides its whole
            // subtree from the list.
            c->getVisibleChildren(out);
        }
    }
}

bool IWindow::setZOrder(unsigned int z) {
    IWindow* parent = m_data->parent;
    if (!parent || !parent->m_data->children)
        return false;
    vector<IWindow*>& siblings = *parent->m_data->children;
    unsigned int own = m_data->zIndex;
    if (own >= siblings.size() || siblings[own] != this)
        return false;
    // z counts positions while the old slot is still present. Example: in [a,b,c], moving a to 2
    // gives [null,b,a,c], which compacts to [b,a,c].
    siblings[own] = nullptr;
    unsigned int slot = z < siblings.size() ? z : siblings.size();
    // A z past the end appends.
    siblings.insert(siblings.begin() + slot, this);
    parent->compactChildren();
    return true;
}

IWindow* IWindow::getTopParent() {
    for (IWindow* w = this; w; w = w->m_data->parent) {
        if (w->isTopWindow())
            return w;
    }
    return nullptr;
}

void IWindow::activateTopParent() {
    if (IWindow* top = getTopParent())
        top->activate();
}

// --- layout ---

void IWindow::relayout() {
    IWindow* w = this;
    // The climb stops at a top window or at a window with no parent, and that window lays out the
    // whole tree.
    while (w->m_data->parent && !w->isTopWindow())
        w = w->m_data->parent;
    w->doRelayout();
}

void IWindow::setAutoExpand(bool autoExpand) {
    setFlag(FlagAutoExpand, autoExpand);
}

void IWindow::blockAutoExpand(bool block) {
    // A counter: each block subtracts one and each unblock adds one. Expansion needs it to be 0 or
    // more, so one block from 0 disables expansion until the matching unblock.
    m_data->autoExpandBlock = static_cast<short>(m_data->autoExpandBlock + (block ? -1 : 1));
}

void IWindow::doRelayout() {
    bool expand = (m_data->flags & FlagAutoExpand) && m_data->autoExpandBlock >= 0;
    // With auto expand the preferred size is asked of computeSize(-1,-1); otherwise the minimum
    // from computeSize(0,0).
    Point wanted = expand ? computeSize(-1, -1) : computeSize(0, 0);
    Point limit = computeSize(MaximumWindowSize, MaximumWindowSize);
    Rect current = getBounds();
    Point size = relayoutSize(Point(current.width(), current.height()), wanted, limit);
    Rect rect(Point(current.left, current.top), size);
    if (m_data->parent)
        fitWindowInTheRect(rect, computeSize(0, 0), m_data->parent->getClientAreaBounds());
    setBounds(nullptr, rect, 0);
    invalidate(false);

    IWindow* capture = captureWindow;
    if (!capture)
        return;
    // Tell the window under the pointer that the layout moved beneath it.
    int keys = (GetKeyState(VK_LBUTTON) < 0 ? MK_LBUTTON : 0) |
               (GetKeyState(VK_RBUTTON) < 0 ? MK_RBUTTON : 0);
    DWORD pos = GetMessagePos();
    // The casts to short keep negative coordinates, such as those on monitors left of or above the
    // primary one.
    Point screen(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
    Reference<IWindow> held(capture);
    capture->onMouseMove(keys, capture->isRealized() ? capture->fromScreen(screen) : screen);
    // If the handler gave up the capture, the move is dispatched again through normal hit testing.
    if (captureWindow != capture && isRealized())
        processMouseMsg(keys, fromScreen(screen), &IWindow::onMouseMove);
}

// --- bounds ---

bool IWindow::setBounds(IBoundsContext* context, Rect const& r, int flags) {
    if (isLightweight() || !isRealized()) {
        // Lightweight or unrealized windows only store the rectangle; both the old and new areas
        // are invalidated so the host repaints each.
        if (r == m_data->bounds) {
            layout();
            return true;
        }
        invalidate(false);
        m_data->bounds = r;
        invalidate(false);
        layout();
        return true;
    }
    Rect old = getBounds();
    // onWindowPosChanged lays out only on a size change, so a pure move lays out here instead.
    if (old.width() == r.width() && old.height() == r.height())
        layout();
    // Show and hide flags are removed so that visibility stays with setVisible.
    UINT f = static_cast<UINT>(flags) & ~(SWP_SHOWWINDOW | SWP_HIDEWINDOW);
    HDWP defer = context ? static_cast<HDWP>(context->getDeferHandle()) : nullptr;
    if (!defer)
        return SetWindowPos(m_data->handle, nullptr, r.left, r.top, r.width(), r.height(),
                            f | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS) != 0;
    HDWP next = DeferWindowPos(defer, m_data->handle, nullptr, r.left, r.top, r.width(), r.height(),
                               f | SWP_NOZORDER | SWP_NOCOPYBITS);
    if (!next)
        logStream << "ERROR: DeferWindowPos failed" << endl;
    // Stored even when null; the context then holds no batch, and later calls fall back to
    // SetWindowPos.
    context->setDeferHandle(next);
    return next != nullptr;
}

// Native child bounds are in the parent's client coordinates and top windows' bounds in screen
// coordinates. Example: window rectangle at (500,300) with the parent's client origin at screen
// (400,200) gives a left and top of (100,100).
Rect IWindow::getBounds() {
    if (isLightweight() || !isRealized())
        return m_data->bounds;
    RECT rc;
    if (!GetWindowRect(m_data->handle, &rc))
        return m_data->bounds;
    if (m_data->parent) {
        HWND parent = GetParent(m_data->handle);
        if (parent) {
            POINT origin = {rc.left, rc.top};
            ScreenToClient(parent, &origin);
            return Rect(Point(origin.x, origin.y), Point(rc.right - rc.left, rc.bottom - rc.top));
        }
    }
    return toRect(rc);
}

Rect IWindow::getClientAreaBounds() {
    if (isLightweight() || !isRealized())
        return m_data->bounds;
    RECT rc;
    // A native window's client rectangle starts at (0,0); a failed query gives an empty Rect.
    if (!GetClientRect(m_data->handle, &rc))
        return Rect();
    return toRect(rc);
}

Point IWindow::clientAreaToFrame(Point const& size) {
    if (isLightweight() || !isRealized())
        return size;
    // Both the requested size and the result are clamped to the range 0 to MaximumWindowSize.
    auto clamp = [](int v) { return v < 0 ? 0 : v > MaximumWindowSize ? +MaximumWindowSize : v; };
    RECT rc = {0, 0, clamp(size.x), clamp(size.y)};
    AdjustWindowRectEx(&rc, static_cast<DWORD>(getStyle()), GetMenu(m_data->handle) != nullptr,
                       static_cast<DWORD>(getExStyle()));
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    return Point(w > MaximumWindowSize ? +MaximumWindowSize : w,
                 h > MaximumWindowSize ? +MaximumWindowSize : h);
}

Point IWindow::frameToClientArea(Point const& size) {
    if (isLightweight())
        return size;
    // The frame's size comes from a client area of zero. Example: a frame of 16 by 39 with size
    // 800 by 600 gives 784 by 561, and negative results become 0.
    Point frame = clientAreaToFrame(Point(0, 0));
    int w = size.x - frame.x, h = size.y - frame.y;
    return Point(w < 0 ? 0 : w, h < 0 ? 0 : h);
}

Point IWindow::toScreen(Point const& pt) {
    POINT p = {pt.x, pt.y};
    // Without a handle the point is returned unchanged.
    if (m_data->handle)
        ClientToScreen(m_data->handle, &p);
    return Point(p.x, p.y);
}

Point IWindow::fromScreen(Point const& pt) {
    POINT p = {pt.x, pt.y};
    if (m_data->handle)
        ScreenToClient(m_data->handle, &p);
    return Point(p.x, p.y);
}

HWND__* windowFromPoint(Point const& screenPt) {
    POINT p = {screenPt.x, screenPt.y};
    return WindowFromPoint(p);
}

// --- placement of top windows ---

bool IWindow::getWindowPlacement(void* placement) {
    if (!isNativeRealized(this))
        return false;
    return GetWindowPlacement(m_data->handle, static_cast<WINDOWPLACEMENT*>(placement)) != 0;
}

bool IWindow::setWindowPlacement(void* placement) {
    if (!isNativeRealized(this))
        return false;
    WINDOWPLACEMENT* wp = static_cast<WINDOWPLACEMENT*>(placement);
    // When showing, the flags and children are updated before SetWindowPlacement, and
    // SW_SHOWNORMAL also applies the normal rectangle through setBounds. When hiding, they are
    // updated after the call.
    if (!isShown() && wp->showCmd != SW_HIDE) {
        setFlag(FlagVisible | FlagShown, true);
        for (IWindow* c = getChild(nullptr); c; c = getChild(c))
            c->parentVisibilityChanged(true);
        if (wp->showCmd == SW_SHOWNORMAL)
            setBounds(nullptr, toRect(wp->rcNormalPosition), 0);
    }
    bool ok = SetWindowPlacement(m_data->handle, wp) != 0;
    if (isShown() && wp->showCmd == SW_HIDE) {
        setFlag(FlagVisible | FlagShown, false);
        for (IWindow* c = getChild(nullptr); c; c = getChild(c))
            c->parentVisibilityChanged(false);
    }
    return ok;
}

void fitWindowInMonitor(Rect& r, Point const& minSize) {
    fitWindowInTheRect(r, minSize, workAreaNear(r));
}

void centerWindow(IWindow* window, int width, int height, IWindow* reference) {
    // Without a visible reference, an empty rectangle is used, so centering happens on the work
    // area nearest it.
    Rect ref = reference && reference->isVisible() ? reference->getBounds() : Rect();
    window->setBounds(nullptr, centeredRect(ref, workAreaNear(ref), width, height), 0);
}

// --- visibility ---

bool IWindow::setVisible(bool visible) {
    if (isVisible() == visible)
        return true;
    setFlag(FlagVisible, visible);
    IWindow* parent = m_data->parent;
    // A top window or one without a parent counts its parent as shown.
    parentVisibilityChanged(!parent || isTopWindow() ? true : parent->isShown());
    return true;
}

void IWindow::parentVisibilityChanged(bool parentShown) {
    bool shown = isVisible() && parentShown;
    if (shown == isShown())
        return;
    setFlag(FlagShown, shown);
    bool native = isNativeRealized(this);
    // A native window hides before its children change and shows only after they are laid out, so
    // it never appears half updated.
    if (!shown && native)
        ShowWindow(m_data->handle, SW_HIDE);
    for (IWindow* c = getChild(nullptr); c; c = getChild(c))
        c->parentVisibilityChanged(shown);
    if (shown)
        layout();
    if (shown && native)
        ShowWindow(m_data->handle, SW_SHOWNA);
    // A lightweight window repaints its area inside the host in both directions.
    if (isLightweight() && isRealized()) {
        RECT rc = {m_data->bounds.left, m_data->bounds.top, m_data->bounds.right,
                   m_data->bounds.bottom};
        InvalidateRect(m_data->handle, &rc, FALSE);
    }
    showingWindow(shown);
    // A window that stops being shown gives up the focus.
    if (!shown)
        dropFocus(this);
}

bool IWindow::onWindowPosChanged(WParam, LParam, LParam*) {
    RECT rc;
    if (!m_data->handle || !GetWindowRect(m_data->handle, &rc))
        return false;
    Rect old = m_data->bounds;
    // The cached bounds come from GetWindowRect, in screen coordinates; layout runs only when the
    // size changed.
    m_data->bounds = toRect(rc);
    if (old.width() != m_data->bounds.width() || old.height() != m_data->bounds.height())
        layout();
    return false;
}

bool IWindow::onGetMinMaxInfo(WParam, LParam lParam, LParam*) {
    if (!isTopWindow())
        return false;
    MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
    Point least = computeSize(0, 0);
    Point most = computeSize(MaximumWindowSize, MaximumWindowSize);
    // The platform's minimum track size is raised to the window's minimum, then capped at its
    // maximum. Example: platform 120x40, minimum 300x200 and maximum 250x1000 give 250x200.
    LONG x = info->ptMinTrackSize.x > least.x ? info->ptMinTrackSize.x : least.x;
    LONG y = info->ptMinTrackSize.y > least.y ? info->ptMinTrackSize.y : least.y;
    info->ptMinTrackSize.x = x < most.x ? x : most.x;
    info->ptMinTrackSize.y = y < most.y ? y : most.y;
    return false;
}
