// The table's drop rules that need no window: which marks an effect word asks
// for, the auto-scroll zones near the header and the bottom edge, and the
// growing scroll steps.
#include "widgets/table_drop.h"

#include <gtest/gtest.h>

namespace {

TEST(TableDropRules, EffectBitsChooseTheMarks) {
    struct Case {
        unsigned int effect;
        int rowAt, rowBelow;
        int dropRow, dropIndex;
    } const cases[] = {
        {0x41, 3, 4, 3, -1},   // highlight the row under the pointer
        {0x82, 3, 4, -1, 4},   // insertion before the row 8 px lower
        {0x82, 9, -1, -1, 10}, // nothing lower: the end
        {0xC2, 3, 4, 3, -1},   // the row highlight wins
        {0x02, 3, 4, -1, -1},  // a plain effect marks nothing
        {0x40, -1, -1, -1, -1},
    };
    for (Case const& c : cases) {
        tabledrop::Marks m = tabledrop::marksFor(c.effect, c.rowAt, c.rowBelow, 10);
        EXPECT_EQ(c.dropRow, m.dropRow) << c.effect;
        EXPECT_EQ(c.dropIndex, m.dropIndex) << c.effect;
    }
}

TEST(TableDropRules, ScrollZonesAndSteps) {
    int const header = 20, area = 300;
    struct Case {
        int dy, zone;
    } const zones[] = {{19, 0}, {20, -1}, {49, -1}, {50, 0}, {269, 0}, {270, 1}, {400, 1}};
    for (Case const& c : zones)
        EXPECT_EQ(c.zone, tabledrop::scrollZone(c.dy, header, area)) << c.dy;
    int const steps[] = {1, 1, 2, 2, 4, 4, 4, 4, 8, 8};
    for (unsigned int i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i)
        EXPECT_EQ(steps[i], tabledrop::scrollStep(i)) << i;
}

} // namespace
