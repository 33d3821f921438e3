// The arithmetic of the panes that frame a window's content: surrounded,
// stack, deck and balanced panes, over children of fixed sizes, and a flow
// pane nested off the origin.
#include "pane_fakes.h"
#include "uik/balanced_layout.h"
#include "uik/deck_layout.h"
#include "uik/stack_layout.h"
#include "uik/surrounded_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(SurroundedLayout, CentreWithInsets) {
    Kids kids;
    SurroundedChildren c;
    c.centre = kids.add(40, 30);
    SurroundedLayout pane(3, 4);
    pane.insets = Insets(5, 5, 5, 5);
    EXPECT_EQ(Point(50, 40), pane.computeSize(c, -1, -1));
    // The centre is placed at its 40 x 30 from the inset corner, not stretched over the 190 x 190
    // inside the insets.
    pane.layout(c, Rect(100, 200, 300, 400));
    EXPECT_EQ(Rect(105, 205, 145, 235), kids[0].placed);
    EXPECT_EQ(Point(10, 10), pane.computeSize(SurroundedChildren(), 50, 50)); // empty: the insets
}

TEST(SurroundedLayout, AnUnboundedOfferReachesTheCentreUnchanged) {
    Kids kids;
    SurroundedChildren c;
    c.top = kids.add(20, 10);
    c.centre = kids.add(new FakeChild(Point(6, 4), Point(460, 340), Point(16384, 16384)));
    SurroundedLayout pane(0, 0);
    // A new window asks for its preferred size: the centre's, not its minimum.
    EXPECT_EQ(Point(460, 350), pane.computeSize(c, -1, -1));
    // An offer of 0 x 0 yields the minimum: width max(20, 6) = 20, height 10 + 4 = 14.
    EXPECT_EQ(Point(20, 14), pane.computeSize(c, 0, 0));
    EXPECT_EQ(Point(20, 14), pane.computeSize(c, 5, 12)); // bounded offers never go below 0
}

TEST(SurroundedLayout, EdgesTakeTheirMinimumAndTheCentreTheRest) {
    Kids kids;
    SurroundedChildren c;
    c.top = kids.add(new FakeChild(Point(10, 20), Point(30, 20), Point(16384, 20)));
    c.bottom = kids.add(new FakeChild(Point(10, 30), Point(10, 30), Point(50, 30)));
    c.left = kids.add(new FakeChild(Point(15, 10), Point(15, 10), Point(15, 16384)));
    c.right = kids.add(new FakeChild(Point(25, 10), Point(25, 10), Point(25, 60)));
    c.centre = kids.add(stretching(20, 20));
    // The first argument is the horizontal gap and the second the vertical: the sizes below add 2
    // twice across and 4 twice down, and the layout leaves 2 beside the centre and 4 above and
    // below it.
    SurroundedLayout pane(2, 4);
    // Width: centre 20 + sides 15 + 25 + 2 gaps; height: centre 20 + 20 + 30 + 2 gaps.
    EXPECT_EQ(Point(64, 78), pane.computeSize(c, -1, -1));
    EXPECT_EQ(Point(300, 200), pane.computeSize(c, 300, 200)); // the centre stretches
    pane.layout(c, Rect(10, 10, 310, 210));
    EXPECT_EQ(Rect(10, 10, 310, 30), kids[0].placed);  // top: full width
    EXPECT_EQ(Rect(10, 180, 60, 210), kids[1].placed); // bottom: y 170 in the pane, at most 50 wide
    EXPECT_EQ(Rect(10, 34, 25, 176), kids[2].placed);  // left: between top and bottom
    EXPECT_EQ(Rect(285, 34, 310, 94), kids[3].placed); // right: never above its maximum
    EXPECT_EQ(Rect(27, 34, 283, 176), kids[4].placed); // centre: 142 high
    EXPECT_EQ(kids[0].getBaseline(20), pane.getBaseline(c, 20));
}

