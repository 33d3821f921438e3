// The launcher window and its cascaded submenus. The launcher captures the
// mouse while a menu is operated and hands every mouse event down its chain
// of open submenus; a submenu only paints. Submenus open after the pointer
// rests 200 ms on a group, and a press outside every entry ends the menu and
// reaches the window underneath.
//
// The keyboard reaches it as it reaches other windows: the launcher is a tab
// stop, and while it has the focus Up and Down move over the entries of the
// open submenu (or of the launcher), Right, Enter or Space open a group's
// submenu, Enter or Space open an entry's window, and Left or Esc close the
// submenu.
#include <windows.h>

#include "base/debug.h"
#include "objwin/launcher.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/placement.h"
#include "uik/timer.h"
#include "widgets/window_manager.h"

namespace {

// How long the pointer must rest on another row, while a menu is operated, before that row's
// submenu opens.
unsigned int const HoverDelayMs = 200;
int const ArrowResource = 400;
int const BannerResource = 404;

// The arrow icon shared by all menus; the pointer is never deleted, so the reference is not
// destroyed at exit.
Reference<IIcon>& arrowIcon() {
    static Reference<IIcon>* icon = new Reference<IIcon>;
    return *icon;
}

void loadArrowIcon() {
    arrowIcon() = loadIconFromBitmap(getInstanceHandle(), ArrowResource, 0);
}

// Loaded on the first call and cached. A null result is tried again on the next call.
HBITMAP bannerBitmap() {
    static HBITMAP banner = nullptr;
    if (!banner)
        banner = LoadBitmapA(getInstanceHandle(), MAKEINTRESOURCEA(BannerResource));
    return banner;
}

// Draws a horizontal line and restores the pen that was selected before.
void drawLine(HDC dc, HPEN pen, int x1, int y, int x2) {
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y, nullptr);
    LineTo(dc, x2, y);
    SelectObject(dc, old);
}

// One level of the menu: the launcher as a child window, or a popup submenu showing one group.
// Mouse input reaches a popup only through its parent's calls.
class LauncherMenu : public IWindow {
public:
    // A popup starts hidden, so it appears only once openSubmenu has placed and shown it.
    LauncherMenu(IMenuEntry* group, bool isPopup)
        : m_isPopup(isPopup), m_group(group), m_hover(-1), m_idle(false), m_openIndex(-1),
          m_hoverTimer(createMemberListener(this, &LauncherMenu::onHoverTimer)), m_rowHeight(0) {
        if (!arrowIcon())
            loadArrowIcon();
        if (isPopup)
            setVisible(false);
    }

    void realize(IWindow* parent) override {
        createCanvas(parent, static_cast<int>(m_isPopup ? WS_POPUP : WS_CHILD), 0, false, nullptr);
    }
    // Closing the chain first tears down every open submenu below this one before the group is
    // dropped.
    void destroyed() override {
        closeSubmenu();
        stopChainTimers();
        m_group = nullptr;
    }
    void sysColorsChanged() override { loadArrowIcon(); }
    // Losing the focus ends any operation of the menu: the highlight goes, the chain closes, the
    // capture is released and the launcher returns to its idle look.
    void onFocusLost() override {
        int old = m_hover;
        m_hover = -1;
        repaintRow(old);
        stopChainTimers();
        closeSubmenu();
        releaseCursor();
        if (!m_isPopup)
            m_idle = true;
    }
    // When the launcher gets the focus with nothing highlighted, the first visible entry gets the
    // keyboard's highlight.
    void onFocus() override {
        if (m_isPopup || m_hover >= 0 || !m_group)
            return;
        m_hover = nextVisibleEntry(m_group, -1, true);
        repaintRow(m_hover);
    }
    bool onMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result) override;
    void layout() override;
    Point computeSize(int width, int height) override;
    unsigned int getDialogCode(tagMSG*) override { return DLGC_STATIC; }

