// The arithmetic of the forms: the field pane's label column, rows,
// trailing children, measuring limits and row scrolling, and the framed
// pane's margins, heading band and label-column share, over children of
// fixed sizes.
#include "uik/pane_fakes.h"
#include "widgets/field_layout.h"
#include "widgets/framed_layout.h"
#include "widgets/scroll_bar_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

int const G = 4; // the gap: emsToPixels(0.3) at 96 DPI

// A scroll bar as the field pane sees it, over the real range arithmetic.
struct FakeBar : IFieldScrollBar {
    bool isVisible() override { return visible; }
    int getPosition() override { return model.position(); }
    int getMaximum() override { return model.maximum(); }
    // The bar is 16 wide, and its height is never under 32: an offer of 10 gets 32.
    Point computeSize(int, int h) override { return Point(16, h > 32 ? h : 32); }
    void place(Rect const& r) override { placed = r; }
    void setPosition(int p) override { model.setPosition(p); }
    void setRange(int minimum, int maximum, int page) override {
        model.setRange(minimum, maximum, page);
    }
    void show(bool shown) override { visible = shown; }

    // Position, maximum and range go through ScrollBarModel, so clamping follows the real scroll
    // bar's arithmetic.
    ScrollBarModel model;
    bool visible = false;
    Rect placed;
};

// A form under test: rows of fake children it owns.
struct Form {
    // The gap is pinned to G so the expected numbers can be written in G.
    Form() { layout.gap = G; }
    // The rows hold raw pointers, so owned keeps every child alive as long as the Form. A test
    // with no baseline passes -1.
    FakeChild* kid(int w, int h, int baseline = -1) {
        owned.emplace_back(new FakeChild(w, h));
        owned.back()->baseline = baseline;
        return owned.back().get();
    }
    void row(FakeChild* label, FakeChild* field, FakeChild* third = nullptr, bool same = false) {
        FieldRow r;
        r.label = label;
        r.field = field;
        r.third = third;
        r.sameLabel = same;
        rows.push_back(r);
    }
    // Only the third slot is set, giving a row with no label or field, as the nested-column test
    // uses.
    void wide(FakeChild* child) {
        FieldRow r;
        r.third = child;
        rows.push_back(r);
    }
    // Lays out as the pane does: a second pass when the first moved things.
    void lay(Rect const& client, FakeBar* bar = nullptr) {
        if (!layout.layoutRows(rows, bar, client, false))
            layout.layoutRows(rows, bar, client, false);
    }

    std::vector<std::unique_ptr<FakeChild>> owned;
    FieldRows rows;
    FieldLayout layout;
};

TEST(FieldLayout, EmptyPaneAnswersNothingEvenWithFill) {
    Form f;
    EXPECT_EQ(Point(0, 0), f.layout.computeSize(f.rows, nullptr, 300, 200));
    EXPECT_EQ(0, f.layout.getBaseline(f.rows, 50));
}

TEST(FieldLayout, LabelColumnIsSharedAndRightAligned) {
    Form f;
    f.layout.insets = Insets(12, 12, 11, 11);
    FakeChild* shortLabel = f.kid(40, 14, 11);
    FakeChild* longLabel = f.kid(70, 14, 11);
    FakeChild* field1 = f.kid(100, 20, 15);
    FakeChild* field2 = f.kid(100, 20, 15);
    f.row(shortLabel, field1);
    f.row(longLabel, field2);
    // 82 is the longer label's 70 plus the 12-pixel left inset.
    EXPECT_EQ(82u, f.layout.minimumColumnWidth(f.rows));
    f.layout.columnWidth = 100;
    f.lay(Rect(0, 0, 400, 200));
    int labelX = 12;
    // Right-aligned in a 100-wide column, the 40-wide label starts at 12 + 100 - 40 = 72.
    EXPECT_EQ(labelX + 60, shortLabel->placed.left); // 40 wide in a 100 wide column
    EXPECT_EQ(labelX + 100, longLabel->placed.right);
    EXPECT_EQ(labelX + 100 + G, field1->placed.left);
    // Label and field share the row's baseline.
    EXPECT_EQ(shortLabel->placed.top + 11, field1->placed.top + 15);
    EXPECT_EQ(field1->placed.bottom + G, field2->placed.top);
}

