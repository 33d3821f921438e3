// The status bar's field widths (see status_bar_layout.h).
#include "widgets/status_bar_layout.h"

// Example: 3 fields, an X extent of 7 by 13 and padding 4 give 3 x (7 + 4) + 4 = 37 wide; with 2
// lines, 2 x 13 + 4 = 30 high. A line count of 0 counts as 1.
Point statusBarSize(unsigned int fields, Point const& xExtent, int padding, unsigned int lines) {
    if (fields == 0)
        return Point(0, 0);
    int n = static_cast<int>(fields);
    int rows = lines > 1 ? static_cast<int>(lines) : 1;
    return Point(n * (xExtent.x + padding) + padding, rows * xExtent.y + padding);
}

void layoutStatusFields(Rect const& inner, vector<int> const& weights, vector<Rect>& bounds) {
    bounds.clear();
    unsigned int n = weights.size();
    if (n == 0)
        return;
    long long total = 0;
    for (unsigned int i = 0; i < n; ++i)
        total += weights[i];
    // The 6 per field covers the 4 pixels added to each share and the 2-pixel gap after it. The
    // sums are 64-bit, so weight times room cannot overflow. Example: width 200 and weights 1, 1
    // give room 185; the first field is 92 + 4 = 96 wide, and the second starts at 98.
    long long room = inner.width() - (6 * static_cast<long long>(n) + 3);
    if (room < 0)
        room = 0;
    int x = inner.left;
    for (unsigned int i = 0; i < n; ++i) {
        int width;
        // The last field ends one pixel short of the inner right edge and takes whatever integer
        // division left over; in the example that is 199 - 98 = 101.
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

namespace {

// What field j can give: its width beyond its own text's and the narrowest.
int spareWidth(int width, StatusFieldClaim const& claim) {
    int keeps = claim.textWidth > STATUS_FIELD_MIN_WIDTH ? claim.textWidth : STATUS_FIELD_MIN_WIDTH;
    return width > keeps ? width - keeps : 0;
}

} // namespace

void layoutStatusFields(Rect const& inner, vector<StatusFieldClaim> const& claims,
                        vector<Rect>& bounds) {
    vector<int> weights;
    for (unsigned int i = 0; i < claims.size(); ++i)
        weights.push_back(claims[i].weight);
    layoutStatusFields(inner, weights, bounds);
    unsigned int n = bounds.size();
    vector<int> widths;
    for (unsigned int i = 0; i < n; ++i)
        widths.push_back(bounds[i].width());
    for (unsigned int i = 0; i < n; ++i) {
        if (!claims[i].whole)
            continue;
        // j runs from the last field down and stops once field i is as wide as its text; other
        // whole fields never give.
        for (unsigned int j = n; j-- > 0 && widths[i] < claims[i].textWidth;) {
            if (j == i || claims[j].whole)
                continue;
            int take = claims[i].textWidth - widths[i];
            int spare = spareWidth(widths[j], claims[j]);
            take = take < spare ? take : spare;
            widths[j] -= take;
            widths[i] += take;
        }
    }
    // Taking only moves width between fields, so the total is unchanged and the last field still
    // ends where the weighted layout put it.
    int x = inner.left;
    for (unsigned int i = 0; i < n; ++i) {
        bounds[i] = Rect(x, inner.top, x + widths[i], inner.bottom);
        x += widths[i] + 2;
    }
}
