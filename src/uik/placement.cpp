// Placement arithmetic.
#include "uik/placement.h"

namespace {

int maxOf(int a, int b) {
    return a > b ? a : b;
}
int minOf(int a, int b) {
    return a < b ? a : b;
}

// One axis of the fit; lo and hi are r's edges, areaLo and areaHi the area's.
void fitAxis(int& lo, int& hi, int minSize, int areaLo, int areaHi) {
    if (lo < areaLo) {
        hi += areaLo - lo;
        lo = areaLo;
    }
    if (hi - lo < minSize)
        hi = lo + minSize;
    if (hi > areaHi) {
        int overhang = hi - areaHi;
        if (lo - areaLo >= overhang) {
            lo -= overhang;
            hi -= overhang;
        } else {
            lo = areaLo;
            hi = lo + maxOf(areaHi - areaLo, minSize);
        }
    }
}

} // namespace

void fitWindowInTheRect(Rect& r, Point const& minSize, Rect const& area) {
    fitAxis(r.left, r.right, minSize.x, area.left, area.right);
    fitAxis(r.top, r.bottom, minSize.y, area.top, area.bottom);
}

Point relayoutSize(Point const& current, Point const& wanted, Point const& limit) {
    return Point(minOf(maxOf(current.x, wanted.x), limit.x),
                 minOf(maxOf(current.y, wanted.y), limit.y));
}

Rect centeredRect(Rect const& reference, Rect const& workArea, int width, int height) {
    Rect ref = reference;
    if (ref.width() == 0 && ref.height() == 0)
        ref = workArea;
    width = minOf(width, workArea.width());
    height = minOf(height, workArea.height());
    Point origin(ref.left + (ref.width() - width) / 2, ref.top + (ref.height() - height) / 2);
    // Centred over a reference near the edge, the rectangle still stays on
    // the work area.
    origin.x = maxOf(workArea.left, minOf(origin.x, workArea.right - width));
    origin.y = maxOf(workArea.top, minOf(origin.y, workArea.bottom - height));
    return Rect(origin, Point(width, height));
}