TEST(FieldLayout, TrailingChildReducesTheFieldsOfferAndSitsHalfAGapAfterIt) {
    Form f;
    FakeChild* label = f.kid(30, 14);
    FakeChild* field = stretching(60, 20);
    f.owned.emplace_back(field);
    FakeChild* unit = f.kid(24, 14);
    f.row(label, field, unit);
    Point size = f.layout.computeSize(f.rows, nullptr, -1, -1);
    EXPECT_EQ(24, f.layout.trailingWidth);
    // The width adds up to 30 + 4 + 60 + 2 + 24 = 120. The height 20 is the tallest child.
    EXPECT_EQ(Point(30 + G + 60 + G / 2 + 24, 20), size);
    f.lay(Rect(0, 0, 300, 40));
    // Offered 300 - (30 + G) for the field, less the unit and a gap.
    EXPECT_EQ(300 - (30 + G) - (24 + G), field->placed.width());
    EXPECT_EQ(field->placed.right + G / 2, unit->placed.left);
}

TEST(FieldLayout, AFieldWiderThanItsOfferIsCut) {
    Form f;
    FakeChild* field = f.kid(500, 20);
    f.row(f.kid(30, 14), field);
    f.lay(Rect(0, 0, 200, 40));
    // The 500-wide field gets only 200 - 30 - 4 = 166.
    EXPECT_EQ(200 - 30 - G, field->placed.width());
}

TEST(FieldLayout, LongFormsAreMeasuredOverTheirFirstHalf) {
    struct {
        int rows, counted;
    } cases[] = {{30, 30}, {31, 15}, {40, 20}};
    for (auto const& c : cases) {
        Form f;
        for (int i = 0; i < c.rows; ++i)
            f.row(f.kid(30, 14), f.kid(80, 20));
        Point size = f.layout.computeSize(f.rows, nullptr, -1, -1);
        EXPECT_EQ(c.counted * (20 + G) - G, size.y) << c.rows;
    }
}

TEST(FieldLayout, ScrollableFormAcceptsAnyHeightDownToItsFirstFourRows) {
    Form f;
    f.layout.insets = Insets(13, 13, 12, 12);
    for (int i = 0; i < 10; ++i)
        f.row(f.kid(30, 14), f.kid(80, 20));
    FakeBar bar;
    Point preferred = f.layout.computeSize(f.rows, &bar, -1, -1);
    // 25 is the top and bottom insets, 13 + 12, added to ten 24-pixel rows less the last gap.
    EXPECT_EQ(10 * 24 - G + 25, preferred.y);
    // The width adds up to 13 + 30 + 4 + 80 + 16 + 4 + 12 = 159: inset, label, gap, field, bar,
    // gap and inset.
    EXPECT_EQ(13 + 30 + G + 80 + 16 + G + 12, preferred.x);
    // An offer of 50 is under four rows, so it comes back as 4 * 24 - 4 + 25 = 117. An offer of
    // 150 is taken as it is.
    EXPECT_EQ(4 * 24 - G + 25, f.layout.computeSize(f.rows, &bar, -1, 50).y);
    EXPECT_EQ(150, f.layout.computeSize(f.rows, &bar, -1, 150).y);
    // A bounded offer leaves room for the bar: never wider than offered.
    FakeChild* wide = stretching(80, 20);
    f.owned.emplace_back(wide);
    f.row(f.kid(30, 14), wide);
    f.layout.fill = false;
    EXPECT_EQ(400, f.layout.computeSize(f.rows, &bar, 400, -1).x);
    // Without a scroll bar a smaller offer changes nothing (fill aside).
    EXPECT_EQ(11 * 24 - G + 25, f.layout.computeSize(f.rows, nullptr, -1, 50).y);
}

