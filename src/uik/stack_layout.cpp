// The stack pane's arithmetic. Here a dimension is unbounded only when it is
// -1; hidden children take their rows like shown ones.
#include "uik/stack_layout.h"

// Offers shrink by the insets unless they are -1. Each child is offered the height its
// predecessors left, and the heights and gaps add up. With 100 inner pixels, a first child 30 high
// and a gap of 5, the second child is offered 65.
Point StackLayout::computeSize(PaneChildren const& children, int w, int h) const {
    int iw = w == -1 ? -1 : maxInt(0, w - insets.left - insets.right);
    int ih = h == -1 ? -1 : maxInt(0, h - insets.top - insets.bottom);
    long long used = 0;
    int widest = 0;
    for (unsigned int i = 0; i < children.size(); ++i) {
        // An unbounded height stays unbounded; once the children have used all the height, later
        // ones are offered 0.
        int offer = -1;
        if (ih != -1)
            offer = used >= ih ? 0 : static_cast<int>(ih - used);
        Point s = children[i]->computeSize(iw, offer);
        used += static_cast<long long>(s.y) + gap;
        widest = maxInt(widest, s.x);
    }
    // The loop adds a gap after every child, but only the gaps between children count.
    if (children.size() > 0)
        used -= gap;
    return Point(insets.left + insets.right + widest,
                 saturateHeight(used + insets.top + insets.bottom));
}

void StackLayout::layout(PaneChildren const& children, Rect const& client) const {
    unsigned int n = children.size();
    if (n == 0)
        return;
    Rect r = client;
    r.narrow(insets);
    vector<Point> minimum;
    long long total = 0;
    for (unsigned int i = 0; i < n; ++i) {
        Point s = children[i]->computeSize(r.width(), 0);
        s = Point(minInt(s.x, r.width()), minInt(s.y, r.height()));
        minimum.push_back(s);
        total += s.y + (i > 0 ? gap : 0);
    }
    // Minimums come from a height offer of 0, clipped to the inner rectangle. With 100 inner
    // pixels, minimums 20 and 30 and a gap of 10, the total is 60 and extra is 40.
    int extra = total >= r.height() ? 0 : static_cast<int>(r.height() - total);
    int y = r.top;
    for (unsigned int i = 0; i < n; ++i) {
        Point m = minimum[i];
        Point s = m;
        if (extra > 0) {
            if (i + 1 == n) {
                s = children[i]->computeSize(r.width(), m.y + extra);
            } else {
                s = children[i]->computeSize(r.width(), -1);
                s = Point(minInt(s.x, r.width()), minInt(s.y, m.y + extra));
            }
        }
        int height = minInt(s.y, m.y + extra), width = minInt(s.x, r.width());
        children[i]->place(Rect(Point(r.left, y), Point(width, height)));
        // Continuing the example: a first child that prefers 35 takes 15 of the 40, so the last
        // child is offered 30 + 25 = 55.
        extra -= height - m.y;
        y += height + gap;
    }
}
