// The framed pane's arithmetic (see framed_layout.h).
#include "widgets/framed_layout.h"

namespace {

// An offer in 1..16383 less the margins; the minimum, preferred and maximum
// questions pass unchanged.
int reduced(int offer, int margins) {
    // Subtracting the margins never goes below 0: an offer of 5 with margins 12 gives 0.
    return isBoundedOffer(offer) ? maxInt(offer - margins, 0) : offer;
}

int clampSize(long long v) {
    // Takes a long long so sums past int range still clamp to MaximumWindowSize instead of
    // wrapping.
    return v > MaximumWindowSize ? +MaximumWindowSize : v < 0 ? 0 : static_cast<int>(v);
}

} // namespace

Point FramedLayout::computeSize(Point const& heading, PaneChild* top, PaneChild* centre, int width,
                                int height, Point& topSize) const {
    int bandH = heading.y, bandW = heading.x;
    if (top) {
        // topSize is written only when there is a top child. The band is as tall as the taller of
        // the top child and the heading, and as wide as the top child plus 3 plus the heading.
        topSize = top->computeSize(0, 0);
        bandH = maxInt(topSize.y, heading.y);
        bandW = topSize.x + 3 + maxInt(heading.x, 0);
    }
    int mx = margins.left + margins.right;
    int my = margins.top + margins.bottom + bandH;
    int w = reduced(width, mx), h = reduced(height, my);
    if (centre && centre->isVisible()) {
        Point cs = centre->computeSize(w, h);
        // A centre of zero height counts as absent, and the heading then sets the size.
        if (cs.y != 0) {
            // The result is at least the band's width and at least the reduced offer.
            int outW = maxInt(clampSize(maxInt(cs.x + mx, bandW)), w);
            int outH = clampSize(maxInt(cs.y + my, bandH));
            return Point(outW, outH);
        }
    }
    // With no visible centre: the heading's width plus 8 and its height, each raised to the
    // reduced offer.
    return Point(maxInt(heading.x + 8, w), maxInt(heading.y, h));
}

void FramedLayout::layout(Point const& heading, PaneChild* top, PaneChild* centre,
                          Rect const& client, Point& topSize) const {
    int bandH = heading.y;
    if (top) {
        // A top child without a centre keeps its own visibility.
        if (centre)
            top->setVisible(centre->isVisible());
        if (top->isVisible()) {
            topSize = top->computeSize(0, 0);
            bandH = maxInt(topSize.y, heading.y);
            // The top child sits 8 pixels from the left, centred in the band: a child 16 high in a
            // band 20 high gets top + 2.
            top->place(Rect(Point(client.left + 8, client.top + (bandH - topSize.y) / 2), topSize));
        }
    }
    if (centre) {
        Rect r = client;
        r.narrow(margins);
        // The centre fills the client less the margins and the band.
        r.top += bandH;
        centre->place(r);
    }
}

Rect FramedLayout::frameRect(Rect const& client, Point const& heading, Point const& topSize) const {
    Rect r = client;
    // The top edge moves down by half the band height: a top child 20 high with a heading 14 high
    // moves it by 10.
    r.top += maxInt(topSize.y, heading.y) / 2;
    return r;
}

unsigned int FramedLayout::minimumColumnWidth(IFieldTable* table) const {
    if (!table)
        return 0;
    // minimumColumnWidth adds margins.left + 2, and setColumnWidth takes the same amount off,
    // clamped at 0. With margins.left 6 and a table width of 100: 108 one way, back to 100 the
    // other.
    return table->minimumColumnWidth() + static_cast<unsigned int>(margins.left) + 2;
}

void FramedLayout::setColumnWidth(IFieldTable* table, unsigned int width) const {
    if (!table)
        return;
    long long inner = static_cast<long long>(width) - 2 - margins.left;
    table->setColumnWidth(inner > 0 ? static_cast<unsigned int>(inner) : 0);
}
