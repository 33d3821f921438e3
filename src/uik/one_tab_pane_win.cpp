// The one-tab pane: pages switched by code, one at a time, under a dark bar
// with the current page's title in white. It answers the page operations of
// ITabbedPane and ignores those of the tab strip (visibility, listeners,
// stored state); it has no strip, so Ctrl+Tab passes it by.
#include <windows.h>

#include "uik/dc.h"
#include "uik/gdi.h"
#include "uik/tabs.h"

namespace {

// The toolkit's size limit: computeSize passes a height offer of this value on to the pages
// unchanged and caps its own answer at it.
const int Unlimited = 16384;

// One page, its title and the order key that addTab sorts by; m_pages holds these in ascending
// order, with equal keys in the order they were added.
struct PageEntry {
    string title;
    Reference<IWindow> page;
    unsigned int order;
};

class OneTabPane : public ITabbedPane {
public:
    // No page is selected until the first one is added.
    OneTabPane() : m_selected(-1) {}

    void* cast(unsigned int id) override {
        return id == ITabbedPane::ID ? static_cast<ITabbedPane*>(this) : IWindow::cast(id);
    }

    void realize(IWindow* parent) override { createLightweight(parent); }

    // Inserts after every page whose order is less than or equal, so equal orders keep their
    // adding order; e.g. with orders 1, 3, 3, a new 3 goes to index 3. Returns 0 without adding
    // anything when page is null or not a window.
    int addTab(string const& title, IBase* page, unsigned int order) override {
        IWindow* window = page ? static_cast<IWindow*>(page->cast(IWindow::ID)) : nullptr;
        if (!window)
            return 0;
        unsigned int at = 0;
        while (at < m_pages.size() && m_pages[at].order <= order)
            ++at;
        PageEntry entry;
        entry.title = title;
        entry.page = window;
        entry.order = order;
        m_pages.insert(m_pages.begin() + at, entry);
        if (m_selected >= static_cast<int>(at))
            ++m_selected; // the selection stays on its page
        // Only the very first page selects itself; later pages, and pages added after select(-1)
        // cleared the selection, stay hidden until selected.
        if (m_pages.size() == 1 && m_selected < 0)
            m_selected = 0;
        window->setVisible(m_selected == static_cast<int>(at));
        add(window);
        return static_cast<int>(at);
    }

    IBase* findPage(string const& title) override {
        int i = findTab(title);
        return i < 0 ? nullptr : m_pages[i].page.get();
    }

    int findTab(string const& title) override {
        for (unsigned int i = 0; i < m_pages.size(); ++i)
            if (m_pages[i].title == title)
                return static_cast<int>(i);
        return -1;
    }

    // The new page takes the focus only from the pane: a page chosen while
    // the user works elsewhere (a step the device reports late) must not
    // pull the focus, and with it the window to the front.
    void select(int index) override {
        if (index == m_selected)
            return;
        // Checked while the old page is still shown, so a focus inside that page still counts as
        // the pane's.
        bool hadFocus = holdsFocus();
        if (m_selected >= 0)
            m_pages[m_selected].page->setVisible(false);
        // An index outside the pages leaves the selection at -1 with no page shown, since the old
        // page is already hidden.
        if (index < 0 || index >= getTabCount()) {
            m_selected = -1;
            return;
        }
        m_selected = index;
        m_pages[index].page->setVisible(true);
        if (hadFocus)
            m_pages[index].page->requestFocus();
        invalidate(true);
    }

    // Steps one page and clamps at both ends instead of wrapping: forward from the last page stays
    // on it, and with no selection (-1) either direction lands on page 0.
    void selectNext(bool forward) override {
        int count = getTabCount();
        if (count == 0)
            return;
        int next = m_selected + (forward ? 1 : -1);
        select(next < 0 ? 0 : next >= count ? count - 1 : next);
    }

    int getSelected() override { return m_selected; }
    int getTabCount() override { return static_cast<int>(m_pages.size()); }
    // The pane has no strip, so these strip operations do nothing.
    void setTabVisible(int, bool) override {}
    void setListener(EventListener*) override {}
    void removeListener(EventListener*) override {}
    void loadState(IMessage*) override {}
    void storeState(IMessage*, int) override {}

