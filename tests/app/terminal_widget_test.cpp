// The terminal widget's rules apart from the window: the key table, the
// copied text of cell ranges, the runs and colours of painted cells, the size
// arithmetic, and the view over the history with its selection (through a
// fake of the window's surface).
#include "app/terminal_copy.h"
#include "app/terminal_keys.h"
#include "app/terminal_paint.h"
#include "app/terminal_view.h"
#include "app/terminal_widget_size.h"
#include "terminal_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace terminal_test;

namespace {

Reference<TerminalEmulator> makeEmulator(int columns, int rows, std::string const& bytes) {
    Reference<TerminalEmulator> t(createTerminalEmulator());
    t->setColumns(columns);
    t->setRows(rows);
    std::string raw = unescape(bytes);
    t->write(string(raw.data(), static_cast<unsigned int>(raw.size())));
    return t;
}

std::string str(string const& s) {
    return std::string(s.c_str(), s.length());
}

// --- keys ---------------------------------------------------------------------------

TEST(TerminalKeys, SendTheTablesBytes) {
    struct Case {
        int key;
        bool application;
        char const* bytes;
    } const cases[] = {
        {0x21, false, "\\e[5~"}, {0x22, false, "\\e[6~"},  {0x23, false, "\\e[4~"},
        {0x24, false, "\\e[1~"}, {0x2E, false, "\\e[3~"},  {0x26, false, "\\e[A"},
        {0x28, false, "\\e[B"},  {0x27, false, "\\e[C"},   {0x25, false, "\\e[D"},
        {0x26, true, "\\eOA"},   {0x25, true, "\\eOD"},    {0x70, false, "\\eOP"},
        {0x73, false, "\\eOS"},  {0x74, false, "\\e[15~"}, {0x75, false, "\\e[17~"},
        {0x76, false, "\\eOv"},  {0x77, false, "\\eOl"},   {0x78, false, "\\eOw"},
        {0x79, false, "\\eOx"},  {0x2D, false, ""},        {0x7A, false, ""},
        {0x7B, false, ""},       {'A', false, ""},         {0x0D, false, ""},
        {0x24, true, "\\e[1~"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.bytes, escape(str(terminalKeyBytes(c.key, c.application))))
            << "key " << c.key << " application " << c.application;
}

TEST(TerminalKeys, ShiftedKeysMoveTheViewOrPaste) {
    struct Case {
        int key;
        TerminalViewKey action;
    } const cases[] = {
        {0x21, ViewKeyPageUp}, {0x22, ViewKeyPageDown}, {0x24, ViewKeyTop},   {0x23, ViewKeyBottom},
        {0x26, ViewKeyLineUp}, {0x28, ViewKeyLineDown}, {0x2D, ViewKeyPaste}, {0x25, ViewKeyNone},
        {0x2E, ViewKeyNone},   {'A', ViewKeyNone},      {0x10, ViewKeyNone},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.action, terminalShiftedKey(c.key)) << "key " << c.key;
}

// --- copy ---------------------------------------------------------------------------

TEST(TerminalCopy, RangesGiveTheirCellsAndTheLineBreaksInside) {
    // Rows: "hello", "world", then rows without lines.
    Reference<TerminalEmulator> t = makeEmulator(80, 4, "hello\\r\\nworld");
    struct Case {
        int fromColumn, fromLine, toColumn, toLine;
        char const* text;
    } const cases[] = {
        {0, 0, 5, 0, "hello"},             // ends exactly at the line's end
        {0, 0, 3, 0, "hel"},               // ends inside the line
        {0, 0, 6, 0, "hello\\r\\n"},       // ends past the line's end
        {2, 0, 3, 1, "llo\\r\\nwor"},      // across a break
        {7, 0, 2, 1, "wo"},                // starts past its line's end
        {5, 0, 0, 1, "\\r\\n"},            // starts exactly at the end
        {-4, -1, 2, 0, "\\r\\nhe"},        // a line before the oldest reads as empty
        {3, 1, -2, 1, ""},                 // a negative end column counts as 0
        {0, 1, 0, 3, "world\\r\\n\\r\\n"}, // rows without lines are empty lines
        {0, 0, 0, 4, "hello\\r\\nworld\\r\\n\\r\\n\\r\\n"}, // Copy All of 4 rows
        {4, 1, 1, 0, ""},                                   // an inverted range gives nothing
    };
    for (Case const& c : cases) {
        TerminalCopyText text = buildTerminalCopyText(*t, TerminalCellPos(c.fromColumn, c.fromLine),
                                                      TerminalCellPos(c.toColumn, c.toLine));
        EXPECT_EQ(unescape(c.text), str(text.plain))
            << c.fromColumn << "," << c.fromLine << " to " << c.toColumn << "," << c.toLine;
        EXPECT_EQ(text.plain.length(), text.unicode.size());
    }
}

TEST(TerminalCopy, GraphicsGiveLookAlikesInPlainTextAndThemselvesInUnicode) {
    // SO selects G1 (graphics): a box corner, two lines, a corner, a bar,
    // the checkerboard and the degree sign; then DEL in ASCII.
    Reference<TerminalEmulator> t = makeEmulator(80, 4, "\\x0elqqkxaf\\x0f\\x7f!");
    TerminalCopyText text =
        buildTerminalCopyText(*t, TerminalCellPos(0, 0), TerminalCellPos(99, 0));
    EXPECT_EQ(unescape("+--+|?\\xb0?!\\r\\n"), str(text.plain));
    std::vector<unsigned short> unicode(text.unicode.begin(), text.unicode.end());
    std::vector<unsigned short> expected = {0x250C, 0x2500, 0x2500, 0x2510, 0x2502, 0x2592,
                                            0x00B0, '?',    '!',    '\r',   '\n'};
    EXPECT_EQ(expected, unicode);
    EXPECT_EQ('+', terminalPlainChar(0x253C));
    EXPECT_EQ('?', terminalPlainChar(0x2264));
    EXPECT_EQ('?', terminalPlainChar(0x0000));
    EXPECT_EQ('A', terminalPlainChar('A'));
}

// --- runs and colours ---------------------------------------------------------------

std::string describeRuns(TerminalEmulator& t, int line, TerminalSelection const& selection,
                         int cursorColumn) {
    vector<TerminalRun> runs;
    buildTerminalRuns(t.getLine(line), line, 0, 80, selection, cursorColumn, runs);
    std::string out;
    for (TerminalRun const& run : runs) {
        if (!out.empty())
            out += " | ";
        out += std::to_string(run.column) + "+" + std::to_string(run.length) + " fg" +
               std::to_string(run.look.foreground) + " bg" + std::to_string(run.look.background);
        if (run.look.boldFont)
            out += " bold";
        if (run.look.underline)
            out += " underline";
    }
    return out;
}

TEST(TerminalPaint, RunsTakeTheirColoursAndFontFromTheirFirstCell) {
    TerminalSelection none;
    struct Case {
        char const* bytes;
        int cursorColumn;
        char const* runs;
    } const cases[] = {
        {"ab", -1, "0+2 fg0 bg15"},
        // Bold on the default background keeps the bold font.
        {"\\e[1mab", -1, "0+2 fg0 bg15 bold"},
        // Bold on blue: the bright colour with the normal font.
        {"\\e[1;44mab", -1, "0+2 fg8 bg4"},
        {"\\e[1;31;44mab", -1, "0+2 fg9 bg4"},
        // Underscores in bold use the normal font; a_b is three runs.
        {"\\e[1m___", -1, "0+3 fg0 bg15"},
        {"\\e[1ma_b", -1, "0+1 fg0 bg15 bold | 1+1 fg0 bg15 | 2+1 fg0 bg15 bold"},
        // Reverse video of default text: white on black.
        {"\\e[7mab", -1, "0+2 fg15 bg0"},
        // Reversed bold stays bold (the foreground is 8 or more).
        {"\\e[1;7mab", -1, "0+2 fg15 bg0 bold"},
        {"\\e[4mab", -1, "0+2 fg0 bg15 underline"},
        {"\\e[32;41mab\\e[0mc", -1, "0+2 fg2 bg1 | 2+1 fg0 bg15"},
        // The cursor's cell: its own text colour on the cursor colour.
        {"abc", 1, "0+1 fg0 bg15 | 1+1 fg0 bg14 | 2+1 fg0 bg15"},
        {"\\e[31mabc", 0, "0+1 fg1 bg14 | 1+2 fg1 bg15"},
    };
    for (Case const& c : cases) {
        Reference<TerminalEmulator> t = makeEmulator(80, 4, c.bytes);
        EXPECT_EQ(c.runs, describeRuns(*t, 0, none, c.cursorColumn)) << c.bytes;
    }
}

TEST(TerminalPaint, SelectionExchangesTheColoursOnceMore) {
    Reference<TerminalEmulator> t = makeEmulator(80, 4, "abcd\\r\\n\\e[1;44mXY");
    TerminalSelection selection;
    selection.start = TerminalCellPos(2, 0);
    selection.end = TerminalCellPos(1, 1);
    // Selected default text is white on black; the selection breaks the run.
    EXPECT_EQ("0+2 fg0 bg15 | 2+2 fg15 bg0", describeRuns(*t, 0, selection, -1));
    // A selected bright cell gets background 8: the palette's grey.
    EXPECT_EQ("0+1 fg4 bg8 | 1+1 fg8 bg4", describeRuns(*t, 1, selection, -1));
    EXPECT_TRUE(Color(85, 85, 85) == terminalBackground(8, Color(1, 2, 3)));
    // Past a line's end: black when the cell after the end is selected.
    EXPECT_EQ(0u, terminalTailBackground(4, 0, selection));
    EXPECT_EQ(15u, terminalTailBackground(2, 1, selection));
}

TEST(TerminalPaint, BackgroundsCoverEveryIndex) {
    Color window(10, 20, 30);
    for (unsigned int i = 0; i < 14; ++i)
        EXPECT_TRUE(terminalPalette(i) == terminalBackground(i, window)) << i;
    EXPECT_TRUE(Color(255, 130, 198) == terminalBackground(14, window));
    EXPECT_TRUE(window == terminalBackground(15, window));
    EXPECT_TRUE(Color(255, 255, 255) == terminalPalette(15));
    EXPECT_TRUE(Color(155, 0, 0) == terminalPalette(1));
}

// --- sizes --------------------------------------------------------------------------

TEST(TerminalSize, PreferredSizeAndGrid) {
    // 80 x 24 cells of 8 x 16 with a 17-pixel system bar and a 16-pixel bar.
    EXPECT_EQ(Point(640 + 17 + 16, 384), terminalComputeSize(-1, -1, 8, 16, 17, 16));
    EXPECT_EQ(Point(300, 384), terminalComputeSize(300, -1, 8, 16, 17, 16));
    EXPECT_EQ(Point(64, 64), terminalComputeSize(10, 0, 8, 16, 17, 16));

    struct Case {
        Rect client;
        int barLeft;
        int charWidth, charHeight;
        bool sized;
        int rows, columns;
    } const cases[] = {
        {Rect(0, 0, 656, 384), 640, 8, 16, true, 24, 80},
        {Rect(10, 20, 300, 119), 280, 8, 16, true, 6, 33},
        {Rect(0, 0, 20, 15), 10, 8, 16, false, 0, 0},   // less than a row high
        {Rect(0, 0, 23, 100), 7, 8, 16, false, 0, 0},   // less than a column wide
        {Rect(0, 0, 600, 400), 580, 0, 0, false, 0, 0}, // no metrics
    };
    for (Case const& c : cases) {
        int rows = 0, columns = 0;
        EXPECT_EQ(c.sized,
                  terminalGridFor(c.client, c.barLeft, c.charWidth, c.charHeight, rows, columns));
        EXPECT_EQ(c.rows, rows);
        EXPECT_EQ(c.columns, columns);
    }
}

// --- view and selection -------------------------------------------------------------

class FakeSurface : public TerminalViewSurface {
public:
    int getScrollPosition() override { return position; }
    void setScrollPosition(int p) override {
        int last = maximum - page + 1;
        position = p < minimum ? minimum : p > last ? last : p;
    }
    void setScrollRange(int min, int max, int pg) override {
        minimum = min;
        maximum = max;
        page = pg;
        setScrollPosition(position);
    }
    void invalidateAll() override { log.push_back("all"); }
    void invalidateLines(int first, int last) override {
        log.push_back("lines " + std::to_string(first) + "-" + std::to_string(last));
    }
    void scrollPixels(int lines) override { log.push_back("pixels " + std::to_string(lines)); }
    void updateNow() override {}

    int position = 0, minimum = 0, maximum = 0, page = 0;
    std::vector<std::string> log;
};

class TerminalViewTest : public ::testing::Test {
protected:
    // 10 rows with 30 lines of history.
    TerminalViewTest() : t(makeEmulator(20, 10, "{39*x\\r\\n}")), view(*t, surface) {
        view.onScreenChanged();
        surface.log.clear();
    }

    Reference<TerminalEmulator> t;
    FakeSurface surface;
    TerminalView view;
};

// A notch scrolls the system's number of lines (3 by default), a page at
// most; a smooth wheel's small deltas add up to the same.
TEST_F(TerminalViewTest, WheelScrollsTheSystemsLinesPerNotch) {
    struct Case {
        char const* what;
        unsigned int linesPerNotch;
        std::vector<int> deltas;
        int position;
    } const cases[] = {
        {"the default three lines", 3, {120}, 27},
        {"three notches back", 3, {120, 120, 120, -120}, 24},
        {"a smooth wheel's thirds", 3, {40, 40, 40, 40}, 26},
        {"a page for more lines than rows", 50, {120}, 20},
        {"a page when asked for one", 0xFFFFFFFFu, {120}, 20},
        {"none when set to none", 0, {120, 120}, 30},
        {"a delta beyond 16 bits", 3, {0x7FFFFFFF}, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalView fresh(*t, surface);
        surface.position = 30;
        for (int delta : c.deltas)
            fresh.onWheel(delta, c.linesPerNotch);
        EXPECT_EQ(c.position, surface.position);
    }
}

TEST_F(TerminalViewTest, FollowsTheOutputUnlessHeld) {
    ASSERT_EQ(30, t->getFirst());
    EXPECT_EQ(39, surface.maximum);
    EXPECT_EQ(10, surface.page);
    EXPECT_EQ(30, surface.position);

    view.onViewKey(ViewKeyPageUp);
    EXPECT_TRUE(view.isHeld());
    EXPECT_EQ(20, surface.position);
    t->write("more\r\n");
    view.onScreenChanged();
    EXPECT_EQ(20, surface.position) << "output does not move a held view";
    EXPECT_EQ(40, surface.maximum);

    view.onInputToHost();
    EXPECT_FALSE(view.isHeld());
    EXPECT_EQ(31, surface.position);
    t->write("more\r\n");
    view.onScreenChanged();
    EXPECT_EQ(32, surface.position);
}

TEST_F(TerminalViewTest, ScrollingIsLimitedToTheHistoryAndMovesPixelsForShortSteps) {
    view.scrollBy(-3);
    EXPECT_EQ(27, surface.position);
    view.scrollBy(-1000);
    EXPECT_EQ(0, surface.position);
    view.scrollBy(1000);
    EXPECT_EQ(30, surface.position);
    view.scrollBy(5);
    std::vector<std::string> expected = {"pixels -3", "all", "all"};
    EXPECT_EQ(expected, surface.log) << "nothing happens at the bottom";

    view.onViewKey(ViewKeyTop);
    EXPECT_EQ(0, surface.position);
    view.onViewKey(ViewKeyLineDown);
    EXPECT_EQ(1, surface.position);
    view.onViewKey(ViewKeyBottom);
    EXPECT_EQ(30, surface.position);
    EXPECT_TRUE(view.isHeld());
}

TEST_F(TerminalViewTest, WheelNotchesAndScrollBarEvents) {
    // One line a notch, the system's smallest setting.
    view.onWheel(60, 1);
    EXPECT_EQ(30, surface.position) << "half a notch waits";
    view.onWheel(60, 1);
    EXPECT_EQ(29, surface.position) << "a turn away shows older lines";
    view.onWheel(-250, 1);
    EXPECT_EQ(30, surface.position);
    view.onWheel(-230, 1); // with the 10 left over: two notches down, at the bottom already
    EXPECT_EQ(30, surface.position);
    view.onWheel(240, 1);
    EXPECT_EQ(28, surface.position);
    EXPECT_FALSE(view.isHeld());

    struct Case {
        int code, value;
        int position;
        bool held;
    } const cases[] = {
        {ScrollLineUp, 0, 27, false},
        {ScrollPageUp, 0, 17, false},
        {ScrollLineDown, 0, 18, false},
        {ScrollPageDown, 0, 28, false},
        {ScrollDragTo, 4, 4, true},
        {ScrollDragEnd, 20, 4, false},
        {ScrollBottom, 0, 30, false},
        {ScrollTop, 0, 0, false},
        {9, 12, 0, false},
    };
    for (Case const& c : cases) {
        view.onScrollEvent(c.code, c.value);
        EXPECT_EQ(c.position, surface.position) << "code " << c.code;
        EXPECT_EQ(c.held, view.isHeld()) << "code " << c.code;
    }
}

TEST_F(TerminalViewTest, DragsBothWaysSelectTheSameCells) {
    view.pressAt(TerminalCellPos(5, 32));
    view.dragTo(TerminalCellPos(2, 31));
    TerminalSelection backwards = view.getSelection();
    view.release();
    view.pressAt(TerminalCellPos(2, 31));
    view.dragTo(TerminalCellPos(5, 32));
    TerminalSelection forwards = view.getSelection();
    EXPECT_EQ(TerminalCellPos(2, 31), forwards.start);
    EXPECT_EQ(TerminalCellPos(5, 32), forwards.end);
    EXPECT_EQ(forwards.start, backwards.start);
    EXPECT_EQ(forwards.end, backwards.end);
    EXPECT_TRUE(forwards.contains(TerminalCellPos(19, 31)));
    EXPECT_FALSE(forwards.contains(TerminalCellPos(5, 32))) << "the end cell is not selected";
    // The rows between the last cell and the new one are repainted, and a
    // new press repaints the old selection.
    std::vector<std::string> expected = {"lines 31-32", "lines 31-32", "lines 31-32"};
    EXPECT_EQ(expected, surface.log);
    view.release();
    view.dragTo(TerminalCellPos(0, 0));
    EXPECT_EQ(TerminalCellPos(5, 32), view.getSelection().end) << "no drag after release";
}

TEST_F(TerminalViewTest, CellsUnderPointsTruncateTowardZero) {
    view.scrollBy(-10);
    Point origin(10, 20);
    EXPECT_EQ(TerminalCellPos(2, 23), view.cellAt(Point(30, 70), origin, 8, 16));
    // Left of and above the widget: negative cells, truncated toward zero.
    EXPECT_EQ(TerminalCellPos(0, 20), view.cellAt(Point(5, 10), origin, 8, 16));
    EXPECT_EQ(TerminalCellPos(-1, 19), view.cellAt(Point(-3, -10), origin, 8, 16));
}

} // namespace
