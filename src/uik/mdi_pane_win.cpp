// The MDI pane window: a thin 3D frame, a caption with the title, a close and
// a maximise button (bitmaps of the program's resources), and a surrounded
// pane as content. It moves by its caption, resizes by its border, maximises
// inside the workspace and coalesces relayout requests into one per 1 ms
// timer. Its arithmetic lives in mdi_geometry.
#include <windows.h>

#include "base/reference.h"
#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/keynav.h"
#include "uik/mdi.h"
#include "uik/mdi_geometry.h"
#include "uik/placement.h"
#include "uik/timer.h"

namespace {

// Bitmap resources of the caption buttons.
enum {
    CloseBitmap = 331,
    ClosePressedBitmap = 332,
    CloseHotBitmap = 333,
    MaximizeBitmap = 338,
    MaximizeHotBitmap = 339,
    MaximizePressedBitmap = 340,
    RestoreBitmap = 341,
    RestoreHotBitmap = 342,
    RestorePressedBitmap = 343,
};

// Close: hot × 2 + pressed. Maximise: (maximised × 2 + hot) × 2 + pressed.
const int CloseIconIds[4] = {CloseBitmap, ClosePressedBitmap, CloseHotBitmap, ClosePressedBitmap};
// Index (maximised × 2 + hot) × 2 + pressed. Example: maximised and hot but not pressed gives (2 +
// 1) × 2 + 0 = 6, which is RestoreHotBitmap. Every pressed index shows the pressed bitmap, whether
// hot or not, in both tables.
const int MaximizeIconIds[8] = {MaximizeBitmap,        MaximizePressedBitmap, MaximizeHotBitmap,
                                MaximizePressedBitmap, RestoreBitmap,         RestorePressedBitmap,
                                RestoreHotBitmap,      RestorePressedBitmap};

// Process-wide, made on first use and kept until exit.
struct PaneResources {
    // Indexed by MDICursor values: names[i] in resources() is the cursor for enumerator i.
    HCURSOR cursors[6];
    IIcon* closeIcons[4];
    IIcon* maximizeIcons[8];
    // Set before loading, so an icon that fails to load stays null and is not tried again.
    bool iconsLoaded;
};

PaneResources& resources() {
    // The static local runs the lambda once, on the first call. The cursors come from the system
    // because the instance is null. The icons are loaded later, by loadIcons.
    static PaneResources r = [] {
        PaneResources made = {};
        LPCSTR names[6] = {MAKEINTRESOURCEA(32512), MAKEINTRESOURCEA(32646),
                           MAKEINTRESOURCEA(32645), MAKEINTRESOURCEA(32644),
                           MAKEINTRESOURCEA(32642), MAKEINTRESOURCEA(32643)};
        for (int i = 0; i < 6; ++i)
            made.cursors[i] = LoadCursorA(nullptr, names[i]);
        return made;
    }();
    return r;
}

void loadIcons() {
    PaneResources& r = resources();
    if (r.iconsLoaded)
        return;
    r.iconsLoaded = true;
    for (int i = 0; i < 4; ++i) {
        r.closeIcons[i] = loadIconFromBitmap(getInstanceHandle(), CloseIconIds[i], 0);
        // Each loaded icon gets one extra reference that nothing releases, which keeps it for the
        // life of the process.
        if (r.closeIcons[i])
            r.closeIcons[i]->addRef();
    }
    for (int i = 0; i < 8; ++i) {
        r.maximizeIcons[i] = loadIconFromBitmap(getInstanceHandle(), MaximizeIconIds[i], 0);
        if (r.maximizeIcons[i])
            r.maximizeIcons[i]->addRef();
    }
}

// The caption colour of the active pane.
const Color ActiveCaption(0x39, 0x3c, 0xc6);

// The two tags tell the timers apart, since both fire into the one m_timers listener.
void* const CursorTimerTag = reinterpret_cast<void*>(1);
void* const RelayoutTimerTag = reinterpret_cast<void*>(2);
// Stored in m_cursorTimer and m_relayoutTimer when no timer of that kind is pending.
const unsigned int NoTimer = ~0u;

class MDIPane : public IMDIPane {
public:
    MDIPane(string const& title, int hgap, int vgap)
        : m_content(createSurroundedPane(hgap, vgap)), m_captionHeight(0), m_moving(false),
          m_toggleOnRelease(false), m_cursorTimer(NoTimer), m_closePressed(false),
          m_closeHot(false), m_maximizePressed(false), m_maximizeHot(false), m_resizeX(0),
          m_resizeY(0), m_maximized(false), m_relayoutTimer(NoTimer),
          m_timers(createMemberListener(this, &MDIPane::onTimer)) {
        // The surrounded pane is the pane's only child until setCaptionWindow adds another. The
        // pane itself starts hidden.
        setText(title);
        m_content->setVisible(true);
        add(m_content);
        setVisible(false);
    }

