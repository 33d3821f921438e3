// The arithmetic of the bars: the scroll bar's range, parts and thumb drags,
// the status bar's field widths, the num bar's bands and history, and the
// compact buttons' bands.
#include "widgets/compact_buttons_geometry.h"
#include "widgets/num_bar_model.h"
#include "widgets/scroll_bar_model.h"
#include "widgets/status_bar_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies the widget string into a std::string by its length, not up to a nul, so that gtest can
// compare and print it.
std::string str(string const& s) {
    return std::string(s.c_str(), s.length());
}

TEST(ScrollBarModel, RangeAndPositionClamping) {
    ScrollBarModel m;
    // The last position is maximum - page + 1, 99 - 10 + 1 = 90, so a page starting there ends on
    // the maximum. The position is kept between the minimum and that last position.
    m.setRange(0, 99, 10);
    EXPECT_EQ(90, m.lastPosition());
    EXPECT_EQ(99, m.maximum());
    m.setPosition(200);
    EXPECT_EQ(90, m.position());
    m.setPosition(-5);
    EXPECT_EQ(0, m.position());
    m.setPosition(40);
    m.setRange(0, 49, 10); // a smaller range pulls the position in
    EXPECT_EQ(40, m.position());
    // Here the last position is 29 - 10 + 1 = 20, so the position of 40 drops to 20.
    m.setRange(0, 29, 10);
    EXPECT_EQ(20, m.position());
    m.setRange(5, 0, 0); // nothing to scroll: position 0, then the minimum
    EXPECT_EQ(0, m.lastPosition());
    EXPECT_EQ(5, m.position());
}

TEST(ScrollBarModel, PartsAlongTheBar) {
    ScrollBarModel m;
    // 216 - 2 x 16 = 184, plus one pixel of each arrow that the thumb may overlap, gives 186.
    m.setGeometry(216, 16); // usable length 186
    m.setRange(0, 99, 10);  // thumb (10 x 186 + 50) / 100 = 19
    // The offset counts from pixel 15, the first arrow's last pixel, so the thumb starts at 15 +
    // 83 = 98. Track before runs 16 to 97 and track after runs 117 to 199, so neither overlaps the
    // thumb.
    m.setPosition(45);      // offset (186 - 19) x 45 / 90 = 83
    struct {
        ScrollBarModel::Part part;
        int start, length;
    } cases[] = {
        {ScrollBarModel::FirstArrow, 0, 16},   {ScrollBarModel::SecondArrow, 200, 16},
        {ScrollBarModel::Thumb, 98, 19},       {ScrollBarModel::TrackBefore, 16, 82},
        {ScrollBarModel::TrackAfter, 117, 83},
    };
    // The part's enum value labels each failure.
    for (auto const& c : cases) {
        EXPECT_EQ(c.start, m.part(c.part).start) << c.part;
        EXPECT_EQ(c.length, m.part(c.part).length) << c.part;
    }
    // Each probe is a boundary pixel: 15 ends the first arrow, 16 starts the track, 100 lies
    // inside the thumb (98 to 116), 199 ends the track, 215 ends the second arrow, and 216 is past
    // the bar.
    EXPECT_EQ(ScrollBarModel::FirstArrow, m.partAt(15));
    EXPECT_EQ(ScrollBarModel::TrackBefore, m.partAt(16));
    EXPECT_EQ(ScrollBarModel::Thumb, m.partAt(100));
    EXPECT_EQ(ScrollBarModel::TrackAfter, m.partAt(199));
    EXPECT_EQ(ScrollBarModel::SecondArrow, m.partAt(215));
    EXPECT_EQ(ScrollBarModel::None, m.partAt(216));
}

TEST(ScrollBarModel, ThumbIsNeverShorterThanTwelvePixels) {
    ScrollBarModel m;
    m.setGeometry(232, 16); // usable 202
    // The proportional thumb would be (10 x 202 + 50) / 100000 = 0 pixels, so the 12-pixel floor
    // applies.
    m.setRange(0, 99999, 10);
    EXPECT_EQ(12, m.part(ScrollBarModel::Thumb).length);
    m.setPosition(m.lastPosition());
    // At the end of its travel the thumb ends on the second arrow's first pixel.
    ScrollBarModel::Span thumb = m.part(ScrollBarModel::Thumb);
    // The thumb starts at 15 + (202 - 12) = 205 and ends at 205 + 12 = 217.
    EXPECT_EQ(232 - 16 + 1, thumb.start + thumb.length);
}

TEST(ScrollBarModel, DragPositionsStayInRange) {
    ScrollBarModel m;
    m.setGeometry(216, 16);
    m.setRange(0, 99, 10);
    int grab = 5;
    // The sweep starts well before the bar and ends beyond it in steps of 7, so clamping is
    // checked at both ends and along the track.
    for (int b = -100; b < 400; b += 7) {
        int p = m.dragPosition(b, grab);
        EXPECT_GE(p, m.minimum()) << b;
        EXPECT_LE(p, m.lastPosition()) << b;
    }
    // The thumb's start on the track's start gives the first position, its
    // end on the track's end the last.
    EXPECT_EQ(0, m.dragPosition(16 + grab, grab));
    // A thumb start of 181, 19 pixels before the second arrow at 200, maps to the last position
    // 90.
    EXPECT_EQ(90, m.dragPosition(200 - 19 + grab, grab));
}

