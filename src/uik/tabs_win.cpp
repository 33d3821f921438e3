// The tabbed pane: a lightweight window that lays every page out under its
// tab strip and shows the selected one. The strip's rectangles are a cache
// (tab_strip.h) emptied by every change and rebuilt by the next paint, hit
// test or layout. A tab whose page asks for no room at all stays out of the
// strip but remains in the "..." menu.
#include <windows.h>

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/invariant.h"
#include "uik/keynav.h"
#include "uik/menu.h"
#include "uik/settings_message.h"
#include "uik/tab_strip.h"
#include "uik/tabs.h"

namespace {

// The line the broken-page invariant reports.
const unsigned int NotAWindowLine = 118;
const char* const StateKey = "tab";
// A size cap: computeSize answers at most this, and offers from 16384 up pass to the pages
// unchanged.
const int Unlimited = 16384;

// visible is the caller's flag. empty is set by layout when the page asks for 0 x 0 at offer (0,
// 0), and measure keeps such tabs out of the strip.
struct TabEntry {
    string title;
    Reference<IWindow> page;
    unsigned int order;
    bool visible;
    bool empty;
};

int limited(int v) {
    return v > Unlimited ? Unlimited : v;
}

class TabbedPane : public ITabbedPane, public ITabStrip {
public:
    TabbedPane() : m_selected(-1), m_pressed(-1) {}

    void* cast(unsigned int id) override {
        if (id == ITabbedPane::ID)
            return static_cast<ITabbedPane*>(this);
        if (id == ITabStrip::ID)
            return static_cast<ITabStrip*>(this);
        return IWindow::cast(id);
    }

    void realize(IWindow* parent) override { createLightweight(parent); }

    // The page is hidden until it is selected. It goes after every tab of equal or lower order:
    // with orders 1, 2, 2, 5, a new order 2 lands at index 3. The selection index moves on past an
    // insertion at or before it, and the first tab added is selected.
    int addTab(string const& title, IBase* page, unsigned int order) override {
        IWindow* window = page ? static_cast<IWindow*>(page->cast(IWindow::ID)) : nullptr;
        if (!window)
            toolkitAssert("uik/tabs", NotAWindowLine);
        window->setVisible(false);
        unsigned int at = 0;
        while (at < m_tabs.size() && m_tabs[at].order <= order)
            ++at;
        TabEntry entry;
        entry.title = title;
        entry.page = window;
        entry.order = order;
        entry.visible = true;
        entry.empty = false;
        m_tabs.insert(m_tabs.begin() + at, entry);
        if (m_selected >= static_cast<int>(at))
            ++m_selected; // the selection stays on its page
        if (m_tabs.size() == 1)
            select(0);
        add(window);
        stripChanged();
        return static_cast<int>(at);
    }

    IBase* findPage(string const& title) override {
        int i = findTab(title);
        return i < 0 ? nullptr : m_tabs[i].page.get();
    }

    int findTab(string const& title) override {
        for (unsigned int i = 0; i < m_tabs.size(); ++i)
            if (m_tabs[i].title == title)
                return static_cast<int>(i);
        return -1;
    }

    // Out-of-range indexes are ignored, but visibility is not checked here. Selecting the selected
    // tab again still tells the listener. The old page is hidden before the new one is shown.
    void select(int index) override {
        if (index < 0 || index >= getTabCount())
            return;
        if (m_selected >= 0)
            m_tabs[m_selected].page->setVisible(false);
        m_tabs[index].page->setVisible(true);
        m_selected = index;
        stripChanged();
        if (m_listener) {
            // The listener is held in a local reference for the call, since onEvent may clear
            // m_listener through removeListener.
            Reference<EventListener> held(m_listener);
            Reference<IBase> event(createEvent());
            held->onEvent(event);
        }
    }

    // Walks at most count tabs, wrapping around. From -1, forward starts at 0 and backward at
    // count - 1; with 4 tabs and tab 3 selected, forward tries 0 first. The current tab, if any,
    // is tried last. When no tab is visible the selection is cleared, and with no tabs the loop
    // does not run.
    void selectNext(bool forward) override {
        int count = getTabCount();
        int i = m_selected;
        for (int step = 0; step < count; ++step) {
            i = forward ? (i + 1) % count : (i <= 0 ? count - 1 : i - 1);
            if (m_tabs[i].visible) {
                select(i);
                return;
            }
        }
        m_selected = -1;
        stripChanged();
    }

    int getSelected() override { return m_selected; }
    int getTabCount() override { return static_cast<int>(m_tabs.size()); }

    void setTabVisible(int index, bool visible) override {
        if (index < 0 || index >= getTabCount() || m_tabs[index].visible == visible)
            return;
        m_tabs[index].visible = visible;
        // Hiding the selected tab moves the selection forward to the next visible tab.
        if (!visible && index == m_selected)
            selectNext(true);
        stripChanged();
    }

    void setListener(EventListener* listener) override {
        // A second listener is ignored until the first is removed.
        if (!m_listener)
            m_listener = listener;
    }
    void removeListener(EventListener* listener) override {
        if (m_listener.get() == listener)
            m_listener = nullptr;
    }

