// The tabbed pane and the one-tab pane under Wine: selecting by click (and
// not when released over another tab), the "..." menu of ten tabs with the
// selected one checked and an empty page still listed, Ctrl+Tab through the
// loop's filter, hiding the selected tab, the "tab" record, pages added with
// a lower order, the listener rules, the broken-page stop, the one-tab
// pane's stepping and sizes, and the tabs.png screenshot with its selected
// tab and page.
#include <windows.h>

#include "gui_support.h"

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/keynav.h"
#include "uik/settings_message.h"
#include "uik/tab_strip.h"
#include "uik/tabs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A lightweight page that fills its place with a colour and its name.
class Page : public IWindow {
public:
    // The size is answered by computeSize whatever hints it gets, so a page built with Point(0, 0)
    // asks for no room at all.
    Page(char const* name, Color fill, Point size = Point(160, 90))
        : m_name(name), m_fill(fill), m_size(size) {}
    void realize(IWindow* parent) override { createLightweight(parent); }
    // Paints the whole bounds in its fill and the name 8 pixels in from the top left; the
    // Screenshot test samples 4 pixels in from the bottom right so the text never lands on the
    // sampled pixel.
    void paint(IDC* dc) override {
        Rect b = getBounds();
        dc->fillRect(b, Reference<IBrush>(createSolidBrush(m_fill)));
        dc->selectFont(getDefaultGUIFont());
        dc->setBkMode(TRANSPARENT);
        dc->textOut(b.left + 8, b.top + 8, m_name);
    }
    Point computeSize(int, int) override { return m_size; }

private:
    string m_name;
    Color m_fill;
    Point m_size;
};

// An IBase with no IWindow behind it; addTab needs a window, so this is what makes the two panes'
// handling of a bad page visible.
class NotAWindow : public IBase {};

// Counts every event regardless of its source; the listener tests compare counts only.
class Counter : public EventListener {
public:
    void onEvent(IBase*) override { ++count; }
    int count = 0;
};

// Keeps every channel light: red lands in 200..254, green in 215..254, blue in 196..255. For
// example i = 1 gives (237, 228, 226) and i = 7 gives (239, 226, 232), the fill the Screenshot
// test looks for.
Color tint(int i) {
    return Color(200 + (i * 37) % 55, 215 + (i * 53) % 40, 255 - (i * 29) % 60);
}

class Tabs : public ::testing::Test {
protected:
    // Stores the pane first, and addPages and strip use it afterwards, so every fixture test calls
    // open before anything else; the top window is shown and brought to the foreground so posted
    // clicks and keys reach it, and the loop runs until the queue is drained.
    void open(ITabbedPane* p, int width, int height) {
        pane = p;
        top = new gui::TestTop(WS_POPUP | WS_BORDER | WS_CLIPCHILDREN);
        top->add(pane);
        top->create(nullptr);
        top->setBounds(nullptr, Rect(Point(60, 60), Point(width, height)), 0);
        ShowWindow(top->getHandle(), SW_SHOWNORMAL);
        SetForegroundWindow(top->getHandle());
        gui::loop();
    }
    // Every page goes in with order 0, and an equal order goes after the tabs already there, so
    // the tabs keep the order they were added in.
    void addPages(int count, char const* prefix = "Tab ") {
        for (int i = 0; i < count; ++i) {
            std::string name = prefix + std::to_string(i);
            pane->addTab(name.c_str(), new Page(name.c_str(), tint(i)), 0);
        }
    }
    // Releases Ctrl and Shift so a modifier left down by the Ctrl+Tab test cannot reach the next
    // test, then destroys the top window and drains the messages that causes; plain TEST cases
    // never open a window and skip this.
    void TearDown() override {
        gui::setModifiers(false, false);
        if (top)
            top->destroy();
        gui::loop();
    }