// There are three ways to leave no travel: nothing to scroll, a usable length of 40 - 32 + 2 = 10
// below the 12-pixel thumb, and a bar shorter than its two arrows.
TEST(ScrollBarModel, AThumbWithoutRoomStaysAtTheStart) {
    struct {
        char const* what;
        int length, first, last, page;
    } cases[] = {
        {"fills the track", 216, 0, 0, 0},
        {"bar too short for the minimum thumb", 40, 0, 999, 10},
        {"bar shorter than its arrows", 20, 0, 99, 10},
    };
    for (auto const& c : cases) {
        ScrollBarModel m;
        m.setGeometry(c.length, 16);
        m.setRange(c.first, c.last, c.page);
        // Even at the last position the thumb stays at pixel 15, and any drag answers the minimum.
        m.setPosition(m.lastPosition());
        EXPECT_EQ(15, m.part(ScrollBarModel::Thumb).start) << c.what;
        EXPECT_EQ(m.minimum(), m.dragPosition(100, 0)) << c.what;
    }
}

TEST(StatusBarLayout, WeightsShareTheWidth) {
    vector<Rect> bounds;
    vector<int> weights;
    weights.push_back(6);
    weights.push_back(10);
    layoutStatusFields(Rect(10, 2, 213, 20), weights, bounds);
    ASSERT_EQ(2u, bounds.size());
    EXPECT_EQ(Rect(10, 2, 84, 20), bounds[0]); // 6 x 188 / 16 + 4 = 74
    // The second field starts two pixels after the first ends at 84. The last field stops one
    // pixel short of the bar's right edge.
    EXPECT_EQ(10 + 76, bounds[1].left);
    EXPECT_EQ(213 - 1, bounds[1].right);

    vector<int> one;
    one.push_back(6);
    layoutStatusFields(Rect(0, 0, 100, 20), one, bounds);
    EXPECT_EQ(Rect(0, 0, 99, 20), bounds[0]);
}

TEST(StatusBarLayout, WeightsSummingToZeroShareEqually) {
    vector<Rect> bounds;
    vector<int> weights;
    weights.push_back(0);
    weights.push_back(0);
    weights.push_back(0);
    layoutStatusFields(Rect(0, 0, 221, 20), weights, bounds); // room 200
    ASSERT_EQ(3u, bounds.size());
    // Zero weights split the room of 200 evenly: 200 / 3 = 66, plus the 4 that the weighted case
    // also adds, gives 70.
    EXPECT_EQ(70, bounds[0].width());
    // 70 + 2 pixels of gap gives 72.
    EXPECT_EQ(72, bounds[1].left);
    EXPECT_EQ(220, bounds[2].right);
}

TEST(StatusBarLayout, Size) {
    EXPECT_EQ(Point(0, 0), statusBarSize(0, Point(8, 13), 6));
    EXPECT_EQ(Point(2 * 14 + 6, 19), statusBarSize(2, Point(8, 13), 6));
    EXPECT_EQ(Point(2 * 14 + 6, 3 * 13 + 6), statusBarSize(2, Point(8, 13), 6, 3));
    // A row count of 0 gives the same height as a single line.
    EXPECT_EQ(Point(2 * 14 + 6, 19), statusBarSize(2, Point(8, 13), 6, 0));
}

// A whole field takes what its text needs from the others' room beyond
// their own texts, the last fields first; what they cannot give stays
// short (the field then wraps). Three fields of weights 10, 6 and 12 in
// 221 pixels: room 200, by weight 75, 46 and the rest 95.
TEST(StatusBarLayout, AWholeFieldTakesTheRoomItsTextNeeds) {
    struct Case {
        char const* what;
        StatusFieldClaim claims[3];
        int widths[3];
    };
    Case const cases[] = {
        {"by weight while the text fits",
         {{10, 60, false}, {6, 0, false}, {12, 90, true}},
         {75, 46, 95}},
        {"from the empty field", {{10, 60, false}, {6, 0, false}, {12, 120, true}}, {75, 21, 120}},
        {"from both, each keeping its text",
         {{10, 60, false}, {6, 0, false}, {12, 160, true}},
         {60, 8, 148}},
        {"a whole first field takes from the last",
         {{10, 100, true}, {6, 40, false}, {12, 50, false}},
         {100, 46, 70}},
        {"a cut field keeps its weight's share",
         {{10, 200, false}, {6, 0, false}, {12, 90, true}},
         {75, 46, 95}},
    };
    // Each field must start two pixels after the previous one's right edge, and the last must end
    // at 220.
    for (Case const& c : cases) {
        vector<StatusFieldClaim> claims(c.claims, c.claims + 3);
        vector<Rect> bounds;
        layoutStatusFields(Rect(0, 0, 221, 20), claims, bounds);
        ASSERT_EQ(3u, bounds.size()) << c.what;
        int x = 0;
        for (unsigned int i = 0; i < 3; ++i) {
            EXPECT_EQ(c.widths[i], bounds[i].width()) << c.what << " " << i;
            EXPECT_EQ(x, bounds[i].left) << c.what << " " << i;
            x = bounds[i].right + 2;
        }
        EXPECT_EQ(220, bounds[2].right) << c.what;
    }
}

