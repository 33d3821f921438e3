// Placement arithmetic, DPI conversions, zoom steps and the "winsize" record.
#include "uik/dpi.h"
#include "uik/placement.h"
#include "uik/winsize.h"

#include <gtest/gtest.h>

namespace {

::testing::AssertionResult sameRect(Rect const& want, Rect const& got) {
    if (want == got)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "want (" << want.left << "," << want.top << "," << want.right << "," << want.bottom
           << ") got (" << got.left << "," << got.top << "," << got.right << "," << got.bottom
           << ")";
}

// Each case copies its rectangle, fits it in place into the 800×600 area with its minimum size,
// and compares the result. For example, the one on a gone monitor is 500×400 and lands at the
// origin as (0,0,500,400), keeping its size.
TEST(Placement, FitWindowInTheRect) {
    Rect const area(0, 0, 800, 600);
    struct Case {
        char const* what;
        Rect r;
        Point minSize;
        Rect want;
    } cases[] = {
        {"inside stays", {10, 10, 110, 110}, {0, 0}, {10, 10, 110, 110}},
        {"left of the area moves right", {-50, 20, 50, 120}, {0, 0}, {0, 20, 100, 120}},
        {"grows to the minimum", {10, 10, 20, 20}, {100, 50}, {10, 10, 110, 60}},
        {"overhang pulled back", {750, 550, 850, 650}, {0, 0}, {700, 500, 800, 600}},
        {"wider than the area pinned", {100, 0, 1000, 100}, {0, 0}, {0, 0, 800, 100}},
        {"minimum beats the area", {100, 0, 1000, 100}, {900, 0}, {0, 0, 900, 100}},
        {"on a gone monitor", {-3000, -2000, -2500, -1600}, {200, 100}, {0, 0, 500, 400}},
    };
    for (auto const& c : cases) {
        Rect r = c.r;
        fitWindowInTheRect(r, c.minSize, area);
        EXPECT_TRUE(sameRect(c.want, r)) << c.what;
    }
}

TEST(Placement, RelayoutGrowsButNeverPastTheLimit) {
    // The first case keeps the larger height of the two sizes, giving (200,80). The second is held
    // to the 150-wide limit even though the current width is 300.
    EXPECT_EQ(Point(200, 80), relayoutSize(Point(100, 80), Point(200, 50), Point(16384, 16384)));
    EXPECT_EQ(Point(150, 80), relayoutSize(Point(300, 80), Point(50, 50), Point(150, 16384)));
}

TEST(Placement, CenteredRect) {
    Rect work(0, 0, 1000, 700);
    // 400×300 centred in 1000×700 starts at ((1000-400)/2, (700-300)/2) = (300,200). A request
    // larger than the work area is cut to the work area.
    EXPECT_TRUE(sameRect(Rect(300, 200, 700, 500), centeredRect(Rect(), work, 400, 300)));
    EXPECT_TRUE(sameRect(Rect(0, 0, 1000, 700), centeredRect(Rect(), work, 2000, 900)));
    EXPECT_TRUE(
        sameRect(Rect(125, 125, 175, 175), centeredRect(Rect(100, 100, 200, 200), work, 50, 50)));
    // Over a reference near an edge: pushed back onto the work area.
    EXPECT_TRUE(sameRect(Rect(0, 0, 600, 300), centeredRect(Rect(0, 0, 200, 100), work, 600, 300)));
    // Centred over (900,600,1000,700), the 600×300 rectangle would reach x=1250 and y=800. It is
    // pushed back so that its right and bottom meet the work area at 1000 and 700.
    EXPECT_TRUE(sameRect(Rect(400, 400, 1000, 700),
                         centeredRect(Rect(900, 600, 1000, 700), work, 600, 300)));
}

// DPI is global state, so each test saves it in SetUp and restores it in TearDown so that no
// setting leaks into other tests.
class DpiTest : public ::testing::Test {
protected:
    void SetUp() override { saved = getDPI(); }
    void TearDown() override { setDPI(saved); }
    unsigned int saved = 0;
};

TEST_F(DpiTest, ScaleAndUnscaleTruncateTowardZero) {
    setDPI(120);
    // At 120 DPI the factor is 1.25. 10 becomes 12.5 and truncates to 12, -1 becomes -1.25 and
    // truncates to -1, and 13 unscales to 10.4 and truncates to 10.
    EXPECT_EQ(12, dpiScale(10));
    EXPECT_EQ(-1, dpiScale(-1));
    EXPECT_EQ(10, dpiUnscale(13));
    setDPI(144);
    // At 144 DPI the factor is 1.5, so -3 becomes -4.5 and truncates to -4. Unscaling 10 and 200
    // gives 6.67 and 133.3, which truncate to 6 and 133.
    EXPECT_TRUE(sameRect(Rect(-4, 15, 150, 300), dpiScale(Rect(-3, 10, 100, 200))));
    EXPECT_TRUE(sameRect(Rect(-2, 6, 66, 133), dpiUnscale(Rect(-3, 10, 100, 200))));
    setDPI(0); // a window query that answered 0: no division by zero
    EXPECT_EQ(13, dpiUnscale(13));
}

TEST_F(DpiTest, ScalingSaturatesInsteadOfOverflowing) {
    setDPI(144);
    // Values already at the int limits stay there instead of wrapping.
    EXPECT_EQ(2147483647, dpiScale(2147483647));
    EXPECT_EQ(-2147483647 - 1, dpiScale(-2147483647 - 1));
    EXPECT_EQ(1500000000, dpiScale(1000000000));
    setDPI(48);
    // At 48 DPI unscaling doubles the value, so 2000000000 would reach 4000000000 and is held at
    // INT_MAX.
    EXPECT_EQ(2147483647, dpiUnscale(2000000000));
    EXPECT_TRUE(sameRect(Rect(-2147483647 - 1, 0, 2147483647, 20),
                         dpiUnscale(Rect(-2000000000, 0, 2000000000, 10))));
}

TEST(Dpi, ZoomSteps) {
    struct {
        int in, out;
    } cases[] = {{97, 120}, {95, 72},   {193, 192}, {71, 72},  {145, 192},       {143, 120},
                 {84, 72},  {101, 120}, {99, 120},  {111, 96}, {121, 144},       {191, 144},
                 {73, 96},  {72, 72},   {192, 192}, {-5, 72},  {2147483647, 192}};
    // The table fixes the zoom step for each input, including a negative DPI and INT_MAX.
    for (auto const& c : cases)
        EXPECT_EQ(c.out, nextZoomDPI(c.in)) << c.in;
}

TEST(Dpi, EmsRoundHalfAwayFromZero) {
    // 1.5 em at 13 pixels is 19.5 and rounds to 20, its negative rounds to -20, and 0.25 em is
    // 3.25 and rounds to 3.
    EXPECT_EQ(20, emsToPixelsFor(1.5f, 13));
    EXPECT_EQ(-20, emsToPixelsFor(-1.5f, 13));
    EXPECT_EQ(3, emsToPixelsFor(0.25f, 13));
    EXPECT_EQ(0, emsToPixelsFor(0.0f, 13));
}

TEST(Winsize, RoundTripAndRejection) {
    WinsizeRecord r;
    r.flags = 2;
    r.showCmd = 3;
    r.minPosition = Point(-1, -1);
    r.maxPosition = Point(-8, -8);
    r.normal = Rect(10, 20, 810, 620);
    string bytes = encodeWinsize(r);
    // The encoded record is 44 bytes, and its first byte holds that same size.
    ASSERT_EQ(44u, bytes.size());
    EXPECT_EQ(44, bytes[0]);
    WinsizeRecord back;
    ASSERT_TRUE(decodeWinsize(&bytes, back));
    EXPECT_EQ(3u, back.showCmd);
    EXPECT_EQ(Point(-8, -8), back.maxPosition);
    EXPECT_TRUE(sameRect(r.normal, back.normal));

    // decodeWinsize refuses a null pointer, a value cut to 40 bytes, a first byte that disagrees
    // with the length, and a value with one extra byte.
    string shortValue = bytes.substr(0, 40);
    string foreign = bytes;
    foreign[0] = 40;
    string longer = bytes + "x";
    for (string const* bad :
         std::initializer_list<string const*>{nullptr, &shortValue, &foreign, &longer})
        EXPECT_FALSE(decodeWinsize(bad, back));
}

// A stored normal rectangle far beyond any desktop (a damaged or hostile
// settings file) would overflow when scaled to the DPI and fitted to a
// monitor: the record is refused and the window centred instead.
TEST(Winsize, RefusesANormalRectangleBeyondAnyDesktop) {
    int const big = 2147483647;
    struct Case {
        Rect normal;
        bool valid;
    } const cases[] = {
        {{-30000, -2000, -28000, -500}, true}, // a monitor far to the left
        {{0, 0, 65536, 65536}, true},          {{0, 0, 65537, 600}, false},
        {{-65537, 0, 10, 10}, false},          {{-big - 1, -big - 1, big, big}, false},
        {{100, 100, 800, 2000000000}, false},
    };
    for (Case const& c : cases) {
        WinsizeRecord r;
        r.normal = c.normal;
        // Only the normal rectangle is set, so only its range decides whether the record is
        // accepted.
        string bytes = encodeWinsize(r);
        WinsizeRecord back;
        EXPECT_EQ(c.valid, decodeWinsize(&bytes, back))
            << c.normal.left << "," << c.normal.top << "," << c.normal.right << ","
            << c.normal.bottom;
    }
}

} // namespace
