// The toolbar under Wine: button order and automatic ids, clicks from posted
// mouse input (a press that moves off and is released elsewhere fires
// nothing), toggles, Enter on the default button, the drop-down menu's
// place, the vertical overflow into "More..." chosen with posted keys, and
// sized gaps.
#include <windows.h>

#include "gui_support.h"
#include "uik/gdi.h"
#include "uik/keynav.h"
#include "uik/menu.h"
#include "uik/timer.h"
#include "uik/toolbar.h"
#include "uik/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records each event as "button/menu item".
struct Recorder : EventListener {
    // Each event becomes "button id/menu item id", and a plain button click has menu item -1 (as
    // in "4/-1"). The last sending toolbar is kept so a test can check where the event came from.
    void onEvent(IBase* event) override {
        ToolbarEvent* e = asToolbarEvent(event);
        got.push_back(std::to_string(e->getButtonID()) + "/" + std::to_string(e->getMenuItemID()));
        toolbar = e->getToolbar();
    }
    std::vector<std::string> got;
    IToolbar* toolbar = nullptr;
};

// Runs an action from a timer, once a menu's modal loop is running.
struct Later : EventListener {
    explicit Later(std::function<void()> action) : action(std::move(action)) {}
    void onEvent(IBase*) override { action(); }
    std::function<void()> action;
};

// The listener runs after 150 ms. A menu's modal loop still dispatches timers, so the action can
// find the open menu window and post keys into it.
void later(std::function<void()> action) {
    Reference<EventListener> l(new Later(std::move(action)));
    addTimer(150, l, nullptr, false);
}

// The k-th child of the toolbar: its buttons in the order they were added.
IWindow* addedButton(IWindow* toolbar, int k) {
    // getChild(nullptr) gives the first child and getChild(c) the one after c. The loop steps k
    // times, so k = 2 gives the third child, and the result is null when there are fewer children.
    IWindow* c = toolbar->getChild(nullptr);
    while (c && k-- > 0)
        c = toolbar->getChild(c);
    return c;
}

// GetWindowRect gives screen coordinates. This matters for the system popup menu, whose position
// is compared with a point converted to the screen.
Rect screenRectOf(HWND hwnd) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    return Rect(rc.left, rc.top, rc.right, rc.bottom);
}

struct Scene {
    // The toolbar joins the top window before anything is realised. Buttons are added later and
    // made real by show().
    explicit Scene(bool vertical) : top(new gui::TestTop), toolbar(createToolbar(vertical)) {
        top->add(toolbar);
    }
    // The loop after destroy lets the destruction messages run before the next test starts.
    ~Scene() {
        top->destroy();
        gui::loop();
    }
    // Bringing the window to the foreground lets the posted keys (Enter, arrows) reach it. The
    // loop then runs the layout that gives the buttons their bounds.
    void show(Rect const& r) {
        top->create(nullptr);
        top->setBounds(nullptr, r, 0);
        SetForegroundWindow(top->getHandle());
        gui::loop();
    }
    // Posts a mouse message at the button's centre moved by (dx, dy).
    void mouse(UINT msg, IWindow* button, int dx, int dy, WPARAM keys = 0) {
        // The button's bounds are used directly as client coordinates of the top window, where the
        // message is posted.
        Rect b = button->getBounds();
        PostMessageA(top->getHandle(), msg, keys,
                     MAKELPARAM((b.left + b.right) / 2 + dx, (b.top + b.bottom) / 2 + dy));
        gui::loop();
    }
    void clickOn(IWindow* button) {
        mouse(WM_LBUTTONDOWN, button, 0, 0, MK_LBUTTON);
        mouse(WM_LBUTTONUP, button, 0, 0);
    }
    Reference<gui::TestTop> top;
    IToolbar* toolbar;
};

// Every one of the four sizes must exist, and the j < i loop checks each pair once so that no two
// sizes share a handle.
TEST(Toolbar, TheDropDownArrowBitmapIsLinkedInItsFourSizes) {
    Reference<IIcon> arrow(loadIconFromBitmap(getInstanceHandle(), 304, 0));
    ASSERT_TRUE(arrow);
    HICON__* sizes[] = {arrow->getHandle(16), arrow->getHandle(20), arrow->getHandle(24),
                        arrow->getHandle(32)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(nullptr, sizes[i]) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_NE(sizes[j], sizes[i]) << j << " " << i;
    }
}