protected:
    void paintAll();
    int hit(Point const& p);
    Rect rowRect(int index);
    void repaintRow(int index);
    bool hitsChain(Point const& p);
    Point intoChild(Point const& p) { return m_child->fromScreen(toScreen(p)); }
    bool mouseMove(Point const& p);
    bool press(Point const& p);
    bool releaseAt(Point const& p);
    void openSubmenu(int index);
    void closeSubmenu();
    void stopChainTimers();
    void restartHoverTimer();
    void onHoverTimer(IBase*) { openSubmenu(m_hover); }
    void passPressOn(unsigned int msg, WParam keys, Point const& p);
    bool onKey(WParam key);
    void moveHover(bool forward);
    IMenuEntry* hoveredEntry() {
        return m_hover >= 0 && m_group ? m_group->getEntry(static_cast<unsigned int>(m_hover))
                                       : nullptr;
    }
    void activateEntry(IMenuEntry* hovered);

    bool m_isPopup;
    Reference<IMenuEntry> m_group;
    Reference<IMenuEntry> m_more;
    // Index of the highlighted entry in m_group, or -1.
    int m_hover;
    // True while the menu is not being operated by a press. The highlight is then raised and no
    // submenu opens on hover; false while the capture is held after a press.
    bool m_idle;
    Reference<LauncherMenu> m_child;
    // Index of the entry whose submenu m_child shows, or -1.
    int m_openIndex;
    Reference<MemberListener<LauncherMenu>> m_hoverTimer;
    // 0 until computeSize has run; layout, hit and paintAll depend on it.
    int m_rowHeight;
};

// The process's launcher: the root group and its "More" twins.
class Launcher : public LauncherMenu {
public:
    // m_group is set in the body because m_entries is constructed only after the base class.
    Launcher() : LauncherMenu(nullptr, false) {
        m_group = m_entries.root();
        m_more = m_entries.more();
        m_idle = true;
        setTabStop(true);
    }
    LauncherEntries& entries() { return m_entries; }

private:
    LauncherEntries m_entries;
};

// The single launcher; the add functions do nothing while it is null.
Launcher* g_launcher = nullptr;

// Besides the size, this sets m_rowHeight, which is why layout and paintAll call it when the row
// height is still 0. Text is measured in the default GUI font on the screen.
Point LauncherMenu::computeSize(int width, int) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(screen, getDefaultGUIFont()->getHandle());
    int widest = 0, tallest = 0;
    unsigned int slots = m_group ? m_group->count() : 0;
    for (unsigned int i = 0; i < slots; ++i) {
        string text = m_group->getEntry(i)->getText();
        SIZE extent = {0, 0};
        GetTextExtentPoint32A(screen, text.c_str(), static_cast<int>(text.size()), &extent);
        widest = extent.cx > widest ? extent.cx : widest;
        tallest = extent.cy > tallest ? extent.cy : tallest;
    }
    SelectObject(screen, oldFont);
    ReleaseDC(nullptr, screen);

    int em12 = emsToPixels(1.2f), em03 = emsToPixels(0.3f);
    // For example, text 13 px tall with em12 = 16 and em03 = 4 gives rows 20 px high.
    m_rowHeight = (tallest > em12 ? tallest : em12) + em03;
    int textWidth = widest + emsToPixels(1.7f) + emsToPixels(1.4f) + 3;
    // Room for the text plus the icon and arrow space, never under 130 px, plus a margin.
    int clientWidth = (textWidth > 130 ? textWidth : 130) + emsToPixels(0.5f);

    unsigned int rows = 0;
    // A popup has one row per visible entry.
    if (m_isPopup) {
        for (unsigned int i = 0; i < slots; ++i)
            rows += m_group->isEntryVisible(i) ? 1 : 0;
    } else if (width == -1 || width >= em03 + static_cast<int>(slots) * m_rowHeight) {
        rows = slots;
    } else {
        // For example, width 124, em03 4 and row height 24 give 5 rows, but never fewer than
        // minimumRows, or 1 with no launcher.
        int fit = (width - em03) / m_rowHeight;
        unsigned int least = g_launcher ? g_launcher->entries().minimumRows() : 1;
        rows = fit > static_cast<int>(least) ? static_cast<unsigned int>(fit) : least;
    }
    return clientAreaToFrame(Point(clientWidth, static_cast<int>(rows) * m_rowHeight + em03));
}

