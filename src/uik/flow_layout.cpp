// The flow pane's arithmetic.
#include "uik/flow_layout.h"

#include "uik/invariant.h"

// Widths are summed in 64 bits. Gaps are counted only between visible children, but the insets are
// added whenever there are any children, even if all are hidden. Example: visible widths 50 and
// 30, gap 4, insets 2 and 2 give 88.
long long FlowLayout::rowWidth(PaneChildren const& children, int offer, int height) const {
    long long sum = 0;
    int count = 0;
    for (unsigned int i = 0; i < children.size(); ++i) {
        if (!children[i]->isVisible())
            continue;
        sum += children[i]->computeSize(offer, height).x;
        ++count;
    }
    if (count > 0)
        sum += static_cast<long long>(gap) * (count - 1);
    if (children.size() > 0)
        sum += insets.left + insets.right;
    return sum;
}

Point FlowLayout::computeSize(PaneChildren const& children, int w, int h) const {
    // A bounded offer asks each child for its narrowest size (offer 0); an unbounded one passes w
    // through.
    bool bounded = isBoundedOffer(w);
    int offer = bounded ? 0 : w;
    long long sum = 0;
    int count = 0, ascent = 0, descent = 0;
    for (unsigned int i = 0; i < children.size(); ++i) {
        PaneChild* c = children[i];
        if (!c->isVisible())
            continue;
        Point s = c->computeSize(offer, h);
        // With baseline alignment, height is the largest ascent plus the largest descent. Example:
        // children with (baseline 10, height 16) and (14, 18) give 14 + 6 = 20. Without it, b is 0
        // and the tallest child decides.
        int b = alignBaselines ? c->getBaseline(s.y) : 0;
        ascent = maxInt(ascent, b);
        descent = maxInt(descent, s.y - b);
        sum += s.x;
        ++count;
    }
    if (count > 0)
        sum += static_cast<long long>(gap) * (count - 1);
    long long height = static_cast<long long>(ascent) + descent;
    if (children.size() > 0) {
        sum += insets.left + insets.right;
        height += insets.top + insets.bottom;
    }
    int width = capWidth(sum);
    // When the bounded width exceeds the minimum, the row grows toward the width it takes at the
    // largest offer, capped at w. Example: minimum 88, wide row 140: w = 120 answers 120, w = 200
    // answers 140.
    if (bounded && w > width)
        width = minInt(w, capWidth(rowWidth(children, MaximumWindowSize, h)));
    // A negative total height answers 0.
    return Point(width, height < 0 ? 0 : saturateHeight(height));
}

int FlowLayout::getBaseline(PaneChildren const& children, int h) const {
    // Without baseline alignment, the answer is the given height itself.
    if (!alignBaselines)
        return h;
    int baseline = 0;
    for (unsigned int i = 0; i < children.size(); ++i) {
        if (children[i]->isVisible())
            baseline = maxInt(baseline, children[i]->getBaseline(h));
    }
    return baseline;
}

void FlowLayout::layout(PaneChildren const& children, Rect const& r) const {
    if (children.size() == 0)
        return;
    // First pass: each visible child's narrowest width, their total with gaps, and the index of
    // the last visible child.
    int const innerHeight = r.height() - insets.top - insets.bottom;
    vector<int> minimum;
    long long total = 0;
    int last = -1;
    for (unsigned int i = 0; i < children.size(); ++i) {
        if (!children[i]->isVisible())
            continue;
        int w = children[i]->computeSize(0, 0).x;
        minimum.push_back(w);
        total += w;
        if (last >= 0)
            total += gap;
        last = static_cast<int>(i);
    }
    // extra is the room left after the minima and the insets. rem is the slack handed out left to
    // right: each child is offered its minimum plus what remains, and whatever it takes beyond its
    // minimum is subtracted.
    long long extra = r.width() - total - (insets.left + insets.right);
    int rem = extra > 0 ? capWidth(extra) : 0;
    int x = r.left + insets.left;
    int lastExtra = 0;
    // Not left-aligned: the last child alone is offered all the slack, and the part it does not
    // take shifts the row right. Earlier children then get only their minima. Example: slack 40
    // and the last child grows by 10 shift x by 30.
    if (!leftAligned && extra > 0 && last >= 0) {
        int listed = minimum[minimum.size() - 1];
        lastExtra = children[last]->computeSize(listed + rem, innerHeight).x - listed;
        x += rem - lastExtra;
        rem = 0;
    }
    // The shared baseline, measured down from the top inset.
    int baseY = r.top + insets.top + getBaseline(children, innerHeight);
    unsigned int k = 0;
    for (unsigned int i = 0; i < children.size(); ++i) {
        PaneChild* c = children[i];
        if (!c->isVisible())
            continue;
        // Restores the last child's share, which was taken out of rem above.
        if (lastExtra > 0 && static_cast<int>(i) == last)
            rem = lastExtra;
        int listed = minimum[k++];
        Point s = c->computeSize(listed + rem, innerHeight);
        rem -= s.x - listed;
        // A child that took more than it was offered leaves rem negative.
        if (rem < 0)
            toolkitAssert("uik/panes", __LINE__); // wider than offered
        // Without baselines, each child is centred in r's full height. Example: r 30 high and a
        // child 20 high give y = r.top + 5.
        int y = alignBaselines ? baseY - c->getBaseline(s.y) : r.top + (r.height() - s.y) / 2;
        c->place(Rect(Point(x, y), s));
        // Advances by the width actually placed, plus the gap.
        x += s.x + gap;
    }
}
