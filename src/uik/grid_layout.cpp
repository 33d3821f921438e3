// The grid pane's and the grid rows' arithmetic.
#include "uik/grid_layout.h"

namespace {

// A child counts as empty only when both sides are exactly 0.
bool isEmptySize(Point const& s) {
    return s.x == 0 && s.y == 0;
}

} // namespace

// Ceiling division: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
int GridLayout::rowCount(unsigned int children) const {
    unsigned int c = static_cast<unsigned int>(columnCount());
    return static_cast<int>((children + c - 1) / c);
}

Point GridLayout::computeSize(PaneChildren const& children, int w, int h) const {
    unsigned int n = children.size();
    if (n == 0)
        return Point(0, 0);
    int cols = columnCount(), rows = rowCount(n);
    // Each cell's share of a bounded width: w = 200, hgap = 10 and 3 columns give 210 / 3 - 10 =
    // 60. Compact grids offer 0 instead, and an unbounded offer passes through unchanged.
    int cw = compact ? 0 : isBoundedOffer(w) ? maxInt(0, (w + hgap) / cols - hgap) : w;
    int ch = isBoundedOffer(h) ? maxInt(0, (h + vgap) / rows - vgap) : h;
    int maxW = 0, maxH = 0, answered = 0;
    for (unsigned int i = 0; i < n; ++i) {
        Point s = children[i]->computeSize(cw, ch);
        maxW = maxInt(maxW, s.x);
        maxH = maxInt(maxH, s.y);
        if (!isEmptySize(s))
            ++answered;
    }
    // With one non-empty child no cells or gaps are added: the grid takes the whole width offered.
    if (answered == 1)
        return Point(maxInt(cw, maxW), maxH);
    // The largest child in every cell plus the gaps between them: maxW 60, hgap 10 and 3 columns
    // give 70 * 3 - 10 = 200. The sum is done in 64 bits and then capped.
    long long width = (static_cast<long long>(maxW) + hgap) * cols - hgap;
    long long height = (static_cast<long long>(maxH) + vgap) * rows - vgap;
    return Point(maxInt(capWidth(width), cw), height < 0 ? 0 : saturateHeight(height));
}

int GridLayout::getBaseline(PaneChildren const& children, int h) const {
    int baseline = 0, seen = 0;
    // At most one row's worth of visible children is looked at, and the deepest baseline among
    // them wins.
    for (unsigned int i = 0; i < children.size() && seen < columnCount(); ++i) {
        if (!children[i]->isVisible())
            continue;
        baseline = maxInt(baseline, children[i]->getBaseline(h));
        ++seen;
    }
    return baseline;
}

void GridLayout::layout(PaneChildren const& children, Rect const& r) const {
    unsigned int n = children.size();
    if (n == 0)
        return;
    int cols = columnCount();
    vector<unsigned char> marked(n, 0);
    int markedCount = 0;
    // A child that is empty at its minimum size is skipped below and takes no cell.
    for (unsigned int i = 0; i < n; ++i) {
        if (!isEmptySize(children[i]->computeSize(0, 0))) {
            marked[i] = 1;
            ++markedCount;
        }
    }
    int cellW = r.width(), cellH = r.height();
    if (markedCount != 1) {
        int rows = rowCount(n);
        // Example: width 200, hgap 10 and 3 columns give cells (200 - 20) / 3 = 60 wide. The row
        // count covers all n children, including the empty ones.
        cellW = (r.width() - (hgap * cols - hgap)) / cols;
        cellH = (r.height() - (vgap * rows - vgap)) / rows;
    }
    int x = r.left, y = r.top, column = 0;
    for (unsigned int i = 0; i < n; ++i) {
        if (!marked[i])
            continue; // an empty filler takes no cell
        // Each child gets its preferred size, cut to the cell, at the cell's top-left corner.
        Point s = children[i]->computeSize(MaximumWindowSize, MaximumWindowSize);
        children[i]->place(Rect(Point(x, y), Point(minInt(s.x, cellW), minInt(s.y, cellH))));
        if (++column == cols) {
            column = 0;
            x = r.left;
            y += cellH + vgap;
        } else {
            x += cellW + hgap;
        }
    }
}

int GridRowLayout::getColumnMinimum(PaneChildren const& children, int i) const {
    if (i < 0 || static_cast<unsigned int>(i) >= children.size())
        return 0;
    // The minimum is the width at a 0 by 0 offer.
    return children[i]->computeSize(0, 0).x;
}

void GridRowLayout::setColumnWidth(int i, int width) {
    if (i < 0)
        return;
    // Missing columns are filled with 0 so that index i exists.
    while (columnWidths.size() <= static_cast<unsigned int>(i))
        columnWidths.push_back(0);
    columnWidths[i] = width;
}

Point GridRowLayout::computeSize(PaneChildren const& children, int w, int h) const {
    unsigned int n = columnWidths.size();
    int shared = 0;
    long long width = 0;
    for (unsigned int i = 0; i < n; ++i) {
        // shared, the widest column, is the offer to every child when the columns do not have
        // their own widths.
        shared = maxInt(shared, columnWidths[i]);
        width += columnWidths[i];
    }
    // Widths 50 and 80 with gap 5 give 135.
    if (n > 0)
        width += static_cast<long long>(gap) * (n - 1);
    int height = 0;
    for (unsigned int i = 0; i < n && i < children.size(); ++i) {
        int offer = ownWidths ? columnWidths[i] : shared;
        height = maxInt(height, children[i]->computeSize(offer, h).y);
    }
    return Point(maxInt(capWidth(width), w), height);
}

int GridRowLayout::getBaseline(PaneChildren const& children, int h) const {
    return children.size() > 0 ? children[0]->getBaseline(h) : 0;
}

void GridRowLayout::layout(PaneChildren const& children, Rect const& r) const {
    unsigned int n = columnWidths.size();
    int columns = n > 0 ? static_cast<int>(n) : 1;
    // Example: width 200, gap 5 and 2 columns give (201 - 10) / 2 = 95. Without column widths n is
    // 0 and the loop below places nothing.
    int equal = (r.width() + 1 - gap * static_cast<int>(n)) / columns;
    if (equal < 0)
        equal = 0;
    int x = r.left;
    for (unsigned int i = 0; i < n && i < children.size(); ++i) {
        int cell = ownWidths ? columnWidths[i] : equal;
        Point s = children[i]->computeSize(cell, r.height());
        children[i]->place(Rect(Point(x, r.top), s));
        // The next column starts one cell and one gap along, whatever width the child actually
        // took.
        x += cell + gap;
    }
}