TEST(Toolbar, ButtonsFollowTheirIdsAndClicksNeedPressAndReleaseOnTheButton) {
    Scene s(false);
    Reference<Recorder> rec(new Recorder);
    EXPECT_EQ(5, s.toolbar->addButton(5, "Five", rec));
    EXPECT_EQ(3, s.toolbar->addButton(3, "Three", rec));
    EXPECT_EQ(4, s.toolbar->addButton(4, "Four", rec));
    // An id of -1 asks for an automatic one. Automatic ids count up from 16384, so the trailing
    // button added next gets 16385.
    EXPECT_EQ(16384, s.toolbar->addButton(-1, "Auto", rec));
    EXPECT_EQ(16385, s.toolbar->addTrailingButton(-1, "Right", nullptr, "tip"));
    s.show(Rect(100, 100, 500, 140));
    // Index 4 is the fifth child added, the trailing button.
    IWindow *five = addedButton(s.toolbar, 0), *three = addedButton(s.toolbar, 1),
            *four = addedButton(s.toolbar, 2), *right = addedButton(s.toolbar, 4);
    // The buttons were added as 5, 3, 4 but are laid out by id: three, then four, then five.
    EXPECT_LT(three->getBounds().left, four->getBounds().left);
    EXPECT_LT(four->getBounds().left, five->getBounds().left);
    // The trailing button's right edge sits 2 pixels inside the toolbar's right edge.
    EXPECT_EQ(s.toolbar->getBounds().right - 2, right->getBounds().right);

    s.mouse(WM_LBUTTONDOWN, four, 0, 0, MK_LBUTTON);
    // Moving 300 pixels below the centre takes the pointer off the button before the release.
    s.mouse(WM_MOUSEMOVE, four, 0, 300, MK_LBUTTON);
    s.mouse(WM_LBUTTONUP, four, 0, 300);
    EXPECT_TRUE(rec->got.empty()) << "pressed, moved off and released";
    s.clickOn(four);
    EXPECT_EQ((std::vector<std::string>{"4/-1"}), rec->got);
    EXPECT_EQ(s.toolbar, rec->toolbar);

    // Only id 3 becomes a toggle, so each click on it flips its check. An unknown id such as 99
    // reads as unchecked.
    s.toolbar->setToggle(3);
    s.clickOn(three);
    EXPECT_TRUE(s.toolbar->isChecked(3));
    s.clickOn(three);
    EXPECT_FALSE(s.toolbar->isChecked(3));
    EXPECT_FALSE(s.toolbar->isChecked(99));

    s.toolbar->setButtonEnabled(5, false);
    s.toolbar->click(5);
    s.toolbar->removeButton(3);
    s.toolbar->click(3);
    // The disabled button 5 and the removed button 3 give no event, which leaves "4/-1" and the
    // two toggle clicks.
    EXPECT_EQ(3u, rec->got.size()); // 4, then the two toggles only
    EXPECT_EQ(s.toolbar->getBounds().right - 2, right->getBounds().right);
}

TEST(Toolbar, AGapKeepsItsSizeBetweenTheButtons) {
    Scene s(false);
    s.toolbar->addButton(1, "One", nullptr, string());
    s.toolbar->addGap(2, 40);
    s.toolbar->addButton(3, "Three", nullptr, string());
    s.show(Rect(100, 100, 600, 140));
    IWindow *one = addedButton(s.toolbar, 0), *three = addedButton(s.toolbar, 2);
    // The gap is 40 wide, with 2 pixels on each side of it. If one ends at 60, three starts at 60
    // + 2 + 40 + 2 = 104.
    EXPECT_EQ(one->getBounds().right + 2 + 40 + 2, three->getBounds().left);
    int thickness = s.toolbar->computeSize(-1, -1).y;
    int oneLeft = one->getBounds().left;
    // Added to a shown toolbar, a gap moves the buttons after it at once; one
    // beyond the largest window is cut to it; its thickness never grows.
    s.toolbar->addGap(4, 0x7FFFFFFF);
    s.toolbar->addGap(0, -5); // the standard separator, before the first button
    gui::loop();
    EXPECT_GT(one->getBounds().left, oneLeft);
    EXPECT_EQ(one->getBounds().right + 2 + 40 + 2, three->getBounds().left);
    // Child 3 is the gap with id 4, and its huge width is cut to 16384.
    EXPECT_EQ(16384, addedButton(s.toolbar, 3)->getBounds().width());
    EXPECT_EQ(thickness, s.toolbar->computeSize(-1, -1).y);
}

TEST(Toolbar, EnterPressesTheDefaultButton) {
    // Key navigation must be installed before the scene, so that Enter is turned into a press of
    // the default button.
    installKeyNavigation();
    Scene s(false);
    Reference<Recorder> rec(new Recorder);
    s.toolbar->addButton(1, "OK", rec);
    s.toolbar->addButton(2, "Cancel", rec);
    EXPECT_FALSE(s.toolbar->hasDefaultButton());
    s.toolbar->setDefaultButton(2);
    // The later setDefaultButton call wins: 1 becomes the default, and 2 (Cancel) is no longer it.
    s.toolbar->setDefaultButton(1);
    EXPECT_TRUE(s.toolbar->hasDefaultButton());
    IDefaultButton* cancel =
        static_cast<IDefaultButton*>(addedButton(s.toolbar, 1)->cast(IDefaultButton::ID));
    ASSERT_TRUE(cancel);
    EXPECT_FALSE(cancel->isDefault());
    s.show(Rect(100, 100, 400, 140));
    gui::postKey(s.top->getHandle(), VK_RETURN);
    gui::loop();
    EXPECT_EQ((std::vector<std::string>{"1/-1"}), rec->got);
}

