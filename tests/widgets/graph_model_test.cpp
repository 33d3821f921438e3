// Graph models and bar arithmetic: the sliding model's padding, sliding and
// resets, its window, the array model's rows, maxima, offset and texts, the
// time texts under a pinned clock and zone, a seeded random feed against a
// plain reference model, and bar tops that never overflow.
#include "widgets/graph_geometry.h"
#include "widgets/graph_model.h"

#include "base/vector.h"
#include "values/device_clock.h"
#include "values/number_convertors.h"
#include "values/size_convertors.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace {

const unsigned long long GAP = GRAPH_NO_VALUE;

std::string str(string const& s) {
    return std::string(s.c_str(), s.length());
}

struct Sample {
    unsigned int curve, time;
    unsigned long long value;
};

// A window change is written as curve ~0u with the window as its time.
const unsigned int WINDOW = ~0u;

struct Probe {
    unsigned int curve, time;
    unsigned long long value;
};

TEST(SlidingGraphModel, PadsSlidesAndResets) {
    const struct {
        char const* name;
        std::vector<Sample> feed;
        int left, right;
        std::vector<Probe> probes;
    } cases[] = {
        {"first sample fixes the base", {{0, 1000, 5}}, 1000, 1001, {{0, 1000, 5}, {1, 1000, GAP}}},
        {"gap padded",
         {{0, 1000, 1}, {1, 1010, 2}},
         1000,
         1011,
         {{0, 1001, GAP}, {0, 1009, GAP}, {1, 1010, 2}, {0, 1010, GAP}, {1, 1000, GAP}}},
        {"overwrite inside",
         {{0, 1000, 1}, {0, 1005, 2}, {0, 1002, 3}},
         1000,
         1006,
         {{0, 1002, 3}, {0, 1005, 2}}},
        {"sample after a full window drops the oldest",
         {{0, 1000, 7}, {0, 1299, 8}, {0, 1300, 9}},
         1001,
         1301,
         {{0, 1001, GAP}, {0, 1299, 8}, {0, 1300, 9}}},
        {"step inside the window slides by the step",
         {{0, 1000, 7}, {0, 1299, 8}, {0, 1350, 9}},
         1051,
         1351,
         {{0, 1299, 8}, {0, 1350, 9}}},
        {"jump of 400 s resets",
         {{0, 1000, 7}, {1, 1001, 6}, {0, 1401, 9}},
         1401,
         1402,
         {{0, 1401, 9}, {1, 1401, GAP}}},
        {"time before base resets",
         {{0, 1000, 7}, {0, 1005, 6}, {1, 999, 4}},
         999,
         1000,
         {{1, 999, 4}, {0, 999, GAP}}},
        {"huge values are kept", {{0, 5, ~0ULL - 1}}, 5, 6, {{0, 5, ~0ULL - 1}}},
        {"wider window keeps more",
         {{WINDOW, 600, 0}, {0, 1000, 1}, {0, 1599, 2}},
         1000,
         1600,
         {{0, 1000, 1}, {0, 1599, 2}}},
        {"window below 300 keeps 300",
         {{WINDOW, 50, 0}, {0, 1000, 1}, {0, 1299, 2}},
         1000,
         1300,
         {{0, 1000, 1}}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Reference<IGraphModel> model = createSlidingGraphModel(2, "x");
        for (Sample const& s : c.feed) {
            if (s.curve == WINDOW)
                model->setWindow(s.time);
            else
                model->setValue(s.curve, s.time, s.value);
        }
        Rect range = model->getRange();
        EXPECT_EQ(c.left, range.left);
        EXPECT_EQ(c.right, range.right);
        EXPECT_EQ(0, range.top);
        EXPECT_EQ(0, range.bottom);
        for (Probe const& p : c.probes)
            EXPECT_EQ(p.value, model->getValue(p.curve, p.time))
                << "curve " << p.curve << " at " << p.time;
    }
}

TEST(SlidingGraphModel, WindowShrinkKeepsNewestAtTheirTimes) {
    Reference<IGraphModel> model = createSlidingGraphModel(1, "x");
    model->setWindow(600);
    for (unsigned int t = 1000; t < 1600; ++t)
        model->setValue(0, t, t * 3);
    EXPECT_EQ(Rect(1000, 0, 1600, 0), model->getRange());
    model->setWindow(300);
    EXPECT_EQ(Rect(1300, 0, 1600, 0), model->getRange());
    for (unsigned int t = 1300; t < 1600; ++t)
        ASSERT_EQ(t * 3ULL, model->getValue(0, t));
}

TEST(SlidingGraphModel, MaximumIgnoresGaps) {
    Reference<IGraphModel> model = createSlidingGraphModel(2, "x");
    EXPECT_EQ(0u, model->getMaxValue());
    model->setValue(0, 100, GAP);
    model->setValue(1, 110, GAP);
    EXPECT_EQ(0u, model->getMaxValue());
    model->setValue(1, 105, 41);
    model->setValue(0, 106, 40);
    EXPECT_EQ(41u, model->getMaxValue());
    EXPECT_EQ(2u, model->getCurveCount());
}

TEST(SlidingGraphModel, OutOfRangeReadsAreGaps) {
    Reference<IGraphModel> model = createSlidingGraphModel(1, "x");
    EXPECT_EQ(GAP, model->getValue(0, 5));
    model->setValue(3, 5, 1); // no such curve: the range moves, nothing is stored
    model->setValue(0, 6, 2);
    EXPECT_EQ(GAP, model->getValue(0, 5));
    EXPECT_EQ(GAP, model->getValue(1, 6));
    EXPECT_EQ(GAP, model->getValue(0, 7));
}

TEST(SlidingGraphModel, ValueTextsComeFromTheConvertor) {
    Reference<IConvertor> bitrate = bigBitrateConvertor();
    Reference<IGraphModel> rates = createDataRateGraphModel(1);
    Reference<IGraphModel> units = createSlidingGraphModel(1, " pps");
    for (unsigned long long v : {0ULL, 999ULL, 1500000ULL, 123456789012ULL}) {
        EXPECT_EQ(str(bitrate->toString(&v)), str(rates->formatValue(v)));
    }
    EXPECT_EQ("12345 pps", str(units->formatValue(12345)));
}

// Clock sources pinned for the time texts: the device has been up 1000 s at
// 2026-03-01 12:00:00 UTC, and the zone is two hours east.
long long pinnedNow() {
    return 1772366400LL;
}
unsigned int pinnedUptime() {
    return 1000;
}
int twoHoursEast(long long) {
    return 7200;
}
long long brokenNow() {
    return -400000000000LL;
}

class GraphTimeTexts : public ::testing::Test {
protected:
    void SetUp() override {
        setWallClock(pinnedNow);
        setDeviceClock(pinnedUptime, nullptr);
        setZoneOffsetSource(twoHoursEast);
    }
    void TearDown() override {
        setWallClock(nullptr);
        setDeviceClock(nullptr, nullptr);
        setZoneOffsetSource(nullptr);
    }
};

TEST_F(GraphTimeTexts, SlidingShowsTheTimeOfDay) {
    Reference<IGraphModel> model = createSlidingGraphModel(1, "x");
    EXPECT_EQ("14:00:00", str(model->formatTime(1000)));
    EXPECT_EQ("13:59:50", str(model->formatTime(990)));
    EXPECT_EQ("14:01:05", str(model->formatTime(1065)));
    setWallClock(brokenNow);
    EXPECT_EQ("", str(model->formatTime(1000)));
}

TEST_F(GraphTimeTexts, ArrayShowsTheRowMoment) {
    vector<unsigned int> rows{990, 1, 2, 1000, 3, 4};
    Reference<IGraphModel> model = createArrayGraphModel(&rows, 2, decimalConvertor(), 0, 0);
    EXPECT_EQ("Mar/01/2026 13:59:50", str(model->formatTime(0)));
    EXPECT_EQ("Mar/01/2026 14:00:00", str(model->formatTime(1)));
    EXPECT_EQ("", str(model->formatTime(2)));
    setWallClock(brokenNow);
    EXPECT_EQ("", str(model->formatTime(0)));
}

TEST(ArrayGraphModel, RowsMaximaAndOffset) {
    const struct {
        char const* name;
        std::vector<unsigned int> words;
        unsigned int fixed;
        unsigned long long maximum;
        int rows;
    } cases[] = {
        {"empty table", {}, 0, 32, 0},
        {"empty table, fixed", {}, 500, 500, 0},
        {"largest 100", {1, 100, 3, 2, 4, 5}, 0, 128, 2},
        {"largest 20", {1, 20, 3}, 0, 32, 1},
        {"largest 33", {1, 33, 0}, 0, 64, 1},
        {"largest 32", {1, 0, 32}, 0, 32, 1},
        {"all zero", {1, 0, 0}, 0, 32, 1},
        {"incomplete last row hidden", {1, 5, 6, 2, 999}, 0, 32, 1},
        {"largest 32-bit", {1, 0xFFFFFFFFu, 0}, 0, 0x100000000ULL, 1},
        {"fixed wins", {1, 100, 3}, 7, 7, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        vector<unsigned int> rows(c.words.data(), c.words.data() + c.words.size());
        Reference<IGraphModel> model =
            createArrayGraphModel(&rows, 2, decimalConvertor(), 0, c.fixed);
        EXPECT_EQ(2u, model->getCurveCount());
        EXPECT_EQ(Rect(0, 0, c.rows, 0), model->getRange());
        EXPECT_EQ(c.maximum, model->getMaxValue());
    }
}

TEST(ArrayGraphModel, FollowsTheCallersRowsAndOffset) {
    vector<unsigned int> rows{10, 1000, 7};
    Reference<IGraphModel> model = createArrayGraphModel(&rows, 2, decimalConvertor(), 100, 0);
    // The offset is added for drawing and taken off again for the text.
    EXPECT_EQ(1100u, model->getValue(0, 0));
    EXPECT_EQ(107u, model->getValue(1, 0));
    EXPECT_EQ("1 000", str(model->formatValue(model->getValue(0, 0))));
    EXPECT_EQ(2048u, model->getMaxValue());
    // 32-bit arithmetic: the sum wraps.
    rows[1] = 0xFFFFFFF0u;
    EXPECT_EQ(0x54u, model->getValue(0, 0));
    // Rows added later are seen; setters change nothing.
    rows.push_back(11);
    rows.push_back(1);
    rows.push_back(2);
    model->setValue(0, 1, 99);
    model->setWindow(1);
    EXPECT_EQ(Rect(0, 0, 2, 0), model->getRange());
    EXPECT_EQ(101u, model->getValue(0, 1));
    EXPECT_EQ(GAP, model->getValue(2, 0));
    EXPECT_EQ(GAP, model->getValue(0, 2));
}

// The sliding model restated over absolute 64-bit times: samples live in a
// map, and the kept span [base, end) only ever moves as the rules say.
class ReferenceSlidingModel {
public:
    explicit ReferenceSlidingModel(unsigned int curves) : m_curves(curves) {}

    void setWindow(unsigned int n) {
        m_window = n;
        if (m_end > m_base && m_end - m_base > keep())
            m_base = m_end - keep();
    }
    void setValue(unsigned int curve, unsigned long long t, unsigned long long v) {
        if (m_end == m_base || t < m_base ||
            (t + 1 > m_end && t >= m_base + keep() && t + 1 - m_end >= keep())) {
            m_base = t;
            m_end = t + 1;
            m_samples.clear();
        } else if (t + 1 > m_end) {
            m_end = t + 1;
            if (m_end - m_base > keep())
                m_base = m_end - keep();
        }
        m_samples[{curve, t}] = v;
    }
    unsigned long long value(unsigned int curve, unsigned long long t) const {
        auto it = m_samples.find({curve, t});
        return it == m_samples.end() ? GAP : it->second;
    }
    unsigned long long base() const { return m_base; }
    unsigned long long end() const { return m_end; }
    unsigned long long maximum() const {
        unsigned long long m = 0;
        for (auto const& s : m_samples)
            if (s.first.second >= m_base && s.second != GAP && s.second > m)
                m = s.second;
        return m;
    }

private:
    unsigned long long keep() const { return m_window > 300 ? m_window : 300; }

    unsigned int m_curves;
    unsigned int m_window = 300;
    unsigned long long m_base = 0, m_end = 0;
    std::map<std::pair<unsigned int, unsigned long long>, unsigned long long> m_samples;
};

TEST(SlidingGraphModel, RandomFeedMatchesReference) {
    std::mt19937 random(20261214);
    for (int round = 0; round < 20; ++round) {
        Reference<IGraphModel> model = createSlidingGraphModel(3, "x");
        ReferenceSlidingModel reference(3);
        unsigned int now = 100000 + random() % 1000;
        for (int step = 0; step < 400; ++step) {
            unsigned int kind = random() % 100;
            if (kind < 3) {
                unsigned int window = random() % 3 == 0 ? 0 : 200 + random() % 600;
                model->setWindow(window);
                reference.setWindow(window);
                continue;
            }
            // Mostly forward by 0 to 3 s, sometimes back, now and then a jump.
            if (kind < 80)
                now += random() % 4;
            else if (kind < 90)
                now -= random() % 50;
            else if (kind < 96)
                now += random() % 700;
            else
                now -= random() % 400;
            unsigned int curve = random() % 3;
            // The generator's word is 32 bits wide in the 32-bit build: the
            // shift is made on 64 bits.
            unsigned long long value = random() % 8 == 0
                                           ? GAP
                                           : static_cast<unsigned long long>(random() % 1000)
                                                 << (random() % 50);
            model->setValue(curve, now, value);
            reference.setValue(curve, now, value);

            Rect range = model->getRange();
            ASSERT_EQ(reference.base(), static_cast<unsigned int>(range.left)) << "step " << step;
            ASSERT_EQ(reference.end(), static_cast<unsigned int>(range.right)) << "step " << step;
            ASSERT_EQ(reference.maximum(), model->getMaxValue()) << "step " << step;
        }
        for (unsigned int c = 0; c < 3; ++c)
            for (unsigned long long t = reference.base(); t < reference.end(); ++t)
                ASSERT_EQ(reference.value(c, t), model->getValue(c, static_cast<unsigned int>(t)))
                    << "curve " << c << " at " << t;
    }
}

TEST(GraphBars, TopsForValuesAndMaxima) {
    const struct {
        unsigned long long value, maximum;
        int span, top;
    } cases[] = {
        {0, 100, 98, 98},  // a zero marks only the bottom
        {100, 100, 98, 0}, // the maximum reaches the top
        {50, 100, 98, 49},
        {1, 3, 10, 7},               // 10 − floor(10/3)
        {500, 100, 98, 0},           // above the maximum: to the top
        {5, 0, 98, 0},               // no maximum, no division
        {~0ULL - 1, ~0ULL, 1000, 1}, // the product needs 74 bits
        {~0ULL / 2, ~0ULL, 1000, 501},
        {1ULL << 63, ~0ULL, 0x7FFFFFFF, 1073741824},
        {7, 100, 0, 0},
        {7, 100, -5, 0},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.top, graphBarTop(c.value, c.maximum, c.span))
            << c.value << " of " << c.maximum << " over " << c.span;
    EXPECT_FALSE(graphDrawsBars(2, 100));
    EXPECT_TRUE(graphDrawsBars(3, 100));
    EXPECT_FALSE(graphDrawsBars(200, 0));
}

#ifdef __SIZEOF_INT128__
TEST(GraphBars, ScaleMatchesWideArithmetic) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        unsigned long long divisor = random() >> (random() % 64);
        unsigned long long value = divisor == 0 ? 0 : random() % (divisor) + (i % 7 == 0);
        unsigned int scale = static_cast<unsigned int>(random() >> (random() % 64));
        unsigned long long expected =
            divisor == 0 ? 0
                         : static_cast<unsigned long long>(
                               static_cast<unsigned __int128>(value > divisor ? divisor : value) *
                               scale / divisor);
        ASSERT_EQ(expected, scaleBelow(value, scale, divisor))
            << value << " × " << scale << " / " << divisor;
    }
}
#endif

} // namespace

