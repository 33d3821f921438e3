// The table's rules apart from its window: status texts, the selection rules
// of presses and keys as tables of cases over a small row index, the
// navigation targets, the Find history, the wheel, bringing a row into view,
// thumb snapping, horizontal steps and resize limits.
#include "widgets/table_find.h"
#include "widgets/table_geometry.h"
#include "widgets/table_selection.h"
#include "widgets/table_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TableStatus, JoinsCountTotalAndSelection) {
    struct Case {
        unsigned int rows, total, selected;
        char const* text;
    } const cases[] = {
        {1, 3, 1, "1 item out of 3 (1 selected)"},
        {0, 0, 0, "0 items"},
        {5, 5, 0, "5 items"},
        {2, 2, 7, "2 items (7 selected)"}, // hidden selected rows still count
        {1000000, 1000000, 1000000, "1000000 items (1000000 selected)"},
    };
    for (Case const& c : cases)
        EXPECT_STREQ(c.text, formatTableStatus(c.rows, c.total, c.selected).c_str());
    // Pieces that would pass 80 bytes are cut, not overrun.
    EXPECT_LE(formatTableStatus(4000000000u, 4000000001u, 4000000000u).size(), 79u);
}

// Ten rows keyed 100..109, each 16 px.
class Rows : public ::testing::Test {
protected:
    void SetUp() override {
        vector<RowEntry> entries;
        vector<unsigned int> keys;
        for (unsigned int i = 0; i < 10; ++i) {
            RowEntry e = {nullptr, {nullptr}, 16, 0, 0};
            entries.push_back(e);
            keys.push_back(100 + i);
        }
        rows.assign(entries, keys);
    }
    std::string selected(TableSelection const& s) {
        std::string out;
        for (unsigned int i = 0; i < rows.size(); ++i)
            out += s.isSelected(i) ? 'x' : '.';
        return out;
    }
    TableRowIndex rows;
};

TEST_F(Rows, PressesFollowTheSelectionRules) {
    // Each case: the selection before (x = selected), the anchor, the press
    // (row, shift, ctrl, single) and the selection and anchor after.
    struct Case {
        char const* before;
        int anchor;
        int row;
        bool shift, ctrl, single;
        char const* after;
        int anchorAfter;
    } const cases[] = {
        {"..........", -1, 3, false, false, false, "...x......", 3},
        {".xxx......", 2, 2, false, false, false, ".xxx......", 2}, // kept for a drag
        {".x........", 1, 4, true, false, false, ".xxxx.....", 4},
        {"......x...", 6, 2, true, false, false, "..xxxxx...", 2},
        {"x.........", -1, 4, true, false, false, "....x.....", 4}, // like a plain click
        {".x.x......", 1, 3, false, true, false, ".x........", 3},
        {".x........", 1, 5, false, true, false, ".x...x....", 5},
        {".x........", 1, 5, false, true, true, ".....x....", 5},
        {".x........", 1, 5, true, false, true, ".....x....", 5},
        {".xx.......", 2, -1, false, false, false, "..........", -1}, // heading, below rows
    };
    for (Case const& c : cases) {
        TableSelection s(rows);
        for (unsigned int i = 0; c.before[i]; ++i)
            if (c.before[i] == 'x')
                s.select(i);
        s.anchorRow = c.anchor;
        s.cursorRow = 7;
        s.single = c.single;
        s.press(c.row, c.shift, c.ctrl);
        EXPECT_EQ(c.after, selected(s)) << "press " << c.row;
        EXPECT_EQ(c.anchorAfter, s.anchorRow) << "press " << c.row;
        EXPECT_EQ(c.row < 0 ? 7 : c.row, s.cursorRow) << "the cursor stays off rows";
    }
}

TEST_F(Rows, ReleaseNarrowsAnUnchangedMultiSelection) {
    TableSelection s(rows);
    s.press(2, false, false);
    s.press(5, true, false);
    EXPECT_FALSE(s.release()) << "a Shift press changed the selection";
    s.press(4, false, false);
    EXPECT_TRUE(s.release());
    EXPECT_EQ("....x.....", selected(s));
    EXPECT_FALSE(s.release());
    // A right press inside the selection keeps it; outside replaces it.
    s.press(6, true, false);
    EXPECT_FALSE(s.rightPress(5));
    EXPECT_TRUE(s.rightPress(9));
    EXPECT_EQ(".........x", selected(s));
}

