// The table's column kinds, built-in columns, comment filter and column
// list, drawn on the recording context of fake_dc.h.
#include "fake_dc.h"

#include "data/object_map.h"
#include "values/convertor.h"
#include "values/filter.h"
#include "values/hide_passwords.h"
#include "values/number_convertors.h"
#include "values/text_convertors.h"
#include "uik/enumeration.h"
#include "uik/flag.h"
#include "uik/gdi.h"
#include "uik/notifier.h"
#include "widgets/column_kinds.h"
#include "widgets/inline_comments.h"
#include "widgets/table_column.h"

#include <gtest/gtest.h>

#include <stddef.h>

namespace {

// A row with one field of each kind the columns read.
class Row : public IObject {
public:
    IPacker* getPacker() override { return nullptr; }

    int number = 0;
    unsigned char state = 1;
    unsigned int word = 0;
    bool negated = false;
    string text;
    vector<unsigned int> history;
};

// Measures the field's byte offset from the row's IObject base rather than from the Row itself,
// because the columns are handed IObject pointers and read each field at that offset. The offset
// is the same for every Row, so a descriptor built from row a also reads row b.
template <class T> member memberOf(Row& row, T Row::*field) {
    member m;
    unsigned int offset =
        static_cast<unsigned int>(reinterpret_cast<char*>(&(row.*field)) -
                                  reinterpret_cast<char*>(static_cast<IObject*>(&row)));
    // Builds the member descriptor from that offset and the field's size in bytes.
    init(m, offset, mbr_type_generic(sizeof(T)));
    return m;
}

// Shows a bool as "!" when set; offers a hint for "hinted".
class FlagConvertor : public IConvertor {
public:
    // Under the fake metrics of 6 px per character, a set flag shows as 6 px of text and an unset
    // flag as nothing.
    string toString(void const* value) override {
        return *static_cast<bool const*>(value) ? string("!") : string();
    }
    void fromString(void*, string const&) override {}
    bool isValid(string const&) override { return false; }
    // The optional text column asks this to decide whether a row has anything to show, so an unset
    // flag counts as empty.
    bool hasValue(void const* value) override { return *static_cast<bool const*>(value); }
    void setDefault(void* value) override { *static_cast<bool*>(value) = false; }
    string describe() override { return string("flag"); }
    // Orders false before true.
    bool less(void const* a, void const* b) override {
        return *static_cast<bool const*>(a) < *static_cast<bool const*>(b);
    }
};

class HintConvertor : public FlagConvertor {
public:
    // Gives a hint only for the shown text "!", so the tooltip check can tell a hint from a
    // clipped text.
    string hint(string const& text) override { return text == "!" ? string("negated") : string(); }
};

class ColumnTest : public ::testing::Test {
protected:
    // Clears the recorded draws before each test so that counts of texts and fills start at zero.
    // The known text colour lets the conditional column check that dimming puts the colour back.
    void SetUp() override {
        resetFakeCanvas();
        fakeCanvas().textColor = Color(1, 2, 3);
    }

    // Passes the fixture background so that highlight marks, drawn in a shade of it, can be
    // compared.
    int paint(IColumn* column, Row& row, Rect const& cell, string const& highlight = string(),
              bool left = false) {
        return column->paint(dc, &row, cell, background, highlight, left);
    }
    // Asks for a tooltip at the cell's top-left corner and reports only whether a window came
    // back. The tooltip text itself is recorded on the canvas.
    bool tooltip(IColumn* column, Row& row, Rect const& cell) {
        return column->getTooltip(nullptr, dc, &row, Point(cell.left, cell.top), cell) != nullptr;
    }
    // Returns an empty string when no tooltip has been recorded since the last reset.
    std::string lastTip() const {
        return fakeCanvas().tooltips.empty() ? std::string() : fakeCanvas().tooltips.back();
    }

