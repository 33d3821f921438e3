// The stack pane's arithmetic: one column of children at the full inner
// width, each at least as high as its minimum; the height left over goes to
// the first children that want more, up to their preferred heights, and the
// rest is offered to the last child, which may take all of it.
#pragma once

#include "uik/pane_child.h"

struct StackLayout {
    StackLayout(int gap, Insets const& insets) : gap(gap), insets(insets) {}

    Point computeSize(PaneChildren const& children, int width, int height) const;
    // Moves each child at once (no bounds context).
    void layout(PaneChildren const& children, Rect const& client) const;

    int gap;
    Insets insets;
};
