// The tab strip's geometry with made-up text sizes: tabs in a row with the
// selected one standing out, tabs left out at zero width, the scrolled range
// around the selection with "..." after the last tab shown, the hit test,
// and the width the strip asks for; a strip not built yet (a pane without
// tabs paints and hit-tests it) is empty.
#include "uik/tab_strip.h"

#include <gtest/gtest.h>

#include <new>
#include <string.h>

namespace {

const int Em = 2;          // padding 6 across, 4 down
const Point More(12, 13);  // "..."
const Point Title(30, 13); // every title: tab 42 x 21

vector<TabStripTab> tabs(int count) {
    vector<TabStripTab> out;
    for (int i = 0; i < count; ++i) {
        TabStripTab t;
        t.text = Title;
        t.inStrip = true;
        out.push_back(t);
    }
    return out;
}

TEST(TabStrip, RowOfTabsWithTheSelectedStandingOut) {
    TabStrip strip;
    buildTabStrip(tabs(3), 1, More, Em, Rect(10, 20, 400, 300), true, strip);
    ASSERT_EQ(3u, strip.rects.size()) << "no \"...\" when the tabs fit";
    EXPECT_FALSE(strip.overflows);
    EXPECT_EQ(Rect(12, 23, 54, 44), strip.rects[0]);
    EXPECT_EQ(Rect(54 - 1, 23 - 2, 96 + 1, 44), strip.rects[1]);
    EXPECT_EQ(Rect(96, 23, 138, 44), strip.rects[2]);
    EXPECT_EQ(0, strip.firstShown);
    EXPECT_EQ(2, strip.lastShown);
}

TEST(TabStrip, HiddenAndEmptyTabsTakeNoRoom) {
    vector<TabStripTab> t = tabs(3);
    t[1].inStrip = false;
    TabStrip strip;
    buildTabStrip(t, -1, More, Em, Rect(0, 0, 400, 300), true, strip);
    EXPECT_EQ(0, strip.rects[1].width());
    EXPECT_EQ(strip.rects[0].right, strip.rects[2].left);
    EXPECT_NE(1, hitTabStrip(strip, -1, Point(strip.rects[1].left, 30)));
}

TEST(TabStrip, TenTabsScrollToTheSeventhWithTheMoreButtonAfterTheLastShown) {
    // Room for about four tabs and the "..." button.
    Rect client(0, 0, 200, 300);
    TabStrip strip;
    buildTabStrip(tabs(10), 7, More, Em, client, true, strip);
    ASSERT_TRUE(strip.overflows);
    ASSERT_EQ(11u, strip.rects.size());
    EXPECT_EQ(6, strip.firstShown) << "the tab before the selection leads";
    EXPECT_GE(strip.lastShown, 7);
    EXPECT_EQ(Em, strip.rects[6].left) << "tab 6 starts where tab 0 started";
    Rect more = strip.rects.back();
    EXPECT_EQ(strip.rects[strip.lastShown].right, more.left);
    EXPECT_LE(more.right, client.right);
    // Every shown tab is inside the pane, the next one would not fit.
    EXPECT_LE(strip.rects[strip.lastShown].right, client.right - more.width());
    if (strip.lastShown < 9) {
        EXPECT_GT(strip.rects[strip.lastShown + 1].right, client.right - more.width());
    }
    // The hit test: the selected tab, a neighbour, the "..." button, nothing.
    EXPECT_EQ(7, hitTabStrip(strip, 7, Point(strip.rects[7].left + 3, 10)));
    EXPECT_EQ(6, hitTabStrip(strip, 7, Point(strip.rects[6].left + 3, 10)));
    EXPECT_EQ(10, hitTabStrip(strip, 7, Point(more.left + 2, 10)));
    EXPECT_EQ(-1, hitTabStrip(strip, 7, Point(5, 200)));
}

TEST(TabStrip, TheLastTabsPullTheRangeBack) {
    TabStrip strip;
    buildTabStrip(tabs(10), 9, More, Em, Rect(0, 0, 200, 300), true, strip);
    ASSERT_TRUE(strip.overflows);
    EXPECT_EQ(9, strip.lastShown);
    EXPECT_LT(strip.firstShown, 8) << "as many tabs before the last as fit";
    EXPECT_LE(strip.rects.back().right, 200);
}

TEST(TabStrip, SelectedTabWinsWhereItOverlapsItsNeighbour) {
    TabStrip strip;
    buildTabStrip(tabs(3), 1, More, Em, Rect(0, 0, 400, 300), true, strip);
    Point overlap(strip.rects[0].right - 1 + 0, 10);
    EXPECT_EQ(1, hitTabStrip(strip, 1, overlap));
    EXPECT_EQ(0, hitTabStrip(strip, -1, overlap));
}

TEST(TabStrip, WidthNeeded) {
    // Whole row: 2 + 10 x 42 = 422.
    EXPECT_EQ(422, tabStripWidthNeeded(tabs(10), -1, More, Em, 1000));
    // Too narrow with four tabs or more: three neighbours, 4 and "...".
    EXPECT_EQ(3 * 42 + 4 + 24, tabStripWidthNeeded(tabs(10), -1, More, Em, -1));
    EXPECT_EQ(3 * 42 + 4 + 24, tabStripWidthNeeded(tabs(10), -1, More, Em, 100));
    EXPECT_EQ(2 + 3 * 42, tabStripWidthNeeded(tabs(3), -1, More, Em, -1)) << "three tabs";
    EXPECT_EQ(0, tabStripWidthNeeded(tabs(0), -1, More, Em, -1));
}

TEST(TabStrip, NotBuiltYetIsEmpty) {
    // Made over memory that held something else, as the pane's strip is.
    alignas(TabStrip) unsigned char memory[sizeof(TabStrip)];
    memset(memory, 0xA5, sizeof memory);
    TabStrip* strip = new (memory) TabStrip;
    EXPECT_TRUE(strip->rects.empty());
    EXPECT_FALSE(strip->overflows) << "no \"...\" to paint";
    EXPECT_LT(strip->lastShown, strip->firstShown) << "no tab to paint";
    EXPECT_EQ(-1, hitTabStrip(*strip, -1, Point(1, 1)));
    strip->~TabStrip();
}

} // namespace