    Reference<IDC> dc{createFakeDC()};
    Color background{200, 100, 40};
    Row a, b;
};

// With 6 px per character and a cell 60 px wide from x 10: "abc" is 18 px, so right-aligned it
// starts at 70 - 18 = 52, and left-aligned it returns 18, the width used. Twelve characters are 72
// px, too wide, so they start at the left edge and the full 60 is returned. "bc" matches "Bc" in
// "xABcd" at index 2, giving a mark from 40 + 12 to 40 + 24. "9x" at index 9 of a left text starts
// at 64 and is cut at the edge, 70.
TEST_F(ColumnTest, CellTextAlignsClipsAndMarksTheHighlight) {
    struct Case {
        char const* text;
        bool left;
        char const* highlight;
        int result;
        int textX;    // where the text is drawn, -1 for nothing
        int markLeft; // -1 for no mark
        int markRight;
    } const cases[] = {
        {"", false, "", 0, -1, -1, 0},
        {"abc", false, "", 60, 10 + 60 - 18, -1, 0},      // right-aligned
        {"abc", true, "", 18, 10, -1, 0},                 // left: the width used
        {"0123456789ab", false, "", 60, 10, -1, 0},       // too wide: from the left
        {"xABcd", false, "bc", 60, 40, 40 + 12, 40 + 24}, // marked in lower case
        {"0123456789x", true, "9x", 60, 10, 64, 70},      // the mark stops at the edge
        {"abc", false, "zz", 60, 52, -1, 0},
    };
    Rect cell(10, 5, 70, 20);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        resetFakeCanvas();
        EXPECT_EQ(c.result, drawCellText(dc, c.text, cell, background, c.highlight, c.left));
        FakeCanvas const& canvas = fakeCanvas();
        if (c.textX < 0) {
            EXPECT_TRUE(canvas.texts.empty());
            continue;
        }
        ASSERT_EQ(1u, canvas.texts.size());
        EXPECT_EQ(c.textX, canvas.texts[0].x);
        EXPECT_EQ(5, canvas.texts[0].y);
        if (c.markLeft < 0) {
            EXPECT_TRUE(canvas.fills.empty());
            continue;
        }
        ASSERT_EQ(1u, canvas.fills.size());
        // The mark starts 1 px below the cell's top (6 for a top of 5) and ends at the text's
        // bottom. It is filled with the background at brightness 75.
        EXPECT_EQ(Rect(c.markLeft, 6, c.markRight, 5 + FAKE_TEXT_HEIGHT), canvas.fills[0].rect);
        EXPECT_EQ(background.brightness(75), canvas.fills[0].color);
    }
}

// A tooltip appears when there is a hint or when the text is clipped. In a 100 px cell "!" fits,
// so only the hint is shown. In a 5 px cell the 6 px "!" is cut, so the full text and the hint are
// joined with a newline. An unset flag has neither, so it gets no tooltip.
TEST_F(ColumnTest, TextColumnTooltipJoinsTheWholeTextAndTheHint) {
    Reference<IColumn> column(
        createTextColumn(memberOf(a, &Row::negated), new HintConvertor, true));
    a.negated = true; // "!": 6 px, hint "negated"
    b.negated = false;
    EXPECT_FALSE(tooltip(column, b, Rect(0, 0, 100, 16)));
    EXPECT_TRUE(tooltip(column, a, Rect(0, 0, 100, 16)));
    EXPECT_EQ("negated", lastTip());
    EXPECT_TRUE(tooltip(column, a, Rect(0, 0, 5, 16)));
    EXPECT_EQ("!\nnegated", lastTip());

    Reference<IColumn> plain(
        createTextColumn(memberOf(a, &Row::number), integerConvertor(-1000, 1000, 0, 0), false));
    a.number = 12345;
    // "12345" is 30 px: it fits a 30 px cell exactly, and a 29 px cell clips it, which brings up a
    // tooltip with the whole number.
    EXPECT_FALSE(tooltip(plain, a, Rect(0, 0, 30, 16)));
    EXPECT_TRUE(tooltip(plain, a, Rect(0, 0, 29, 16)));
    EXPECT_EQ("12345", lastTip());
}

// find returns the start index of the substring in the shown text, here 2 for "her" in "Ether10",
// and -1 when there is no match. Case must match, so "ETHER" is not found.
TEST_F(ColumnTest, TextColumnFindsCaseSensitively) {
    Reference<IColumn> column(
        createTextColumn(memberOf(a, &Row::text), textConvertor(0, 0xFFFFFFFF, false), true));
    a.text = "Ether10";
    ATextColumn* text = static_cast<ATextColumn*>(column.get());
    EXPECT_EQ(2, text->find(&a, "her"));
    EXPECT_EQ(-1, text->find(&a, "ETHER"));
    EXPECT_EQ(-1, text->find(&a, "x"));
}

TEST_F(ColumnTest, OptionalTextColumnShowsNothingWithoutAValue) {
    Reference<IColumn> column(
        createOptionalTextColumn(memberOf(a, &Row::negated), new FlagConvertor, false));
    a.negated = false;
    b.negated = true;
    EXPECT_FALSE(column->isTailField());
    EXPECT_FALSE(column->hasValue(&a));
    EXPECT_TRUE(column->hasValue(&b));
    // A row without a value paints nothing and reports 0 px used.
    EXPECT_EQ(0, paint(column, a, Rect(0, 0, 50, 16)));
    EXPECT_TRUE(fakeCanvas().texts.empty());
    EXPECT_NE(0, paint(column, b, Rect(0, 0, 50, 16)));
}

