// The arithmetic of the row and column panes: flow pane, grid pane and grid
// rows, over children of fixed sizes.
#include "pane_fakes.h"
#include "uik/flow_layout.h"
#include "uik/grid_layout.h"

#include <gtest/gtest.h>

namespace {

// Worked numbers with a gap of 6: 40 + 6 + 60 = 106 wide and max(20, 10) = 20 high. Insets are
// added only when a child is visible, except that all-hidden children still give the insets.
// Insets {2,3,4,5} give 2+4 by 3+5.
TEST(FlowLayout, ComputeSize) {
    struct Case {
        char const* what;
        std::vector<Point> sizes; // fixed children; a negative width marks a hidden one
        Insets insets;
        Point offer;
        Point want;
    } const cases[] = {
        {"two children and one gap", {{40, 20}, {60, 10}}, {}, {-1, -1}, {106, 20}},
        {"no children", {}, {3, 3, 3, 3}, {-1, -1}, {0, 0}},
        {"all hidden: the insets", {{-40, 20}}, {2, 3, 4, 5}, {-1, -1}, {6, 8}},
        {"all hidden without insets", {{-40, 20}}, {}, {16384, 16384}, {0, 0}},
        {"hidden children take no gap",
         {{40, 20}, {-99, 99}, {60, 10}},
         {1, 0, 1, 0},
         {-1, -1},
         {108, 20}},
        {"a bounded offer below the minimum gets the minimum",
         {{40, 20}, {60, 10}},
         {},
         {50, -1},
         {106, 20}},
        {"never wider than the limit", {{9000, 5}, {9000, 5}}, {}, {-1, -1}, {16384, 5}},
    };
    for (auto const& c : cases) {
        Kids kids;
        for (Point s : c.sizes)
            kids.add(s.x < 0 ? -s.x : s.x, s.y)->visible = s.x >= 0;
        FlowLayout flow(6, true, true);
        flow.insets = c.insets;
        EXPECT_EQ(c.want, flow.computeSize(kids.list, c.offer.x, c.offer.y)) << c.what;
    }
}

// The third size of the first child, 100, caps a bounded offer. Offered 500, the row answers 100 +
// 4 + 30 = 134. Without centring, the height is the largest ascent plus the largest descent;
// centred, it is the tallest child and the baseline is the default passed in.
TEST(FlowLayout, BoundedOfferIsCutToTheRowsMaximumAndBaselinesStack) {
    Kids kids;
    kids.add(new FakeChild(Point(40, 20), Point(40, 20), Point(100, 20)))->baseline = 15;
    kids.add(30, 30)->baseline = 10;
    FlowLayout flow(4, true, false);
    // Ascent 15 (first child), descent 20 (second child below its baseline).
    EXPECT_EQ(Point(74, 35), flow.computeSize(kids.list, -1, -1));
    EXPECT_EQ(Point(120, 35), flow.computeSize(kids.list, 120, -1));
    EXPECT_EQ(Point(134, 35), flow.computeSize(kids.list, 500, -1));
    EXPECT_EQ(15, flow.getBaseline(kids.list, 99));
    FlowLayout centred(4, true, true);
    EXPECT_EQ(Point(74, 30), centred.computeSize(kids.list, -1, -1));
    EXPECT_EQ(99, centred.getBaseline(kids.list, 99));
}

// In all cases the client is 300 by 30 at (10, 50) with a gap of 6. Right-aligned, the second
// child ends at 310 and the first at 310 - 60 - 6 = 244. Centred children of height 20 sit at 55.
TEST(FlowLayout, Layout) {
    struct Case {
        char const* what;
        bool leftAligned, centred;
        bool firstStretches;
        Rect client;
        Rect want0, want1;
    } const cases[] = {
        {"right-aligned row of fixed children",
         false,
         true,
         false,
         {10, 50, 310, 80},
         {204, 55, 244, 75},
         {250, 55, 310, 75}},
        {"left-aligned: the first child takes the extra width",
         true,
         true,
         true,
         {10, 50, 310, 80},
         {10, 55, 244, 75},
         {250, 55, 310, 75}},
        {"right-aligned with a stretching first child: it stays at its minimum",
         false,
         true,
         true,
         {10, 50, 310, 80},
         {204, 55, 244, 75},
         {250, 55, 310, 75}},
        {"baselines: both children sit on the larger baseline",
         true,
         false,
         false,
         {10, 50, 310, 80},
         {10, 50, 50, 70},
         {56, 54, 116, 74}},
    };
    for (auto const& c : cases) {
        Kids kids;
        // A stretching first child can grow to 16384 wide. Only when left-aligned does it take the
        // spare width: 300 - 6 - 60 = 234.
        kids.add(c.firstStretches ? new FakeChild(Point(40, 20), Point(40, 20), Point(16384, 20))
                                  : new FakeChild(40, 20))
            ->baseline = 16;
        // The baselines are 16 and 12, so the second child sits 4 lower, at 54, and starts at 10 +
        // 40 + 6 = 56.
        kids.add(60, 20)->baseline = 12;
        FlowLayout flow(6, c.leftAligned, c.centred);
        flow.layout(kids.list, c.client);
        EXPECT_EQ(c.want0, kids[0].placed) << c.what;
        EXPECT_EQ(c.want1, kids[1].placed) << c.what;
    }
}

TEST(FlowLayout, LaysOutOnlyVisibleChildrenInsideItsInsets) {
    Kids kids;
    kids.add(10, 10);
    FakeChild* hidden = kids.add(10, 10);
    hidden->visible = false;
    kids.add(10, 10);
    FlowLayout flow(5, true, true);
    flow.insets = Insets(3, 2, 1, 0);
    flow.layout(kids.list, Rect(100, 100, 200, 120));
    EXPECT_EQ(Rect(103, 105, 113, 115), kids[0].placed);
    EXPECT_EQ(0, hidden->placements);
    // The hidden child takes no gap: 113 + 5 = 118.
    EXPECT_EQ(Rect(118, 105, 128, 115), kids[2].placed);
}

// The child answers 5 wider than any non-zero width offered. Layout must abort with a message
// containing "uik/panes".
TEST(FlowLayoutDeathTest, AChildWiderThanOfferedBreaksTheInvariant) {
    struct Greedy : FakeChild {
        Greedy() : FakeChild(10, 10) {}
        Point computeSize(int w, int h) override {
            return w == 0 ? Point(10, 10) : Point(w + 5, FakeChild::computeSize(w, h).y);
        }
    };
    Kids kids;
    kids.add(new Greedy);
    FlowLayout flow(0, true, true);
    EXPECT_DEATH(flow.layout(kids.list, Rect(0, 0, 100, 10)), "uik/panes");
}

// The cells are 30 by 15, the largest child's width and height. Gaps of 4 and 2 give 30 + 4 + 30 =
// 64 and 3*15 + 2*2 = 49. Children sit at the top-left of their cell unstretched, for example the
// third at y = 10 + 15 + 2 = 27.
TEST(GridLayout, CellsAreAsLargeAsTheLargestChild) {
    Kids kids;
    int const widths[] = {10, 30, 20, 25, 5};
    for (int w : widths)
        kids.add(w, w / 2);
    GridLayout grid(4, 2, false);
    grid.columns = 2;
    EXPECT_EQ(Point(64, 49), grid.computeSize(kids.list, -1, -1)); // 3 rows of 15
    grid.layout(kids.list, Rect(100, 10, 164, 59));
    EXPECT_EQ(Rect(100, 10, 110, 15), kids[0].placed);
    EXPECT_EQ(Rect(134, 10, 164, 25), kids[1].placed);
    EXPECT_EQ(Rect(100, 27, 120, 37), kids[2].placed);
    EXPECT_EQ(Rect(100, 44, 105, 46), kids[4].placed);
}

TEST(GridLayout, SizeQuestions) {
    struct Case {
        char const* what;
        std::vector<Point> sizes;
        int columns;
        bool compact;
        Point offer;
        Point want;
    } const cases[] = {
        {"no children", {}, 2, false, {-1, -1}, {0, 0}},
        {"one child of non-zero size answers its own size",
         {{0, 0}, {30, 12}, {0, 0}},
         3,
         false,
         {-1, -1},
         {30, 12}},
        {"a bounded offer is shared by the columns",
         {{10, 10}, {10, 10}},
         2,
         false,
         {100, -1},
         {100, 10}},
        {"compact children are asked at width 0",
         {{10, 10}, {10, 10}},
         2,
         true,
         {100, -1},
         {24, 10}},
        {"never wider than the limit", {{9000, 1}, {9000, 1}}, 2, false, {-1, -1}, {16384, 1}},
    };
    for (auto const& c : cases) {
        Kids kids;
        for (Point s : c.sizes)
            kids.add(new FakeChild(s, s, Point(16384, s.y)));
        GridLayout grid(4, 4, c.compact);
        grid.columns = c.columns;
        EXPECT_EQ(c.want, grid.computeSize(kids.list, c.offer.x, c.offer.y)) << c.what;
    }
}

// The area is split into two columns of (42 - 2) / 2 = 20, so the second starts at 22. The third
// child lands there because the filler took no cell.
TEST(GridLayout, EmptyFillerTakesNoCellAndAloneAChildGetsTheWholeArea) {
    Kids kids;
    kids.add(10, 10);
    FakeChild* filler = kids.add(0, 0);
    kids.add(10, 10);
    GridLayout grid(2, 2, false);
    grid.columns = 2;
    grid.layout(kids.list, Rect(0, 0, 42, 42));
    EXPECT_EQ(0, filler->placements);
    EXPECT_EQ(Rect(22, 0, 32, 10), kids[2].placed);

    Kids alone;
    alone.add(stretching(5, 5));
    alone.add(0, 0);
    // A single child with only fillers beside it gets the whole rectangle rather than one cell.
    grid.layout(alone.list, Rect(7, 8, 107, 58));
    EXPECT_EQ(Rect(7, 8, 107, 58), alone[0].placed);
}

// A grid row with its children, answering the master's questions.
struct Row {
    GridRowLayout layout{4, true};
    Kids kids;
    // Row forwards these two calls to its layout; they are how shareGridColumns reaches each row.
    int getColumnMinimum(int i) { return layout.getColumnMinimum(kids.list, i); }
    void setColumnWidth(int i, int w) { layout.setColumnWidth(i, w); }
};

// The columns are shared over as many as the master has children, and then the master is asked its
// width-first size.
Point measureMaster(Row& master, std::vector<Row*> const& rows, int w) {
    shareGridColumns(&master, rows, static_cast<int>(master.kids.list.size()));
    return master.layout.computeSize(master.kids.list, w, -1);
}

// Each shared column is the widest in the group: max(30, 50, 40) = 50 and max(80, 20, 40) = 80. So
// every row is 50 + 4 + 80 = 134 wide, and its second child starts at 20 + 54 = 74.
TEST(GridRowLayout, TheMasterGivesEveryRowTheWidestColumns) {
    Row master, second, third;
    int const cells[3][2] = {{30, 80}, {50, 20}, {40, 40}};
    Row* all[] = {&master, &second, &third};
    for (int r = 0; r < 3; ++r)
        for (int w : cells[r])
            all[r]->kids.add(w, 10 + r);
    std::vector<Row*> rows = {&second, &third};
    EXPECT_EQ(Point(134, 10), measureMaster(master, rows, -1));
    for (Row* row : all) {
        EXPECT_EQ(Point(134, row == &third    ? 12
                             : row == &second ? 11
                                              : 10),
                  row->layout.computeSize(row->kids.list, -1, -1));
        row->layout.layout(row->kids.list, Rect(20, 5, 154, 25));
        EXPECT_EQ(20, row->kids[0].placed.left);
        EXPECT_EQ(74, row->kids[1].placed.left); // 54 to the right of the first
    }
    // A wider bounded offer is answered with the offer.
    EXPECT_EQ(Point(300, 11), second.layout.computeSize(second.kids.list, 300, -1));
}

// Before any master has measured, a row has no columns. It answers height 0 and takes a bounded
// width as offered, and it places no child.
TEST(GridRowLayout, ExtraChildrenStayAndUnmeasuredRowsHaveNoColumns) {
    Row master, longer, early;
    master.kids.add(10, 10);
    longer.kids.add(20, 10);
    FakeChild* extra = longer.kids.add(20, 10);
    early.kids.add(20, 10);
    EXPECT_EQ(Point(0, 0), early.layout.computeSize(early.kids.list, -1, -1));
    EXPECT_EQ(Point(50, 0), early.layout.computeSize(early.kids.list, 50, -1));
    early.layout.layout(early.kids.list, Rect(0, 0, 50, 10));
    EXPECT_EQ(0, early.kids[0].placements);

    measureMaster(master, {&longer}, -1);
    // The master shares one column. Its width is the larger of 10 and 20, and the longer row's
    // second child is never placed.
    longer.layout.layout(longer.kids.list, Rect(0, 0, 100, 10));
    EXPECT_EQ(Rect(0, 0, 20, 10), longer.kids[0].placed);
    EXPECT_EQ(0, extra->placements);
}

// Without own widths, the minimum is still the sum of the minima, 10 + 4 + 30 = 44. The laid-out
// columns, however, are equal.
TEST(GridRowLayout, SharedWidthsSplitTheRowEqually) {
    Row master;
    master.layout.ownWidths = false;
    master.kids.add(stretching(10, 10));
    master.kids.add(stretching(30, 10));
    EXPECT_EQ(Point(44, 10), measureMaster(master, {}, -1));
    master.layout.layout(master.kids.list, Rect(0, 0, 100, 10));
    // (100 + 1 - 2 x 4) / 2 = 46 each.
    EXPECT_EQ(Rect(0, 0, 46, 10), master.kids[0].placed);
    // The second column starts one gap after the first, 46 + 4 = 50, and ends at 96.
    EXPECT_EQ(Rect(50, 0, 96, 10), master.kids[1].placed);
}

} // namespace
