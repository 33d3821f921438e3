// The MDI workspace window: its stacking order and active pane, the painted
// background, layout and DPI rescale of the panes, and the loop filter that
// closes and cycles panes by key and hands a pane the mouse over its border.
#include <windows.h>

#include "uik/app.h"
#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/mdi.h"
#include "uik/mdi_geometry.h"

namespace {

class MDIWorkspace;
// Points at the most recently constructed workspace; the key filter reaches a workspace only
// through it, and a destructor clears it only while it still points at that instance.
MDIWorkspace* g_workspace = nullptr;

// Yields null for a null window or for one that does not answer to the pane interface id.
IMDIPane* asPane(IWindow* window) {
    return window ? static_cast<IMDIPane*>(window->cast(IMDIPane::ID)) : nullptr;
}

class MDIWorkspace : public IMDIWorkspace {
public:
    MDIWorkspace() : m_active(nullptr) { g_workspace = this; }

    ~MDIWorkspace() override {
        if (g_workspace == this)
            g_workspace = nullptr;
        // Each listed pane holds one reference from add, so each is erased and then released.
        while (m_panes.size() > 0) {
            IWindow* pane = m_panes.front();
            m_panes.erase(pane);
            pane->release();
        }
    }

    void realize(IWindow* parent) override {
        createCanvas(parent, static_cast<int>(WS_CHILD | WS_CLIPCHILDREN), 0, true, nullptr);
    }

    void onFocus() override {
        if (m_active)
            m_active->requestFocus();
    }

    void* cast(unsigned int id) override {
        if (id == IMDIWorkspace::ID || id == IWindow::ID)
            return static_cast<IMDIWorkspace*>(this);
        return nullptr;
    }

    bool onMsg(unsigned int msg, WParam, LParam, LParam* result) override {
        if (msg != WM_PAINT)
            return false;
        paintBackground();
        *result = 0;
        return true;
    }

    // Only panes enter the stack and gain the reference the stack keeps; any window, pane or not,
    // is still added as a child through the base class.
    void add(IWindow* window) override {
        if (asPane(window)) {
            window->addRef();
            m_panes.push(window);
        }
        IWindow::add(window);
    }

    // Each pane places itself within the workspace's client area; asPane cannot fail here because
    // only panes are ever pushed.
    void layout() override {
        Rect area = getClientAreaBounds();
        for (unsigned int i = 0; i < m_panes.size(); ++i)
            asPane(m_panes.at(i))->placeInArea(area);
    }

    // A size of -1 means no hint, so it becomes 600 by 450; either side is then raised to at least
    // 300 by 160, so (-1, 100) gives (600, 160).
    Point computeSize(int width, int height) override {
        if (width == -1)
            width = 600;
        if (height == -1)
            height = 450;
        return Point(width > 300 ? width : 300, height > 160 ? height : 160);
    }

    // The workspace takes the new DPI first; each pane then rescales itself and is moved to its
    // 96-DPI bounds scaled to the new DPI.
    void doDpiChange() override {
        dpiChanged();
        for (unsigned int i = 0; i < m_panes.size(); ++i) {
            IWindow* pane = m_panes.at(i);
            pane->doDpiChange();
            pane->setBounds(nullptr, dpiScale(asPane(pane)->getBounds96()), 0);
        }
    }

    void activatePane(IWindow* pane) override {
        // Climbs from the focused window to its top window, so focus already inside the pane, on
        // one of its children, is left where it is.
        IWindow* top = IWindow::getFocusWindow();
        while (top && !top->isTopWindow())
            top = top->getParent();
        if (top != pane)
            pane->requestFocus();
        bringToFront(pane);
    }

