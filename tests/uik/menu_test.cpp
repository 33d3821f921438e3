// Menus under Wine: popups are tracked for real, with the keys posted to the
// owner from a toolkit timer once the menu's modal loop runs; items, states
// and submenu lifetimes are read back from the platform.
#include <windows.h>

#include "gui_support.h"
#include "uik/menu.h"
#include "uik/timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Command ids the menus carry. None is 0, the value track returns on dismissal, so a dismissed
// menu cannot be mistaken for a chosen item.
enum { Open = 1, Greyed = 2, Checked = 3, Last = 4, Sub = 5, Inner = 10, Separator = 0xFFFFFFFF };

// Posts its keys to the window when the timer fires.
class KeyFeeder : public EventListener {
public:
    KeyFeeder(HWND hwnd, std::vector<int> keys) : hwnd(hwnd), keys(std::move(keys)) {}
    // Posts every key in list order each time it fires; the list is never cleared, so a second
    // firing would post the same keys again.
    void onEvent(IBase*) override {
        for (int vk : keys)
            gui::postKey(hwnd, vk);
    }
    HWND hwnd;
    std::vector<int> keys;
};

// Open, a separator, Greyed (disabled), Checked, More (a submenu holding
// Inner), Last.
Reference<IMenu> buildMenu() {
    Reference<IMenu> menu(createPopupMenu());
    Reference<IMenu> more(createPopupMenu());
    more->addItem(Inner, "Inner", false);
    menu->addItem(Open, "Open\tCtrl+O", false);
    menu->addSeparator(Separator);
    menu->addItem(Greyed, "Greyed", false);
    // Disabled right after it is added; the later test reads this back as MF_GRAYED and checks
    // that check() leaves it set.
    menu->enable(Greyed, false);
    menu->addItem(Checked, "Checked", true);
    menu->addItem(Sub, "More", more);
    menu->addItem(Last, "Last", false);
    return menu;
}

// Reads the label at a position; the zeroed 64-byte buffer makes a failed read return an empty
// string, and longer labels are cut to 63 characters.
std::string itemText(HMENU menu, int position) {
    char text[64] = {};
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof(text), MF_BYPOSITION);
    return text;
}

TEST(Menus, TrackReturnsTheItemChosenWithKeysAndZeroWhenDismissed) {
    Reference<gui::TestTop> owner(new gui::TestTop(WS_POPUP | WS_VISIBLE));
    owner->create(nullptr);
    owner->setBounds(nullptr, Rect(100, 100, 300, 200), 0);
    SetForegroundWindow(owner->getHandle());
    gui::loop();
    struct Case {
        char const* what;
        std::vector<int> keys;
        unsigned int want;
    } const cases[] = {
        {"the first item", {VK_DOWN, VK_RETURN}, Open},
        {"past the separator, up from the bottom", {VK_UP, VK_RETURN}, Last},
        {"into the submenu", {VK_UP, VK_UP, VK_RIGHT, VK_RETURN}, Inner},
        {"dismissed with Esc", {VK_DOWN, VK_ESCAPE}, 0},
    };
    // Each case starts from a fresh menu with nothing selected. Traced: Down selects Open; Up
    // wraps to the bottom item, Last; Up, Up goes Last then More, Right opens its submenu and
    // Return picks Inner; Esc closes with no choice, giving 0.
    for (auto const& c : cases) {
        Reference<IMenu> menu = buildMenu();
        Reference<KeyFeeder> feeder(new KeyFeeder(owner->getHandle(), c.keys));
        // The timer is added before track is called, so its keys are posted while track's modal
        // loop runs and reach the open popup.
        addTimer(100, feeder, nullptr, false);
        EXPECT_EQ(c.want, menu->track(owner, Point(120, 120))) << c.what;
        gui::loop();
    }
    Reference<gui::TestTop> unrealised(new gui::TestTop);
    // Tracking against a window that was never created returns 0; this uses the overload taking
    // separate x and y.
    EXPECT_EQ(0u, buildMenu()->track(unrealised, 10, 10));
    owner->destroy();
    gui::loop();
}

TEST(Menus, ItemsKeepTheirOrderAndStates) {
    Reference<IMenu> menu = buildMenu();
    HMENU h = menu->getHandle();
    // The separator counts as an item, so More sits at position 4 and Last at 5.
    ASSERT_EQ(6, GetMenuItemCount(h));
    EXPECT_EQ("Open\tCtrl+O", itemText(h, 0));
    EXPECT_EQ(static_cast<UINT>(MF_SEPARATOR), GetMenuState(h, 1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ("Greyed", itemText(h, 2));
    EXPECT_EQ("More", itemText(h, 4));
    MENUITEMINFOA info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID;
    ASSERT_TRUE(GetMenuItemInfoA(h, 4, TRUE, &info));
    EXPECT_EQ(static_cast<UINT>(Sub), info.wID);
    EXPECT_NE(nullptr, GetSubMenu(h, 4));
    EXPECT_EQ(static_cast<UINT>(MF_CHECKED), GetMenuState(h, Checked, MF_BYCOMMAND) & MF_CHECKED);

    // Checking or unchecking keeps a greyed item greyed.
    menu->check(Greyed, true);
    UINT state = GetMenuState(h, Greyed, MF_BYCOMMAND);
    EXPECT_TRUE(state & MF_CHECKED);
    EXPECT_TRUE(state & MF_GRAYED);
    menu->check(Greyed, false);
    state = GetMenuState(h, Greyed, MF_BYCOMMAND);
    EXPECT_FALSE(state & MF_CHECKED);
    EXPECT_TRUE(state & MF_GRAYED);
    menu->enable(Greyed, true);
    EXPECT_FALSE(GetMenuState(h, Greyed, MF_BYCOMMAND) & MF_GRAYED);
    menu->check(Checked, false);
    EXPECT_FALSE(GetMenuState(h, Checked, MF_BYCOMMAND) & MF_CHECKED);
}

TEST(Menus, ASubmenuOutlivesTheMenuThatHeldIt) {
    Reference<IMenu> sub(createPopupMenu());
    sub->addItem(Inner, "Inner", false);
    {
        // A menu bar rather than a popup, holding sub at position 0; it is released when this
        // block ends.
        Reference<IMenu> menu(createMenu());
        menu->addItem(Sub, "Sub", sub);
        EXPECT_EQ(sub->getHandle(), GetSubMenu(menu->getHandle(), 0));
    }
    // With the holder gone, the submenu's handle is still a live menu that keeps its item and
    // accepts new ones.
    EXPECT_TRUE(IsMenu(sub->getHandle()));
    EXPECT_EQ(1, GetMenuItemCount(sub->getHandle()));
    sub->addItem(Last, "Last", false);
    EXPECT_EQ(2, GetMenuItemCount(sub->getHandle()));
}

} // namespace