// This relies on passwords being hidden at the start. While hidden, the text and the category name
// are both masked, so no two rows compare as less and every row falls into NO_ROW_CATEGORY. The
// column's notifier is the global hide-passwords event, so one switch fires the listener once.
// After the switch the real text shows and "alpha" sorts before "beta". The setting and the
// listener are put back at the end so that later tests see the hidden state.
TEST_F(ColumnTest, PasswordColumnMasksSortsAsEqualAndGroupsAsOneWhileHidden) {
    Reference<IColumn> column(
        createPasswordColumn(memberOf(a, &Row::text), textConvertor(0, 0xFFFFFFFF, false)));
    a.text = "alpha";
    b.text = "beta";
    ASSERT_TRUE(hidePasswords());
    EXPECT_EQ("*****", column->toString(&a));
    EXPECT_EQ("*****", column->getCategoryName(&a));
    EXPECT_FALSE(column->less(&a, &b));
    EXPECT_FALSE(column->less(&b, &a));
    EXPECT_EQ(NO_ROW_CATEGORY, column->getCategory(&a));
    EXPECT_EQ(NO_ROW_CATEGORY, column->getCategory(&b));
    paint(column, a, Rect(0, 0, 100, 16));
    ASSERT_EQ(1u, fakeCanvas().texts.size());
    EXPECT_EQ("*****", fakeCanvas().texts[0].text);

    // The table listens to the column's notifier: a switch reaches it.
    int fired = 0;
    // Counts through a reference so the test's local counter sees each event.
    struct Counter : EventListener {
        explicit Counter(int& n) : count(n) {}
        void onEvent(IBase*) override { ++count; }
        int& count;
    };
    Reference<EventListener> counter(new Counter(fired));
    Notifier* notifier = column->getNotifier(&a);
    ASSERT_EQ(getHidePasswordsEvent(), notifier);
    notifier->add(counter);
    setHidePasswords(false);
    EXPECT_EQ(1, fired);
    EXPECT_EQ("alpha", column->toString(&a));
    EXPECT_TRUE(column->less(&a, &b));
    setHidePasswords(true);
    notifier->remove(counter);
}

// With an empty separator, the text of the flag column is put straight before the value, so an
// unset flag adds nothing. Ordering compares the first column first: an unset flag (false) sorts
// before a set one, whatever the text. Only when both flags are equal does the text decide, so "a"
// sorts before "b".
TEST_F(ColumnTest, PairColumnPutsTheNegationFlagBeforeTheValue) {
    Reference<IColumn> flag(
        createOptionalTextColumn(memberOf(a, &Row::negated), new FlagConvertor, false));
    Reference<IColumn> value(
        createTextColumn(memberOf(a, &Row::text), textConvertor(0, 0xFFFFFFFF, false), false));
    Reference<IColumn> pair(createPairColumn(flag, value, ""));
    struct Case {
        bool negated;
        char const* text;
        char const* shown;
    } const cases[] = {
        {true, "10.0.0.1", "!10.0.0.1"},
        {false, "10.0.0.1", "10.0.0.1"},
        {true, "", "!"},
        {false, "", ""},
    };
    for (Case const& c : cases) {
        a.negated = c.negated;
        a.text = c.text;
        EXPECT_EQ(c.shown, pair->toString(&a)) << c.shown;
    }
    Reference<IColumn> spaced(createPairColumn(value, value, " - "));
    a.text = "x";
    EXPECT_EQ("x - x", spaced->toString(&a));
    // Ordered by the first column, then the second.
    a.negated = false, a.text = "b";
    b.negated = true, b.text = "a";
    EXPECT_TRUE(pair->less(&a, &b));
    EXPECT_FALSE(pair->less(&b, &a));
    b.negated = false;
    EXPECT_TRUE(pair->less(&b, &a));
    EXPECT_EQ(NO_ROW_CATEGORY, pair->getCategory(&a));
}

// The suffix goes on only when the inner text is not empty, so an empty value stays empty rather
// than becoming " ms".
TEST_F(ColumnTest, SuffixColumnAppendsOnlyToAText) {
    Reference<IColumn> value(
        createTextColumn(memberOf(a, &Row::text), textConvertor(0, 0xFFFFFFFF, false), false));
    Reference<IColumn> suffixed(createSuffixColumn(value, " ms"));
    a.text = "12";
    EXPECT_EQ("12 ms", suffixed->toString(&a));
    a.text = "";
    EXPECT_EQ("", suffixed->toString(&a));
}

