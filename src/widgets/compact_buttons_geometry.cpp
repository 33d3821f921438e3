// The compact buttons' bands (see compact_buttons_geometry.h).
#include "widgets/compact_buttons_geometry.h"

namespace {

// Each button is a band of whole pixels. For example, a height of 18 with 3 buttons gives 6; a
// count of 0 gives 0.
unsigned int stepOf(Point const& size, unsigned int count) {
    return count ? static_cast<unsigned int>(size.y) / count : 0;
}

} // namespace

int compactButtonAt(Point const& p, Point const& origin, Point const& size, unsigned int count,
                    bool const* enabled) {
    // With height 18 and 3 buttons, the bands are [0,6), [6,12) and [12,18) below origin. Rows
    // left over from the division, such as y 18 when the height is 19, belong to no button.
    if (!Rect(origin, size).includes(p) || count == 0)
        return -1;
    unsigned int step = stepOf(size, count);
    for (unsigned int i = 0; i < count; ++i) {
        int top = origin.y + static_cast<int>(step * i);
        int bottom = origin.y + static_cast<int>(step * (i + 1));
        if (p.y >= top && p.y < bottom)
            return enabled[i] ? static_cast<int>(i) : -1;
    }
    return -1;
}

Rect compactButtonFrame(unsigned int index, Point const& origin, Point const& size,
                        unsigned int count) {
    if (count <= 1)
        return Rect(origin, size);
    int step = static_cast<int>(stepOf(size, count));
    // For example, with step 6, button 0 gives top -1, which becomes 0; button 1 gives top 5. Each
    // frame is step + 1 high.
    int top = step * static_cast<int>(index) - 1;
    return Rect(Point(origin.x, origin.y + (top > 0 ? top : 0)), Point(size.x, step + 1));
}