    // The strip as the pane builds it, from the same measured titles.
    TabStrip strip(int selected, std::vector<bool> inStrip = {}) {
        Reference<IDC> dc(createWindowDC(pane));
        dc->selectFont(getDefaultGUIFont());
        vector<TabStripTab> tabs;
        for (int i = 0; i < pane->getTabCount(); ++i) {
            TabStripTab t;
            t.text = dc->getTextSize(titles[i].c_str());
            t.inStrip = inStrip.empty() || inStrip[i];
            tabs.push_back(t);
        }
        TabStrip s;
        buildTabStrip(tabs, selected, dc->getTextSize("..."), emsToPixels(0.2f),
                      pane->getClientAreaBounds(), true, s);
        return s;
    }
    // Halfway across and 4 pixels below the top edge, a point inside a tab whether or not it is
    // the raised selected one.
    static Point centre(Rect const& r) { return Point((r.left + r.right) / 2, r.top + 4); }
    // Posted rather than sent, so the message goes through the queue and loop() handles it; only
    // the press carries MK_LBUTTON, and lParam packs x in the low word and y in the high word.
    void mouse(unsigned int msg, Point const& p) {
        PostMessageA(top->getHandle(), msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                     MAKELPARAM(p.x, p.y));
        gui::loop();
    }

    Reference<gui::TestTop> top;
    Reference<ITabbedPane> pane;
    // Must mirror the tab titles in tab order for strip() to measure the same text the pane does.
    std::vector<std::string> titles;
};

TEST_F(Tabs, ClickSelectsOnlyWhenReleasedOnTheSameTab) {
    open(createTabbedPane(), 500, 200);
    addPages(3);
    titles = {"Tab 0", "Tab 1", "Tab 2"};
    // The first addTab already selected tab 0 before this listener was set, so its count starts at
    // 0 here.
    Reference<Counter> told(new Counter);
    pane->setListener(told);
    gui::loop();
    // Built once with tab 0 selected and reused for both clicks, since the first click pair leaves
    // the selection unchanged.
    TabStrip s = strip(0);
    mouse(WM_LBUTTONDOWN, centre(s.rects[2]));
    mouse(WM_LBUTTONUP, centre(s.rects[1]));
    EXPECT_EQ(0, pane->getSelected()) << "released over another tab";
    EXPECT_EQ(0, told->count);
    mouse(WM_LBUTTONDOWN, centre(s.rects[2]));
    mouse(WM_LBUTTONUP, centre(s.rects[2]));
    EXPECT_EQ(2, pane->getSelected());
    EXPECT_EQ(1, told->count);
    IWindow* page = static_cast<IWindow*>(pane->findPage("Tab 2")->cast(IWindow::ID));
    EXPECT_TRUE(page->isShown());
    EXPECT_FALSE(static_cast<IWindow*>(pane->findPage("Tab 0")->cast(IWindow::ID))->isShown());
    // findPage compares the whole title, so a prefix of "Tab 0" finds nothing.
    EXPECT_EQ(nullptr, pane->findPage("Tab"));
}

// Picks the item with the id from the popup menu once it shows.
struct MenuPick {
    // Static members, since the timer callback gets no pointer to pass context through.
    static UINT wanted;
    static int items;
    static bool checked7;
    static void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD) {
        // Looks for the popup menu window by its class name and simply waits for the next tick
        // while it is missing or not yet visible.
        HWND popup = FindWindowA("#32768", nullptr);
        if (!popup || !IsWindowVisible(popup))
            return;
        // Killed before acting, so the keys are posted once even if the callback would tick again.
        KillTimer(nullptr, id);
        HMENU menu = reinterpret_cast<HMENU>(SendMessageA(popup, 0x01E1, 0, 0)); // MN_GETHMENU
        items = GetMenuItemCount(menu);
        // Item ids are tab index plus one (id 3 picks tab 2 below), so id 8 is tab 7, the selected
        // tab.
        checked7 = (GetMenuState(menu, 8, MF_BYCOMMAND) & MF_CHECKED) != 0;
        int position = -1;
        for (int i = 0; i < items; ++i)
            if (GetMenuItemID(menu, i) == wanted)
                position = i;
        // No item is highlighted when the menu opens, so position + 1 presses of Down reach the
        // item at position; an id that is not found leaves position at -1 and only Return is
        // posted.
        for (int i = 0; i <= position; ++i)
            PostMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageA(popup, WM_KEYDOWN, VK_RETURN, 0);
    }
};
UINT MenuPick::wanted = 0;
int MenuPick::items = 0;
bool MenuPick::checked7 = false;