// The state byte picks one of three looks. 0 hides the value: empty text, no value, nothing
// painted and no tooltip. 1 shows the inner column as it is. 2 shows it in the gray of
// SysColor(16) and then puts the canvas text colour back. In a 5 px cell "on" (12 px) is clipped,
// so each drawn state also gives a tooltip.
TEST_F(ColumnTest, ConditionalColumnFollowsItsStateByte) {
    Reference<IColumn> inner(
        createTextColumn(memberOf(a, &Row::text), textConvertor(0, 0xFFFFFFFF, false), true));
    Reference<IColumn> column(createConditionalColumn(memberOf(a, &Row::state), inner));
    a.text = "on";
    Color const gray = SysColor(16);
    Color const normal(1, 2, 3);
    struct Case {
        unsigned char state;
        char const* shown;
        bool drawn;
        bool dimmed;
    } const cases[] = {{0, "", false, false}, {1, "on", true, false}, {2, "on", true, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.state);
        resetFakeCanvas();
        fakeCanvas().textColor = normal;
        a.state = c.state;
        EXPECT_EQ(c.shown, column->toString(&a));
        EXPECT_EQ(c.state != 0, column->hasValue(&a));
        EXPECT_EQ(c.drawn ? 1 : 0, paint(column, a, Rect(0, 0, 100, 16)));
        ASSERT_EQ(c.drawn ? 1u : 0u, fakeCanvas().texts.size());
        if (c.drawn) {
            EXPECT_EQ(c.dimmed ? gray : normal, fakeCanvas().texts[0].color);
        }
        EXPECT_EQ(normal, fakeCanvas().textColor); // restored after dimming
        EXPECT_EQ(c.drawn, tooltip(column, a, Rect(0, 0, 5, 16)));
    }
    // Rows that are off sort before every row that is on.
    a.state = 0, a.text = "z";
    b.state = 2, b.text = "a";
    EXPECT_TRUE(column->less(&a, &b));
    EXPECT_FALSE(column->less(&b, &a));
    b.state = 0;
    EXPECT_FALSE(column->less(&a, &b));
    EXPECT_FALSE(column->isTailField());
}

// The predicate receives the row as an IObject pointer in a void pointer, so it casts back through
// IObject before reaching Row. A direct cast to Row would skip the base adjustment.
bool isNegated(void* row) {
    return static_cast<Row*>(static_cast<IObject*>(row))->negated;
}

// The value column shows the inner column only while word equals 7; for any other word it gives an
// empty text and NO_ROW_CATEGORY. The predicate column shows the inner column only while isNegated
// returns true.
TEST_F(ColumnTest, ValueAndPredicateColumnsShowTheInnerColumnForTheirRowsOnly) {
    Reference<IColumn> inner(
        createTextColumn(memberOf(a, &Row::text), textConvertor(0, 0xFFFFFFFF, false), true));
    Reference<IColumn> byValue(createValueConditionalColumn(memberOf(a, &Row::word), 7, inner));
    Reference<IColumn> byPredicate(createPredicateColumn(isNegated, inner));
    a.text = "shown";
    a.word = 7;
    a.negated = false;
    EXPECT_EQ("shown", byValue->toString(&a));
    EXPECT_EQ("", byPredicate->toString(&a));
    EXPECT_EQ(0, paint(byPredicate, a, Rect(0, 0, 100, 16)));
    a.word = 8;
    a.negated = true;
    EXPECT_EQ("", byValue->toString(&a));
    EXPECT_EQ(NO_ROW_CATEGORY, byValue->getCategory(&a));
    EXPECT_EQ("shown", byPredicate->toString(&a));
}

// A fill is one pixel per unit of value, clamped to the 100 px bar, except that a value of 1 still
// gets 2 px. The fill runs from 1 px below the cell's top to 1 px above its bottom. Categories
// step through 5, 10, 30, 50 and 100: 5 goes to 5, 6 to 10 and 51 to 100. With an offset of 60,
// -10 becomes 50. A number of -1, read as unsigned, is above the maximum, so it is treated as a
// full bar.
TEST_F(ColumnTest, BarColumnFillsItsShareOfTheBar) {
    // Maximum 100: the sample text "100" is 18 px, the bar starts 23 px in.
    Rect cell(0, 0, 123, 16); // a bar of 100 px
    struct Case {
        int value;
        int offset;
        int fill; // 0: no bar drawn
        unsigned int category;
    } const cases[] = {
        {0, 0, 0, 5},      {1, 0, 2, 5},      {5, 0, 5, 5},     {6, 0, 6, 10},
        {30, 0, 30, 30},   {50, 0, 50, 50},   {51, 0, 51, 100}, {250, 0, 100, 100},
        {-10, 60, 50, 50}, {-1, 0, 100, 100}, // -1 as unsigned is above the maximum
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value);
        // The arguments after the member are the divisor, the offset and the maximum, as the
        // scaled and offset cases below show.
        Reference<IColumn> column(createBarColumn(memberOf(a, &Row::number), 1, c.offset, 100));
        resetFakeCanvas();
        a.number = c.value;
        EXPECT_EQ(123, paint(column, a, cell));
        ASSERT_EQ(c.fill ? 1u : 0u, fakeCanvas().fills.size());
        if (c.fill) {
            EXPECT_EQ(Rect(23, 1, 23 + c.fill, 15), fakeCanvas().fills[0].rect);
        }
        EXPECT_EQ(c.category, column->getCategory(&a));
    }
    Reference<IColumn> column(createBarColumn(memberOf(a, &Row::number), 1, 0, 100));
    a.number = 50;
    EXPECT_EQ("50%", column->getCategoryName(&a));
    // The number is drawn right-aligned in the sample width.
    resetFakeCanvas();
    paint(column, a, cell);
    ASSERT_EQ(1u, fakeCanvas().texts.size());
    // "50" is 12 px, right-aligned within the 18 px sample width of "100", so it starts at x 6.
    EXPECT_EQ(6, fakeCanvas().texts[0].x);
    EXPECT_EQ("50", fakeCanvas().texts[0].text);
    // Too narrow a cell draws nothing; a left-aligned bar stops at 100 px.
    resetFakeCanvas();
    // A 5 px cell cannot hold the number, so nothing is drawn and 0 is returned.
    EXPECT_EQ(0, paint(column, a, Rect(0, 0, 5, 16)));
    EXPECT_TRUE(fakeCanvas().texts.empty());
    a.number = 100;
    // Left-aligned in a 400 px cell, a full value still draws a bar of only 100 px.
    paint(column, a, Rect(0, 0, 400, 16), string(), true);
    EXPECT_EQ(100, fakeCanvas().fills.back().rect.right - fakeCanvas().fills.back().rect.left);
    // Signed order; a fixed-point text with a divisor.
    b.number = -5;
    // Numbers compare as signed, so -5 sorts before 50.
    EXPECT_TRUE(column->less(&b, &a));
    Reference<IColumn> scaled(createBarColumn(memberOf(a, &Row::number), 100, 0, 100));
    a.number = 1234;
    // A divisor of 100 shows two decimals: 1234 becomes "12.34".
    EXPECT_EQ("12.34", scaled->toString(&a));
}