// Only the launcher lays out: it hides and shows root entries and their "More" twins for its
// current height.
void LauncherMenu::layout() {
    if (m_isPopup || !g_launcher)
        return;
    if (m_rowHeight == 0)
        computeSize(0, 0);
    // Rows begin below the 2-pixel top border. For example, a height of 122 with rows 24 high
    // gives 5.
    int rows = (getClientAreaBounds().height() - 2) / m_rowHeight;
    g_launcher->entries().fit(rows);
    invalidate(false);
}

// Maps a point in client coordinates to the index of the visible entry on that row, or -1 outside
// the rows. For example, y = 50 with rows 24 high is row 2.
int LauncherMenu::hit(Point const& p) {
    Rect client = getClientAreaBounds();
    if (!m_group || m_rowHeight == 0 || p.x < 0 || p.x >= client.width() || p.y < 2 ||
        p.y >= client.height())
        return -1;
    return m_group->entryAtRow(static_cast<unsigned int>((p.y - 2) / m_rowHeight));
}

Rect LauncherMenu::rowRect(int index) {
    int top =
        2 + static_cast<int>(m_group->rowOfEntry(static_cast<unsigned int>(index))) * m_rowHeight;
    // One pixel taller than the row, so the line drawn at its bottom edge repaints too.
    return Rect(0, top, getClientAreaBounds().width(), top + m_rowHeight + 1);
}

void LauncherMenu::repaintRow(int index) {
    if (index >= 0 && isRealized() && m_group)
        invalidate(rowRect(index), false);
}

// Whether the point is on an entry of this menu or of any open submenu below it, converted into
// each child's coordinates.
bool LauncherMenu::hitsChain(Point const& p) {
    if (hit(p) >= 0)
        return true;
    return m_child && m_child->hitsChain(intoChild(p));
}

void LauncherMenu::stopChainTimers() {
    removeTimer(m_hoverTimer, this);
    if (m_child)
        m_child->stopChainTimers();
}

void LauncherMenu::restartHoverTimer() {
    stopChainTimers();
    addTimer(HoverDelayMs, m_hoverTimer, this, false);
}

// m_child is cleared before the child is destroyed, and the local reference keeps the child alive
// through destroy. The child's own destroyed closes the submenus below it.
void LauncherMenu::closeSubmenu() {
    if (m_child) {
        Reference<LauncherMenu> child(m_child);
        m_child = nullptr;
        if (child->isRealized()) {
            ShowWindow(child->getHandle(), SW_HIDE);
            child->destroy();
        }
    }
    m_openIndex = -1;
}