// A row's own comment line is marked apart from the row: the marks are what
// the table pane removes comments from.
TEST_F(Rows, CommentLinesAreMarkedApartFromTheirRows) {
    TableSelection s(rows);
    auto marked = [&] {
        std::string out;
        for (unsigned int i = 0; i < rows.size(); ++i)
            out += s.isMarked(i) ? 'm' : '.';
        return out;
    };
    s.press(2, false, false);
    s.pressComment(2, false);
    EXPECT_EQ("..........", selected(s)) << "a plain press on a comment line leaves the rows";
    EXPECT_EQ("..m.......", marked());
    s.pressComment(5, true);
    s.press(5, false, true);
    EXPECT_EQ(".....x....", selected(s));
    EXPECT_EQ("..m..m....", marked()) << "Ctrl adds rows and comment lines independently";
    s.pressComment(2, true);
    EXPECT_EQ(".....m....", marked()) << "Ctrl takes a mark away";
    EXPECT_FALSE(s.release());
    // A plain press on a marked line keeps the choice (for a drag); the
    // release narrows it to that line.
    s.pressComment(5, false);
    EXPECT_EQ(".....x....", selected(s));
    EXPECT_TRUE(s.release());
    EXPECT_EQ("..........", selected(s));
    EXPECT_EQ(".....m....", marked());
    EXPECT_FALSE(s.rightPress(5, true)) << "inside the marks";
    EXPECT_TRUE(s.rightPress(7, true));
    EXPECT_EQ(".......m..", marked());
    EXPECT_TRUE(s.rightPress(7)) << "the row itself is outside the selection";
    EXPECT_EQ(".......x..", selected(s));
    EXPECT_EQ("..........", marked());
    s.pressComment(3, false);
    EXPECT_TRUE(s.forgetKey(103));
    EXPECT_EQ("..........", marked());
}

TEST_F(Rows, SelectAllHonoursSingleSelection) {
    TableSelection s(rows);
    s.single = true;
    s.selectAll();
    EXPECT_EQ(0u, s.count());
    s.single = false;
    s.selectAll();
    EXPECT_EQ("xxxxxxxxxx", selected(s));
}

TEST_F(Rows, SelectionSurvivesAReloadByKey) {
    TableSelection s(rows);
    s.press(3, false, false);
    // The same keys in reverse order.
    vector<RowEntry> entries;
    vector<unsigned int> keys;
    for (unsigned int i = 0; i < 10; ++i) {
        RowEntry e = {nullptr, {nullptr}, 16, 0, 0};
        entries.push_back(e);
        keys.push_back(109 - i);
    }
    rows.assign(entries, keys);
    EXPECT_EQ("......x...", selected(s));
    s.cursorRow = 9;
    s.anchorRow = 9;
    rows.remove(9);
    rows.remove(8);
    s.clampPositions();
    EXPECT_EQ(-1, s.cursorRow);
    EXPECT_EQ(7, s.anchorRow);
}

// A filter that leaves some rows out keeps their keys selected and marked
// (the status counts them), but what the readers of the selection take is
// only the rows and comment lines the table shows.
TEST_F(Rows, ReadersTakeOnlyTheSelectedRowsShown) {
    struct Case {
        char const* selected; // over keys 100..109 before the filter
        char const* marked;
        char const* shown; // the rows the filter leaves
        std::vector<unsigned int> rows, comments;
    } const cases[] = {
        {"xx........", "..........", "x.x.x.x.x.", {100}, {}},
        {"xx........", "..........", ".x.x.x.x.x", {101}, {}},
        {"xx........", "..........", "..xxxxxxxx", {}, {}},
        {"x..x..x...", ".m..m.....", "xxxxxxxxxx", {100, 103, 106}, {101, 104}},
        {"x..x..x...", ".m..m.....", "xx..x..x..", {100}, {101, 104}},
        {"..........", "mmmm......", "..xx......", {}, {102, 103}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.selected) + " " + c.marked + " " + c.shown);
        SetUp();
        TableSelection s(rows);
        unsigned int selected = 0;
        for (unsigned int i = 0; i < 10; ++i) {
            if (c.selected[i] == 'x') {
                s.select(i);
                ++selected;
            }
            if (c.marked[i] == 'm')
                s.marked().insertUnique(100 + i);
        }
        vector<RowEntry> entries;
        vector<unsigned int> keys;
        for (unsigned int i = 0; i < 10; ++i)
            if (c.shown[i] != '.') {
                RowEntry e = {nullptr, {nullptr}, 16, 0, 0};
                entries.push_back(e);
                keys.push_back(100 + i);
            }
        rows.assign(entries, keys);
        vector<unsigned int> shownRows, shownMarks;
        s.shownKeys(shownRows);
        s.shownMarks(shownMarks);
        EXPECT_EQ(c.rows, std::vector<unsigned int>(shownRows.begin(), shownRows.end()));
        EXPECT_EQ(c.comments, std::vector<unsigned int>(shownMarks.begin(), shownMarks.end()));
        EXPECT_EQ(selected, s.count()) << "the hidden rows stay selected";
    }
}

