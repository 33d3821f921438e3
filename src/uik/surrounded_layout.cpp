// The surrounded pane's arithmetic.
#include "uik/surrounded_layout.h"

namespace {

// A top or bottom child's height (its minimum) and width (the offered width
// where it stretches), or a left or right child's width and height.
struct EdgeSize {
    int along;  // width of top and bottom, height of left and right
    int across; // height of top and bottom, width of left and right
};

// The minimum (offer 0, 0) and the preferred size (MaximumWindowSize both ways) bound both
// results. The thickness is the minimum, no less than 0 and no more than the preferred. The length
// is the room, raised to the minimum and capped at the preferred. With room 300, a minimum width
// of 50 and a preferred width of 200, a top child gets 200 and does not stretch further.
EdgeSize edgeSize(PaneChild* c, bool horizontal, int room) {
    Point m = c->computeSize(0, 0);
    Point p = c->computeSize(MaximumWindowSize, MaximumWindowSize);
    EdgeSize e;
    if (horizontal) {
        e.across = minInt(maxInt(m.y, 0), p.y);
        e.along = minInt(maxInt(room, m.x), p.x);
    } else {
        e.across = minInt(maxInt(m.x, 0), p.x);
        e.along = minInt(maxInt(room, m.y), p.y);
    }
    return e;
}

} // namespace

// Left and right children give their minimum widths (offer 0, unbounded height), and top and
// bottom children give their minimum heights; each child present adds a gap. Take a left child 40
// wide, hgap 4, insets of 5 on either side and a width of 200: the centre is offered 146.
Point SurroundedLayout::computeSize(SurroundedChildren const& c, int w, int h) const {
    long long sideW = 0;
    int sideH = 0;
    PaneChild* const sides[] = {c.left, c.right};
    for (PaneChild* side : sides) {
        if (!side)
            continue;
        Point s = side->computeSize(0, -1);
        sideW += static_cast<long long>(s.x) + hgap;
        sideH = maxInt(sideH, s.y);
    }
    long long tbH = 0;
    int tbW = 0;
    PaneChild* const edges[] = {c.top, c.bottom};
    for (PaneChild* edge : edges) {
        if (!edge)
            continue;
        Point s = edge->computeSize(-1, 0);
        tbH += static_cast<long long>(s.y) + vgap;
        tbW = maxInt(tbW, s.x);
    }
    Point centre(0, 0);
    if (c.centre) {
        // An unbounded offer (such as -1, "as large as you like") passes on
        // unchanged; only a bounded one loses what the edges take.
        long long cw = w, ch = h;
        if (isBoundedOffer(w))
            cw = w - sideW - insets.left - insets.right;
        if (isBoundedOffer(h))
            ch = h - tbH - insets.top - insets.bottom;
        if (isBoundedOffer(w) && cw < 0)
            cw = 0;
        if (isBoundedOffer(h) && ch < 0)
            ch = 0;
        centre = c.centre->computeSize(static_cast<int>(cw), static_cast<int>(ch));
    }
    // The width is the wider of the middle row and the widest top or bottom child. The height puts
    // the taller of centre and sides between the top and bottom rows.
    long long inner = maxInt(centre.x, 0) + sideW;
    long long width = (inner > tbW ? inner : tbW) + insets.left + insets.right;
    long long height = maxInt(maxInt(centre.y, sideH), 0) + tbH + insets.top + insets.bottom;
    return Point(capWidth(width), saturateHeight(height));
}

// Left and right children never give the baseline.
int SurroundedLayout::getBaseline(SurroundedChildren const& c, int h) const {
    PaneChild* first = c.top ? c.top : c.centre ? c.centre : c.bottom;
    return first ? first->getBaseline(h) + insets.top : insets.top;
}

// Top and bottom are placed first, so left and right span only the height between them. The centre
// then gets the remaining rectangle at its preferred size, clipped to it.
void SurroundedLayout::layout(SurroundedChildren const& c, Rect const& client) const {
    Rect r = client;
    r.narrow(insets);
    if (c.top) {
        EdgeSize e = edgeSize(c.top, true, r.width());
        c.top->place(Rect(Point(r.left, r.top), Point(e.along, e.across)));
        r.top += e.across + vgap;
    }
    if (c.bottom) {
        EdgeSize e = edgeSize(c.bottom, true, r.width());
        // The gap lies above the bottom child. With r.bottom 200, thickness 20 and vgap 4,
        // r.bottom becomes 176 and the child spans 180 to 200.
        r.bottom -= e.across + vgap;
        c.bottom->place(Rect(Point(r.left, r.bottom + vgap), Point(e.along, e.across)));
    }
    if (c.left) {
        EdgeSize e = edgeSize(c.left, false, r.height());
        c.left->place(Rect(Point(r.left, r.top), Point(e.across, e.along)));
        r.left += e.across + hgap;
    }
    if (c.right) {
        EdgeSize e = edgeSize(c.right, false, r.height());
        r.right -= e.across + hgap;
        c.right->place(Rect(Point(r.right + hgap, r.top), Point(e.across, e.along)));
    }
    if (c.centre) {
        Point s = c.centre->computeSize(MaximumWindowSize, MaximumWindowSize);
        c.centre->place(
            Rect(Point(r.left, r.top), Point(minInt(s.x, r.width()), minInt(s.y, r.height()))));
    }
}

unsigned int SurroundedLayout::minimumColumnWidth(SurroundedChildren const& c) const {
    IFieldTable* table = c.centre ? c.centre->getFieldTable() : nullptr;
    return table ? table->minimumColumnWidth() + static_cast<unsigned int>(insets.left) : 0;
}

void SurroundedLayout::setColumnWidth(SurroundedChildren const& c, unsigned int width) const {
    IFieldTable* table = c.centre ? c.centre->getFieldTable() : nullptr;
    if (!table)
        return;
    // The centre's column starts after the left inset, so the inset is taken off. A width of 120
    // with inset 8 gives 112; a width of 5 gives 0.
    long long inner = static_cast<long long>(static_cast<int>(width)) - insets.left;
    table->setColumnWidth(inner > 0 ? static_cast<unsigned int>(inner) : 0);
}