// Replaces any open submenu. Only an entry with sub-entries opens one, so for a plain entry this
// just closes the current submenu.
void LauncherMenu::openSubmenu(int index) {
    closeSubmenu();
    IMenuEntry* entry = index >= 0 && m_group ? m_group->getEntry(index) : nullptr;
    if (!entry || entry->count() == 0)
        return;
    Reference<LauncherMenu> menu(new LauncherMenu(entry, true));
    add(menu);
    Point size = menu->computeSize(0, 0);
    Rect row = rowRect(index);
    // The submenu's top-left goes at the row's top-right on screen, moved as needed to fit the
    // monitor.
    Rect r(toScreen(Point(row.right, row.top)), size);
    fitWindowInMonitor(r, size);
    // Shown without activation, and the focus is requested back, so keys keep reaching the
    // launcher.
    SetWindowPos(menu->getHandle(), HWND_TOP, r.left, r.top, r.width(), r.height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    menu->update();
    requestFocus();
    m_child = menu;
    m_openIndex = index;
}

// Returns whether the pointer is over this menu's entries or its chain. The child is asked first,
// and while the pointer is inside the child, the parent keeps its open row highlighted and drops
// its pending hover timer.
bool LauncherMenu::mouseMove(Point const& p) {
    if (m_child && m_child->mouseMove(intoChild(p))) {
        removeTimer(m_hoverTimer, this);
        if (m_hover != m_openIndex) {
            repaintRow(m_hover);
            m_hover = m_openIndex;
            repaintRow(m_hover);
        }
        return true;
    }
    // Only counts when the launcher is the window actually under the pointer, not one covering it.
    int i = windowFromPoint(toScreen(p)) == getHandle() ? hit(p) : -1;
    if (i >= 0) {
        if (i != m_hover) {
            repaintRow(m_hover);
            m_hover = i;
            repaintRow(m_hover);
        }
        // While operated, resting on the open row cancels the pending switch; any other row
        // restarts the 200 ms timer that opens its submenu.
        if (!m_idle) {
            if (i == m_openIndex)
                stopChainTimers();
            else
                restartHoverTimer();
        }
        return true;
    }
    // Off every entry, the highlight falls back to the row with the open submenu, or to -1.
    if (m_hover != -1) {
        repaintRow(m_hover);
        m_hover = m_openIndex;
        repaintRow(m_hover);
    }
    stopChainTimers();
    return false;
}

// A press inside the submenu chain goes down to it. Elsewhere, a press on an entry highlights it
// and opens its submenu, and a press off every entry closes the chain and returns false.
bool LauncherMenu::press(Point const& p) {
    if (m_child && m_child->hitsChain(intoChild(p))) {
        m_child->press(intoChild(p));
        return true;
    }
    repaintRow(m_hover);
    m_hover = -1;
    int i = hit(p);
    if (i < 0) {
        closeSubmenu();
        stopChainTimers();
        return false;
    }
    m_hover = i;
    repaintRow(i);
    openSubmenu(i);
    return true;
}

// self keeps this menu alive while activation runs. A release on the highlighted plain entry
// activates it, and a release elsewhere while a plain entry is highlighted ends the menu without
// activating. A release on a group leaves the menu open and returns false.
bool LauncherMenu::releaseAt(Point const& p) {
    Reference<LauncherMenu> self(this);
    bool finished = false;
    if (m_child && m_child->releaseAt(intoChild(p))) {
        finished = true;
    } else if (m_group) {
        int i = hit(p);
        IMenuEntry* hovered = m_hover >= 0 ? m_group->getEntry(m_hover) : nullptr;
        if (i >= 0 && i == m_hover && hovered && hovered->count() == 0) {
            Reference<IMenuEntry> entry(hovered);
            entry->activate();
            finished = true;
        } else if (hovered && hovered->count() == 0) {
            finished = true;
        }
    }
    // Activation may destroy the window, so the cleanup runs only if it is still realized.
    if (finished && isRealized()) {
        int old = m_hover;
        m_hover = -1;
        repaintRow(old);
        stopChainTimers();
        closeSubmenu();
    }
    return finished;
}

// Wraps around the visible entries; with only the current one visible, nothing repaints.
void LauncherMenu::moveHover(bool forward) {
    int next = nextVisibleEntry(m_group, m_hover, forward);
    if (next == m_hover)
        return;
    repaintRow(m_hover);
    m_hover = next;
    repaintRow(m_hover);
}

// The chain closes before the entry fires, and the references keep this menu and the entry alive
// across it.
void LauncherMenu::activateEntry(IMenuEntry* hovered) {
    Reference<LauncherMenu> self(this);
    Reference<IMenuEntry> entry(hovered);
    closeSubmenu();
    entry->activate();
}

// The keys of the launcher with the focus; the open submenu is the one they
// move in. True when the key was the launcher's.
bool LauncherMenu::onKey(WParam key) {
    // Keys act on the open submenu if there is one, otherwise on the launcher.
    LauncherMenu* level = m_child ? m_child.get() : this;
    IMenuEntry* hovered = level->hoveredEntry();
    switch (key) {
    case VK_UP:
    case VK_DOWN:
        level->moveHover(key == VK_DOWN);
        return true;
    case VK_LEFT:
    case VK_ESCAPE:
        closeSubmenu();
        return true;
    case VK_RIGHT:
    case VK_RETURN:
    case VK_SPACE:
        if (!hovered)
            return true;
        if (hovered->count() != 0) {
            // A group opens by key only at the launcher's level, with its first visible entry
            // highlighted. A group inside a submenu does nothing.
            if (level == this) {
                openSubmenu(m_hover);
                if (m_child)
                    m_child->moveHover(true);
            }
            return true;
        }
        // Right on a plain entry does nothing; Enter and Space fire it.
        if (key != VK_RIGHT)
            activateEntry(hovered);
        return true;
    default:
        return false;
    }
}

// The capture keeps the press from the window under the pointer, so it is posted there: as the
// same message in client coordinates over its client area, or as the non-client press carrying the
// hit-test code otherwise.
void LauncherMenu::passPressOn(unsigned int msg, WParam keys, Point const& p) {
    Point screen = toScreen(p);
    HWND target = windowFromPoint(screen);
    if (!target || target == getHandle())
        return;
    LRESULT code = SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (code == HTCLIENT) {
        POINT client = {screen.x, screen.y};
        ScreenToClient(target, &client);
        PostMessageA(target, msg, keys, MAKELPARAM(client.x, client.y));
        return;
    }
    unsigned int nc = msg == WM_LBUTTONDOWN   ? WM_NCLBUTTONDOWN
                      : msg == WM_RBUTTONDOWN ? WM_NCRBUTTONDOWN
                                              : WM_NCMBUTTONDOWN;
    PostMessageA(target, nc, static_cast<WPARAM>(code), MAKELPARAM(screen.x, screen.y));
}

bool LauncherMenu::onMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result) {
    if (msg == WM_PAINT) {
        paintAll();
        *result = 0;
        return true;
    }
    // Popups only paint; their mouse input comes through the launcher. Messages numbered above the
    // middle-button range are declined, while lower ones such as WM_KEYDOWN and WM_GETDLGCODE
    // reach the switch.
    if (m_isPopup || msg > WM_MBUTTONUP + 0u)
        return false;
    Point p(static_cast<long>(lParam));
    switch (msg) {
    case WM_MOUSEMOVE: {
        bool over = mouseMove(p);
        // While idle, the capture is held only while the pointer is over the entries, so the
        // highlight can follow it leaving.
        if (m_idle) {
            if (over)
                captureCursor();
            else
                releaseCursor();
        }
        *result = 0;
        return true;
    }
    case WM_LBUTTONDOWN:
        // Ctrl+Shift+left click toggles debugging instead of pressing an entry.
        if ((GetKeyState(VK_CONTROL) & 0x8000) && (GetKeyState(VK_SHIFT) & 0x8000)) {
            enableDebug(!isDebugging());
            *result = 0;
            return true;
        }
        // fall through
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // A press on an entry starts operating the menu with the capture held. A press outside
        // while operating ends it and passes the press on.
        if (press(p)) {
            if (isRealized() && m_idle) {
                captureCursor();
                m_idle = false;
            }
        } else if (!m_idle) {
            m_idle = true;
            releaseCursor();
            passPressOn(msg, wParam, p);
        }
        *result = 0;
        return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        Reference<LauncherMenu> self(this);
        // self keeps this window alive, since releasing may activate an entry.
        if (releaseAt(p) && !m_idle) {
            if (isRealized())
                releaseCursor();
            m_idle = true;
        }
        *result = 0;
        return true;
    }
    case WM_KEYDOWN:
        if (onKey(wParam)) {
            *result = 0;
            return true;
        }
        return false;
    case WM_GETDLGCODE: {
        // The arrows, Enter and Esc are the launcher's, not the window
        // navigation's; Tab still moves the focus on.
        MSG* asked = reinterpret_cast<MSG*>(lParam);
        // Only key presses are claimed; a missing MSG is declined.
        if (!asked || asked->message != WM_KEYDOWN)
            return false;
        if (asked->wParam == VK_ESCAPE || asked->wParam == VK_RETURN)
            *result = DLGC_WANTALLKEYS;
        else if (asked->wParam >= VK_LEFT && asked->wParam <= VK_DOWN)
            *result = DLGC_WANTARROWS;
        else
            return false;
        return true;
    }
    default:
        return false;
    }
}