TEST(SurroundedLayout, ReportsAtMostTheLimitAndForwardsTheLabelColumn) {
    Kids kids;
    SurroundedChildren c;
    c.left = kids.add(30, 10);
    c.centre = kids.add(stretching(10, 10));
    SurroundedLayout pane(4, 4);
    pane.insets = Insets(7, 1, 0, 0);
    // An offer at the limit is answered with at most 16384, however wide the children are.
    EXPECT_EQ(16384, pane.computeSize(c, 16384, 16384).x);
    EXPECT_EQ(0u, pane.minimumColumnWidth(c)); // a centre without a label column
    pane.setColumnWidth(c, 50);
    EXPECT_EQ(0u, pane.minimumColumnWidth(SurroundedChildren()));

    FakeTable table(60);
    kids[1].table = &table;
    // 67 = the table's 60 plus the 7 of the insets.
    EXPECT_EQ(67u, pane.minimumColumnWidth(c));
    pane.setColumnWidth(c, 100);
    // 100 - 7 = 93 reaches the table; at 3 the subtraction would go negative, so the table is
    // handed 0.
    EXPECT_EQ(93, table.handed);
    pane.setColumnWidth(c, 3);
    EXPECT_EQ(0, table.handed);
}

TEST(SurroundedLayout, NestedFlowPanePlacesItsChildrenAbsolutely) {
    Kids kids;
    NestedFlow* flow = new NestedFlow(FlowLayout(5, true, true));
    flow->kids.add(20, 10);
    flow->kids.add(30, 10);
    SurroundedChildren c;
    c.top = kids.add(100, 8);
    c.centre = kids.add(flow);
    // A vertical gap of 2 puts the flow pane at y 50 + 4 + 8 + 2 = 64.
    SurroundedLayout pane(0, 2);
    pane.insets = Insets(4, 4, 4, 4);
    pane.layout(c, Rect(100, 50, 300, 150));
    // The flow pane sits below the top child, at (104, 64), 55 x 10.
    EXPECT_EQ(Rect(104, 64, 159, 74), flow->placed);
    // The flow pane's children get screen-absolute rectangles, x 104 and 104 + 20 + 5 = 129, not
    // offsets inside the pane.
    EXPECT_EQ(Rect(104, 64, 124, 74), flow->kids[0].placed);
    EXPECT_EQ(Rect(129, 64, 159, 74), flow->kids[1].placed);
}

TEST(StackLayout, SizesAndTheExtraHeightGoingDownTheColumn) {
    StackLayout empty(10, Insets(1, 2, 3, 4));
    Kids none;
    // With no children, only the insets count, 4 x 6, whatever the offer.
    EXPECT_EQ(Point(4, 6), empty.computeSize(none.list, -1, -1));
    EXPECT_EQ(Point(4, 6), empty.computeSize(none.list, 100, 100));

    Kids kids;
    FakeChild* first = kids.add(new FakeChild(Point(10, 20), Point(10, 40), Point(50, 90)));
    FakeChild* second = kids.add(stretching(30, 20));
    second->visible = false; // hidden children take their rows too
    StackLayout stack(10, Insets());
    // Width is the widest child, 30; height 40 + 10 + 20 = 70, the hidden one included.
    EXPECT_EQ(Point(30, 70), stack.computeSize(kids.list, -1, -1));
    // The 100 offered leave 30 over the 70; the first child stops at its preferred height and the
    // stretching one takes the rest.
    stack.layout(kids.list, Rect(5, 5, 65, 105));
    EXPECT_EQ(Rect(5, 5, 55, 45), first->placed);    // its preferred 40, at most 50 wide
    EXPECT_EQ(Rect(5, 55, 65, 105), second->placed); // 20 + the 30 left
}

