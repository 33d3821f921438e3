// The cell painter that every table column draws its text with: alignment,
// the end ellipsis and the find highlight (see table_column.h).
#include "widgets/table_column.h"

#include "values/convertor.h"
#include "uik/dc.h"
#include "uik/gdi.h"

namespace {

int const HIGHLIGHT_BRIGHTNESS = 75;

// Marks the first occurrence of the highlight in the lower-cased text.
void markHighlight(IDC* dc, string const& text, Rect const& cell, int offset, Color background,
                   string const& highlight) {
    unsigned int at = lowerCopy(text).find(highlight, 0);
    if (at == static_cast<unsigned int>(-1))
        return;
    int left = cell.left + offset + (at ? dc->getTextSize(text.substr(0, at)).x : 0);
    Point size = dc->getTextSize(highlight);
    int right = left + size.x;
    if (right > cell.right)
        right = cell.right;
    if (right <= left)
        return;
    Rect mark(left, cell.top + 1, right, cell.top + 1 + dc->getTextSize(text).y - 1);
    Reference<IBrush> brush(createSolidBrush(background.brightness(HIGHLIGHT_BRIGHTNESS)));
    dc->fillRect(mark, brush);
}

} // namespace

int drawCellText(IDC* dc, string const& text, Rect const& cell, Color background,
                 string const& highlight, bool leftAligned) {
    if (text.empty())
        return 0;
    int cellWidth = cell.right - cell.left;
    int offset = 0;
    if (!leftAligned) {
        int textWidth = dc->getTextSize(text).x;
        if (textWidth < cellWidth)
            offset = cellWidth - textWidth;
    }
    if (!highlight.empty())
        markHighlight(dc, text, cell, offset, background, highlight);
    if (offset > 0) {
        dc->textOut(cell.left + offset, cell.top, text);
        return cellWidth;
    }
    return dc->drawTextAndMeasure(cell.left, cell.top, text, cellWidth, true);
}
