// The dashboard's geometry and bookkeeping, natively: right-to-left
// placement with hiding of what no longer fits and the marker's room for
// it, the drop position and its marker, moving a dragged entry, and the
// "dboard" id array.
#include "objwin/dashboard_strip.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Applets of fixed sizes; records the widths it was offered.
class FixedSizes : public StripMeasure {
public:
    explicit FixedSizes(vector<Point> const& sizes) : m_sizes(sizes) {}
    Point measure(unsigned int position, int width, int) override {
        offered.push_back(width);
        return m_sizes[position];
    }
    vector<int> offered;

private:
    vector<Point> m_sizes;
};

vector<Point> fourApplets() {
    vector<Point> sizes;
    for (int i = 0; i < 4; ++i)
        sizes.push_back(Point(50, 16));
    return sizes;
}

TEST(DashboardStrip, PlacesRightToLeftAndHidesWhatNoLongerFits) {
    // Three applets of 50 need 4 + 3 * 50 + 2 * 4 = 162 pixels from the right.
    FixedSizes sizes(fourApplets());
    vector<StripPlace> places;
    layoutStrip(Rect(0, 0, 170, 20), 4, sizes, places);
    ASSERT_EQ(4u, places.size());
    EXPECT_EQ(Rect(116, 2, 166, 18), places[0].bounds) << "position 0 at the right, centred";
    EXPECT_EQ(Rect(62, 2, 112, 18), places[1].bounds);
    EXPECT_EQ(Rect(8, 2, 58, 18), places[2].bounds);
    EXPECT_TRUE(places[0].visible && places[1].visible && places[2].visible);
    EXPECT_FALSE(places[3].visible) << "the fourth is hidden, not shrunk";
    EXPECT_EQ(164, sizes.offered[0]) << "width less the insets";
    EXPECT_EQ(14, sizes.offered[3]) << "each applet takes its width from the offer";

    FixedSizes wider(fourApplets());
    layoutStrip(Rect(0, 0, 230, 20), 4, wider, places);
    EXPECT_TRUE(places[3].visible) << "a wider strip shows it again";
    EXPECT_EQ(14, places[3].bounds.left);
}

TEST(DashboardStrip, WhatIsLeftOutGetsAMarkerAtTheLeftEnd) {
    // The fourth does not fit: the marker's room at the left end leaves no
    // room for the third either.
    FixedSizes sizes(fourApplets());
    vector<StripPlace> places;
    Rect marker = layoutStripWithMarker(Rect(0, 0, 170, 20), 4, sizes, 12, places);
    EXPECT_EQ(Rect(2, 0, 14, 20), marker);
    ASSERT_EQ(4u, places.size());
    EXPECT_EQ(Rect(116, 2, 166, 18), places[0].bounds);
    EXPECT_TRUE(places[0].visible && places[1].visible);
    EXPECT_FALSE(places[2].visible || places[3].visible);
    EXPECT_EQ(2u, leftOutCount(places));
    // Room for the marker beside three applets: only the fourth is out.
    FixedSizes roomier(fourApplets());
    marker = layoutStripWithMarker(Rect(0, 0, 182, 20), 4, roomier, 12, places);
    EXPECT_EQ(Rect(2, 0, 14, 20), marker);
    EXPECT_TRUE(places[2].visible);
    EXPECT_EQ(1u, leftOutCount(places));
    // Everything fits: no marker.
    FixedSizes all(fourApplets());
    marker = layoutStripWithMarker(Rect(0, 0, 230, 20), 4, all, 12, places);
    EXPECT_EQ(Rect(), marker);
    EXPECT_EQ(0u, leftOutCount(places));
}

TEST(DashboardStrip, DropPositionFromTheCursor) {
    // Shown in list order: position 0 rightmost.
    vector<Rect> spans;
    spans.push_back(Rect(100, 0, 140, 16));
    spans.push_back(Rect(50, 0, 90, 16));
    struct Case {
        int x, position;
    } const cases[] = {
        {10, 2}, {69, 2}, {70, 1}, {89, 1}, {95, 1}, {119, 1}, {120, 0}, {139, 0}, {150, 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.position, stripInsertPosition(c.x, spans)) << "x " << c.x;
    EXPECT_EQ(-1, stripInsertPosition(10, vector<Rect>())) << "nothing shown";

    Rect client(0, 0, 200, 16);
    EXPECT_EQ(196, stripMarkerX(client, spans, 0));
    EXPECT_EQ(97, stripMarkerX(client, spans, 1));
    EXPECT_EQ(47, stripMarkerX(client, spans, 2));
}

std::string order(vector<char> const& list) {
    return std::string(list.begin(), list.end());
}

TEST(DashboardStrip, MovingADraggedEntry) {
    struct Case {
        int source, marker;
        char const* after;
    } const cases[] = {
        {3, 0, "dabc"}, // the leftmost onto the rightmost's right half
        {0, 4, "bcda"}, // the rightmost to the far left
        {1, 1, "abcd"}, // onto its own right half
        {1, 2, "abcd"}, // onto its own left half
        {1, 3, "acbd"}, {-1, 0, "abcd"}, {0, 5, "abcd"},
    };
    for (Case const& c : cases) {
        vector<char> list;
        for (char const* p = "abcd"; *p; ++p)
            list.push_back(*p);
        moveStripEntry(list, c.source, c.marker);
        EXPECT_EQ(c.after, order(list)) << c.source << " to " << c.marker;
    }
}

} // namespace
