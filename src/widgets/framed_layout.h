// The framed pane's arithmetic apart from its window: a heading band on an
// etched line (with an optional small top child beside the heading) above
// one centre child, inside fixed pixel margins, and its share in the
// label-column protocol (its left margin + 2 added on the way up and taken
// off on the way down, so framed groups with other margins still line up).
#pragma once

#include "uik/pane_child.h"

struct FramedLayout {
    FramedLayout() : margins(6, 6, 5, 5) {}

    // heading: the heading's size; top and centre may be null. topSize
    // receives the top child's minimum size when there is one.
    Point computeSize(Point const& heading, PaneChild* top, PaneChild* centre, int width,
                      int height, Point& topSize) const;
    void layout(Point const& heading, PaneChild* top, PaneChild* centre, Rect const& client,
                Point& topSize) const;
    // The client area with its top moved down to the middle of the heading band.
    Rect frameRect(Rect const& client, Point const& heading, Point const& topSize) const;
    // The centre's label column plus the left margin + 2; 0 without a table.
    unsigned int minimumColumnWidth(IFieldTable* table) const;
    void setColumnWidth(IFieldTable* table, unsigned int width) const;

    Insets margins;
};