TEST(DeckLayout, ShowsOnePageAndAnswersItsSize) {
    Kids kids;
    kids.add(10, 10);
    kids.add(40, 20);
    kids.add(30, 50);
    DeckLayout deck;
    // Before any page is current, the size covers every page: 40 wide from the second, 50 high
    // from the third.
    EXPECT_EQ(Point(40, 50), deck.computeSize(kids.list, -1, -1)); // before the first layout
    EXPECT_TRUE(deck.setCurrent(kids.list, 0));
    deck.layout(kids.list, Rect(3, 4, 103, 104));
    EXPECT_EQ(Point(10, 10), deck.computeSize(kids.list, -1, -1));

    EXPECT_TRUE(deck.setCurrent(kids.list, 1));
    // The page left is hidden and given an empty rectangle.
    EXPECT_FALSE(kids[0].visible);
    EXPECT_EQ(Rect(0, 0, 0, 0), kids[0].placed);
    EXPECT_TRUE(kids[1].visible);
    deck.layout(kids.list, Rect(3, 4, 103, 104));
    EXPECT_EQ(Rect(3, 4, 103, 104), kids[1].placed);
    EXPECT_EQ(Point(40, 20), deck.computeSize(kids.list, -1, -1));

    int placements = kids[1].placements;
    EXPECT_FALSE(deck.setCurrent(kids.list, 1)); // no change, no relayout
    EXPECT_EQ(placements, kids[1].placements);

    // An index past the three pages still counts as a change; after the layout current reads -1,
    // no page shows and the size is 0 x 0.
    EXPECT_TRUE(deck.setCurrent(kids.list, 7));
    deck.layout(kids.list, Rect(3, 4, 103, 104));
    EXPECT_EQ(-1, deck.current);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(kids[i].visible) << i;
    EXPECT_EQ(Point(0, 0), deck.computeSize(kids.list, -1, -1));
}

TEST(DeckLayout, AnswersTheLabelColumnForAllPages) {
    Kids kids;
    FakeTable narrow(50), wide(80);
    kids.add(10, 10)->table = &narrow;
    kids.add(10, 10);
    kids.add(10, 10)->table = &wide;
    kids[2].visible = false;
    DeckLayout deck;
    // Every page counts, the hidden one too: max(50, 80) = 80, and both tables are handed the
    // width set.
    EXPECT_EQ(80u, deck.minimumColumnWidth(kids.list));
    deck.setColumnWidth(kids.list, 90);
    EXPECT_EQ(90, narrow.handed);
    EXPECT_EQ(90, wide.handed);
    Kids none;
    EXPECT_EQ(0u, deck.minimumColumnWidth(none.list));
}

TEST(BalancedLayout, SidesAreEquallyWide) {
    Kids kids;
    kids.add(40, 10);
    kids.add(100, 20);
    kids.add(60, 14);
    FakeChild* fourth = kids.add(5, 5);
    BalancedLayout pane(6);
    // Each side is as wide as the wider side child, 60: 60 + 6 + 100 + 6 + 60 = 232; height is the
    // tallest, 20.
    EXPECT_EQ(Point(232, 20), pane.computeSize(kids.list, -1, -1));
    // The sides take (300 - 100 - 12) / 2 = 94 each, so the middle starts at 100; each child keeps
    // its own size, centred vertically, e.g. (30 - 10) / 2 = 10 for the first. Only three children
    // are placed.
    pane.layout(kids.list, Rect(0, 0, 300, 30));
    EXPECT_EQ(Rect(0, 10, 40, 20), kids[0].placed);
    EXPECT_EQ(Rect(100, 5, 200, 25), kids[1].placed);
    EXPECT_EQ(Rect(206, 8, 266, 22), kids[2].placed);
    EXPECT_EQ(0, fourth->placements);
}

TEST(BalancedLayout, WithoutAMiddleOneGapIsCountedAndTwoAreLeft) {
    BalancedLayout pane(6);
    Kids none;
    // With no children a single gap remains, 6 wide.
    EXPECT_EQ(Point(6, 0), pane.computeSize(none.list, -1, -1));
    Kids kids;
    kids.add(stretching(20, 10));
    // A lone child is a side, counted twice around one gap: 20 + 6 + 20 = 46.
    EXPECT_EQ(Point(46, 10), pane.computeSize(kids.list, -1, -1));
    EXPECT_EQ(Point(100, 10), pane.computeSize(kids.list, 100, -1)); // offered (100 - 6) / 2
    pane.layout(kids.list, Rect(10, 0, 110, 10));
    EXPECT_EQ(Rect(10, 0, 54, 10), kids[0].placed); // side = 100 - 12, its half 44
    EXPECT_EQ(16384, pane.computeSize(kids.list, 16384, 16384).x);
}

} // namespace
