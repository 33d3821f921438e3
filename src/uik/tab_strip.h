// The tab strip's geometry, apart from painting so it can be checked with
// made-up text sizes: one rectangle per tab in a row, the selected one
// standing out, tabs left out of the strip at zero width, and, when the row
// is wider than the pane, a scrolled range of tabs around the selection
// followed by a "..." button.
#pragma once

#include "base/geometry.h"
#include "base/vector.h"

struct TabStripTab {
    // The measured title.
    Point text;
    // Visible and not empty: it takes room in the strip.
    bool inStrip;
};

// Until it is first built (a pane without tabs never builds it), the strip
// is empty: no tab and no "..." to paint or hit.
struct TabStrip {
    // One per tab, then the "..." button's when the strip overflows.
    vector<Rect> rects;
    int firstShown = 0;
    int lastShown = -1;
    bool overflows = false;
};

// em: the strip's unit (a fifth of an em, in pixels); more: the size of the
// text "...". With scroll false the rectangles are built as if the pane were
// wide enough.
void buildTabStrip(vector<TabStripTab> const& tabs, int selected, Point const& more, int em,
                   Rect const& client, bool scroll, TabStrip& out);

// The tab under the point (the selected tab first, as it is drawn on top),
// the "..." button as the last index of rects, or -1.
int hitTabStrip(TabStrip const& strip, int selected, Point const& pt);

// The width the strip asks at a pane width (-1: preferred): the whole row,
// or, when that does not fit and there are four tabs or more, the widest
// three neighbours plus the "..." button.
int tabStripWidthNeeded(vector<TabStripTab> const& tabs, int selected, Point const& more, int em,
                        int width);
