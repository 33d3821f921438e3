// The balanced pane's arithmetic: a left, a middle and a right child (the
// first three children, visible or not) in a row, the two sides always
// equally wide, so the middle child sits in the centre whatever the widths of
// the side children.
#pragma once

#include "uik/pane_child.h"

struct BalancedLayout {
    explicit BalancedLayout(int gap) : gap(gap) {}

    Point computeSize(PaneChildren const& children, int width, int height) const;
    int getBaseline(PaneChildren const& children, int height) const;
    void layout(PaneChildren const& children, Rect const& client) const;

    // Pixels between the middle child and each side.
    int gap;
};
