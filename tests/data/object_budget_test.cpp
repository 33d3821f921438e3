// The budget of the objects devices make: a quarter of the machine between a
// floor and a ceiling, the same whatever the word size, the tables that count
// as small, and the allowance they share past it.
#include "data/object_budget.h"

#include <gtest/gtest.h>

namespace {

unsigned long long const MIB = 1024 * 1024;

TEST(ObjectBudget, AQuarterOfTheMachineBetweenAFloorAndACeiling) {
    struct Case {
        unsigned long long machine, budget;
    } const cases[] = {
        {128 * MIB, 64 * MIB}, // a machine smaller than the floor's share
        {1024 * MIB, 256 * MIB},
        {2048 * MIB, 512 * MIB},       // a 32-bit process's whole address space
        {24 * 1024 * MIB, 1024 * MIB}, // the ceiling
        {~0ull, 1024 * MIB},           // a system that does not tell
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.budget, objectBudgetFor(c.machine)) << c.machine / MIB << " MiB";
}

TEST(ObjectBudget, ASmallTableIsASixteenthOfTheBudgetAtMostFourMegabytes) {
    setObjectBudget(1024 * MIB);
    EXPECT_TRUE(isSmallTable(4 * MIB));
    EXPECT_FALSE(isSmallTable(4 * MIB + 1));
    setObjectBudget(16 * MIB);
    EXPECT_TRUE(isSmallTable(MIB));
    EXPECT_FALSE(isSmallTable(MIB + 1));
    setObjectBudget(0);
    EXPECT_LE(OBJECT_BUDGET_LEAST, objectBudget()) << "the machine's budget is read again";
    EXPECT_GE(OBJECT_BUDGET_MOST, objectBudget());
}

// Past the budget a large table gives up its objects at once; a small one
// draws on the allowance that small tables share, and gives them up past it.
TEST(ObjectBudget, SmallTablesShareOneAllowancePastTheBudget) {
    setObjectBudget(16 * MIB);
    EXPECT_EQ(4 * MIB, smallTablesAllowance());
    struct Case {
        unsigned long long held, table;
        bool over;
    } const cases[] = {
        {16 * MIB, 2 * MIB, false},    // at the budget
        {16 * MIB + 1, 2 * MIB, true}, // a large table past it
        {16 * MIB + 1, MIB, false},    // a small one draws on the allowance
        {20 * MIB, MIB, false},        // up to its end
        {20 * MIB + 1, MIB, true},     // and no further
        {20 * MIB + 1, 0, true},
    };
    unsigned long long before = objectBytesHeld(); // what other tests left
    ASSERT_LT(before, MIB);
    for (Case const& c : cases) {
        takeObjectBytes(c.held - before);
        EXPECT_EQ(c.over, tableOverBudget(c.table)) << c.held << " " << c.table;
        giveObjectBytes(c.held - before);
    }
    setObjectBudget(0);
}

} // namespace
