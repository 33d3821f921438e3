// The terminal widget's size arithmetic (see terminal_widget_size.h).
#include "app/terminal_widget_size.h"

namespace {

int const PREFERRED_COLUMNS = 80;
int const PREFERRED_ROWS = 24;

int atLeastMinimum(int extent) {
    return extent < TERMINAL_MIN_EXTENT ? TERMINAL_MIN_EXTENT : extent;
}

} // namespace

// Example: with a 7 x 14 cell, a 17-pixel system scroll bar and a 17-pixel bar, the preferred size
// is 80*7+17+17 = 594 by 24*14 = 336. An explicit 40 comes back as 64.
Point terminalComputeSize(int width, int height, int charWidth, int charHeight,
                          int systemScrollBarWidth, int barWidth) {
    if (width == -1)
        width = PREFERRED_COLUMNS * charWidth + systemScrollBarWidth + barWidth;
    if (height == -1)
        height = PREFERRED_ROWS * charHeight;
    return Point(atLeastMinimum(width), atLeastMinimum(height));
}

bool terminalGridFor(Rect const& client, int barLeft, int charWidth, int charHeight, int& rows,
                     int& columns) {
    if (charWidth <= 0 || charHeight <= 0)
        return false;
    // Integer division drops any partial cell, so a 100-pixel height with 14-pixel cells gives 7
    // rows.
    int r = client.height() / charHeight;
    int c = (barLeft - client.left) / charWidth;
    if (r < 1 || c < 1)
        return false;
    rows = r;
    columns = c;
    return true;
}