    ~MDIPane() override {
        // Pending timers are removed here, so no timer can fire into the listener that m_timers
        // made for this object after it is gone.
        if (m_relayoutTimer != NoTimer)
            removeTimerByID(m_relayoutTimer);
        if (m_cursorTimer != NoTimer)
            removeTimerByID(m_cursorTimer);
    }

    // --- IWindow ---
    void realize(IWindow* parent) override {
        createCanvas(parent, static_cast<int>(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN), 0,
                     true, nullptr);
    }

    void destroyed() override {
        // Only the cursor timer is dropped here. The relayout timer waits for the destructor, and
        // onTimer skips it while the pane is not realized. The workspace then forgets the pane, so
        // its stacking list and active pane move on.
        if (m_cursorTimer != NoTimer) {
            removeTimerByID(m_cursorTimer);
            m_cursorTimer = NoTimer;
        }
        if (IMDIWorkspace* workspace = getWorkspace())
            workspace->removePane(this);
    }

    CursorHandle getCursor(Point const& p) override {
        PaneResources& r = resources();
        // Precedence: a caption move shows the size-all cursor, a pressed close button shows the
        // arrow, a running resize keeps the direction that its press picked, and only otherwise is
        // the current point hit-tested.
        if (m_moving)
            return r.cursors[MDICursorSizeAll];
        if (m_closePressed)
            return r.cursors[MDICursorArrow];
        Point direction(m_resizeX, m_resizeY);
        if (direction.x == 0 && direction.y == 0)
            direction = hitTestBorder(p);
        return r.cursors[mdiCursorFor(direction)];
    }

    void activate() override {
        // The workspace restacks the panes and records the active one, without a focus change.
        if (IMDIWorkspace* workspace = getWorkspace())
            workspace->bringToFront(this);
    }

    void onFocus() override { focusFirstChild(m_content); }

    void doRelayout() override {
        // Requests are coalesced: later calls find the timer pending and add nothing. onTimer
        // clears the id before it relays out.
        if (m_relayoutTimer == NoTimer)
            m_relayoutTimer = addTimer(1, m_timers, RelayoutTimerTag, false);
    }

    void* cast(unsigned int id) override {
        if (id == IWindow::ID)
            return static_cast<IWindow*>(this);
        if (id == ISurroundedPane::ID)
            return static_cast<ISurroundedPane*>(this);
        if (id == IMDIPane::ID)
            return static_cast<IMDIPane*>(this);
        // Any other id goes to the content, so the pane answers for whatever the content answers.
        return m_content->cast(id);
    }

    bool onMsg(unsigned int msg, WParam, LParam lParam, LParam* result) override {
        // The mouse messages pack the client coordinates into lParam. For WM_PAINT the point is
        // built but not used.
        Point p(static_cast<long>(lParam));
        bool handled = false;
        switch (msg) {
        case WM_PAINT:
            paintPane();
            handled = true;
            break;
        case WM_MOUSEMOVE:
            handled = onMove(p);
            break;
        case WM_LBUTTONDOWN:
            handled = onPress(p);
            break;
        case WM_LBUTTONUP:
            handled = onRelease(p);
            break;
        case WM_LBUTTONDBLCLK:
            handled = onDoubleClick(p);
            break;
        default:
            break;
        }
        // The result is set only for handled messages. Unhandled ones are left to the caller's
        // default handling.
        if (handled)
            *result = 0;
        return handled;
    }

    bool isTopWindow() override { return true; }

