// What the set view writes back: checked flags on, unchecked flags off, and
// the bits of flags without a box kept in both words.
#include "values/convertor.h"
#include "values/set_masks.h"

#include <gtest/gtest.h>

namespace {

TEST(SetMasks, SaveKeepsTheBitsOfFlagsWithoutABox) {
    struct Case {
        NumberPair before;
        unsigned int on, off;
        NumberPair after;
    } const cases[] = {
        // Boxes for flags 0 to 3, box 1 checked; flag 5 on and flag 2 off
        // before: bit 1 goes on, 0, 2 and 3 off, 5 stays on.
        {{1u << 5, 1u << 2}, 1u << 1, (1u << 0) | (1u << 2) | (1u << 3), {0x22, 0x0D}},
        // A flag switched from off to on leaves the second word.
        {{0, 0x3}, 0x1, 0x2, {0x1, 0x2}},
        // The top bit is a flag like any other.
        {{0x80000000u, 0}, 0, 0x80000000u, {0, 0x80000000u}},
        // Nothing checked and nothing unchecked: both words unchanged.
        {{0xF0, 0x0F}, 0, 0, {0xF0, 0x0F}},
    };
    for (Case const& c : cases) {
        NumberPair v = c.before;
        applySetMasks(v, c.on, c.off);
        EXPECT_EQ(c.after.first, v.first);
        EXPECT_EQ(c.after.second, v.second);
    }
}

TEST(SetMasks, FlagsOf32OrMoreHaveNoBit) {
    EXPECT_EQ(1u, flagBit(0));
    EXPECT_EQ(0x80000000u, flagBit(31));
    for (unsigned int flag : {32u, 33u, 64u, 0xFFFFFFFFu})
        EXPECT_EQ(0u, flagBit(flag)) << flag;
}

} // namespace