// With a maximum of 0, both bar kinds draw only their text: the bar column draws its number, and
// the colour bar draws its last element. The bar column still puts 42 into category 5.
TEST_F(ColumnTest, BarColumnsWithAMaximumOfZeroDrawTheirTextAndNoBar) {
    Row row;
    row.number = 42;
    row.history.push_back(3);
    row.history.push_back(9);
    Reference<IColumn> bar(createBarColumn(memberOf(row, &Row::number), 1, 0, 0));
    Reference<IColumn> colors(
        createColorBarColumn(memberOf(row, &Row::history), 0, 0, nullptr, nullptr, 0));
    struct Case {
        IColumn* column;
        char const* text;
    } const cases[] = {{bar, "42"}, {colors, "9"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        resetFakeCanvas();
        EXPECT_NE(0, c.column->paint(dc, &row, Rect(0, 0, 100, 16), background, string(), false));
        EXPECT_TRUE(fakeCanvas().fills.empty());
        ASSERT_EQ(1u, fakeCanvas().texts.size());
        EXPECT_EQ(c.text, fakeCanvas().texts[0].text);
    }
    EXPECT_EQ(5u, bar->getCategory(&row));
}

// The column draws every second element, starting from the last: elements 9, 7, 5, 3 and 1 hold
// 60, 30, 25, 15 and 5. Each bar is 3 px wide, and the bars step 4 px leftwards from the right
// edge: 197, 193 and so on. Heights are capped at the 30 px maximum, so 60 draws as 30. A bar
// rises from 31 (the cell bottom 32 minus 1). The value 5 is below the first threshold, 10, and
// takes colors[0]; 15, 25 and 30 take colors[1].
TEST_F(ColumnTest, ColorBarDrawsEverySecondElementFromTheLast) {
    int const thresholds[] = {10, 20};
    Color const colors[] = {Color(0, 255, 0), Color(255, 255, 0)};
    Reference<IColumn> column(
        createColorBarColumn(memberOf(a, &Row::history), 0, 30, thresholds, colors, 2));
    for (unsigned int v : {0u, 5u, 1u, 15u, 2u, 25u, 3u, 30u, 4u, 60u})
        a.history.push_back(v); // elements 9, 7, 5, 3, 1: 60, 30, 25, 15, 5
    Rect cell(0, 0, 200, 32);   // room for bars: 30 px
    EXPECT_EQ(200, paint(column, a, cell));
    struct Bar {
        int x;
        int height;
        Color color;
    } const bars[] = {
        {197, 30, colors[1]}, {193, 30, colors[1]}, {189, 25, colors[1]},
        {185, 15, colors[1]}, {181, 5, colors[0]},
    };
    ASSERT_EQ(5u, fakeCanvas().fills.size());
    for (unsigned int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Rect(bars[i].x, 31 - bars[i].height, bars[i].x + 3, 31),
                  fakeCanvas().fills[i].rect);
        EXPECT_EQ(bars[i].color, fakeCanvas().fills[i].color);
    }
    // The text and the value come from the last element, 60.
    EXPECT_EQ("60", column->toString(&a));
    EXPECT_TRUE(column->hasValue(&a));

    // A narrow cell stops at its left edge; values below 0 keep 1 px.
    resetFakeCanvas();
    a.history.clear();
    for (int v : {-4, -4, -4})
        a.history.push_back(static_cast<unsigned int>(v));
    // In a 6 px cell only one 3 px bar fits, at x 3 to 6, and the remaining bars stop at the left
    // edge. The elements are read as signed, so -4 gets the smallest height of 1 px and the first
    // colour.
    paint(column, a, Rect(0, 0, 6, 32));
    ASSERT_EQ(1u, fakeCanvas().fills.size());
    EXPECT_EQ(Rect(3, 30, 6, 31), fakeCanvas().fills[0].rect);
    EXPECT_EQ(colors[0], fakeCanvas().fills[0].color);

    resetFakeCanvas();
    a.history.clear();
    // An empty history still reports the full cell width, draws no bars, shows no text and has no
    // value.
    EXPECT_EQ(200, paint(column, a, cell));
    EXPECT_TRUE(fakeCanvas().fills.empty());
    EXPECT_EQ("", column->toString(&a));
    EXPECT_FALSE(column->hasValue(&a));
}