namespace {

TEST(GraphGeometry, GridFollowsTheTimes) {
    // Three pixels a sample: lines at the right edge when the end is a
    // multiple of 5, else that many samples to the left.
    EXPECT_EQ(600, graphFirstGridX(600, 1000, 3));
    EXPECT_EQ(588, graphFirstGridX(600, 1004, 3));
    EXPECT_EQ(600, graphFirstGridX(600, 0xFFFFFFFFu, 3)); // the end taken unsigned
    EXPECT_EQ(588, graphFirstGridX(600, 0xFFFFFFFEu, 3));
}

TEST(GraphGeometry, ReadoutBoxes) {
    Point client(400, 200);
    Point box(60, 16);
    const struct {
        int x, y;
        Rect value, time;
    } cases[] = {
        // Value box at the right edge, under the bar; time box left of the bar, at the top.
        {100, 50, Rect(340, 51, 400, 67), Rect(40, 0, 100, 16)},
        // Right edge left of the bar: the value box moves left of it.
        {380, 50, Rect(317, 51, 377, 67), Rect(320, 0, 380, 16)},
        // Near the bottom: the value box goes above the bar.
        {100, 190, Rect(340, 174, 400, 190), Rect(40, 0, 100, 16)},
        // Near the left edge: the time box goes right of the bar.
        {20, 50, Rect(340, 51, 400, 67), Rect(21, 0, 81, 16)},
        // Bar within the box's height from the top: the time box goes to the bottom.
        {100, 10, Rect(340, 11, 400, 27), Rect(40, 184, 100, 200)},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.value, graphValueBox(Point(c.x, c.y), box, client)) << c.x << "," << c.y;
        EXPECT_EQ(c.time, graphTimeBox(Point(c.x, c.y), box, client)) << c.x << "," << c.y;
    }
}

} // namespace