TEST(Toolbar, DropDownMenuOpensAtTheLeftEdgeOrNearAFarPress) {
    Scene s(false);
    Reference<Recorder> rec(new Recorder);
    // The button gets the first automatic id, 16384, and its listener is attached afterwards with
    // setListener.
    int id = s.toolbar->addButton(-1, string(), nullptr, "menu");
    s.toolbar->setListener(id, rec);
    s.toolbar->addButton(-1, "Plain", rec);
    Reference<IMenu> menu(createPopupMenu());
    menu->addItem(7, "Seven", false);
    menu->addItem(8, "Eight", false);
    s.toolbar->setButtonMenu(id, menu);
    s.show(Rect(200, 200, 600, 240));
    // The long text makes the button wider than 130 pixels, so a press 120 pixels in still lands
    // on it.
    s.toolbar->setButtonText(id, "A wide drop-down button with a long text");
    s.top->relayout();
    gui::loop();
    IWindow* button = addedButton(s.toolbar, 0);
    Rect b = button->getBounds();
    ASSERT_GT(b.width(), 130);
    struct {
        char const* what;
        int pressX; // in the button, from its left edge
        int menuX;  // the menu's left edge, from the button's left edge
        std::vector<int> keys;
        std::vector<std::string> want;
    } const cases[] = {
        {"near the left edge", 10, 0, {VK_DOWN, VK_DOWN, VK_RETURN}, {"16384/8"}},
        {"far right of it", 120, 100, {VK_ESCAPE}, {}},
    };
    // The menu's expected top-left is the button's bottom-left corner, in screen coordinates.
    Point origin = s.top->toScreen(Point(b.left, b.bottom));
    for (auto const& c : cases) {
        rec->got.clear();
        Rect menuRect;
        // The action is queued before the press because the press enters the menu's modal loop.
        // "#32768" is the system class of popup menu windows.
        later([&] {
            menuRect = screenRectOf(FindWindowA("#32768", nullptr));
            for (int vk : c.keys)
                gui::postKey(s.top->getHandle(), vk);
        });
        PostMessageA(s.top->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON,
                     MAKELPARAM(b.left + c.pressX, b.top + 3));
        gui::loop();
        EXPECT_EQ(origin.x + c.menuX, menuRect.left) << c.what;
        EXPECT_EQ(origin.y, menuRect.top) << c.what;
        EXPECT_EQ(c.want, rec->got) << c.what;
    }
}

TEST(Toolbar, VerticalOverflowOffersTheHiddenButtonsUnderMore) {
    Scene s(true);
    Reference<Recorder> rec(new Recorder);
    for (int i = 1; i <= 8; ++i)
        s.toolbar->addButton(i, ("Button " + std::to_string(i)).c_str(), rec);
    // Given the height of four buttons: its least height.
    Point least = s.toolbar->computeSize(0, 0);
    s.show(Rect(Point(300, 300), Point(least.x + 40, least.y)));
    // Child 0 is the More button, ahead of the eight added ones.
    IWindow* more = addedButton(s.toolbar, 0);
    int shown = 0;
    for (int k = 1; k <= 8; ++k)
        shown += addedButton(s.toolbar, k)->getBounds().width() > 0 ? 1 : 0;
    EXPECT_EQ(3, shown);
    EXPECT_GT(more->getBounds().height(), 0);
    // Every text button as wide as the widest.
    EXPECT_EQ(more->getBounds().width(), addedButton(s.toolbar, 1)->getBounds().width());

    int listed = 0;
    later([&] {
        HWND menuWindow = FindWindowA("#32768", nullptr);
        // MN_GETHMENU returns the popup's menu handle, which lets the test count the listed items.
        HMENU shownMenu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
        listed = GetMenuItemCount(shownMenu);
        gui::postKey(s.top->getHandle(), VK_DOWN);
        gui::postKey(s.top->getHandle(), VK_DOWN);
        gui::postKey(s.top->getHandle(), VK_RETURN);
    });
    // The More menu lists the five hidden buttons, 4 to 8. Two Downs select the second, button 5,
    // and its click is reported like a plain one, "5/-1".
    s.toolbar->click(IToolbar::MoreButtonID);
    gui::loop();
    EXPECT_EQ(5, listed);
    EXPECT_EQ((std::vector<std::string>{"5/-1"}), rec->got);
}

} // namespace
