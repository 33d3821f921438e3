// MDI arithmetic: stacking and cycling, the border hit bands and cursors, the
// caption and button rectangles, the frame sizes, placing normal and
// maximised panes, and the drag clamps.
#include "uik/mdi_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Fake panes: the stack never looks behind its pointers.
IWindow* pane(char name) {
    return reinterpret_cast<IWindow*>(static_cast<uintptr_t>(name) * 16);
}

std::string order(MDIStack const& stack) {
    std::string s;
    for (unsigned int i = 0; i < stack.size(); ++i)
        s += static_cast<char>(reinterpret_cast<uintptr_t>(stack.at(i)) / 16);
    return s;
}

MDIStack stackOf(char const* topFirst) {
    MDIStack stack;
    for (int i = static_cast<int>(std::string(topFirst).size()) - 1; i >= 0; --i)
        stack.push(pane(topFirst[i]));
    return stack;
}

TEST(MDIStack, FrontEraseAndCycle) {
    MDIStack stack;
    stack.push(pane('C'));
    stack.push(pane('B'));
    stack.push(pane('A'));
    EXPECT_EQ("ABC", order(stack));
    EXPECT_TRUE(stack.moveToFront(pane('C')));
    EXPECT_EQ("CAB", order(stack));
    EXPECT_FALSE(stack.moveToFront(pane('X')));
    EXPECT_EQ("CAB", order(stack));
    EXPECT_EQ(pane('A'), stack.firstOtherThan(pane('C')));
    EXPECT_EQ(pane('C'), stack.firstOtherThan(pane('A')));

    // Ctrl+Tab: the top goes to the bottom, the new top is activated.
    MDIStack forward = stackOf("ABC");
    forward.sendFrontToBack();
    EXPECT_EQ("BCA", order(forward));
    // Ctrl+Shift+Tab: the bottom one is brought to the front.
    MDIStack backward = stackOf("ABC");
    EXPECT_TRUE(backward.moveToFront(backward.back()));
    EXPECT_EQ("CAB", order(backward));

    MDIStack closing = stackOf("ABC");
    EXPECT_EQ(pane('B'), closing.firstOtherThan(pane('A')));
    EXPECT_TRUE(closing.erase(pane('A')));
    EXPECT_FALSE(closing.erase(pane('A')));
    EXPECT_EQ("BC", order(closing));

    MDIStack one = stackOf("A");
    one.sendFrontToBack();
    EXPECT_EQ("A", order(one));
    EXPECT_EQ(nullptr, one.firstOtherThan(pane('A')));
    MDIStack none;
    EXPECT_EQ(nullptr, none.front());
    EXPECT_EQ(nullptr, none.back());
}

TEST(MDIPaneGeometry, CaptionButtonsAndContent) {
    Point client(300, 200);
    Rect caption = mdiCaptionRect(client, 21);
    EXPECT_EQ(Rect(2, 2, 298, 23), caption);
    EXPECT_EQ(Rect(280, 5, 295, 20), mdiCloseButtonRect(caption, 15));
    EXPECT_EQ(Rect(263, 5, 278, 20), mdiMaximizeButtonRect(caption, 15));
    EXPECT_EQ(Rect(3, 24, 296, 196), mdiContentArea(client, 21));
    // At 144 DPI the square is 22 and the caption 30 high: (30 - 22) / 2.
    Rect big = mdiCaptionRect(client, 30);
    EXPECT_EQ(Rect(273, 6, 295, 28), mdiCloseButtonRect(big, 22));
}

