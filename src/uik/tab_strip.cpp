// Tab strip geometry (see tab_strip.h).
#include "uik/tab_strip.h"

namespace {

// Pads the text by em + 4 at each side and em + 2 above and below. A 50 x 14 title with em 3 gives
// a 64 x 24 rectangle.
Rect paddedRect(int x, int y, Point const& text, int em) {
    return Rect(Point(x, y), Point(text.x + 2 * (em + 4), text.y + 2 * (em + 2)));
}

// Tab k's right edge once the strip is shifted so that tab `from` starts
// where tab 0 starts.
int shiftedRight(vector<Rect> const& rects, int k, int from) {
    return rects[k].right - (rects[from].left - rects[0].left);
}

// Starts one tab before the selection (passed in through firstShown), stepping back over
// zero-width tabs. It then keeps each tab whose shifted right edge fits left of the "..." button;
// the loop never cuts before first + 2. If the kept range reaches the last tab, first moves back
// while the last tab still fits, filling the room.
void scrollTabStrip(TabStrip& out, int paneRight, Rect const& more) {
    int count = static_cast<int>(out.rects.size());
    vector<Rect>& rects = out.rects;
    int avail = paneRight - more.width();
    int selected = out.firstShown;
    int first = selected - 1 > 0 ? selected - 1 : 0;
    while (first > 0 && rects[first].width() == 0)
        --first;
    int last = count - 1;
    for (int k = first + 2; k < count; ++k) {
        // Take 100-pixel tabs from 0, selection 5, pane right 400 and a 30-pixel button, ignoring
        // the selection's growth. First is 4 and the shift is 400. Tab 6 then ends at 300, and tab
        // 7 at 400 > 370, so the last tab shown is 6.
        if (shiftedRight(rects, k, first) > avail) {
            last = k - 1;
            break;
        }
    }
    if (last == count - 1)
        while (first > 0 && shiftedRight(rects, count - 1, first - 1) <= avail)
            --first;
    int shift = rects[first].left - rects[0].left;
    for (int i = 0; i < count; ++i)
        rects[i].moveBy(-shift, 0);
    Rect button = more;
    button.moveBy(rects[last].right - button.left, 0);
    rects.push_back(button);
    out.firstShown = first;
    out.lastShown = last;
    out.overflows = true;
}

} // namespace

// Tabs outside the strip keep their position at zero width and do not move x. The selected tab
// grows only after x has moved, so it overlaps its neighbours instead of pushing them.
void buildTabStrip(vector<TabStripTab> const& tabs, int selected, Point const& more, int em,
                   Rect const& client, bool scroll, TabStrip& out) {
    out.rects.clear();
    int count = static_cast<int>(tabs.size());
    out.firstShown = 0;
    out.lastShown = count - 1;
    out.overflows = false;
    int x = client.left + em;
    int y = client.top + em + 1;
    for (int i = 0; i < count; ++i) {
        Rect r = paddedRect(x, y, tabs[i].text, em);
        if (!tabs[i].inStrip) {
            r.right = r.left;
        } else {
            x += r.width();
            if (i == selected)
                r.extend(Insets(em / 2, em, em / 2, 0));
        }
        out.rects.push_back(r);
    }
    // Scrolling applies only when it is asked for and the last tab ends past the client's right
    // edge.
    if (!scroll || count == 0 || client.right >= out.rects[count - 1].right)
        return;
    out.firstShown = selected; // the scroll starts from the selection
    scrollTabStrip(out, client.right, paddedRect(x, y, more, em));
}

int hitTabStrip(TabStrip const& strip, int selected, Point const& pt) {
    vector<Rect> const& rects = strip.rects;
    int count = static_cast<int>(rects.size());
    bool selectedShown = selected >= strip.firstShown && selected <= strip.lastShown &&
                         selected >= 0 && selected < count;
    if (selectedShown && rects[selected].includes(pt))
        return selected;
    for (int i = strip.firstShown; i <= strip.lastShown && i < count; ++i)
        if (i >= 0 && i != selected && rects[i].width() > 0 && rects[i].includes(pt))
            return i;
    // The last rectangle is the "..." button when the strip overflows.
    if (count > 0 && rects[count - 1].includes(pt))
        return count - 1;
    return -1;
}

// The strip is built unscrolled at the origin, so the last tab's right edge is the width of the
// whole row.
int tabStripWidthNeeded(vector<TabStripTab> const& tabs, int selected, Point const& more, int em,
                        int width) {
    TabStrip strip;
    buildTabStrip(tabs, selected, more, em, Rect(), false, strip);
    vector<Rect> const& rects = strip.rects;
    int count = static_cast<int>(rects.size());
    if (count == 0)
        return 0;
    int stripWidth = rects[count - 1].right;
    bool narrow = width < stripWidth || width == -1;
    if (narrow && count >= 4 && (width <= 0 || width < rects[count - 2].right)) {
        int widest = 0;
        for (int i = 0; i + 2 < count; ++i) {
            int run = rects[i + 2].right - rects[i].left;
            widest = run > widest ? run : widest;
        }
        // With em 3, a widest run of three neighbours of 240 and "..." measuring 15 x 14, the
        // answer is 240 + 4 + 29 = 273.
        stripWidth = widest + 4 + paddedRect(0, 0, more, em).width();
    }
    return stripWidth;
}