TEST(FieldLayout, RowsScrollByWholeRowsWithTheScrollBar) {
    Form f;
    std::vector<FakeChild*> fields;
    for (int i = 0; i < 12; ++i) {
        fields.push_back(f.kid(80, 20));
        f.row(f.kid(30, 14), fields.back());
    }
    FakeBar bar;
    // 96 is four 24-pixel rows.
    Rect client(0, 0, 200, 4 * 24); // four rows fit
    f.lay(client, &bar);
    ASSERT_TRUE(bar.visible);
    // The maximum is the last row's index, 11, and the page holds the four rows that fit.
    EXPECT_EQ(11, bar.getMaximum());
    EXPECT_EQ(4, bar.model.page());
    // The bar is 16 wide at the right edge and spans the client's height.
    EXPECT_EQ(Rect(200 - 16, 0, 200, 96), bar.placed);
    EXPECT_FALSE(fields[4]->placed.width() > 0);

    // Page forward from 0: five visible rows, the sixth row shows first.
    int target = FieldLayout::scrollTarget(3, 0, bar.getPosition(), bar.getMaximum());
    // Results are kept within 0 to the maximum. Paging forward from 9 would reach 14 and comes
    // back as 11, and an offset of -40 from 3 gives 0.
    EXPECT_EQ(5, target);
    bar.setPosition(target);
    // With the position kept, row 4 scrolls out above the view and row 5 sits at the top.
    if (!f.layout.layoutRows(f.rows, &bar, client, true))
        f.layout.layoutRows(f.rows, &bar, client, true);
    EXPECT_EQ(Rect(0, 0, 0, 0), fields[4]->placed);
    EXPECT_EQ(0, fields[5]->placed.top);
    EXPECT_EQ(11, FieldLayout::scrollTarget(7, 0, 5, 11));
    EXPECT_EQ(0, FieldLayout::scrollTarget(6, 0, 5, 11));
    EXPECT_EQ(11, FieldLayout::scrollTarget(3, 0, 9, 11));
    EXPECT_EQ(0, FieldLayout::scrollTarget(5, -40, 3, 11));

    // Scrolled far down, a pass without keeping the position moves back up
    // to fill the room at the bottom.
    bar.setPosition(8);
    f.lay(client, &bar);
    // Rows 8 to 11 fill the 96 pixels exactly, so position 8 stands.
    EXPECT_EQ(8, bar.getPosition()); // rows 8 to 11 just fit
    f.lay(Rect(0, 0, 200, 6 * 24), &bar);
    // At 144 pixels six rows fit, and 12 - 6 moves the position back to 6.
    EXPECT_EQ(6, bar.getPosition());

    // Room for every row: the bar hides and the position returns to 0.
    f.lay(Rect(0, 0, 200, 12 * 24), &bar);
    EXPECT_FALSE(bar.visible);
    EXPECT_EQ(0, bar.getPosition());
    EXPECT_EQ(0, fields[0]->placed.top);
}

TEST(FieldLayout, FocusScrollsJustFarEnoughToShowTheField) {
    struct {
        int k, position, shown, want;
    } cases[] = {{2, 5, 4, 2}, {6, 5, 4, 5}, {9, 5, 4, 6}, {11, 0, 4, 8}};
    for (auto const& c : cases)
        EXPECT_EQ(c.want, FieldLayout::positionToShow(c.k, c.position, c.shown)) << c.k;
}

TEST(FieldLayout, AnAlternativeRowShowsTheLabelOfItsHiddenPredecessor) {
    Form f;
    FakeChild* label = f.kid(50, 14);
    FakeChild* hidden = f.kid(80, 20);
    hidden->visible = false;
    FakeChild* shown = f.kid(90, 20);
    f.row(label, hidden);
    f.row(nullptr, shown, nullptr, true);
    f.lay(Rect(0, 0, 300, 100));
    // The hidden field gets an empty rectangle, and its label moves down to the shown row.
    EXPECT_EQ(Rect(0, 0, 0, 0), hidden->placed);
    EXPECT_EQ(50, label->placed.right);
    // Without baselines the label's bottom lines up with the field's, 20 - 14 = 6 pixels below the
    // field's top.
    EXPECT_EQ(label->placed.top, shown->placed.top + 20 - 14);
    EXPECT_EQ(shown->placed.left, 50 + G);
}

