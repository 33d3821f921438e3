// The surrounded pane's arithmetic, a border layout: an optional top and
// bottom child spanning the width, an optional left and right child spanning
// the height between them, and a centre child taking what is left. The pane
// forwards the label-column protocol to its centre child.
#pragma once

#include "uik/pane_child.h"

// The children in their positions; null where a position is empty.
struct SurroundedChildren {
    SurroundedChildren()
        : top(nullptr), bottom(nullptr), left(nullptr), right(nullptr), centre(nullptr) {}
    PaneChild* top;
    PaneChild* bottom;
    PaneChild* left;
    PaneChild* right;
    PaneChild* centre;
};

struct SurroundedLayout {
    SurroundedLayout(int hgap, int vgap) : hgap(hgap), vgap(vgap) {}

    Point computeSize(SurroundedChildren const& children, int width, int height) const;
    int getBaseline(SurroundedChildren const& children, int height) const;
    void layout(SurroundedChildren const& children, Rect const& client) const;
    // The centre's label column plus the left inset; 0 when it has none.
    unsigned int minimumColumnWidth(SurroundedChildren const& children) const;
    void setColumnWidth(SurroundedChildren const& children, unsigned int width) const;

    // Pixels between the left or right child and the centre, and between
    // the top or bottom child and the centre.
    int hgap;
    int vgap;
    Insets insets;
};
