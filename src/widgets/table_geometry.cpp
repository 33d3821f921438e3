// Scroll and column arithmetic of the table (see table_geometry.h).
#include "widgets/table_geometry.h"

namespace tablegeom {

namespace {

// Keeps current+change within [0, last]; a negative last counts as 0. For example, current 100,
// last 120 and change +50 give 20.
int clampMove(int change, int current, int last) {
    if (last < 0)
        last = 0;
    if (change < -current)
        change = -current;
    if (change > last - current)
        change = last - current;
    return change;
}

// An index past the end answers -1, the same as a hidden column.
int spanAt(vector<int> const& spans, unsigned int i) {
    return i < spans.size() ? spans[i] : -1;
}

} // namespace

int pageHeight(int areaHeight, int headerHeight, int rowHeight) {
    int h = areaHeight - headerHeight;
    if (h <= 0 || rowHeight <= 0)
        return 0;
    // Rounds down to whole rows: area 300, header 20 and rows of 18 give 280/18 = 15 rows, so 270.
    return h / rowHeight * rowHeight;
}

int verticalChange(int kind, int pixels, int position, int current, int rowHeight, int page,
                   int total) {
    int change;
    switch (kind) {
    case LineUp:
        change = -rowHeight;
        break;
    case LineDown:
        change = rowHeight;
        break;
    case PageUp:
        change = -page;
        break;
    case PageDown:
        change = page;
        break;
    case ThumbPosition:
    case ThumbTrack:
        // The thumb's move is cut toward zero to whole rows. For example, rows of 18, position 100
        // and current 0 give 90.
        change = position - current;
        if (rowHeight > 0)
            change = change / rowHeight * rowHeight;
        break;
    case Top:
        change = -current;
        break;
    case Bottom:
        change = total - page - current;
        break;
    default:
        change = pixels;
        break;
    }
    return clampMove(change, current, total - page);
}

// With rows of 20 the step is 6 delta units per pixel, so a delta of 120 returns -20. A delta of
// 10 returns -1 and keeps 4 in remainder. Rows taller than 120 make the step 0, which is raised to
// 1.
int wheelPixels(int& remainder, int delta, int rowHeight) {
    remainder += delta;
    int step = rowHeight > 0 ? 120 / rowHeight : 120;
    if (step < 1)
        step = 1;
    int n = remainder / step;
    remainder -= n * step;
    return -n;
}

// Top is checked first, so a band taller than the page lines up its top. With current 0 and page
// 100, the band 90..100 moves by 1.
int bringIntoViewChange(int top, int bottom, int current, int page) {
    if (top < current)
        return top - current;
    if (bottom >= current + page)
        return bottom + 1 - (current + page);
    return 0;
}

// Adds only the visible spans before the column. A column past the end gets the sum of all spans.
int columnLeft(vector<int> const& spans, unsigned int column, int scrollX) {
    int x = 0;
    for (unsigned int i = 0; i < column && i < spans.size(); ++i)
        if (spans[i] >= 0)
            x += spans[i];
    return x - scrollX;
}

// Each column covers the half-open range [left, left+span), so x on a right edge belongs to the
// next visible column.
int columnAt(vector<int> const& spans, int x, int scrollX) {
    int left = -scrollX;
    for (unsigned int i = 0; i < spans.size(); ++i) {
        if (spans[i] < 0)
            continue;
        if (x >= left && x < left + spans[i])
            return (int)i;
        left += spans[i];
    }
    return -1;
}

// The grab zone runs from 3 px left to 2 px right of each edge. The first match wins where narrow
// columns overlap.
int resizeEdgeAt(vector<int> const& spans, int x, int scrollX) {
    int right = -scrollX;
    for (unsigned int i = 0; i < spans.size(); ++i) {
        if (spans[i] < 0)
            continue;
        right += spans[i];
        if (right - 3 <= x && x <= right + 2)
            return (int)i;
    }
    return -1;
}

// Spans 100, -1, 80 at position 130 give first 2 and hidden 30.
void firstColumnAt(vector<int> const& spans, int position, unsigned int* first, int* hidden) {
    int left = 0;
    for (unsigned int i = 0; i < spans.size(); ++i) {
        if (spans[i] < 0)
            continue;
        if (left + spans[i] > position) {
            *first = i;
            *hidden = position - left;
            return;
        }
        left += spans[i];
    }
    *first = 0;
    *hidden = 0;
}

int horizontalChange(int kind, int pixels, int position, int current, vector<int> const& spans,
                     int view, int content) {
    unsigned int first = 0;
    int hidden = 0;
    firstColumnAt(spans, current, &first, &hidden);
    int change = 0;
    switch (kind) {
    // Reveals the hidden part of the first column. When less than 16 px of it is hidden, it also
    // goes back to the start of the previous visible column.
    case LineUp: {
        change = -hidden;
        if (hidden < 16) {
            for (int i = (int)first - 1; i >= 0; --i)
                if (spans[i] >= 0) {
                    change -= spans[i];
                    break;
                }
        }
        break;
    }
    case LineDown: {
        // Moves to the start of the next column. When that is under 16 px away, it goes one more
        // visible column.
        change = spanAt(spans, first) - hidden;
        if (change < 16) {
            for (unsigned int i = first + 1; i < spans.size(); ++i)
                if (spans[i] >= 0) {
                    change += spans[i];
                    break;
                }
        }
        break;
    }
    case PageUp: {
        change = -hidden;
        // Takes previous columns while they fit in the view, and at least one when none is partly
        // hidden. With view 200 and previous spans 150 then 100, the change is -150.
        bool takeOne = hidden == 0;
        for (int i = (int)first - 1; i >= 0; --i) {
            if (spans[i] < 0)
                continue;
            if (!takeOne && -change + spans[i] > view)
                break;
            change -= spans[i];
            takeOne = false;
        }
        break;
    }
    case PageDown: {
        // To the start of the last column that begins within one view.
        change = spanAt(spans, first) - hidden;
        for (unsigned int i = first + 1; i < spans.size(); ++i) {
            if (spans[i] < 0)
                continue;
            if (change + spans[i] > view)
                break;
            change += spans[i];
        }
        break;
    }
    case ThumbPosition:
    case ThumbTrack:
        change = position - current;
        break;
    case Top:
        change = -current;
        break;
    case Bottom:
        change = content - view - current;
        break;
    default:
        change = pixels;
        break;
    }
    return clampMove(change, current, content - view);
}

// The minimum of 6 is applied last, so it wins when the area leaves less room. Area 200 and left
// 195 give 6.
int resizedWidth(int width, int dx, int areaWidth, int left) {
    int w = width + dx;
    int most = areaWidth - left - 4;
    if (w > most)
        w = most;
    if (w < 6)
        w = 6;
    return w;
}

// Widths 50, 100, 80 in area 150: 80, then 180 passes 150, so the sum becomes 150+100 = 250, then
// 300.
int contentWidth(vector<int> const& visibleWidths, int areaWidth) {
    int sum = 0;
    bool crossed = false;
    for (int i = (int)visibleWidths.size() - 1; i >= 0; --i) {
        if (crossed) {
            sum += visibleWidths[i];
            continue;
        }
        sum += visibleWidths[i];
        if (sum > areaWidth) {
            sum = areaWidth + visibleWidths[i];
            crossed = true;
        }
    }
    return sum;
}

unsigned int rowHeightFor(int rowHeight, bool ownCommentLine, unsigned int errorLines,
                          bool detailMode, unsigned int fields, unsigned int perLine) {
    // Past this a row could not be scrolled through anyway; the cap keeps the
    // pixel arithmetic of the table inside an int.
    unsigned long long const most = 1u << 28;
    // A negative row height counts as 0 px.
    unsigned long long line = rowHeight > 0 ? (unsigned int)rowHeight : 0;
    unsigned long long lines = 1ull + (ownCommentLine ? 1 : 0) + errorLines;
    // Fields 7 at 3 per line add (7-1)/3 = 2 lines, for rows of 3, 3 and 1 fields. A perLine of 0
    // or at least fields adds none.
    if (detailMode && perLine != 0 && perLine < fields)
        lines += (fields - 1) / perLine;
    unsigned long long height = lines * line;
    return (unsigned int)(height < most ? height : most);
}

int detailPerLine(int areaWidth, int needed, int nameWidth, int valueWidth) {
    // Area 500, needed 200 and pairs of 100 give 300/100 + 1 = 4 pairs.
    if (areaWidth <= needed || nameWidth + valueWidth <= 0)
        return 1;
    return (areaWidth - needed) / (nameWidth + valueWidth) + 1;
}

} // namespace tablegeom