TEST_F(Tabs, TenTabsScrollAndTheMoreMenuListsEveryVisibleTab) {
    open(createTabbedPane(), 260, 200);
    for (int i = 0; i < 10; ++i) {
        std::string name = "Tab " + std::to_string(i);
        titles.push_back(name);
        // Tab 2's page asks for no room: out of the strip, still in the menu.
        Point size = i == 2 ? Point(0, 0) : Point(160, 90);
        pane->addTab(name.c_str(), new Page(name.c_str(), tint(i), size), 0);
    }
    // Tab 5 is hidden outright and tab 2 has a zero-size page, so both are marked out of the strip
    // when it is rebuilt below; the menu should still list tab 2 but not tab 5, 9 items in all.
    pane->setTabVisible(5, false);
    pane->select(7);
    top->layout();
    gui::loop();
    std::vector<bool> inStrip(10, true);
    inStrip[2] = inStrip[5] = false;
    TabStrip s = strip(7, inStrip);
    ASSERT_TRUE(s.overflows);
    EXPECT_LE(s.firstShown, 6);
    EXPECT_GE(s.lastShown, 7);
    mouse(WM_LBUTTONDOWN, centre(s.rects[6]));
    mouse(WM_LBUTTONUP, centre(s.rects[6]));
    EXPECT_EQ(6, pane->getSelected()) << "tab 6 is shown beside tab 7";
    // Selecting 7 again puts the strip back to the geometry held in s, whose last rectangle is the
    // "..." button clicked below.
    pane->select(7);
    top->layout();
    gui::loop();

    MenuPick::wanted = 3; // tab 2, the empty one
    // With no window the id argument is ignored and a new id is made; the callback receives that
    // id and kills it.
    SetTimer(nullptr, 0, 20, &MenuPick::onTimer);
    mouse(WM_LBUTTONDOWN, centre(s.rects.back()));
    // Runs the loop until the pick lands or 3000 ms pass, so a menu that never shows fails the
    // checks instead of hanging.
    gui::loop([&] { return pane->getSelected() == 2; }, 3000);
    EXPECT_EQ(9, MenuPick::items) << "every visible tab";
    EXPECT_TRUE(MenuPick::checked7);
    EXPECT_EQ(2, pane->getSelected());
}

TEST_F(Tabs, CtrlTabStepsThroughVisibleTabsWrapping) {
    // Installed before the window opens, as the keys go through the loop's filter.
    installKeyNavigation();
    open(createTabbedPane(), 500, 200);
    addPages(4);
    pane->setTabVisible(1, false);
    const struct {
        bool shift;
        int expected;
    } steps[] = {{false, 2}, {false, 3}, {false, 0}, {true, 3}, {true, 2}, {true, 0}};
    for (auto const& step : steps) {
        gui::setModifiers(true, step.shift);
        gui::postKey(top->getHandle(), VK_TAB);
        gui::loop();
        EXPECT_EQ(step.expected, pane->getSelected()) << (step.shift ? "backward" : "forward");
    }
}

TEST_F(Tabs, HidingTheSelectedTabSelectsTheNextVisible) {
    open(createTabbedPane(), 500, 200);
    addPages(3);
    pane->select(2);
    // Hiding the selected tab 2 looks for the next visible one after it, wraps past the end and
    // lands on tab 0.
    pane->setTabVisible(2, false);
    EXPECT_EQ(0, pane->getSelected()) << "wraps to the first";
    pane->setTabVisible(1, false);
    // With no visible tab left the selection becomes -1.
    pane->setTabVisible(0, false);
    EXPECT_EQ(-1, pane->getSelected());
    EXPECT_TRUE(static_cast<IWindow*>(pane->findPage("Tab 0")->cast(IWindow::ID))->isShown())
        << "the page stays shown";
    pane->select(1); // an invisible tab can still be selected directly
    EXPECT_EQ(1, pane->getSelected());
}