TEST_F(Rows, KeysMoveTheCursorAndUpdateTheSelection) {
    // Page of 4 rows (64 px); view scrolled to row 2 (y 32).
    struct Case {
        int key, cursor, scroll;
        int target, pageScroll;
    } const cases[] = {
        {KeyDown, -1, 32, 3, -1}, // from no cursor: below the top visible row
        {KeyUp, -1, 32, 1, -1},
        {KeyUp, 0, 0, 0, -1},
        {KeyDown, 9, 96, 9, -1},
        {KeyHome, 5, 32, 0, -1},
        {KeyEnd, 5, 32, 9, -1},
        {KeyPageDown, 2, 32, 5, -1}, // first Page Down: to the last whole row
        {KeyPageDown, 5, 32, 9, 3},  // second: a page further, and scroll
        {KeyPageUp, 4, 32, 2, -1},   // to the top visible row
        {KeyPageUp, 2, 32, 0, 2},
    };
    for (Case const& c : cases) {
        int pageScroll = 0;
        EXPECT_EQ(c.target, navigationTarget(c.key, rows, c.cursor, c.scroll, 64, &pageScroll))
            << "key " << c.key << " from " << c.cursor;
        EXPECT_EQ(c.pageScroll, pageScroll) << "key " << c.key << " from " << c.cursor;
    }
    TableRowIndex none;
    int pageScroll = 0;
    EXPECT_EQ(-1, navigationTarget(KeyDown, none, -1, 0, 64, &pageScroll));

    TableSelection s(rows);
    s.press(2, false, false);
    s.cursorRow = 4;
    s.afterMove(true, false); // Shift: from the anchor to the cursor
    EXPECT_EQ("..xxx.....", selected(s));
    s.cursorRow = 6;
    s.afterMove(false, true); // Ctrl: unchanged
    EXPECT_EQ("..xxx.....", selected(s));
    s.afterMove(false, false);
    EXPECT_EQ("......x...", selected(s));
    EXPECT_EQ(6, s.anchorRow);
}

// Rows as texts for the Find search.
class TextRows : public IFindRows {
public:
    explicit TextRows(std::vector<std::string> t) : texts(t) {}
    unsigned int rowCount() override { return texts.size(); }
    bool rowContains(unsigned int row, string const& needle) override {
        ++tests;
        return lowerText(string(texts[row].c_str())).find(needle, 0) != (unsigned int)-1;
    }
    std::vector<std::string> texts;
    int tests = 0;
};

TEST(TableFind, HistoryTakesTheSearchBackToThePrefixRow) {
    TextRows rows({"zero", "Alpha", "beta", "gamma", "aBsent", "delta"});
    TableFind find;
    EXPECT_EQ(1, find.find("a", false, rows, 0, 0));
    EXPECT_EQ(4, find.find("aB", false, rows, 1, 0));
    EXPECT_STREQ("ab", find.text().c_str());
    rows.tests = 0;
    EXPECT_EQ(1, find.find("a", false, rows, 4, 0));
    EXPECT_EQ(1, rows.tests) << "back at the row of a, not a new walk from the cursor";
    // Next goes on after the last match and wraps.
    EXPECT_EQ(2, find.find("a", true, rows, 1, 0));
    EXPECT_EQ(3, find.find("a", true, rows, 2, 0));
    // No match: history and answer unchanged.
    unsigned int before = find.history().size();
    EXPECT_EQ(-1, find.find("qq", false, rows, 3, 0));
    EXPECT_EQ(before, find.history().size());
    // Any bytes lower-case safely; empty text clears the history.
    EXPECT_EQ(-1, find.find(string("\xC4\xFF", 2), false, rows, 3, 0));
    EXPECT_EQ(-1, find.find("", false, rows, 3, 0));
    EXPECT_TRUE(find.history().empty());
}