    void storeState(IMessage* settings, int) override {
        // When nothing is selected, an empty title is stored.
        settings->set(StateKey, m_selected >= 0 ? m_tabs[m_selected].title : string());
    }

    void loadState(IMessage* settings) override {
        string const* title = settings->get(StateKey);
        if (!title)
            return;
        for (unsigned int i = 0; i < m_tabs.size(); ++i) {
            // Hidden tabs are skipped; with no match, or no stored key, the selection stays as it
            // is.
            if (m_tabs[i].visible && m_tabs[i].title == *title) {
                select(static_cast<int>(i));
                return;
            }
        }
    }

    // Only empties the cache, so the next paint, hit test or layout measures again at the new em.
    void dpiChanged() override { m_strip.rects.clear(); }

    // Builds an unscrolled strip just to learn its height and never touches the cache. Every page
    // is measured, hidden or empty.
    Point computeSize(int width, int height) override {
        TabStrip strip;
        vector<TabStripTab> tabs;
        Point more = measure(tabs);
        Rect client = getClientAreaBounds();
        buildTabStrip(tabs, m_selected, more, em(), client, false, strip);
        int stripHeight = strip.rects.empty() ? 0 : strip.rects.back().bottom - client.top;
        int stripWidth = tabStripWidthNeeded(tabs, m_selected, more, em(), width);
        // Offers from 1 to 16383 lose the frame: 4 across, and the strip plus 3 down, floored at
        // 0. Other offers (0, -1, 16384 and up) pass as they are. A width of 300 gives 296; a
        // height of 200 under a 30-pixel strip gives 167.
        int pageW = width >= 1 && width <= Unlimited - 1 ? (width > 4 ? width - 4 : 0) : width;
        int pageH = height >= 1 && height <= Unlimited - 1
                        ? (height > stripHeight + 3 ? height - stripHeight - 3 : 0)
                        : height;
        int widest = 0, tallest = 0;
        for (unsigned int i = 0; i < m_tabs.size(); ++i) {
            Point p = m_tabs[i].page->computeSize(pageW, pageH);
            widest = p.x > widest ? p.x : widest;
            tallest = p.y > tallest ? p.y : tallest;
        }
        int w = widest + 4 > stripWidth ? widest + 4 : stripWidth;
        return Point(limited(w), limited(stripHeight + 3 + tallest));
    }

    // The empty flags are refreshed before the strip is rebuilt, because measure reads them. Every
    // page gets bounds below the strip, hidden ones too, so switching tabs only changes
    // visibility. An empty page gets a zero rectangle at the area's corner.
    void layout() override {
        m_strip.rects.clear();
        for (unsigned int i = 0; i < m_tabs.size(); ++i) {
            Point p = m_tabs[i].page->computeSize(0, 0);
            m_tabs[i].empty = p.x == 0 && p.y == 0;
        }
        ensureStrip();
        Rect area = getClientAreaBounds();
        if (!m_strip.rects.empty())
            area.top = m_strip.rects.back().bottom;
        area.narrow(Insets(2, 1, 2, 2));
        Reference<IBoundsContext> context(createBoundsContext());
        for (unsigned int i = 0; i < m_tabs.size(); ++i) {
            Rect r = m_tabs[i].empty ? Rect(Point(area.left, area.top), Point(0, 0)) : area;
            m_tabs[i].page->setBounds(context, r, 0);
        }
    }

    void paint(IDC* dc) override {
        // The drawing order gives the overlaps: background, frame, the "..." button, then the
        // unselected tabs from the last shown to the first so that each lies over its right
        // neighbour. The selected tab comes last, over everything.
        ensureStrip();
        int e = em();
        Reference<IPen> highlight(createPen(SysColor(COLOR_BTNHIGHLIGHT)));
        Reference<IPen> shadow(createPen(SysColor(COLOR_BTNSHADOW)));
        Reference<IPen> light(createPen(SysColor(COLOR_BTNFACE).brightness(120)));
        Reference<IPen> dark(createPen(SysColor(COLOR_BTNFACE).brightness(80)));
        Reference<IBrush> face(createSolidBrush(SysColor(COLOR_BTNFACE)));
        Reference<IBrush> tab(createSolidBrush(SysColor(COLOR_BTNFACE).brightness(90)));
        dc->selectFont(getDefaultGUIFont());
        dc->setBkMode(TRANSPARENT);
        dc->setTextColor(SysColor(COLOR_BTNTEXT));
        Rect client = getClientAreaBounds();
        dc->fillRect(client, face);
        Rect frame = client;
        if (!m_strip.rects.empty())
            frame.top = m_strip.rects.back().bottom - 1;
        dc->selectPen(highlight);
        dc->drawTopLeftEdges(frame);
        dc->selectPen(shadow);
        dc->drawBottomRightEdges(frame);
        if (m_strip.overflows)
            paintTab(dc, m_strip.rects.back(), "...", tab, light, dark, e);
        for (int i = m_strip.lastShown; i >= m_strip.firstShown && i >= 0; --i)
            if (i != m_selected && m_strip.rects[i].width() > 0)
                paintTab(dc, m_strip.rects[i], m_tabs[i].title, tab, light, dark, e);
        if (m_selected >= m_strip.firstShown && m_selected <= m_strip.lastShown &&
            m_selected >= 0 && m_strip.rects[m_selected].width() > 0) {
            Rect r = m_strip.rects[m_selected];
            dc->fillRect(r, face);
            dc->selectPen(highlight);
            dc->drawTopLeftEdges(r);
            dc->selectPen(shadow);
            dc->drawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
            dc->textOut(r.left + e + 4 + e / 2, r.top + e + 2 + e / 2, m_tabs[m_selected].title);
        }
    }

