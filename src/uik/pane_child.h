// What the layout arithmetic of the panes sees of one child: its size
// answers, its baseline, its visibility, where it is put, and its label-column
// face. The pane windows hand their children in through this interface, so
// the arithmetic builds and is tested without a window system.
#pragma once

#include "base/geometry.h"
#include "base/vector.h"
#include "uik/field_table.h"
#include "uik/placement.h"

class PaneChild {
public:
    // (0, 0) minimum, (-1, -1) preferred, (16384, 16384) maximum size.
    virtual Point computeSize(int width, int height) = 0;
    // The text baseline from the top when the child is height high.
    virtual int getBaseline(int height) = 0;
    virtual bool isVisible() = 0;
    virtual void setVisible(bool visible) = 0;
    // Sets the child's bounds, in the pane's host coordinates.
    virtual void place(Rect const& bounds) = 0;
    // The child's IFieldTable face, or null.
    virtual IFieldTable* getFieldTable() = 0;

protected:
    ~PaneChild() {}
};

// The children of a pane in child order.
typedef vector<PaneChild*> PaneChildren;

// A size question's dimension is bounded when it lies in 1..16383; 0, -1
// and 16384 ask for the minimum, preferred and maximum size.
inline bool isBoundedOffer(int v) {
    return v >= 1 && v < MaximumWindowSize;
}

// A summed width as a pane reports it: never above the toolkit's limit.
inline int capWidth(long long width) {
    return width > MaximumWindowSize ? +MaximumWindowSize : static_cast<int>(width);
}

// A summed height, kept inside the int range.
inline int saturateHeight(long long height) {
    long long const most = 0x7FFFFFFF;
    return height > most ? static_cast<int>(most) : static_cast<int>(height);
}

inline int maxInt(int a, int b) {
    return a > b ? a : b;
}

inline int minInt(int a, int b) {
    return a < b ? a : b;
}