TEST_F(Tabs, TabRecordRoundTrip) {
    open(createTabbedPane(), 500, 200);
    pane->addTab("Rules", new Page("Rules", tint(0)), 0);
    // Seven bytes, "Rules", a zero byte and "x"; the string(char const*, size_t) constructor keeps
    // the bytes after the zero.
    pane->addTab(string("Rules\0x", 7), new Page("Rules x", tint(1)), 0);
    pane->addTab("Counters", new Page("Counters", tint(2)), 0);
    Reference<IMessage> record(createMessage());
    pane->select(1);
    pane->storeState(record, 0);
    ASSERT_NE(nullptr, record->get("tab"));
    EXPECT_EQ(string("Rules\0x", 7), *record->get("tab"));
    const struct {
        string value;
        bool present;
        int from;
        int expected;
    } cases[] = {
        {string("Rules\0x", 7), true, 0, 1}, // length and bytes, not C text
        {"Rules", true, 2, 0},
        {"Counters", true, 0, 2},
        {"Nothing like it", true, 1, 1},
        {"", false, 2, 2},
    };
    for (auto const& c : cases) {
        Reference<IMessage> settings(createMessage());
        if (c.present)
            settings->set("tab", c.value);
        pane->select(c.from);
        pane->loadState(settings);
        EXPECT_EQ(c.expected, pane->getSelected()) << c.value.c_str();
    }
    pane->setTabVisible(2, false);
    Reference<IMessage> hidden(createMessage());
    hidden->set("tab", "Counters");
    pane->select(0);
    pane->loadState(hidden);
    EXPECT_EQ(0, pane->getSelected()) << "a hidden tab is not restored";

    // Never opened or given a tab, so it stores with nothing selected.
    Reference<ITabbedPane> empty(createTabbedPane());
    Reference<IMessage> none(createMessage());
    empty->storeState(none, 0);
    ASSERT_NE(nullptr, none->get("tab"));
    // An empty pane still writes the "tab" entry, with an empty value.
    EXPECT_EQ(0u, none->get("tab")->size());
}

TEST(TabPanes, LowerOrderKeepsTheSelectedPage) {
    // The same order rules hold for both kinds of pane, and neither needs a window for them.
    for (bool oneTab : {false, true}) {
        Reference<ITabbedPane> pane(oneTab ? createOneTabPane() : createTabbedPane());
        IWindow* second = new Page("B", tint(1));
        pane->addTab("B", second, 5);
        pane->addTab("C", new Page("C", tint(2)), 6);
        pane->select(1);
        // B (order 5) and C (order 6) sit at 0 and 1 with C selected; A with order 1 goes to index
        // 0, pushing C to index 2, and the selection follows it.
        EXPECT_EQ(0, pane->addTab("A", new Page("A", tint(0)), 1)) << oneTab;
        EXPECT_EQ(3, pane->getTabCount());
        EXPECT_EQ(2, pane->getSelected()) << "still C";
        // D with order 5 goes after B, which has the equal order, and before C, landing at index
        // 2.
        EXPECT_EQ(2, pane->addTab("D", new Page("D", tint(3)), 5)) << "after the equal order";
    }
}

TEST(TabPanes, ListenerRules) {
    Reference<ITabbedPane> pane(createTabbedPane());
    Reference<Counter> first(new Counter), second(new Counter);
    pane->setListener(first);
    pane->setListener(second);
    // The second listener is removed before any event, so only the first is told anything.
    pane->removeListener(second);
    // Adding the first tab selects it, which counts as the first notification even with no window.
    pane->addTab("A", new Page("A", tint(0)), 0);
    pane->addTab("B", new Page("B", tint(1)), 0);
    pane->select(1);
    pane->select(1); // again: told again
    EXPECT_EQ(3, first->count) << "the first tab's selection, then two";
    EXPECT_EQ(0, second->count);
    // Both indices are out of range for two tabs, so neither select changes anything or notifies.
    pane->select(7);
    pane->select(-1);
    EXPECT_EQ(3, first->count) << "out of range: ignored";
    pane->removeListener(first);
    pane->select(0);
    EXPECT_EQ(3, first->count);
}

// The tabbed pane stops the process on a page that is no window, with a message matching the file
// pattern given; the one-tab pane answers 0 and adds nothing.
TEST(TabPanesDeathTest, APageThatIsNoWindowStops) {
    Reference<ITabbedPane> pane(createTabbedPane());
    EXPECT_DEATH(pane->addTab("x", new NotAWindow, 0), "uik/tabs.*118");
    Reference<ITabbedPane> oneTab(createOneTabPane());
    // Held by a Reference, since the one-tab pane does not keep it.
    Reference<IBase> notAWindow(new NotAWindow);
    EXPECT_EQ(0, oneTab->addTab("x", notAWindow, 0));
    EXPECT_EQ(0, oneTab->getTabCount());
}

