// The toolbar's arithmetic at an em of 13 pixels: button order by id,
// button sizes, size answers, placing the two groups, and the vertical
// overflow with its "More..." list.
#include "uik/toolbar_layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Prints a Rect as origin and width x height when a comparison fails; defined outside the
// anonymous namespace so gtest's printer finds it next to Rect.
inline std::ostream& operator<<(std::ostream& os, Rect const& r) {
    return os << "(" << r.left << "," << r.top << " " << r.width() << "x" << r.height() << ")";
}

namespace {

// e 1, separator 3, icon 13, arrow 9, text pad 8, vertical text at least 65:
// a text button is text + 18 wide and 24 high.
ToolbarMetrics const M = {1, 3, 13, 9, 8, 65};
// 2 pixels on every side, which is the 4 added to widths and heights in the expectations below.
Insets const Margins(2, 2, 2, 2);

ToolbarItem text(int id, int width) {
    ToolbarItem item;
    item.id = id;
    item.hasText = true;
    item.textWidth = width;
    return item;
}

ToolbarItem icon(int id) {
    ToolbarItem item;
    item.id = id;
    item.hasIcon = true;
    return item;
}

// Neither text nor icon: that is what makes an item a separator.
ToolbarItem separator(int id) {
    ToolbarItem item;
    item.id = id;
    return item;
}

// A separator that keeps size pixels along its toolbar.
ToolbarItem gap(int id, int size) {
    ToolbarItem item = separator(id);
    item.gapSize = size;
    return item;
}

ToolbarItem more() {
    // An ordinary text button of width 40 except for the isMore flag.
    ToolbarItem item = text(32768, 40);
    item.isMore = true;
    return item;
}

TEST(ToolbarLayout, ButtonsGoInIdOrderWithinTheirGroup) {
    vector<int> ids;
    unsigned int leading = 0;
    struct {
        int id;
        bool trailing;
    } const adds[] = {{5, false}, {3, false}, {9, true}, {4, false}, {1, true}, {4, false}};
    for (auto const& a : adds) {
        // Leading ids stay sorted ahead of the trailing group: 5; 3 5; 3 5 | 9; 3 4 5 | 9; 3 4 5 |
        // 1 9; the second 4 goes after the first, giving 3 4 4 5 | 1 9.
        unsigned int at = toolbarInsertIndex(ids, leading, a.id, a.trailing);
        ids.insert(ids.begin() + at, a.id);
        // The caller keeps the leading count, raised only for leading adds.
        leading += a.trailing ? 0 : 1;
    }
    EXPECT_EQ((std::vector<int>{3, 4, 4, 5, 1, 9}), std::vector<int>(ids.begin(), ids.end()));
    EXPECT_EQ(4u, leading);
}

TEST(ToolbarLayout, ButtonSizes) {
    ToolbarItem withMenu = text(1, 30);
    withMenu.hasMenu = true;
    ToolbarItem iconText = text(2, 30);
    iconText.hasIcon = true;
    ToolbarItem hidden = text(3, 30);
    hidden.visible = false;
    ToolbarItem unmeasured = text(4, 0);
    struct {
        char const* what;
        ToolbarItem item;
        Point want;
        bool vertical;
    } const cases[] = {
        {"text", text(1, 30), {48, 24}, false},
        {"text and menu", withMenu, {57, 24}, false},
        {"icon and text", iconText, {61, 24}, false},
        {"icon", icon(1), {23, 24}, false},
        {"separator", separator(1), {3, 3}, false},
        {"gap across a horizontal toolbar", gap(1, 40), {40, 3}, false},
        {"gap down a vertical toolbar", gap(1, 40), {3, 40}, true},
        {"gap of 0", gap(1, 0), {0, 3}, false},
        {"gap without a size", gap(1, -1), {3, 3}, true},
        {"invisible", hidden, {0, 0}, false},
        {"text not yet measured", unmeasured, {10, 24}, false},
        // Given its list only by the first layout that overflows.
        {"\"More...\" before its list", more(), {67, 24}, true},
    };
    for (auto const& c : cases) {
        Point s = toolbarButtonSize(c.item, c.vertical, M);
        // For example text 30 wide: 30 + 18 = 48; a menu arrow adds 9 for 57; an icon adds 13 for
        // 61.
        EXPECT_EQ(c.want.x, s.x) << c.what;
        EXPECT_EQ(c.want.y, s.y) << c.what;
    }
}

TEST(ToolbarLayout, VerticalTextButtonsAreEquallyWideHorizontalOnesFitTheirText) {
    ToolbarItems items = {text(1, 20), text(2, 90), icon(3)};
    ToolbarItems horizontal = items;
    // Horizontal toolbars leave each text width alone.
    shareToolbarTextWidths(horizontal, false, M);
    EXPECT_EQ(20, horizontal[0].textWidth);
    // Vertical ones widen every text button to the widest text, here 90.
    shareToolbarTextWidths(items, true, M);
    EXPECT_EQ(90, items[0].textWidth);
    EXPECT_EQ(90, items[1].textWidth);
    ToolbarItems narrow = {text(1, 20), text(2, 30)};
    shareToolbarTextWidths(narrow, true, M);
    EXPECT_EQ(65, narrow[0].textWidth); // at least 5 em
    EXPECT_EQ(65, narrow[1].textWidth);
}

TEST(ToolbarLayout, HorizontalSizeAndBaseline) {
    ToolbarItems items = {text(1, 30), separator(2), icon(3)};
    ToolbarItem hidden = text(4, 50);
    hidden.visible = false;
    items.push_back(hidden);
    // 48 + 3 + 23 and two spacings, with the margins; 24 high.
    EXPECT_EQ(Point(82, 28), toolbarComputeSize(items, false, Margins, M, -1, -1));
    // A width hint is taken as given, while a height hint of 0 still leaves the 28 the buttons
    // need.
    EXPECT_EQ(Point(200, 28), toolbarComputeSize(items, false, Margins, M, 200, 0));
    // Separators alone are thinner than 8: the toolbar keeps 8 unless asked for less.
    ToolbarItems thin = {separator(1)};
    EXPECT_EQ(12, toolbarComputeSize(thin, false, Margins, M, -1, -1).y);
    // Asked for 0 height it shrinks to the separator's 3 plus margins.
    EXPECT_EQ(7, toolbarComputeSize(thin, false, Margins, M, -1, 0).y);
    EXPECT_EQ(28 - 2 - 6, toolbarBaseline(items, false, Margins, M));
}

// Eight text buttons and the "More..." button, as a vertical toolbar has them.
ToolbarItems eightAndMore() {
    ToolbarItems items;
    for (int id = 1; id <= 8; ++id)
        items.push_back(text(id, 65));
    items.push_back(more());
    return items;
}

TEST(ToolbarLayout, VerticalSizeCanShrinkToThreeButtonsAndMore) {
    ToolbarItems items = eightAndMore();
    Point preferred = toolbarComputeSize(items, true, Margins, M, -1, -1);
    EXPECT_EQ(16384, preferred.x);
    // 4 + 8 x 24 + 7 x 2 = 210: the eight buttons with spacings, "More..." not counted while
    // everything fits.
    EXPECT_EQ(4 + 8 * 24 + 7 * 2, preferred.y); // without "More..."
    Point least = toolbarComputeSize(items, true, Margins, M, 0, 0);
    // 83 is a text button at the vertical minimum, 65 + 18.
    EXPECT_EQ(4 + 83, least.x);
    EXPECT_EQ(4 + 4 * 24 + 3 * 2, least.y); // three buttons and "More..."
    ToolbarItems four = {text(1, 65), text(2, 65), text(3, 65), text(4, 65), more()};
    EXPECT_EQ(4 + 4 * 24 + 3 * 2, toolbarComputeSize(four, true, Margins, M, 0, 0).y);
    EXPECT_EQ(24 - 6, toolbarBaseline(items, true, Margins, M));
}

TEST(ToolbarLayout, EightButtonsInTheHeightOfFourOverflowIntoMore) {
    ToolbarItems items = eightAndMore();
    Rect client(0, 0, 100, 4 + 4 * 24 + 3 * 2);
    vector<ToolbarSlot> slots;
    // Client height 4 + 96 + 6 = 106 holds four buttons; with "More..." not allowed the fourth
    // sits at top 2 + 3 x 26 = 80, and the true return reports the overflow.
    EXPECT_TRUE(placeToolbarButtons(items, 8, true, false, client, Margins, M, slots));
    EXPECT_EQ(Rect(2, 80, 98, 104), slots[3].rect); // four fit without "More..."
    EXPECT_EQ(Rect(0, 0, 0, 0), slots[8].rect);

    // Allowed "More...", it takes the fourth place and buttons 3 to 7 get empty rects, the five
    // entries listed.
    EXPECT_TRUE(placeToolbarButtons(items, 8, true, true, client, Margins, M, slots));
    EXPECT_EQ(Rect(2, 80, 98, 104), slots[8].rect); // "More..." at the bottom
    EXPECT_EQ(Rect(2, 54, 98, 78), slots[2].rect);
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(Rect(0, 0, 0, 0), slots[i].rect) << i;
    vector<OverflowEntry> entries = toolbarOverflowEntries(items, 8, slots);
    ASSERT_EQ(5u, entries.size());
    EXPECT_EQ(3, entries[0].index);
    EXPECT_EQ(7, entries[4].index);

    vector<ToolbarSlot> roomy;
    Rect tall(0, 0, 100, 400);
    // 400 pixels hold all eight, so there is no overflow and false comes back.
    EXPECT_FALSE(placeToolbarButtons(items, 8, true, false, tall, Margins, M, roomy));
}

TEST(ToolbarLayout, OverflowListSeparatorRules) {
    // Shown: two buttons; overflowed: a separator, a text button, a
    // separator, an icon-only button, a text button; then "More...".
    ToolbarItems items = {text(1, 65),  text(2, 65), separator(3), text(4, 65),
                          separator(5), icon(6),     text(7, 65),  more()};
    ToolbarItem hidden = text(8, 65);
    hidden.visible = false; // an invisible button is never listed
    items.insert(items.begin() + 4, hidden);
    // Eight items come before "More...", so it alone forms the trailing group.
    unsigned int leading = 8;
    // 80 pixels high holds three slots: buttons 1 and 2 and "More...".
    Rect client(0, 0, 100, 4 + 3 * 24 + 2 * 2);
    vector<ToolbarSlot> slots;
    ASSERT_TRUE(placeToolbarButtons(items, leading, true, true, client, Margins, M, slots));
    vector<OverflowEntry> entries = toolbarOverflowEntries(items, leading, slots);
    std::vector<std::pair<int, bool>> got;
    for (unsigned int i = 0; i < entries.size(); ++i)
        got.push_back({items[entries[i].index].id, entries[i].separator});
    // The separator heading the overflowed run is dropped and the invisible button 8 is skipped.
    std::vector<std::pair<int, bool>> want = {{4, false}, {5, true}, {6, true}, {7, false}};
    EXPECT_EQ(want, got);
}

TEST(ToolbarLayout, GapMovesTheButtonsAfterItButNotTheThickness) {
    ToolbarItems row = {text(1, 30), gap(2, 40), text(3, 30)};
    // 4 + 48 + 40 + 48 and two spacings = 144, still 28 high: the gap lengthens the row but does
    // not thicken it.
    EXPECT_EQ(Point(4 + 48 + 40 + 48 + 2 * 2, 28),
              toolbarComputeSize(row, false, Margins, M, -1, -1));
    ToolbarItems column = {text(1, 65), gap(2, 40), text(3, 65)};
    vector<ToolbarSlot> slots;
    EXPECT_FALSE(
        placeToolbarButtons(column, 3, true, false, Rect(0, 0, 100, 300), Margins, M, slots));
    // Margin 2, button 24, spacing 2, gap 40, spacing 2 = 70.
    EXPECT_EQ(2 + 24 + 2 + 40 + 2, slots[2].rect.top);
    EXPECT_EQ(Point(4 + 83, 4 + 24 + 40 + 24 + 2 * 2),
              toolbarComputeSize(column, true, Margins, M, 0, -1));
}

TEST(ToolbarLayout, TrailingGroupStaysAtTheFarEdge) {
    ToolbarItems items = {text(1, 30), text(2, 30), icon(3)};
    vector<ToolbarSlot> slots;
    Rect client(10, 0, 310, 28);
    EXPECT_FALSE(placeToolbarButtons(items, 2, false, false, client, Margins, M, slots));
    // Leading buttons start at client left 10 plus the margin: 12 to 60, then 62 to 110 after a
    // spacing of 2.
    EXPECT_EQ(Rect(12, 2, 60, 26), slots[0].rect);
    EXPECT_EQ(Rect(62, 2, 110, 26), slots[1].rect);
    // The trailing icon ends at 310 minus the margin, 308, and starts 23 earlier at 285.
    EXPECT_EQ(Rect(285, 2, 308, 26), slots[2].rect);
    items.erase(items.begin()); // the first leading button removed
    // After the erase only one leading button remains, so the leading count passed drops to 1.
    EXPECT_FALSE(placeToolbarButtons(items, 1, false, false, client, Margins, M, slots));
    EXPECT_EQ(Rect(12, 2, 60, 26), slots[0].rect);
    EXPECT_EQ(Rect(285, 2, 308, 26), slots[1].rect);
}

} // namespace
