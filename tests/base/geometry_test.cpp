// Colours, points, rectangles and the debug flag.
#include "base/debug.h"
#include "base/geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(Color, ChannelsPackIntoThePlatformWord) {
    // Red goes in the low byte, green in the next and blue in the third: 255, 128, 0 become
    // 0x0080FF.
    EXPECT_EQ(0x000080FFu, Color(255, 128, 0).value());
    // Only the low 8 bits of each channel count: 0x101, 0x202 and 0x303 pack as 01, 02 and 03.
    EXPECT_EQ(0x00030201u, Color(0x101, 0x202, 0x303).value()) << "low 8 bits of each";
    EXPECT_EQ(0x12, Color(0x12, 0x34, 0x56).red());
    EXPECT_EQ(0x56, Color(0x12, 0x34, 0x56).blue());
}

TEST(Color, BrightnessTable) {
    struct Case {
        unsigned int colour;
        int percent;
        unsigned int expected;
    } const cases[] = {
        {0xFFFFFF, 50, 0x808080},
        {0x000000, 150, 0x7F7F7F},
        {0x123456, 100, 0x123456},
        {0xABCDEF, 0, 0x000000},
        {0x000000, 200, 0xFFFFFF},
        {0x0A0A0A, 10, 0x010101},
        {0x808080, 120, 0x999999},
        // Beyond the rule's range the result saturates instead of wrapping.
        {0x808080, 300, 0xFFFFFF},
        {0x808080, -20, 0x000000},
    };
    // Percent 100 keeps a colour, 0 makes it black and 200 makes it white. In between, each
    // channel moves in proportion toward black or white. For example, 0x80 at 120 goes a fifth of
    // the way to 0xFF: 128 + 127/5 gives 153, which is 0x99.
    for (auto const& c : cases)
        EXPECT_EQ(c.expected, Color(c.colour).brightness(c.percent).value())
            << std::hex << c.colour << " at " << std::dec << c.percent;
}

TEST(Point, UnpacksSignedHalves) {
    // The low 16 bits are x and the high 16 bits are y, each signed: 0x0005 gives 5 and 0xFFFF
    // gives -1.
    Point p(static_cast<long>(0xFFFF0005L));
    EXPECT_EQ(5, p.x);
    EXPECT_EQ(-1, p.y);
    // 0x8000 read as a signed half is -32768, and 0x7FFF is 32767.
    Point q(static_cast<long>(0x7FFF8000L));
    EXPECT_EQ(-32768, q.x);
    EXPECT_EQ(32767, q.y);
}

TEST(Rect, EditsInPlace) {
    // The second point is a size: origin 10,20 plus 30,40 puts the right edge at 40 and the bottom
    // at 60.
    Rect r(Point(10, 20), Point(30, 40));
    EXPECT_EQ(Rect(10, 20, 40, 60), r);
    // Insets are left, top, right and bottom. extend pushes left out by 1, top by 2, right by 3
    // and bottom by 4, giving 9,18,43,64; narrow undoes this exactly.
    r.extend(Insets(1, 2, 3, 4));
    EXPECT_EQ(Rect(9, 18, 43, 64), r);
    r.narrow(Insets(1, 2, 3, 4));
    EXPECT_EQ(Rect(10, 20, 40, 60), r);
    r.moveBy(-5, 5);
    EXPECT_EQ(Rect(5, 25, 35, 65), r);
    EXPECT_NE(Rect(5, 25, 35, 64), r);
}

TEST(Rect, IntersectAndJoinTable) {
    struct Case {
        Rect a, b, overlap, both;
    } const cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, {0, 0, 20, 10}}, // touching edges
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, {0, 0, 30, 30}},
        {{0, 0, 10, 10}, {2, 2, 2, 8}, {0, 0, 0, 0}, {0, 0, 10, 10}}, // no area: ignored
        {{3, 3, 3, 3}, {1, 1, 4, 4}, {0, 0, 0, 0}, {1, 1, 4, 4}},
        {{3, 3, 3, 3}, {5, 5, 5, 9}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{-5, -5, 5, 5}, {-2, -8, 2, 8}, {-2, -5, 2, 5}, {-5, -8, 5, 8}},
    };
    // Each pair is checked in both orders, since neither result may depend on which rectangle is
    // the receiver. An empty overlap, including edges that only touch, comes back as all zeros,
    // and a rectangle with no area adds nothing to a join.
    for (auto const& c : cases) {
        EXPECT_EQ(c.overlap, c.a.intersect(c.b)) << c.a.left << "," << c.b.left;
        EXPECT_EQ(c.overlap, c.b.intersect(c.a));
        EXPECT_EQ(c.both, c.a.join(c.b)) << c.a.left << "," << c.b.left;
        EXPECT_EQ(c.both, c.b.join(c.a));
    }
}

TEST(Rect, ScalingAndIncludes) {
    EXPECT_EQ(Rect(2, 6, 8, 12), Rect(1, 2, 4, 4).scale(Point(2, 3)));
    // 1.5 times -3, 1, 3 and 10 gives -4.5, 1.5, 4.5 and 15, which are cut toward zero to -4, 1, 4
    // and 15.
    EXPECT_EQ(Rect(-4, 1, 4, 15), Rect(-3, 1, 3, 10).scale(1.5)) << "truncation toward zero";
    // Doubling 2e9 passes the largest int, and doubling -2e9 passes the smallest, so they clamp to
    // 2147483647 and -2147483648.
    EXPECT_EQ(Rect(0, 0, 2147483647, -2147483647 - 1),
              Rect(0, 0, 2000000000, -2000000000).scale(2.0))
        << "values past the int range saturate";
    // includes treats the rectangle as half-open: the left and top edges count, but the right and
    // bottom edges do not.
    Rect r(0, 0, 10, 5);
    EXPECT_TRUE(r.includes(Point(0, 0)));
    EXPECT_TRUE(r.includes(Point(9, 4)));
    EXPECT_FALSE(r.includes(Point(10, 2))) << "the right edge is outside";
    EXPECT_FALSE(r.includes(Point(2, 5))) << "the bottom edge is outside";
    EXPECT_FALSE(r.includes(Point(-1, 2)));
}

TEST(DebugFlag, StartsOffAndToggles) {
    // The flag is process-wide, so this test expects no earlier test to have left it on.
    EXPECT_FALSE(isDebugging());
    enableDebug(true);
    EXPECT_TRUE(isDebugging());
    enableDebug(false);
    EXPECT_FALSE(isDebugging());
}

} // namespace