TEST(OneTabPane, StepsWithoutWrappingAndKeepsItsFirstTitleBar) {
    Reference<ITabbedPane> pane(createOneTabPane());
    // With no pages the size is just the title bar.
    EXPECT_EQ(Point(14, 10), pane->computeSize(-1, -1)) << "measured with no pages";
    EXPECT_EQ(nullptr, pane->cast(ITabStrip::ID));
    EXPECT_EQ(static_cast<ITabbedPane*>(pane), pane->cast(ITabbedPane::ID));
    IWindow* a = new Page("A", tint(0), Point(100, 40));
    IWindow* b = new Page("B", tint(1), Point(120, 30));
    IWindow* c = new Page("C", tint(2), Point(80, 50));
    pane->addTab("A page with a long title", a, 1);
    pane->addTab("B", b, 2);
    pane->addTab("C", c, 3);
    // Width is the widest of bar and pages, max(14, 100, 120, 80) = 120; height is the tallest
    // page plus the bar, 50 + 10 = 60, whatever the title length.
    EXPECT_EQ(Point(120, 60), pane->computeSize(-1, -1)) << "the bar stays (14, 10)";
    EXPECT_EQ(0, pane->getSelected());
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    const struct {
        bool forward;
        int expected;
    } steps[] = {{true, 1}, {true, 2}, {true, 2}, {false, 1}, {false, 0}, {false, 0}};
    for (auto const& s : steps) {
        pane->selectNext(s.forward);
        EXPECT_EQ(s.expected, pane->getSelected());
    }
    // -1 deselects, and the page that was shown gets hidden.
    pane->select(-1);
    EXPECT_EQ(-1, pane->getSelected());
    EXPECT_FALSE(a->isVisible());
    Reference<IMessage> record(createMessage());
    pane->storeState(record, 0);
    record->set("tab", "B");
    // The one-tab pane does not restore from the "tab" entry, so the selection stays at -1.
    pane->loadState(record);
    EXPECT_EQ(-1, pane->getSelected());
    EXPECT_EQ(nullptr, record->get("other"));
    // findPage hands back the very page that was added.
    EXPECT_EQ(b, pane->findPage("B"));
}

TEST_F(Tabs, Screenshot) {
    open(createTabbedPane(), 420, 220);
    char const* names[] = {"Interfaces", "Addresses", "Routes", "ARP",  "Firewall",
                           "NAT",        "Queues",    "Users",  "Logs", "Scripts"};
    // Raw pointers to pages the pane holds, kept to check each one's visibility and bounds.
    std::vector<IWindow*> pages;
    for (int i = 0; i < 10; ++i) {
        pages.push_back(new Page(names[i], tint(i)));
        pane->addTab(names[i], pages.back(), 0);
        titles.push_back(names[i]);
    }
    pane->select(7);
    top->layout();
    gui::loop();
    // The scene: ten tabs, "Users" selected and its page alone shown, the
    // strip scrolled to it with the "..." button after it.
    ASSERT_EQ(10, pane->getTabCount());
    EXPECT_EQ(7, pane->getSelected());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(i == 7, pages[i]->isVisible()) << names[i];
    TabStrip s = strip(7);
    ASSERT_TRUE(s.overflows);
    EXPECT_LE(s.firstShown, 7);
    EXPECT_GE(s.lastShown, 7);
    // Ten tabs do not fit in 420 pixels, so the strip is scrolled and the first shown tab is past
    // tab 0.
    EXPECT_GT(s.firstShown, 0) << "ten tabs do not fit";

    gui::Picture picture = gui::captureWindow(top->getHandle());
    EXPECT_TRUE(gui::savePNG(picture, gui::screenshotDir() + "/tabs.png"));
    // The selected tab in the face colour, the others darker, and the page
    // in its own fill.
    auto at = [&](Point const& p) { return picture.at(top->toScreen(p)); };
    // A point 2 in from the left and 3 up from the bottom of a tab rectangle.
    auto inside = [](Rect const& r) { return Point(r.left + 2, r.bottom - 3); };
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(face, at(inside(s.rects[7])));
    // A shown tab other than the selected one: the first shown, or tab 8 when the strip starts at
    // tab 7.
    int other = s.firstShown == 7 ? 8 : s.firstShown;
    EXPECT_NE(face, at(inside(s.rects[other])));
    Rect page = pages[7]->getBounds();
    // Sampled 4 pixels in from the page's bottom right, away from the name drawn at the top left.
    EXPECT_EQ(tint(7).value(), at(Point(page.right - 4, page.bottom - 4)));
}

} // namespace