    void layout() override {
        // Recorded at every layout. Restore bounds whose edges coincide count as unset and take
        // the first layout's bounds.
        m_bounds96 = dpiUnscale(getBounds());
        if (m_restoreBounds.left == m_restoreBounds.right &&
            m_restoreBounds.top == m_restoreBounds.bottom)
            m_restoreBounds = m_bounds96;
        if (m_captionWindow) {
            // The caption window gets its preferred size at (4, 4).
            Point size = m_captionWindow->computeSize(0, 0);
            m_captionWindow->setBounds(nullptr, Rect(Point(4, 4), size), 0);
        }
        m_content->setBounds(nullptr, mdiContentArea(clientSize(), getCaptionHeight()), 0);
    }

    Point computeSize(int width, int height) override {
        int caption = getCaptionHeight();
        Point request = mdiContentRequest(width, height, caption);
        return mdiFrameSize(m_content->computeSize(request.x, request.y), caption);
    }

    // A DPI change clears the cached caption height, so the next getCaptionHeight measures again.
    void dpiChanged() override { m_captionHeight = 0; }

    bool isMaximized() override { return m_maximized; }

    void maximize(bool maximized) override {
        // Setting the same state does nothing. Otherwise the pane is placed again in the
        // workspace's client area, and the maximise button is repainted because its bitmap
        // switches to the restore set.
        if (m_maximized == maximized)
            return;
        m_maximized = maximized;
        if (IMDIWorkspace* workspace = getWorkspace())
            placeInArea(workspace->getClientAreaBounds());
        invalidate(maximizeRect(), false);
    }

    // Restore bounds are kept at 96 DPI and scaled when read.
    Rect getRestoreBounds() override { return dpiScale(m_restoreBounds); }

    void setText(string const& text) override {
        IWindow::setText(text);
        invalidateCaption();
    }

    // --- ISurroundedPane: filled through the content ---
    void setInsets(Insets const& insets) override { m_content->setInsets(insets); }
    void setGaps(int hgap, int vgap) override { m_content->setGaps(hgap, vgap); }
    void setCenter(IWindow* window) override { m_content->setCenter(window); }
    void setTop(IWindow* window) override { m_content->setTop(window); }
    void setBottom(IWindow* window) override { m_content->setBottom(window); }
    void setLeft(IWindow* window) override { m_content->setLeft(window); }
    void setRight(IWindow* window) override { m_content->setRight(window); }

    // --- IMDIPane ---
    void setCaptionWindow(IWindow* window) override {
        add(window);
        m_captionWindow = window;
        // A caption window can raise the caption's height, so the cache is cleared and the layout
        // runs at once.
        m_captionHeight = 0;
        layout();
    }

    void placeInArea(Rect const& area) override {
        if (m_maximized) {
            Rect extended = mdiMaximizedArea(area);
            Point computed = computeSize(extended.width(), extended.height());
            setBounds(nullptr, mdiMaximizedBounds(extended, computed), SWP_DEFERERASE);
            return;
        }
        // Both the restore bounds and the 16-pixel right margin are scaled from 96 DPI. Bounds are
        // set only when they change.
        Rect r = mdiNormalBounds(dpiScale(m_restoreBounds), area, getCaptionHeight(), dpiScale(16));
        if (r != getBounds())
            setBounds(nullptr, r, 0);
    }

    void invalidateCaption() override { invalidate(captionRect(), false); }

    Point hitTestBorder(Point const& p) override {
        // The bands follow the font size: 0.4, 0.6 and 1.2 em.
        MDIBorderBands bands = {emsToPixels(0.4f), emsToPixels(0.6f), emsToPixels(1.2f)};
        return mdiHitTestBorder(clientSize(), captionRect(), closeRect(), p, bands, m_maximized);
    }

    IMDIWorkspace* getWorkspace() override {
        IWindow* parent = getParent();
        // Null when the pane has no parent or the parent does not answer the workspace id.
        return parent ? static_cast<IMDIWorkspace*>(parent->cast(IMDIWorkspace::ID)) : nullptr;
    }

    Rect getBounds96() override { return m_bounds96; }