    // Focus given to the pane goes on to the shown page.
    void onFocus() override {
        if (m_selected >= 0)
            m_pages[m_selected].page->requestFocus();
    }

    Point computeSize(int width, int height) override {
        measureTitleBar();
        // A bounded height offer loses the bar's height before the pages see it, floored at 0;
        // e.g. 100 with a 24-pixel bar asks the pages for 76. Offers of 0, -1 and Unlimited pass
        // unchanged.
        if (height > 0 && height != Unlimited)
            height = height > m_bar.y ? height - m_bar.y : 0;
        int widest = 0, tallest = 0;
        for (unsigned int i = 0; i < m_pages.size(); ++i) {
            Point p = m_pages[i].page->computeSize(width, height);
            widest = p.x > widest ? p.x : widest;
            tallest = p.y > tallest ? p.y : tallest;
        }
        // As wide as the widest page or the bar, and as tall as the tallest page plus the bar,
        // each capped at Unlimited.
        int w = widest > m_bar.x ? widest : m_bar.x;
        int h = tallest + m_bar.y;
        return Point(w > Unlimited ? Unlimited : w, h > Unlimited ? Unlimited : h);
    }

    void layout() override {
        measureTitleBar();
        Rect area = getClientAreaBounds();
        // Every page gets the same area below the bar, and only the selected one is visible; in a
        // pane shorter than the bar the bottom is pulled up to the top.
        area.top += m_bar.y;
        if (area.bottom < area.top)
            area.bottom = area.top;
        // One bounds context for all pages, released when this pass ends.
        Reference<IBoundsContext> context(createBoundsContext());
        for (unsigned int i = 0; i < m_pages.size(); ++i)
            m_pages[i].page->setBounds(context, area, 0);
    }

    void paint(IDC* dc) override {
        Rect client = getClientAreaBounds();
        dc->fillRect(client, Reference<IBrush>(createSolidBrush(SysColor(COLOR_BTNFACE))));
        Rect bar(Point(client.left + 2, client.top + 2), Point(client.width() - 4, m_bar.y - 8));
        dc->fillRect(bar, Reference<IBrush>(createSolidBrush(SysColor(COLOR_BTNSHADOW))));
        // The background and bar are painted even with no selection; only the title needs a
        // selected page.
        if (m_selected < 0)
            return;
        dc->selectFont(getDefaultGUIFont());
        dc->setBkMode(TRANSPARENT);
        dc->setTextColor(Color(255, 255, 255));
        dc->textOut(client.left + 6, client.top + 4, m_pages[m_selected].title);
    }

    // The bar is measured once, from the titles present then.
    void measureTitleBar() {
        // A zero size marks the bar as not yet measured.
        if (m_bar.x != 0 || m_bar.y != 0)
            return;
        // Before the pane is realized it has no window DC, so the screen's DC is used for
        // measuring.
        Reference<IDC> dc(isRealized() ? createWindowDC(this) : createScreenDC());
        int widest = 0, tallest = 0;
        if (dc) {
            dc->selectFont(getDefaultGUIFont());
            for (unsigned int i = 0; i < m_pages.size(); ++i) {
                Point size = dc->getTextSize(m_pages[i].title);
                widest = size.x > widest ? size.x : widest;
                tallest = size.y > tallest ? size.y : tallest;
            }
        }
        // 14 and 10 pixels of margin around the widest and tallest title; with no DC or no pages
        // the bar is 14 by 10, and it stays so.
        m_bar = Point(widest + 14, tallest + 10);
    }

private:
    // Walks up from the focus window through its parents, so the pane or any window inside it
    // counts.
    bool holdsFocus() {
        for (IWindow* w = IWindow::getFocusWindow(); w; w = w->getParent())
            if (w == this)
                return true;
        return false;
    }

    vector<PageEntry> m_pages;
    int m_selected;
    Point m_bar;
};

} // namespace

ITabbedPane* createOneTabPane() {
    return new OneTabPane();
}
