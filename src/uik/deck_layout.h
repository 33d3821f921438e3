// The deck pane's arithmetic: of several children one, the current one, is
// shown and fills the pane; the others are hidden. The deck answers the
// label-column protocol for all its pages, so switching pages does not move
// the label column.
#pragma once

#include "uik/pane_child.h"

struct DeckLayout {
    DeckLayout() : current(-1) {}

    // Hides the old page (with empty bounds) and shows page i. False when i
    // is already current: nothing changed and no relayout is due.
    bool setCurrent(PaneChildren const& children, int i);
    // The component-wise largest answer of the visible children.
    Point computeSize(PaneChildren const& children, int width, int height) const;
    int getBaseline(PaneChildren const& children, int height) const;
    // The current child fills the client area; every other one ends hidden.
    void layout(PaneChildren const& children, Rect const& client) const;
    unsigned int minimumColumnWidth(PaneChildren const& children) const;
    void setColumnWidth(PaneChildren const& children, unsigned int width) const;

    // Child-order index of the shown child; -1 for none.
    int current;
};

// The largest getBaseline(h) of the visible children, at least 0.
int largestVisibleBaseline(PaneChildren const& children, int height);