TEST(TableGeometry, WheelBringIntoViewAndThumbSnapping) {
    int remainder = 0;
    EXPECT_EQ(-17, tablegeom::wheelPixels(remainder, 120, 16));
    EXPECT_EQ(1, remainder);
    // Rows taller than 120 px still step (no division by zero).
    remainder = 0;
    EXPECT_EQ(-120, tablegeom::wheelPixels(remainder, 120, 200));
    remainder = 0;
    EXPECT_EQ(0, tablegeom::wheelPixels(remainder, 3, 16));
    EXPECT_EQ(3, remainder);

    // Band [64, 80) with the page [0, 80): touching the bottom moves 1 px.
    EXPECT_EQ(1, tablegeom::bringIntoViewChange(64, 80, 0, 80));
    EXPECT_EQ(0, tablegeom::bringIntoViewChange(48, 64, 0, 80));
    EXPECT_EQ(-16, tablegeom::bringIntoViewChange(16, 32, 32, 80));

    struct Case {
        int kind, pixels, position, current, expected;
    } const cases[] = {
        {tablegeom::ThumbTrack, 0, 45, 0, 32}, // whole rows from the current position
        {tablegeom::ThumbPosition, 0, 5, 40, -32},
        {tablegeom::LineUp, 0, 0, 0, 0},
        {tablegeom::LineDown, 0, 0, 0, 16},
        {tablegeom::PageDown, 0, 0, 100, 20}, // clamped to total - page
        {tablegeom::Bottom, 0, 0, 0, 120},
        {tablegeom::Top, 0, 0, 70, -70},
        {99, -5, 0, 70, -5},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.expected,
                  tablegeom::verticalChange(c.kind, c.pixels, c.position, c.current, 16, 80, 200))
            << "kind " << c.kind;
    EXPECT_EQ(64, tablegeom::pageHeight(80, 13, 16));
}

TEST(TableGeometry, RowMeasuring) {
    struct Case {
        bool ownComment;
        unsigned int errors;
        bool detail;
        unsigned int fields, perLine;
        unsigned int lines;
    } const cases[] = {
        {false, 0, false, 0, 0, 1},      {true, 0, false, 0, 0, 2},
        {true, 2, false, 0, 0, 4},       // two error lines and a comment
        {false, 0, true, 7, 3, 3},       // seven fields, three a line
        {false, 0, true, 7, 0, 1},       // lines per field not known yet
        {false, 0, false, 7, 3, 1},      // fields count only in detail mode
        {true, 5000, false, 0, 0, 5002}, // thousands of error lines stay whole
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.lines * 16, tablegeom::rowHeightFor(16, c.ownComment, c.errors, c.detail,
                                                        c.fields, c.perLine))
            << c.errors << " errors, " << c.fields << " fields";
    EXPECT_EQ(1u << 28, tablegeom::rowHeightFor(16, true, 0xFFFFFFFFu, false, 0, 0));
}

TEST(TableGeometry, ColumnsEdgesAndHorizontalSteps) {
    vector<int> spans;
    for (int w : {24, -1, 100, 50, 80})
        spans.push_back(w);
    EXPECT_EQ(2, tablegeom::columnAt(spans, 30, 0));
    EXPECT_EQ(-1, tablegeom::columnAt(spans, 300, 0));
    EXPECT_EQ(124, tablegeom::columnLeft(spans, 3, 0));
    EXPECT_EQ(2, tablegeom::resizeEdgeAt(spans, 121, 0));
    EXPECT_EQ(2, tablegeom::resizeEdgeAt(spans, 126, 0));
    EXPECT_EQ(-1, tablegeom::resizeEdgeAt(spans, 127, 0));
    // Line right with 10 px of the first column left jumps past the next.
    EXPECT_EQ(10 + 50, tablegeom::horizontalChange(1, 0, 0, 114, spans, 100, 400));
    // Line left with 14 px hidden goes to the previous column's start.
    EXPECT_EQ(-14 - 24, tablegeom::horizontalChange(0, 0, 0, 38, spans, 100, 400));
    EXPECT_EQ(0, tablegeom::horizontalChange(1, 0, 0, 154, spans, 100, 254));
    // A column stays between 6 px and 4 px short of the area's edge.
    EXPECT_EQ(6, tablegeom::resizedWidth(50, -80, 400, 100));
    EXPECT_EQ(296, tablegeom::resizedWidth(50, 900, 400, 100));
    // Content: the column crossing the area widens it by itself.
    vector<int> widths;
    for (int w : {100, 60, 60})
        widths.push_back(w);
    EXPECT_EQ(100 + 100 + 60, tablegeom::contentWidth(widths, 100));
    EXPECT_EQ(220, tablegeom::contentWidth(widths, 300));
    EXPECT_EQ(3, tablegeom::detailPerLine(500, 100, 80, 120));
    EXPECT_EQ(1, tablegeom::detailPerLine(90, 100, 80, 120));
}

} // namespace