    // The "..." button opens its menu at once. A tab is only recorded as pressed and the cursor
    // captured; selection waits for the release.
    bool onLButtonDown(int, Point const& pt) override {
        ensureStrip();
        int hit = hitTabStrip(m_strip, m_selected, pt);
        if (hit < 0)
            return false;
        if (m_strip.overflows && hit == static_cast<int>(m_strip.rects.size()) - 1) {
            showMoreMenu();
            return true;
        }
        m_pressed = hit;
        captureCursor();
        return true;
    }

    bool onLButtonUp(int, Point const& pt) override {
        if (m_pressed < 0)
            return false;
        releaseCursor();
        ensureStrip();
        int pressed = m_pressed;
        m_pressed = -1;
        // The tab is selected only when the button is released over the tab it was pressed on.
        if (hitTabStrip(m_strip, m_selected, pt) == pressed) {
            // self holds the pane through select and focusing, since the listener's code runs in
            // between.
            Reference<IWindow> self(this);
            select(pressed);
            focusFirstChild(this);
        }
        return true;
    }

    // The double-click message arrives in place of a second button down. The release finds no
    // press, and the down records one for the next release.
    bool onLButtonDblClick(int keys, Point const& pt) override {
        onLButtonUp(keys, pt);
        return onLButtonDown(keys, pt);
    }

private:
    // A fifth of an em, in pixels; the strip's unit.
    static int em() { return emsToPixels(0.2f); }

    // The tab titles' sizes (and whether each takes room); answers the
    // size of "...".
    Point measure(vector<TabStripTab>& tabs) {
        // A window DC once the pane is realized, else a screen DC; without a DC every size is 0.
        Reference<IDC> dc(isRealized() ? createWindowDC(this) : createScreenDC());
        if (dc)
            dc->selectFont(getDefaultGUIFont());
        for (unsigned int i = 0; i < m_tabs.size(); ++i) {
            TabStripTab t;
            t.text = dc ? dc->getTextSize(m_tabs[i].title) : Point();
            t.inStrip = m_tabs[i].visible && !m_tabs[i].empty;
            tabs.push_back(t);
        }
        return dc ? dc->getTextSize("...") : Point();
    }

    void ensureStrip() {
        // A non-empty cache is current, since every change empties it. With no tabs nothing is
        // built and the strip stays empty.
        if (!m_strip.rects.empty() || m_tabs.empty())
            return;
        vector<TabStripTab> tabs;
        Point more = measure(tabs);
        buildTabStrip(tabs, m_selected, more, em(), getClientAreaBounds(), true, m_strip);
    }

    void stripChanged() {
        m_strip.rects.clear();
        invalidate(true);
    }

    void paintTab(IDC* dc, Rect r, string const& text, IBrush* fill, IPen* light, IPen* dark,
                  int e) {
        // Unselected tabs stop one pixel short of their rectangle; the selected tab, drawn in
        // paint, does not.
        r.bottom -= 1;
        dc->fillRect(r, fill);
        dc->selectPen(light);
        dc->drawTopLeftEdges(r);
        dc->selectPen(dark);
        dc->drawLine(r.right - 1, r.top, r.right - 1, r.bottom);
        dc->textOut(r.left + e + 4, r.top + e + 2, text);
    }

    // Menu ids are indexes plus one, so 0 means nothing was chosen. Hidden tabs are left out but
    // empty ones stay, and the selected tab is checked. The menu opens under the button's
    // bottom-left corner.
    void showMoreMenu() {
        Reference<IMenu> menu(createPopupMenu());
        for (unsigned int i = 0; i < m_tabs.size(); ++i)
            if (m_tabs[i].visible)
                menu->addItem(i + 1, m_tabs[i].title, static_cast<int>(i) == m_selected);
        Rect more = m_strip.rects.back();
        // self keeps the pane held while the menu runs and select tells the listener.
        Reference<IWindow> self(this);
        unsigned int chosen = menu->track(this, toScreen(Point(more.left, more.bottom)));
        if (chosen > 0)
            select(static_cast<int>(chosen) - 1);
    }

    vector<TabEntry> m_tabs;
    // The rectangle cache; empty means stale or no tabs.
    TabStrip m_strip;
    int m_selected;
    // The tab under the last button down, waiting for its release; -1 when there is none.
    int m_pressed;
    Reference<EventListener> m_listener;
};

} // namespace

ITabbedPane* createTabbedPane() {
    return new TabbedPane();
}