    int getCaptionHeight() override {
        // A value of 0 means not measured yet. Example: a text height of 13 gives 21, and a
        // caption window 20 tall gives 24, so the caption is 24. Without a DC the text height
        // counts as 0, which gives 8.
        if (m_captionHeight != 0)
            return m_captionHeight;
        Reference<IDC> dc(createWindowDC(this));
        int textHeight = 0;
        if (dc) {
            dc->selectFont(getDefaultGUIFont());
            textHeight = dc->getTextSize(getText()).y;
        }
        int height = textHeight + 8;
        if (m_captionWindow) {
            int windowHeight = m_captionWindow->computeSize(0, 0).y + 4;
            height = height > windowHeight ? height : windowHeight;
        }
        m_captionHeight = height;
        return height;
    }

private:
    Point clientSize() {
        Rect client = getClientAreaBounds();
        return Point(client.width(), client.height());
    }
    Rect captionRect() { return mdiCaptionRect(clientSize(), getCaptionHeight()); }
    // The buttons are 15 pixels square at 96 DPI.
    Rect closeRect() { return mdiCloseButtonRect(captionRect(), dpiScale(15)); }
    Rect maximizeRect() { return mdiMaximizeButtonRect(captionRect(), dpiScale(15)); }
    bool overCaptionWindow(Point const& p) {
        return m_captionWindow && m_captionWindow->getBounds().includes(p);
    }

    void onTimer(IBase* event) {
        void* tag = static_cast<TimerEvent*>(event)->getTag();
        // The cursor timer fires after the double-click time while a caption move is still on, and
        // it sets the size-all cursor directly.
        if (tag == CursorTimerTag) {
            m_cursorTimer = NoTimer;
            SetCursor(resources().cursors[MDICursorSizeAll]);
        } else if (tag == RelayoutTimerTag) {
            m_relayoutTimer = NoTimer;
            // A relayout that fires after the native window is gone, or before it exists, does
            // nothing.
            if (!isRealized())
                return;
            // A maximised pane keeps the bounds it is restored to, and stays
            // over the whole workspace (the default relayout would pull its
            // frame into view).
            IMDIWorkspace* workspace = getWorkspace();
            if (m_maximized && workspace) {
                placeInArea(workspace->getClientAreaBounds());
                invalidate(false);
                return;
            }
            IWindow::doRelayout();
            if (!m_maximized)
                m_restoreBounds = dpiUnscale(getBounds());
        }
    }

    bool onPress(Point const& p) {
        // Any press activates the pane first, even one that is then left unhandled.
        IMDIWorkspace* workspace = getWorkspace();
        if (workspace)
            workspace->activatePane(this);
        Point direction = hitTestBorder(p);
        m_resizeX = direction.x;
        m_resizeY = direction.y;
        // A border press starts a resize. The anchor is a screen point and the start bounds are
        // kept, because resizeTo works from the total movement since the press. Capturing keeps
        // the moves coming when the mouse leaves the pane.
        if (direction.x != 0 || direction.y != 0) {
            m_anchor = toScreen(p);
            m_resizeStart = getBounds();
            captureCursor();
            return true;
        }
        // Presses below the caption, or on the caption window, go unhandled. The pane has already
        // been activated.
        if (!captionRect().includes(p) || overCaptionWindow(p))
            return false;
        if (closeRect().includes(p)) {
            m_closePressed = true;
            invalidate(closeRect(), false);
            captureCursor();
        } else if (maximizeRect().includes(p)) {
            m_maximizePressed = true;
            invalidate(maximizeRect(), false);
            captureCursor();
        } else if (!m_maximized) {
            m_moving = true;
            m_cursorTimer = addTimer(GetDoubleClickTime(), m_timers, CursorTimerTag, false);
            // The anchor is in screen coordinates because the pane moves under the mouse, which
            // shifts its client coordinates with every step.
            m_anchor = toScreen(p);
            captureCursor();
        }
        return true;
    }

    bool onMove(Point const& p) {
        IMDIWorkspace* workspace = getWorkspace();
        if (m_moving) {
            if (workspace)
                dragBy(workspace, toScreen(p));
            return true;
        }
        // While the close button is held, moves are swallowed, so the hot states and cursor stay
        // as they were at the press.
        if (m_closePressed)
            return true;
        if (m_resizeX != 0 || m_resizeY != 0) {
            if (workspace)
                resizeTo(workspace, toScreen(p));
            return true;
        }
        // Hot states are repainted only when they change.
        bool overClose = closeRect().includes(p);
        if (overClose != m_closeHot) {
            m_closeHot = overClose;
            invalidate(closeRect(), false);
        }
        bool overMaximize = maximizeRect().includes(p);
        if (overMaximize != m_maximizeHot) {
            m_maximizeHot = overMaximize;
            invalidate(maximizeRect(), false);
        }
        Point direction = hitTestBorder(p);
        // A capture still held while the point is off the border, with no drag running, is let go
        // here.
        if (direction.x == 0 && direction.y == 0 && hasCapturedCursor())
            releaseCursor();
        return false;
    }