TEST(FieldLayout, NestedLabelColumnsLineUp) {
    Form f;
    FakeTable inner(70);
    FakeChild* group = f.kid(200, 60);
    group->table = &inner;
    f.row(f.kid(40, 14), f.kid(80, 20));
    f.wide(group);
    // The inner table's 70 beats the outer label's 40, and that width is handed to the inner table
    // both when measuring and when laying out.
    EXPECT_EQ(70u, f.layout.minimumColumnWidth(f.rows));
    f.layout.computeSize(f.rows, nullptr, -1, -1);
    EXPECT_EQ(70, inner.handed);
    f.lay(Rect(0, 0, 300, 200));
    EXPECT_EQ(70, inner.handed);
    // The group sits below the first 20-pixel row and its gap.
    EXPECT_EQ(Rect(0, 20 + G, 200, 20 + G + 60), group->placed);
}

TEST(FramedLayout, MarginsHeadingBandAndOffers) {
    FramedLayout framed;
    Point heading(60, 15), topSize;
    FakeChild centre(Point(50, 30), Point(120, 80), Point(MaximumWindowSize, MaximumWindowSize));
    struct {
        Point offer, want;
    } cases[] = {
        {{-1, -1}, {120 + 11, 80 + 11 + 15}},
        {{300, 200}, {300, 200}},
        {{0, 0}, {50 + 11, 30 + 11 + 15}},
        {{16384, 16384}, {16384, 16384}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.want,
                  framed.computeSize(heading, nullptr, &centre, c.offer.x, c.offer.y, topSize))
            << c.offer.x;
    framed.layout(heading, nullptr, &centre, Rect(10, 20, 210, 220), topSize);
    // The centre is inset 6 at the left and top and 5 at the right and bottom, and it starts below
    // the 15-pixel heading band. The frame's top is 7 below the area's.
    EXPECT_EQ(Rect(10 + 6, 20 + 6 + 15, 210 - 5, 220 - 5), centre.placed);
    EXPECT_EQ(Rect(10, 20 + 7, 210, 220),
              framed.frameRect(Rect(10, 20, 210, 220), heading, topSize));

    FakeChild flat(0, 0);
    // A 0 by 0 centre leaves the heading's 60 plus 8 wide and 15 high.
    EXPECT_EQ(Point(68, 15), framed.computeSize(heading, nullptr, &flat, -1, -1, topSize));
    // With no centre, the offer less 11 and 15 + 11 comes back: 111 - 11 = 100 and 66 - 26 = 40.
    EXPECT_EQ(Point(100, 40), framed.computeSize(heading, nullptr, nullptr, 111, 40 + 26, topSize));
}

TEST(FramedLayout, TopChildSharesTheBand) {
    FramedLayout framed;
    Point heading(60, 15), topSize;
    FakeChild top(18, 20);
    FakeChild centre(100, 50);
    // The 20-high top child is taller than the 15-pixel heading, so the band grows to 20.
    EXPECT_EQ(Point(100 + 11, 50 + 11 + 20),
              framed.computeSize(heading, &top, &centre, -1, -1, topSize));
    centre.visible = false;
    // An invisible centre hides the top child. Shown again, the top child sits at x 8, 18 wide and
    // 20 high.
    framed.layout(heading, &top, &centre, Rect(0, 0, 200, 100), topSize);
    EXPECT_FALSE(top.visible);
    centre.visible = true;
    framed.layout(heading, &top, &centre, Rect(0, 0, 200, 100), topSize);
    EXPECT_TRUE(top.visible);
    EXPECT_EQ(Rect(8, 0, 26, 20), top.placed);
}

TEST(FramedLayout, LabelColumnShare) {
    FramedLayout framed;
    FakeTable table(40);
    // 48 is the table's 40 plus 8. The hand-down takes the 8 off again: 100 gives 92, and 5 would
    // be -3, so it gives 0.
    EXPECT_EQ(48u, framed.minimumColumnWidth(&table));
    EXPECT_EQ(0u, framed.minimumColumnWidth(nullptr));
    framed.setColumnWidth(&table, 100);
    EXPECT_EQ(92, table.handed);
    framed.setColumnWidth(&table, 5);
    EXPECT_EQ(0, table.handed); // never a negative width
}

} // namespace
