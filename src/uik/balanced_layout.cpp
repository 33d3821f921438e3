// The balanced pane's arithmetic. All divisions are integer divisions; when
// the room for the sides is odd, the left half gets the extra pixel.
#include "uik/balanced_layout.h"

#include "uik/deck_layout.h"

namespace {

// Sizes and places up to three children: index 0 on the left, 1 in the middle, 2 on the right,
// with missing indices read as null. The size offers each side half the width left after the
// middle and its two gaps, then counts the wider side twice. The layout gives each side half of
// the remaining room, so the middle child is centred.
PaneChild* nth(PaneChildren const& children, unsigned int i) {
    return i < children.size() ? children[i] : nullptr;
}

} // namespace

Point BalancedLayout::computeSize(PaneChildren const& children, int w, int h) const {
    PaneChild *left = nth(children, 0), *middle = nth(children, 1), *right = nth(children, 2);
    Point mid(gap, 0);
    if (middle) {
        mid = middle->computeSize(0, 0);
        mid.x += 2 * gap;
    }
    // With w = 300, a 60-wide middle and gap 10, mid.x = 80 and each side is offered 110. An
    // unbounded offer is passed through unchanged.
    int offer = isBoundedOffer(w) ? maxInt(0, (w - mid.x) / 2) : w;
    Point side(0, 0);
    PaneChild* const sides[] = {left, right};
    for (PaneChild* c : sides) {
        if (!c)
            continue;
        Point s = c->computeSize(offer, h);
        side = Point(maxInt(side.x, s.x), maxInt(side.y, s.y));
    }
    // The sum is taken in long long, so doubling a huge side width cannot overflow int before
    // capWidth.
    return Point(capWidth(static_cast<long long>(mid.x) + 2LL * side.x), maxInt(mid.y, side.y));
}

int BalancedLayout::getBaseline(PaneChildren const& children, int h) const {
    return largestVisibleBaseline(children, h);
}

void BalancedLayout::layout(PaneChildren const& children, Rect const& r) const {
    if (children.size() == 0)
        return;
    PaneChild *left = nth(children, 0), *middle = nth(children, 1), *right = nth(children, 2);
    int W = r.width(), H = r.height();
    Point m = middle ? middle->computeSize(0, 0) : Point(0, 0);
    // With W = 301, m.x = 60 and gap 10, side = 221: the left child gets 111, the right gets 110,
    // and the middle starts at r.left + 121.
    int side = W - m.x - 2 * gap; // two gaps, also without a middle child
    if (left) {
        Point a = left->computeSize((side + 1) / 2, H);
        left->place(Rect(Point(r.left, r.top + (H - a.y) / 2), a));
    }
    if (right) {
        Point c = right->computeSize(side / 2, H);
        right->place(Rect(Point(r.left + W - side / 2, r.top + (H - c.y) / 2), c));
    }
    if (middle)
        middle->place(Rect(Point(r.left + (side + 1) / 2 + gap, r.top + (H - m.y) / 2), m));
}