    void dragBy(IMDIWorkspace* workspace, Point const& screen) {
        Rect area = workspace->getClientAreaBounds();
        Rect bounds = getBounds();
        // The step is the wanted one clamped. Example: with a top of 10 and a wanted dy of -30,
        // the step is -10.
        Point step =
            mdiClampMove(Point(screen.x - m_anchor.x, screen.y - m_anchor.y), bounds,
                         Point(area.width(), area.height()), getCaptionHeight(), dpiScale(16));
        bounds.moveBy(step.x, step.y);
        setBounds(nullptr, bounds, SWP_DEFERERASE);
        m_restoreBounds = dpiUnscale(bounds);
        // The anchor advances by the step that was applied. In the example above it moves by 10,
        // so the pane follows again only when the pointer comes back to where the clamp stopped
        // it.
        m_anchor = Point(m_anchor.x + step.x, m_anchor.y + step.y);
        // The workspace is repainted at once, so the uncovered area does not wait for the next
        // paint cycle.
        workspace->update();
    }

    void resizeTo(IMDIWorkspace* workspace, Point const& screen) {
        // The new bounds come from the bounds at the press and the total delta since then, not
        // from the last move, so the rectangle cannot drift.
        Rect r = mdiResizedBounds(m_resizeStart, Point(m_resizeX, m_resizeY),
                                  Point(screen.x - m_anchor.x, screen.y - m_anchor.y));
        // Before the rectangle is applied, it goes to fitWindowInTheRect with the pane's size for
        // a request of 0 by 0 and the workspace's client area.
        fitWindowInTheRect(r, computeSize(0, 0), workspace->getClientAreaBounds());
        setBounds(nullptr, r, SWP_DEFERERASE);
        m_restoreBounds = dpiUnscale(r);
        workspace->update();
    }

    bool onRelease(Point const& p) {
        // The release that follows a caption double-click toggles the maximised state. This is
        // checked before the other states.
        if (m_toggleOnRelease) {
            m_toggleOnRelease = false;
            maximize(!m_maximized);
        } else if (m_moving) {
            m_moving = false;
            if (m_cursorTimer != NoTimer) {
                removeTimerByID(m_cursorTimer);
                m_cursorTimer = NoTimer;
            }
            releaseCursor();
        } else if (m_closePressed) {
            m_closePressed = false;
            releaseCursor();
            invalidate(closeRect(), false);
            // The pane closes only when the release is still over the button. Leaving the button
            // before releasing cancels the close.
            if (closeRect().includes(p))
                destroy();
        } else if (m_maximizePressed) {
            m_maximizePressed = false;
            releaseCursor();
            maximize(!m_maximized);
        } else {
            // Any other release also ends a border resize. It returns false, so the message goes
            // on.
            m_resizeX = m_resizeY = 0;
            return false;
        }
        return true;
    }

    bool onDoubleClick(Point const& p) {
        // Only the bare caption toggles: not its buttons, and not the caption window.
        if (overCaptionWindow(p) || !captionRect().includes(p))
            return false;
        if (closeRect().includes(p) || maximizeRect().includes(p))
            return false;
        m_toggleOnRelease = true;
        return true;
    }

    void paintPane() {
        Reference<IDC> target(createPaintDC(this));
        if (!target)
            return;
        Rect r = getClientAreaBounds();
        // A maximised pane draws 2 pixels inside its client area. Its bounds put that margin
        // outside the workspace.
        if (m_maximized)
            r.narrow(Insets(2, 2, 2, 2));
        Rect caption = captionRect();
        // All drawing goes to a bitmap DC over r, made from the paint DC.
        Reference<IDC> dc(createBitmapDC(target, r));
        if (!dc)
            return;
        paintFrame(dc, r, caption);
        paintCaption(dc, caption);
        // Below the caption the pane is filled with the button face colour, and paintAll then
        // draws the children over it.
        dc->fillRect(Rect(r.left, caption.bottom, r.right, r.bottom),
                     createSolidBrush(SysColor(COLOR_BTNFACE)));
        paintAll(dc);
    }