// The levels become thresholds 10, 20, 30 and so on, one per level. The labels are taken in order
// from the three names.
NumBarModel bands(int offset, int fullScale, unsigned int levelCount, unsigned int labelCount) {
    vector<unsigned int> levels;
    vector<string> labels;
    char const* names[] = {"low", "mid", "high"};
    for (unsigned int i = 0; i < levelCount; ++i)
        levels.push_back(10 * (i + 1));
    for (unsigned int i = 0; i < labelCount; ++i)
        labels.push_back(names[i]);
    return NumBarModel(offset, fullScale, levels, labels);
}

TEST(NumBarModel, BandsBarsAndTooltip) {
    NumBarModel m = bands(0, 30, 3, 3);
    EXPECT_EQ("cpu", str(m.tooltip("cpu")));
    struct {
        unsigned int value, band;
        int height;
    } cases[] = {{0, 0, 1}, {9, 0, 9}, {10, 1, 10}, {25, 2, 25}, {30, 3, 30}, {500, 3, 30}};
    for (auto const& c : cases) {
        // The band is the number of thresholds the value reaches: 9 gives 0, 10 gives 1, and 25
        // gives 2. Everything from 30 up gives 3.
        EXPECT_EQ(c.band, m.bandOf(c.value)) << c.value;
        // With a full scale of 30 in 30 pixels, the height equals the value. It is capped at 30,
        // and a value of 0 still draws one pixel.
        EXPECT_EQ(c.height, m.barHeight(c.value, 30)) << c.value;
    }
    EXPECT_EQ(0, m.barHeight(NumBarModel::Gap, 30));
    m.addValue(15);
    EXPECT_EQ("cpu (mid)", str(m.tooltip("cpu")));
    m.addValue(40);
    // 40 falls in band 3, which has no label, so the parentheses stay empty.
    EXPECT_EQ("cpu ()", str(m.tooltip("cpu")));

    NumBarModel shifted = bands(-15, 30, 3, 3);
    EXPECT_EQ(1, shifted.barHeight(5, 30)); // t below 0 still shows one pixel
    EXPECT_EQ(0u, shifted.bandOf(5));
}

TEST(NumBarModel, BadDescriptorSettingsDrawNothingAndIndexNothing) {
    NumBarModel noScale = bands(0, 0, 3, 3);
    EXPECT_EQ(0, noScale.barHeight(5, 30));
    EXPECT_EQ(0, bands(0, -10, 3, 3).barHeight(5, 30));
    NumBarModel fewLabels = bands(0, 30, 3, 1);
    fewLabels.addValue(25);
    EXPECT_EQ("x ()", str(fewLabels.tooltip("x")));
    // With two colours, band 2 is beyond them and takes index 1. With one colour it takes index 0.
    EXPECT_EQ(1u, fewLabels.colourIndex(2, 2)); // beyond the colours: the last
    EXPECT_EQ(0u, fewLabels.colourIndex(2, 1));
}

TEST(NumBarModel, KeepsTheLast100Samples) {
    NumBarModel m = bands(0, 30, 0, 0);
    for (unsigned int i = 0; i < 101; ++i)
        m.addValue(i);
    // Adding values 0 to 100 is 101 samples, so the oldest, 0, is dropped.
    ASSERT_EQ(100u, m.samples().size());
    EXPECT_EQ(1u, m.samples()[0]);
    EXPECT_EQ(100u, m.samples()[99]);
}

TEST(CompactButtons, BandsAndFrames) {
    bool enabled[] = {true, true};
    Point origin(40, 10), size(18, 20);
    struct {
        int dy, want;
    } cases[] = {{-1, -1}, {0, 0}, {9, 0}, {10, 1}, {19, 1}, {20, -1}};
    for (auto const& c : cases)
        EXPECT_EQ(c.want, compactButtonAt(Point(45, 10 + c.dy), origin, size, 2, enabled)) << c.dy;
    // x 58 is origin 40 + width 18, so the right edge is outside.
    EXPECT_EQ(-1, compactButtonAt(Point(58, 15), origin, size, 2, enabled));
    enabled[1] = false;
    EXPECT_EQ(-1, compactButtonAt(Point(45, 25), origin, size, 2, enabled));

    EXPECT_EQ(Rect(40, 10, 58, 30), compactButtonFrame(0, origin, size, 1));
    // Frame 0 reaches 21, one past its band's end at 20, and frame 1 starts at 19. Adjacent frames
    // therefore overlap.
    EXPECT_EQ(Rect(40, 10, 58, 21), compactButtonFrame(0, origin, size, 2));
    EXPECT_EQ(Rect(40, 19, 58, 30), compactButtonFrame(1, origin, size, 2));
}

} // namespace