// Painted into a memory bitmap and copied to the window in one step.
void LauncherMenu::paintAll() {
    PAINTSTRUCT ps;
    HDC target = BeginPaint(getHandle(), &ps);
    if (m_rowHeight == 0)
        computeSize(0, 0);
    RECT client;
    GetClientRect(getHandle(), &client);
    HDC dc = CreateCompatibleDC(target);
    HBITMAP buffer =
        CreateCompatibleBitmap(target, client.right, client.bottom > 0 ? client.bottom : 1);
    HGDIOBJ oldBitmap = SelectObject(dc, buffer);
    HGDIOBJ oldFont = SelectObject(dc, getDefaultGUIFont()->getHandle());
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkMode(dc, TRANSPARENT);

    SysColor face(COLOR_BTNFACE);
    HBRUSH faceBrush = CreateSolidBrush(face.value());
    FillRect(dc, &client, faceBrush);
    DeleteObject(faceBrush);
    HPEN pen73 = CreatePen(PS_SOLID, 1, face.brightness(73).value());
    HPEN pen112 = CreatePen(PS_SOLID, 1, face.brightness(112).value());
    HPEN pen92 = CreatePen(PS_SOLID, 1, face.brightness(92).value());
    HPEN pen115 = CreatePen(PS_SOLID, 1, face.brightness(115).value());

    int x = 4;
    if (!m_isPopup) {
        HBITMAP banner = bannerBitmap();
        BITMAP info = {};
        if (banner && GetObjectA(banner, sizeof info, &info)) {
            HDC bannerDC = CreateCompatibleDC(dc);
            HGDIOBJ oldBanner = SelectObject(bannerDC, banner);
            // The banner sits at the bottom-left, and the strip above it is filled with the colour
            // of its top-left pixel. Entries then start to the right of the banner.
            int y = client.bottom - info.bmHeight;
            BitBlt(dc, 2, y, info.bmWidth, info.bmHeight, bannerDC, 0, 0, SRCCOPY);
            if (y > 2) {
                HBRUSH top = CreateSolidBrush(GetPixel(bannerDC, 0, 0));
                RECT strip = {2, 2, 2 + info.bmWidth, y};
                FillRect(dc, &strip, top);
                DeleteObject(top);
            }
            SelectObject(bannerDC, oldBanner);
            DeleteDC(bannerDC);
            x = info.bmWidth + 4;
        }
    }

    int s = dpiScale(16);
    int lineEnd = client.right - (m_isPopup ? 4 : 2);
    int top = 2;
    unsigned int slots = m_group ? m_group->count() : 0;
    for (unsigned int i = 0; i < slots; ++i) {
        if (!m_group->isEntryVisible(i))
            continue;
        IMenuEntry* entry = m_group->getEntry(i);
        int bottom = top + m_rowHeight;
        IIcon* icon = entry->getIcon();
        if (icon)
            DrawIconEx(dc, x + 2, bottom - (m_rowHeight - s) / 2 - s, icon->getHandle(s), s, s, 0,
                       nullptr, DI_NORMAL);
        string text = entry->getText();
        SIZE extent = {0, 0};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        // Entries with an icon leave room for it before the text; rows without one start the text
        // 0.6 em in.
        int textX = x + emsToPixels(0.6f) + (icon ? emsToPixels(1.2f) - 2 : 0);
        TextOutA(dc, textX, bottom - extent.cy - 4, text.c_str(), static_cast<int>(text.size()));
        if (entry->count() != 0 && arrowIcon())
            DrawIconEx(dc, client.right - s - 3, top + (m_rowHeight - s) / 2 - 1,
                       arrowIcon()->getHandle(s), s, s, 0, nullptr, DI_NORMAL);
        drawLine(dc, pen115, x, bottom - 1, lineEnd);
        drawLine(dc, pen92, x, bottom, lineEnd);
        if (static_cast<int>(i) == m_hover) {
            RECT edge = {x - 1, top, lineEnd + 1, bottom};
            // The highlight is raised while idle, and sunken and one pixel taller while the menu
            // is operated.
            if (m_idle) {
                DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
            } else {
                edge.bottom = bottom + 1;
                DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
            }
            // The keyboard's row, while the launcher has the focus.
            if (!m_isPopup && hasFocus()) {
                InflateRect(&edge, -2, -2);
                DrawFocusRect(dc, &edge);
            }
        }
        top = bottom;
    }
    // Popups get a raised border; the launcher gets two lines along its top.
    if (m_isPopup) {
        DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
    } else {
        drawLine(dc, pen73, 0, 0, client.right);
        drawLine(dc, pen112, 0, 1, client.right);
    }
    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(buffer);
    DeleteDC(dc);
    for (HPEN pen : {pen73, pen112, pen92, pen115})
        DeleteObject(pen);
    EndPaint(getHandle(), &ps);
}