TEST(MDIPaneGeometry, BorderBandsAndCursors) {
    // Em 10: bands of 4, 6 and 12 pixels.
    MDIBorderBands bands = {4, 6, 12};
    Point client(300, 200);
    Rect caption = mdiCaptionRect(client, 21);
    Rect close = mdiCloseButtonRect(caption, 15);
    const struct {
        int x, y;
        int dx, dy;
        MDICursor cursor;
    } cases[] = {
        {150, 100, 0, 0, MDICursorArrow}, // inside
        {0, 100, -1, 0, MDICursorSizeWE}, // left edge
        {3, 100, -1, 0, MDICursorSizeWE}, // left band is 0.4 em below the caption
        {4, 100, 0, 0, MDICursorArrow},
        {299, 100, 1, 0, MDICursorSizeWE},
        {296, 100, 1, 0, MDICursorSizeWE},
        {150, 199, 0, 1, MDICursorSizeNS}, // bottom band 0.6 em
        {150, 194, 0, 1, MDICursorSizeNS},
        {150, 193, 0, 0, MDICursorArrow},
        {150, 0, 0, -1, MDICursorSizeNS}, // caption: top band only 0.4 em
        {150, 3, 0, -1, MDICursorSizeNS},
        {150, 4, 0, 0, MDICursorArrow},
        {5, 15, -1, 0, MDICursorSizeWE}, // caption: side band 0.6 em
        {290, 12, 0, 0, MDICursorArrow}, // over the close button: side band 0.4 em
        {296, 12, 1, 0, MDICursorSizeWE},
        {0, 11, -1, -1, MDICursorSizeNWSE}, // corners widen to 1.2 em
        {299, 190, 1, 1, MDICursorSizeNWSE},
        {290, 199, 1, 1, MDICursorSizeNWSE},
        {0, 195, -1, 1, MDICursorSizeNESW},
        {299, 5, 1, -1, MDICursorSizeNESW},
        {11, 199, -1, 1, MDICursorSizeNESW},
        {12, 199, 0, 1, MDICursorSizeNS},
    };
    for (auto const& c : cases) {
        Point hit = mdiHitTestBorder(client, caption, close, Point(c.x, c.y), bands, false);
        EXPECT_EQ(Point(c.dx, c.dy), hit) << "at " << c.x << "," << c.y;
        EXPECT_EQ(c.cursor, mdiCursorFor(hit)) << "at " << c.x << "," << c.y;
        EXPECT_EQ(Point(0, 0),
                  mdiHitTestBorder(client, caption, close, Point(c.x, c.y), bands, true));
    }
}

TEST(MDIPaneGeometry, FrameSizes) {
    const struct {
        int w, h;
        int cw, ch;
    } requests[] = {
        {-1, -1, -1, -1},
        {0, 0, 0, 0},
        {5, 5, 0, 0},
        {100, 100, 93, 72},
        {16383, 16383, 16376, 16355},
        {16384, 16384, 16384, 16384},
        {20000, 1, 20000, 0},
    };
    for (auto const& r : requests)
        EXPECT_EQ(Point(r.cw, r.ch), mdiContentRequest(r.w, r.h, 21)) << r.w << "x" << r.h;
    EXPECT_EQ(Point(107, 128), mdiFrameSize(Point(100, 100), 21));
    EXPECT_EQ(Point(16384, 16384), mdiFrameSize(Point(16384, 16380), 21));
}

TEST(MDIPaneGeometry, Placing) {
    Rect area(0, 0, 600, 400);
    // Fits: kept as it is.
    EXPECT_EQ(Rect(10, 20, 210, 170), mdiNormalBounds(Rect(10, 20, 210, 170), area, 21, 16));
    // Below the workspace: the top rises to show the caption, the bottom stays.
    EXPECT_EQ(Rect(10, 379, 210, 550), mdiNormalBounds(Rect(10, 400, 210, 550), area, 21, 16));
    // Beyond the right edge: the left edge moves in, the right edge stays.
    EXPECT_EQ(Rect(584, 20, 900, 170), mdiNormalBounds(Rect(700, 20, 900, 170), area, 21, 16));
    // Larger than the workspace: cut to its size.
    EXPECT_EQ(Rect(0, 0, 600, 400), mdiNormalBounds(Rect(0, 0, 900, 900), area, 21, 16));

    Rect extended = mdiMaximizedArea(area);
    EXPECT_EQ(Rect(-2, -4, 603, 404), extended);
    EXPECT_EQ(Rect(-2, -3, 603, 405), mdiMaximizedBounds(extended, Point(16384, 16384)));
    EXPECT_EQ(Rect(-2, -3, 298, 197), mdiMaximizedBounds(extended, Point(300, 200)));
}

TEST(MDIPaneGeometry, DragClamps) {
    Point workspace(600, 400);
    Rect bounds(100, 50, 300, 250);
    const struct {
        int wx, wy, dx, dy;
    } moves[] = {
        {10, 10, 10, 10},   {0, -500, 0, -50}, // the top stays inside
        {0, 500, 0, 329},                      // the caption stays above the bottom
        {-500, 0, -256, 0},                    // 44 pixels stay right of the left edge
        {500, 0, 484, 0},                      // 16 pixels stay left of the right edge
    };
    for (auto const& m : moves)
        EXPECT_EQ(Point(m.dx, m.dy), mdiClampMove(Point(m.wx, m.wy), bounds, workspace, 21, 16));

    Rect start(100, 50, 300, 250);
    EXPECT_EQ(Rect(90, 50, 300, 250), mdiResizedBounds(start, Point(-1, 0), Point(-10, 7)));
    EXPECT_EQ(Rect(100, 50, 310, 257), mdiResizedBounds(start, Point(1, 1), Point(10, 7)));
    EXPECT_EQ(Rect(100, 57, 300, 250), mdiResizedBounds(start, Point(0, -1), Point(10, 7)));
}

} // namespace