// Arrays compare element by element as unsigned numbers. When one array is a prefix of the other,
// the shorter sorts first, and two empty arrays are equal.
TEST_F(ColumnTest, ColorBarOrdersArraysElementByElement) {
    Reference<IColumn> column(
        createColorBarColumn(memberOf(a, &Row::history), 0, 10, nullptr, nullptr, 0));
    struct Case {
        std::vector<unsigned int> x, y;
        bool less;
    } const cases[] = {
        {{1, 2}, {1, 3}, true}, {{1, 3}, {1, 2}, false},    {{1}, {1, 0}, true},
        {{1, 0}, {1}, false},   {{0xFFFFFFFF}, {1}, false}, // unsigned
        {{}, {}, false},
    };
    for (Case const& c : cases) {
        a.history.clear();
        b.history.clear();
        for (unsigned int v : c.x)
            a.history.push_back(v);
        for (unsigned int v : c.y)
            b.history.push_back(v);
        EXPECT_EQ(c.less, column->less(&a, &b));
    }
}

// A main source of rows with positions, comments and flags.
class FakeSource : public IMapModel {
public:
    IObject* find(unsigned int) override { return nullptr; }
    unsigned int getID(IObject*) override { return 0; }
    unsigned int nextID(IObject*) override { return 0xFFFFFFFF; }
    unsigned int getParentID(IObject*) override { return 0xFFFFFFFF; }
    unsigned int getIndex(IObject* object) override { return static_cast<Row*>(object)->word; }
    unsigned int getTotal() override { return 0; }
    MapIterator* createIterator() override { return nullptr; }
    string getStatus(bool*) override { return string(); }
    void reload() override {}
    void getRowLook(IObject*, RowLook& look) override {
        // Appends every configured flag to the look for each row, so every row shows the same
        // flags.
        for (unsigned int i = 0; i < flags.size(); ++i)
            look.flags.push_back(flags[i]);
        look.color = Color(9, 9, 9);
    }
    string getFieldText(IObject* object) override { return static_cast<Row*>(object)->text; }
    void getFieldItems(IObject*, vector<string>&) override {}
    void addListener(EventListener*) override {}
    void removeListener(EventListener*) override {}
    void setFilters(vector<IBase*> const&) override {}

    vector<Reference<IFlag>> flags;
};

// Draws a solid strip of its width from the left edge of the given rectangle and returns that
// width, so the flags column can move to the next flag.
class FakeFlag : public IFlag {
public:
    FakeFlag(int width, char const* description) : m_width(width), m_description(description) {}
    int draw(IDC* dc, Rect const& r) override {
        dc->fillRect(Rect(r.left, r.top, r.left + m_width, r.bottom),
                     Reference<IBrush>(createSolidBrush(Color())));
        return m_width;
    }
    string getDescription() override { return m_description; }
    Color getColor() override { return Color(); }
    string getText() override { return string(); }
    int getValue() override { return 0; }

private:
    int m_width;
    string m_description;
};

class BuiltinColumnTest : public ColumnTest {
protected:
    // The source goes into sources inside a Reference, and the raw source pointer stays in use so
    // that tests can add flags to it later.
    BuiltinColumnTest() { sources.push_back(Reference<IMapModel>(source)); }

    FakeSource* source = new FakeSource;
    RowSources sources;
    // The comment column reads this flag through a pointer each time, so changing it during a test
    // takes effect at once.
    bool inlineShown = true;
};

