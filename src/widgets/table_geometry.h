// The table's scrolling and column arithmetic apart from its window: page
// height, the vertical and horizontal scroll steps with their clamping, the
// wheel, bringing a row into view, the columns under a point, resize edges
// and limits, the content width and the fields per line of detail mode.
// Column widths come as pixel spans, one per column entry, negative for a
// hidden column.
#pragma once

#include "base/vector.h"

namespace tablegeom {

// The Windows scroll codes the scroll steps take.
enum ScrollKind {
    LineUp = 0,
    LineDown = 1,
    PageUp = 2,
    PageDown = 3,
    ThumbPosition = 4,
    ThumbTrack = 5,
    Top = 6,
    Bottom = 7,
};

// The row area's height less the header, down to whole rows.
int pageHeight(int areaHeight, int headerHeight, int rowHeight);
// A move of the vertical position, clamped to the scroll range; kinds past
// Bottom move by pixels.
int verticalChange(int kind, int pixels, int position, int current, int rowHeight, int page,
                   int total);
// Pixels to scroll for a wheel delta, keeping the rest in remainder; the
// step is at least 1 whatever the row height.
int wheelPixels(int& remainder, int delta, int rowHeight);
// The move that brings the band [top, bottom) into the page, 0 when it is
// in view; a band that touches the page's bottom moves by one pixel.
int bringIntoViewChange(int top, int bottom, int current, int page);

// Columns: spans[i] is the pixel width of entry i, negative when hidden.
int columnLeft(vector<int> const& spans, unsigned int column, int scrollX);
int columnAt(vector<int> const& spans, int x, int scrollX);
// The first visible column whose right edge r has r - 3 <= x <= r + 2.
int resizeEdgeAt(vector<int> const& spans, int x, int scrollX);
// The first visible column reaching past the position and how much of it is
// scrolled away; (0, 0) when none does.
void firstColumnAt(vector<int> const& spans, int position, unsigned int* first, int* hidden);
int horizontalChange(int kind, int pixels, int position, int current, vector<int> const& spans,
                     int view, int content);
// The width a resized column may take: at least 6, at most the area less
// its left edge less 4.
int resizedWidth(int width, int dx, int areaWidth, int left);
// The scrollable width of columns of these widths (in display order) in an
// area: once the sum from the right passes the area it grows only by the
// columns further left than the one that crossed it.
int contentWidth(vector<int> const& visibleWidths, int areaWidth);
// A row's height: one line, a line for a comment shown on its own (comments
// not inline), one per error line, and in detail mode the further lines its
// fields take at perLine fields a line (0: not yet known).
unsigned int rowHeightFor(int rowHeight, bool ownCommentLine, unsigned int errorLines,
                          bool detailMode, unsigned int fields, unsigned int perLine);
// Name-value pairs per line of detail mode.
int detailPerLine(int areaWidth, int needed, int nameWidth, int valueWidth);

} // namespace tablegeom
