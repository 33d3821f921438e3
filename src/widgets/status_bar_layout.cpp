// The status bar's field widths (see status_bar_layout.h).
#include "widgets/status_bar_layout.h"

Point statusBarSize(unsigned int fields, Point const& xExtent, int padding) {
    if (fields == 0)
        return Point(0, 0);
    int n = static_cast<int>(fields);
    return Point(n * (xExtent.x + padding) + padding, xExtent.y + padding);
}

void layoutStatusFields(Rect const& inner, vector<int> const& weights, vector<Rect>& bounds) {
    bounds.clear();
    unsigned int n = weights.size();
    if (n == 0)
        return;
    long long total = 0;
    for (unsigned int i = 0; i < n; ++i)
        total += weights[i];
    long long room = inner.width() - (6 * static_cast<long long>(n) + 3);
    if (room < 0)
        room = 0;
    int x = inner.left;
    for (unsigned int i = 0; i < n; ++i) {
        int width;
        if (i + 1 == n)
            width = inner.right - 1 - x;
        else if (total > 0)
            width = static_cast<int>(weights[i] * room / total + 4);
        else
            width = static_cast<int>(room / n + 4);
        bounds.push_back(Rect(x, inner.top, x + width, inner.bottom));
        x += width + 2;
    }
}