// A word of 0xFFFFFFFF means no position: the text is empty, there is no value, the row sorts
// after positioned rows, and paint uses 0 px. With no source at all, no row has a value.
TEST_F(BuiltinColumnTest, PositionColumnIsEmptyAndUnsetWithoutAPosition) {
    Reference<IColumn> column(createPositionColumn(&sources));
    a.word = 41;
    b.word = 0xFFFFFFFF;
    EXPECT_EQ("41", column->toString(&a));
    EXPECT_TRUE(column->hasValue(&a));
    EXPECT_EQ("", column->toString(&b));
    EXPECT_FALSE(column->hasValue(&b));
    EXPECT_TRUE(column->less(&a, &b));
    EXPECT_EQ(0, paint(column, b, Rect(0, 0, 24, 16)));
    // No source: nothing at all.
    RowSources none;
    Reference<IColumn> lonely(createPositionColumn(&none));
    EXPECT_FALSE(lonely->hasValue(&a));
}

TEST_F(BuiltinColumnTest, FlagsColumnDrawsFlagsUntilTheEdgeAndJoinsTheirDescriptions) {
    source->flags.push_back(Reference<IFlag>(new FakeFlag(10, "disabled")));
    source->flags.push_back(Reference<IFlag>(new FakeFlag(10, "")));
    source->flags.push_back(Reference<IFlag>(new FakeFlag(10, "dynamic")));
    Reference<IColumn> column(createFlagsColumn(&sources));
    // Three 10 px flags in a 15 px cell: the first two start before the edge (at 0 and 10) and are
    // drawn, so 20 is returned. The third would start at 20 and is skipped. The canvas text colour
    // is taken from the row look.
    EXPECT_EQ(20, paint(column, a, Rect(0, 0, 15, 16)));
    EXPECT_EQ(2u, fakeCanvas().fills.size());
    EXPECT_EQ(Color(9, 9, 9), fakeCanvas().textColor);
    EXPECT_TRUE(tooltip(column, a, Rect(0, 0, 15, 16)));
    // The tooltip joins the descriptions that are not empty with ", ". This includes the flag that
    // was not drawn, and skips the one with an empty description.
    EXPECT_EQ("disabled, dynamic", lastTip());
    source->flags.erase(source->flags.begin(), source->flags.end());
    source->flags.push_back(Reference<IFlag>(new FakeFlag(10, "")));
    // When every description is empty there is no tooltip.
    EXPECT_FALSE(tooltip(column, a, Rect(0, 0, 15, 16)));
}

// While the shared flag is true, a row has a value exactly when its comment is not empty. Once the
// flag is false, no row has a value, yet sorting still follows the text and painting still draws
// it, starting at x 0.
TEST_F(BuiltinColumnTest, CommentColumnHasAValueOnlyWhileCommentsAreAColumn) {
    Reference<IColumn> column(createCommentColumn(&sources, &inlineShown));
    a.text = "uplink";
    b.text = "";
    EXPECT_TRUE(column->hasValue(&a));
    EXPECT_FALSE(column->hasValue(&b));
    EXPECT_FALSE(column->isTailField());
    inlineShown = false;
    EXPECT_FALSE(column->hasValue(&a));
    EXPECT_TRUE(column->less(&b, &a));
    paint(column, a, Rect(0, 0, 100, 16));
    ASSERT_EQ(1u, fakeCanvas().texts.size());
    EXPECT_EQ(0, fakeCanvas().texts[0].x); // left-aligned
}

// Only "contains" and "contains not" are offered, and any other operator yields no filter.
// Matching is case-sensitive: "Link" is found in "UpLink" but not in "uplink". An empty comment
// does not contain it, and "contains not" is always the inverse.
TEST_F(BuiltinColumnTest, CommentFilterContainsAndContainsNot) {
    Reference<IFilterFactory> factory(createCommentFilterFactory(&sources));
    vector<unsigned int> ops;
    factory->addOperators(ops);
    ASSERT_EQ(2u, ops.size());
    EXPECT_EQ(FILTER_CONTAINS, ops[0]);
    EXPECT_EQ(FILTER_CONTAINS_NOT, ops[1]);
    EXPECT_EQ(nullptr, factory->makeFilter(FILTER_IS, "x"));
    Reference<IRowFilter> contains(factory->makeFilter(FILTER_CONTAINS, "Link"));
    Reference<IRowFilter> containsNot(factory->makeFilter(FILTER_CONTAINS_NOT, "Link"));
    struct Case {
        char const* comment;
        bool contains;
    } const cases[] = {{"UpLink", true}, {"uplink", false}, {"", false}};
    for (Case const& c : cases) {
        a.text = c.comment;
        EXPECT_EQ(c.contains, contains->matches(static_cast<IObject*>(&a))) << c.comment;
        EXPECT_EQ(!c.contains, containsNot->matches(static_cast<IObject*>(&a))) << c.comment;
    }
}

// A factory whose filters can or cannot go to the device.
class QueryFactory : public IFilterFactory {
public:
    explicit QueryFactory(bool query) : m_query(query) {}
    void addOperators(vector<unsigned int>&) override {}
    IRowFilter* makeFilter(unsigned int, string const&) override { return nullptr; }
    bool hasDeviceQuery() override { return m_query; }

private:
    bool m_query;
};

