// The flow pane's arithmetic: its visible children in one row, left to
// right, a fixed gap apart; the extra width goes to the children in order
// (left-aligned) or to the last child with the rest before the first (the
// row sits at the right edge, as button rows do); children share one text
// baseline or are centred vertically.
#pragma once

#include "uik/pane_child.h"

struct FlowLayout {
    FlowLayout(int gap, bool leftAligned, bool centerVertically)
        : gap(gap), leftAligned(leftAligned), alignBaselines(!centerVertically) {}

    Point computeSize(PaneChildren const& children, int width, int height) const;
    int getBaseline(PaneChildren const& children, int height) const;
    void layout(PaneChildren const& children, Rect const& client) const;

    int gap;
    bool leftAligned;
    bool alignBaselines;
    Insets insets;

private:
    // The visible children's widths at a width offer, with gaps and insets.
    long long rowWidth(PaneChildren const& children, int offer, int height) const;
};