// Adds to the root and lays out while the launcher is realized, then adds the twin to "More".
// Without a launcher nothing is added.
void addRootEntry(IMenuEntry* entry, unsigned int priority) {
    Reference<IMenuEntry> hold(entry);
    if (!g_launcher)
        return;
    g_launcher->entries().root()->add(entry, priority);
    if (g_launcher->isRealized()) {
        g_launcher->layout();
        g_launcher->invalidate(false);
    }
    g_launcher->entries().more()->add(entry, priority);
}

void addGroupEntry(IMenuEntry* entry, string const& group, unsigned int priority) {
    Reference<IMenuEntry> hold(entry);
    if (!g_launcher)
        return;
    g_launcher->entries().addToGroup(group, entry, priority);
    // A new group takes a row of its own.
    if (g_launcher->isRealized()) {
        g_launcher->layout();
        g_launcher->invalidate(false);
    }
}

} // namespace

IWindow* createLauncher() {
    g_launcher = new Launcher;
    return g_launcher;
}

void addToLauncher(IWindowProducer* producer, string const& title, IIcon* icon,
                   unsigned int priority) {
    // The entry opens or raises the producer's window when activated.
    Reference<EventListener> listener(createProducerListener(producer));
    addRootEntry(createLauncherEntry(title, icon, listener), priority);
}

void addToLauncher(EventListener* listener, string const& title, IIcon* icon,
                   unsigned int priority) {
    addRootEntry(createLauncherEntry(title, icon, listener), priority);
}

void addToLauncher(IMenuEntry* entry, unsigned int priority) {
    addRootEntry(entry, priority);
}

void addToLauncherGroup(IWindowProducer* producer, string const& group, string const& title,
                        unsigned int priority) {
    Reference<EventListener> listener(createProducerListener(producer));
    // Entries inside groups get no icon.
    addGroupEntry(createLauncherEntry(title, nullptr, listener), group, priority);
}

void addToLauncherGroup(EventListener* listener, string const& group, string const& title,
                        unsigned int priority) {
    addGroupEntry(createLauncherEntry(title, nullptr, listener), group, priority);
}

// An unknown group is made empty at priority 0 so that it can carry the icon.
void setLauncherGroupIcon(string const& group, IIcon* icon) {
    if (g_launcher)
        g_launcher->entries().findGroup(group, 0)->setIcon(icon);
}

IMenuEntry* getLauncherRoot() {
    return g_launcher ? g_launcher->entries().root() : nullptr;
}