    // Stack order and caption repaint change only for a listed pane, while any window with a
    // handle is raised in the Z-order; both the old and the new active caption are invalidated so
    // the highlight moves.
    void bringToFront(IWindow* pane) override {
        if (m_panes.contains(pane)) {
            m_panes.moveToFront(pane);
            IWindow* old = m_active;
            m_active = m_panes.front();
            if (old)
                asPane(old)->invalidateCaption();
            asPane(m_active)->invalidateCaption();
        }
        if (pane && pane->getHandle())
            SetWindowPos(pane->getHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    }

    void removePane(IWindow* pane) override {
        if (!m_panes.contains(pane))
            return;
        // The active pointer is cleared and another pane activated while this pane is still listed
        // and referenced; the release comes only after the erase.
        if (pane == m_active) {
            m_active = nullptr;
            if (IWindow* next = m_panes.firstOtherThan(pane))
                activatePane(next);
        }
        m_panes.erase(pane);
        pane->release();
    }

    // With A, B, C and A in front, forward gives B, C, A and activates B; backward activates C,
    // which bringToFront moves to the front, giving C, A, B.
    void cyclePanes(bool forward) override {
        if (m_panes.size() < 2)
            return;
        if (forward) {
            m_panes.sendFrontToBack();
            activatePane(m_panes.front());
        } else {
            activatePane(m_panes.back());
        }
    }

    void closeActivePane() override {
        if (m_active)
            m_active->destroy();
    }

    IWindow* getActivePane() override { return m_active; }
    unsigned int getPaneCount() override { return m_panes.size(); }
    // An index past the end yields null.
    IWindow* getPane(unsigned int index) override {
        return index < m_panes.size() ? m_panes.at(index) : nullptr;
    }

private:
    // The edges use two shades of the button-shadow colour, darker top-left and lighter
    // bottom-right, and the area one pixel inside them is filled with that colour.
    void paintBackground() {
        Reference<IDC> dc(createPaintDC(this));
        if (!dc)
            return;
        Rect client = getClientAreaBounds();
        SysColor shadow(COLOR_BTNSHADOW);
        dc->selectPen(Reference<IPen>(createPen(shadow.brightness(70))));
        dc->drawTopLeftEdges(client);
        dc->selectPen(Reference<IPen>(createPen(shadow.brightness(130))));
        dc->drawBottomRightEdges(client);
        Rect inner = client;
        inner.narrow(Insets(1, 1, 1, 1));
        dc->fillRect(inner, Reference<IBrush>(createSolidBrush(shadow)));
    }

    // One reference per listed pane.
    MDIStack m_panes;
    // The front pane of the stack, or null before any pane is brought forward and after the active
    // one is removed.
    IWindow* m_active;
};

bool keyDown(int vk) {
    // The high bit of the state, which makes the value negative, is set while the key is down.
    return GetKeyState(vk) < 0;
}

// A mouse move over a pane's border: the pane takes the mouse.
bool catchBorder(MSG* msg) {
    // Nothing is taken while some window already holds the capture.
    if (GetCapture())
        return false;
    IWindow* window = IWindow::findWindow(msg->hwnd);
    IWindow* top = window ? window->getTopParent() : nullptr;
    IMDIPane* pane = asPane(top);
    if (!pane)
        return false;
    // The coordinates in lParam are relative to the window under the cursor, possibly a child, so
    // they pass through screen space into the top pane's own space.
    Point screen = window->toScreen(Point(static_cast<long>(msg->lParam)));
    Point p = top->fromScreen(screen);
    Point direction = pane->hitTestBorder(p);
    if (direction.x == 0 && direction.y == 0)
        return false;
    top->captureCursor();
    return true;
}

bool workspaceKey(MSG* msg) {
    // Nothing is handled while Alt is down, so Alt+F4 and similar chords reach the system; Shift
    // reverses the cycling direction.
    if (!g_workspace || keyDown(VK_MENU))
        return false;
    bool forward = !keyDown(VK_SHIFT);
    switch (msg->wParam) {
    case VK_F4:
        g_workspace->closeActivePane();
        return true;
    case VK_TAB:
        // Tab cycles only with Ctrl held; F6 cycles and F4 closes with or without Ctrl.
        if (!keyDown(VK_CONTROL))
            return false;
        g_workspace->cyclePanes(forward);
        return true;
    case VK_F6:
        g_workspace->cyclePanes(forward);
        return true;
    default:
        return false;
    }
}

} // namespace

IMDIWorkspace* createMDIWorkspace() {
    // The filter is installed before the workspace exists; until then it finds no workspace for
    // keys and leaves them alone.
    setMessageFilter(MDIFilter, processMDIMessage);
    return new MDIWorkspace();
}

IMDIWorkspace* getMDIWorkspace() {
    return g_workspace;
}

// True swallows the message; every other message passes through.
bool processMDIMessage(tagMSG* msg) {
    if (msg->message == WM_MOUSEMOVE)
        return catchBorder(msg);
    if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN)
        return workspaceKey(msg);
    return false;
}