    // Draws the frame and narrows r to what lies inside it.
    void paintFrame(IDC* dc, Rect& r, Rect const& caption) {
        // A maximised pane gets only a shadow-coloured outline. A normal pane gets a black outline
        // and then 3D edges, so r narrows by 1 pixel here and by 1 more at the end.
        dc->selectPen(createPen(m_maximized ? Color(SysColor(COLOR_BTNSHADOW)) : Color(0, 0, 0)));
        dc->drawRect(r);
        r.narrow(Insets(1, 1, 1, 1));
        if (m_maximized)
            return;
        dc->selectPen(createPen(SysColor(COLOR_BTNFACE).brightness(120)));
        dc->drawLine(r.left + 1, caption.bottom, r.left + 1, r.bottom);
        dc->drawTopLeftEdges(r);
        dc->selectPen(createPen(SysColor(COLOR_BTNSHADOW)));
        dc->drawBottomRightEdges(r);
        r.narrow(Insets(1, 1, 1, 1));
    }

    void paintCaption(IDC* dc, Rect const& caption) {
        IMDIWorkspace* workspace = getWorkspace();
        bool active = workspace && workspace->getActivePane() == this;
        // The active pane's caption is a lighter version of ActiveCaption. Inactive captions are a
        // darker button face.
        Color colour =
            active ? ActiveCaption.brightness(110) : SysColor(COLOR_BTNFACE).brightness(80);
        dc->fillRect(caption, createSolidBrush(colour));
        dc->selectPen(createPen(colour.brightness(130)));
        Rect edge = caption;
        // The edge rectangle is grown by 1 on the left, top and right, so the light edges sit just
        // outside the fill.
        dc->drawTopLeftEdges(edge.extend(Insets(1, 1, 1, 0)));

        int x = caption.left + 4;
        if (m_captionWindow)
            x = caption.left + 8 + m_captionWindow->getBounds().width();
        dc->selectFont(getDefaultGUIFont());
        dc->setBkMode(TRANSPARENT);
        dc->setTextColor(SysColor(COLOR_WINDOW));
        // The title width leaves room for the two buttons, 30 pixels at 96 DPI, plus 5 pixels.
        string title = dc->ellipsizeText(getText(), caption.right - x - dpiScale(30) - 5, nullptr);
        dc->textOut(x, caption.top + 5, title);

        // The icons are loaded at the first paint of any pane.
        loadIcons();
        PaneResources& res = resources();
        int size = dpiScale(16);
        Rect close = closeRect();
        Rect maximize = maximizeRect();
        // The flags count as 0 and 1. Example: hot and not pressed gives index 2, CloseHotBitmap.
        dc->drawIcon(close.left, close.top, res.closeIcons[m_closeHot * 2 + m_closePressed], size);
        int index = (m_maximized * 2 + m_maximizeHot) * 2 + m_maximizePressed;
        dc->drawIcon(maximize.left, maximize.top, res.maximizeIcons[index], size);
    }

    Reference<ISurroundedPane> m_content;
    Reference<IWindow> m_captionWindow;
    // A value of 0 means not yet measured for the current text, DPI and caption window.
    int m_captionHeight;
    bool m_moving;
    bool m_toggleOnRelease;
    unsigned int m_cursorTimer;
    bool m_closePressed, m_closeHot, m_maximizePressed, m_maximizeHot;
    Point m_anchor;
    // The edge directions picked by the press, each -1, 0 or 1. While either is non-zero, a resize
    // is running.
    int m_resizeX, m_resizeY;
    Rect m_resizeStart;
    // Kept at 96 DPI. Edges that coincide mean unset.
    Rect m_restoreBounds;
    bool m_maximized;
    Rect m_bounds96;
    unsigned int m_relayoutTimer;
    Reference<EventListener> m_timers;
};

} // namespace

IMDIPane* createMDIPane(string const& title, IIcon*, int hgap, int vgap) {
    // The icon argument is not used.
    return new MDIPane(title, hgap, vgap);
}