// The enumeration's values are indices into the column list. It lists Name (4), Address (6) and
// Comment (7), which have filter factories. It leaves out index 0, "#", even though that column
// has a factory, and it leaves out columns with none. The query-only flag is read through its
// pointer on each call. Once set, only Address, whose factory has a device query, remains, and
// getName rejects any index not listed at that moment.
TEST(FilterColumnEnumTest, ListsFilterableOwnerColumnsAndQueryOnesWhenAsked) {
    ColumnEntries columns;
    auto add = [&](char const* title, IFilterFactory* factory) {
        columns.push_back(
            Reference<ColumnEntry>(new ColumnEntry(0, nullptr, title, 10, "", true, factory)));
    };
    add("#", new QueryFactory(true)); // built-ins are never listed
    add("", nullptr);
    add("_name", nullptr);
    add("_value", nullptr);
    add("Name", new QueryFactory(false));
    add("Plain", nullptr);
    add("Address", new QueryFactory(true));
    add("Comment", new QueryFactory(false));
    bool queryOnly = false;
    Reference<IEnum> names(createFilterColumnEnum(&columns, &queryOnly, nullptr));
    vector<unsigned int> values;
    names->getValues(values);
    ASSERT_EQ(3u, values.size());
    EXPECT_EQ(4u, values[0]);
    EXPECT_EQ(6u, values[1]);
    EXPECT_EQ(7u, values[2]);
    string name;
    EXPECT_TRUE(names->getName(6, &name));
    EXPECT_EQ("Address", name);
    EXPECT_FALSE(names->getName(5, &name));
    EXPECT_FALSE(names->getName(0, &name));
    EXPECT_FALSE(names->getName(99, &name));
    queryOnly = true;
    values.clear();
    names->getValues(values);
    ASSERT_EQ(1u, values.size());
    EXPECT_EQ(6u, values[0]);
    EXPECT_FALSE(names->getName(4, &name));
}

// fetchNotifier asks the column only once and returns the stored notifier afterwards, so two calls
// count one request. hasValue is passed on to the column, while an entry without a column has no
// value and no notifier. The fourth and sixth constructor arguments become the default width and
// visibility.
TEST(ColumnEntryTest, AsksTheColumnForItsNotifierOnce) {
    struct Counting : public IColumn {
        int paint(IDC*, IObject*, Rect const&, Color, string const&, bool) override { return 0; }
        IWindow* getTooltip(IBase*, IDC*, IObject*, Point const&, Rect const&) override {
            return nullptr;
        }
        bool isTailField() override { return true; }
        bool hasValue(IObject*) override { return true; }
        string toString(IObject*) override { return string(); }
        bool less(IObject*, IObject*) override { return false; }
        Notifier* getNotifier(IObject*) override {
            ++asked;
            return notifier;
        }
        unsigned int getCategory(IObject*) override { return NO_ROW_CATEGORY; }
        string getCategoryName(IObject*) override { return string(); }
        IFont* getFont(IObject*) override { return nullptr; }
        int asked = 0;
        Reference<Notifier> notifier{createNotifier()};
    };
    Counting* column = new Counting;
    Reference<ColumnEntry> entry(new ColumnEntry(0, column, "Name", 80, "", false, nullptr));
    EXPECT_EQ(column->notifier.get(), entry->fetchNotifier(nullptr));
    EXPECT_EQ(column->notifier.get(), entry->fetchNotifier(nullptr));
    EXPECT_EQ(1, column->asked);
    EXPECT_TRUE(entry->hasValue(nullptr));
    Reference<ColumnEntry> bare(new ColumnEntry(0, nullptr, "_name", 0, "", false, nullptr));
    EXPECT_FALSE(bare->hasValue(nullptr));
    EXPECT_EQ(nullptr, bare->fetchNotifier(nullptr));
    EXPECT_EQ(80, entry->defaultWidth);
    EXPECT_FALSE(entry->defaultVisible);
}

// The global setting starts off. Setting it to true twice fires once, because the second call
// changes nothing, and turning it off fires again, for a total of 2. The listener is removed so it
// does not outlive the test.
TEST(InlineCommentsTest, StartsOffAndFiresOncePerChange) {
    struct Counter : EventListener {
        void onEvent(IBase*) override { ++count; }
        int count = 0;
    };
    Reference<Counter> counter(new Counter);
    EXPECT_FALSE(inlineComments());
    getInlineCommentsEvent()->add(counter);
    setGlobalInlineComments(true);
    setGlobalInlineComments(true);
    EXPECT_TRUE(inlineComments());
    setGlobalInlineComments(false);
    EXPECT_EQ(2, counter->count);
    getInlineCommentsEvent()->remove(counter);
}

} // namespace
