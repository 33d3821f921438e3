// The field-state table: the caption colour its rows give, when it
// recolours, and what its queries answer while disabled.
#include <gtest/gtest.h>

#include "views/field_state.h"
#include "widgets/static_face.h"

namespace {

// The caption colours the tests expect: red for invalid, blue for changed, kText when nothing is
// changed, kGrey when every row is disabled.
Color const kRed(255, 0, 0);
Color const kBlue(0, 0, 255);
Color const kText = SysColor(8);
Color const kGrey = SysColor(17);

// A caption that records every recolouring.
class RecordingStatic : public IStatic {
public:
    void setText(string const&) override {}
    void setForeground(Color const& color) override {
        last = color;
        ++count;
    }
    Color last;
    int count = 0;
};

// states gives the rows' states (entries past rows are ignored), and disables is how many times
// disable is called.
struct ColourCase {
    char const* what;
    int states[3];
    unsigned int rows;
    int disables;
    Color expected;
};

// Each case adds its rows, sets their states, then disables. The colour must match both the answer
// of colour() and what reached the caption. Invalid states beat changed ones wherever they stand:
// {1, 3} gives red even though 3 alone counts as unchanged.
TEST(FieldStateTable, ColourFromRowsAndCounter) {
    ColourCase const cases[] = {
        {"all unchanged", {0, 0, 0}, 3, 0, kText},
        {"one changed", {1, 0, 0}, 3, 0, kBlue},
        {"not a suggestion", {0, 4, 0}, 2, 0, kBlue},
        {"changed and stored-invalid", {1, 3, 0}, 2, 0, kRed},
        {"invalid wins wherever it stands", {2, 1, 4}, 3, 0, kRed},
        {"invalid last", {1, 1, 3}, 3, 0, kRed},
        {"one of two disabled stays coloured", {1, 0, 0}, 2, 1, kBlue},
        {"every row disabled", {2, 0, 0}, 2, 2, kGrey},
    };
    for (ColourCase const& c : cases) {
        RecordingStatic caption;
        FieldStateTable table(&caption);
        for (unsigned int i = 0; i < c.rows; ++i)
            table.addField();
        for (unsigned int i = 0; i < c.rows; ++i)
            table.setState(i, c.states[i]);
        for (int i = 0; i < c.disables; ++i)
            table.disable();
        EXPECT_EQ(c.expected, table.colour()) << c.what;
        EXPECT_EQ(c.expected, caption.last) << c.what;
    }
}

// The caption is told only when the colour can change. Setting the same state again, or adding a
// row, leaves the count as it was.
TEST(FieldStateTable, RecoloursOnlyOnRealChanges) {
    RecordingStatic caption;
    FieldStateTable table(&caption);
    EXPECT_FALSE(table.isEnabled());
    EXPECT_EQ(0u, table.addField());
    EXPECT_TRUE(table.isEnabled());
    EXPECT_EQ(0, caption.count) << "adding a row does not recolour";

    table.setState(0, FIELD_UNCHANGED);
    EXPECT_EQ(0, caption.count) << "same state";
    table.setState(0, FIELD_CHANGED);
    EXPECT_EQ(1, caption.count);
    table.setState(0, FIELD_CHANGED);
    EXPECT_EQ(1, caption.count) << "same state";

    table.disable();
    EXPECT_EQ(kGrey, caption.last);
    int afterDisable = caption.count;
    // While disabled, the new state is stored, but the caption keeps the grey.
    table.setState(0, FIELD_CHANGED_INVALID);
    EXPECT_EQ(afterDisable, caption.count) << "disabled: stored, not shown";
    // Two disables need two enables. The first enable shows nothing, and the second shows the
    // stored invalid state as red.
    table.disable();
    table.enable();
    EXPECT_EQ(afterDisable, caption.count) << "-2 to -1 does not recolour";
    table.enable();
    EXPECT_EQ(kRed, caption.last) << "enabling shows the stored state";
}

TEST(FieldStateTable, QueriesByState) {
    // 3 reads as invalid yet unchanged, and 4 as changed yet unchanged.
    struct {
        int state;
        bool changed, invalid, unchanged;
    } const cases[] = {
        {0, false, false, true}, {1, true, false, false}, {2, true, true, false},
        {3, false, true, true},  {4, true, false, true},
    };
    for (auto const& c : cases) {
        // A null caption is allowed; the queries work without one.
        FieldStateTable table(nullptr);
        table.addField();
        table.setState(0, c.state);
        EXPECT_EQ(c.changed, table.isChanged(0)) << c.state;
        EXPECT_EQ(c.invalid, table.isInvalid(0)) << c.state;
        EXPECT_EQ(c.unchanged, table.isUnchanged(0)) << c.state;
        // Disabling hides changes from isChanged, but isInvalid still reports the stored state.
        table.disable();
        EXPECT_FALSE(table.isChanged(0)) << "disabled, state " << c.state;
        EXPECT_EQ(c.invalid, table.isInvalid(0)) << c.state;
    }
}

TEST(FieldStateTableDeathTest, RowOutsideTheTableStops) {
    FieldStateTable table(nullptr);
    table.addField();
    // Row 1 of a one-row table, and row 7, must stop the process with a message that contains
    // "uik/view".
    EXPECT_DEATH(table.setState(1, FIELD_CHANGED), "uik/view");
    EXPECT_DEATH(table.isInvalid(7), "uik/view");
}

} // namespace
