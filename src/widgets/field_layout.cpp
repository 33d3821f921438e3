// The field pane's arithmetic (see field_layout.h).
#include "widgets/field_layout.h"

namespace {

// Marks lastFit in layoutRows while no row has yet run past the bottom of the client area.
int const NoLimit = -1;
// Rows at most this high do not count towards the four rows a scrollable
// form keeps; wide rows lower than MinStep are no scroll steps.
int const FlatRow = 4;
int const MinStep = 5;

Point minimumOf(PaneChild* child) {
    return child ? child->computeSize(0, 0) : Point(0, 0);
}

// True only for a real width limit: positive and not MaximumWindowSize; 0 and negative offers
// count as unbounded.
bool isBounded(int offer) {
    return offer > 0 && offer != MaximumWindowSize;
}

} // namespace

// Example: rows 0 (label A), 1 and 2 (both sameLabel, no label) all answer A, because rows without
// a label window are skipped on the way back; a row with neither label nor sameLabel answers null.
PaneChild* FieldLayout::shownLabel(FieldRows const& rows, unsigned int index) const {
    if (rows[index].label)
        return rows[index].label;
    if (!rows[index].sameLabel)
        return nullptr;
    for (unsigned int i = index; i-- > 0;) {
        if (rows[i].label)
            return rows[i].label;
    }
    return nullptr;
}

// A field decides alone; a row with a label or sameLabel but no field always counts as visible; a
// wide row follows its third child, and one without it is hidden.
bool FieldLayout::isRowVisible(FieldRow const& row) {
    if (row.field)
        return row.field->isVisible();
    if (row.label || row.sameLabel)
        return true;
    return row.third && row.third->isVisible();
}

// Placing every part in an empty rectangle is how a row is hidden; FieldPane::onChildFocus reads
// empty bounds as scrolled out of view.
void FieldLayout::hideRow(FieldRow const& row) {
    Rect none(0, 0, 0, 0);
    if (row.label)
        row.label->place(none);
    if (row.field)
        row.field->place(none);
    if (row.third)
        row.third->place(none);
}

// The largest baseline any present part reports for the row height, 0 when none; label comes in
// separately so a sameLabel row can use a carried label.
int FieldLayout::rowBaseline(FieldRow const& row, PaneChild* label, int height) {
    int base = 0;
    PaneChild* parts[] = {row.field, label, row.third};
    for (PaneChild* part : parts) {
        if (part)
            base = maxInt(base, part->getBaseline(height));
    }
    return base;
}

// Wide rows whose child is itself a field table take this label column width, so their labels line
// up with this pane's; visibility is not checked here.
void FieldLayout::propagateColumnWidth(FieldRows const& rows, unsigned int width) {
    for (unsigned int i = 0; i < rows.size(); ++i) {
        if (!rows[i].isWide() || !rows[i].third)
            continue;
        if (IFieldTable* table = rows[i].third->getFieldTable())
            table->setColumnWidth(width);
    }
}

// Only a row's own label window counts, not a carried one; a visible wide row counts with its
// nested table's minimum. Example: labels 40 and 55 wide, left inset 8: answers 63.
unsigned int FieldLayout::minimumColumnWidth(FieldRows const& rows) {
    unsigned int widest = 0;
    for (unsigned int i = 0; i < rows.size(); ++i) {
        FieldRow const& row = rows[i];
        unsigned int w = 0;
        if (row.label) {
            w = static_cast<unsigned int>(row.label->computeSize(0, 0).x);
        } else if (row.isWide() && row.third && row.third->isVisible()) {
            if (IFieldTable* table = row.third->getFieldTable())
                w = table->minimumColumnWidth();
        }
        widest = w > widest ? w : widest;
    }
    return static_cast<unsigned int>(insets.left) + widest;
}

Point FieldLayout::computeSize(FieldRows const& rows, IFieldScrollBar* bar, int width, int height) {
    unsigned int n = rows.size();
    if (n == 0)
        return Point(0, 0);
    // The label column and the trailing column.
    int labelW = static_cast<int>(columnWidth);
    vector<Point> labelSizes;
    // Recomputed on every measurement; layoutRows offers this width to each trailing child, so it
    // holds whatever the last computeSize found.
    trailingWidth = 0;
    for (unsigned int i = 0; i < n; ++i) {
        FieldRow const& row = rows[i];
        // labelSizes holds each row's shown label, including one found by walking back for
        // sameLabel, while only a row's own label widens the column.
        labelSizes.push_back(minimumOf(shownLabel(rows, i)));
        if (row.label)
            labelW = maxInt(labelW, labelSizes[i].x);
        if (row.isWide() && row.third && row.third->isVisible()) {
            if (IFieldTable* table = row.third->getFieldTable())
                labelW = maxInt(labelW, static_cast<int>(table->minimumColumnWidth()));
        }
        if (row.field && row.third)
            trailingWidth = maxInt(trailingWidth, row.third->computeSize(0, 0).x);
    }
    // Nested tables get the column width before the rows below measure them.
    propagateColumnWidth(rows, static_cast<unsigned int>(labelW));
    if (labelW > 0)
        labelW += gap;

    // The scroll bar's column comes off a bounded offer too, so the pane
    // never answers wider than it was offered.
    int barW = bar ? bar->computeSize(0, 0).x + gap : 0;
    // Unbounded offers pass through. Example: width 300, labelW 84 after the gap, insets 8 and 8,
    // barW 16: fields are offered 184, wide rows 268.
    int fieldOffer = width, wideOffer = width;
    if (width > 0 && width != MaximumWindowSize) {
        fieldOffer = maxInt(0, width - labelW - insets.left - insets.right - barW);
        wideOffer = maxInt(0, width - insets.left - insets.right - barW);
    }

    // Example: 40 rows give a limit of 20; only rows that are measured count, so the loop stops
    // after 20 of them.
    unsigned int limit = n > MeasuredRowLimit ? n / 2 : n;
    unsigned int counted = 0, tall = 0;
    long long total = 0, firstFour = 0;
    int fieldsW = 0, wideW = 0;
    for (unsigned int i = 0; i < n && counted < limit; ++i) {
        FieldRow const& row = rows[i];
        int rowH;
        if (row.field) {
            if (!row.field->isVisible())
                continue;
            rowH = labelSizes[i].y;
            // The trailing child is offered trailingWidth and takes gap/2 plus its width out of
            // the field's offer, matching where layoutRows places it.
            int tw = 0, offer = fieldOffer;
            if (row.third) {
                Point t = row.third->computeSize(trailingWidth, 0);
                tw = gap / 2 + t.x;
                rowH = maxInt(rowH, t.y);
                if (isBounded(fieldOffer))
                    offer = maxInt(0, fieldOffer - tw);
            }
            Point f = row.field->computeSize(offer, 0);
            fieldsW = maxInt(fieldsW, f.x + tw);
            rowH = maxInt(rowH, f.y);
        } else if (row.isWide()) {
            if (!row.third || !row.third->isVisible())
                continue;
            Point s = row.third->computeSize(wideOffer, 0);
            wideW = maxInt(wideW, s.x);
            rowH = s.y;
        } else {
            rowH = labelSizes[i].y;
        }
        ++counted;
        total += gap + rowH;
        // firstFour follows the total until a fifth row higher than FlatRow is counted. Example:
        // heights 20, 2, 20, 20, 20, 20: the 2-pixel row does not count, so firstFour stops after
        // the fifth row.
        if (rowH > FlatRow)
            ++tall;
        if (tall <= 4)
            firstFour = total;
    }
    long long h = total - gap;
    long long w = maxInt(labelW + fieldsW, wideW);
    if (h <= 0 || w == 0)
        return Point(0, 0);
    w += barW;
    Point size(capWidth(w + insets.left + insets.right),
               saturateHeight(h + insets.top + insets.bottom));
    // A scrollable pane offered a bounded height below its natural one answers that height, but
    // not less than the insets plus its first four rows. Example: natural 500, floor 150: an offer
    // of 200 answers 200, one of 100 answers 150.
    if (bar && height != -1 && height < size.y)
        size.y = maxInt(height, saturateHeight(insets.top + insets.bottom + firstFour - gap));
    if (fill)
        size = Point(maxInt(size.x, width), maxInt(size.y, height));
    return size;
}

// Label-only rows are passed over, and a field row uses only its own label; 0 when no wide or
// field row is visible.
int FieldLayout::getBaseline(FieldRows const& rows, int height) {
    for (unsigned int i = 0; i < rows.size(); ++i) {
        FieldRow const& row = rows[i];
        if (row.isWide() && row.third && row.third->isVisible())
            return row.third->getBaseline(height);
        if (row.field && row.field->isVisible())
            return rowBaseline(row, row.label, height);
    }
    return 0;
}

bool FieldLayout::layoutRows(FieldRows const& rows, IFieldScrollBar* bar, Rect const& client,
                             bool keepPosition) {
    // first counts visible rows, not indexes into rows; without a showing bar the form starts at
    // row 0.
    int first = bar && bar->isVisible() ? bar->getPosition() : 0;
    // minimumColumnWidth includes the left inset, taken back off here.
    unsigned int minimum = minimumColumnWidth(rows) - static_cast<unsigned int>(insets.left);
    unsigned int labelColW = minimum > columnWidth ? minimum : columnWidth;
    propagateColumnWidth(rows, labelColW);

    int availW = client.width() - insets.left - insets.right;
    int availH = client.height() - insets.top - insets.bottom;
    // The bar takes the right edge at the full inner height; the rows lose its width plus a gap.
    if (bar && bar->isVisible()) {
        Point b = bar->computeSize(0, availH);
        availW -= b.x + gap;
        bar->place(Rect(Point(client.right - b.x - insets.right, client.top + insets.top), b));
    }
    int labelX = client.left + insets.left;
    int labelRight = labelX + static_cast<int>(labelColW);
    int fieldX = labelRight;
    int fieldW = availW - static_cast<int>(labelColW);
    if (labelColW != 0) {
        fieldX += gap;
        fieldW -= gap;
    }
    int y = client.top + insets.top;
    int bottomY = y + availH;

    // Rows skipped as invisible keep 0, which the scroll-back loop below passes over.
    vector<int> heights(rows.size(), 0);
    int visIdx = 0;
    unsigned int firstRow = 0;
    // Cleared after every visible row, so a sameLabel row only takes over the label of an
    // immediately preceding hidden row.
    PaneChild* carried = nullptr;
    // Once a row runs past bottomY, the visible index of the first row that did not fit; every
    // later row is then hidden.
    int lastFit = NoLimit;
    for (unsigned int i = 0; i < rows.size(); ++i) {
        FieldRow const& row = rows[i];
        if (!isRowVisible(row)) {
            carried = row.label;
            hideRow(row);
            continue;
        }
        if (visIdx == first)
            firstRow = i;
        int next = visIdx + 1;
        if (row.isWide()) {
            bool last = i + 1 == rows.size();
            // Measured unbounded first (the last row also in height, others at height 0), then
            // again within the available width and the room left above bottomY.
            Point p = row.third->computeSize(MaximumWindowSize, last ? MaximumWindowSize : 0);
            Point s = row.third->computeSize(minInt(p.x, availW), minInt(p.y, bottomY - y));
            int rowH = minInt(s.y, MaximumWindowSize);
            int width = minInt(s.x, availW);
            // Such a row shares its index with the following row, so it shows only when first is
            // below that index, together with the row before it.
            if (s.y < MinStep)
                next = visIdx;
            heights[i] = rowH;
            if (y + rowH > bottomY && lastFit == NoLimit)
                lastFit = next - 1;
            if (first < next && (lastFit == NoLimit || next <= lastFit)) {
                row.third->place(Rect(Point(labelX, y), Point(width, rowH)));
                y += rowH + gap;
            } else {
                hideRow(row);
            }
        } else {
            // The carried label is null when the row before was visible, so a sameLabel row then
            // shows no label.
            PaneChild* label = row.sameLabel ? carried : row.label;
            Point ls = label ? label->computeSize(0, 0) : Point(0, 0);
            int fh = row.field ? row.field->computeSize(0, 0).y : 0;
            Point t = row.third ? row.third->computeSize(trailingWidth, 0) : Point(0, 0);
            int rowH = maxInt(maxInt(ls.y, t.y), fh);
            heights[i] = rowH;
            // fit becomes this row's index when it is the first to overflow; with next > fit this
            // row and every later one are hidden.
            int fit = y + rowH > bottomY && lastFit == NoLimit ? visIdx : lastFit;
            if (visIdx < first || (fit != NoLimit && next > fit)) {
                hideRow(row);
            } else {
                // Each part sits so its own baseline lands at y + base; the label is right-aligned
                // against the label column.
                int base = rowBaseline(row, label, rowH);
                if (label)
                    label->place(
                        Rect(Point(labelRight - ls.x, y + base - label->getBaseline(ls.y)), ls));
                if (row.field) {
                    // The field leaves room for the trailing child and a gap, is clipped to that
                    // width, and the trailing child follows half a gap after the field's actual
                    // width.
                    int fw = row.third ? fieldW - (t.x + gap) : fieldW;
                    Point s = row.field->computeSize(fw, fh);
                    Point size(minInt(s.x, fw), minInt(s.y, MaximumWindowSize));
                    row.field->place(
                        Rect(Point(fieldX, y + base - row.field->getBaseline(fh)), size));
                    if (row.third)
                        row.third->place(Rect(Point(fieldX + size.x + gap / 2,
                                                    y + base - row.third->getBaseline(t.y)),
                                              t));
                }
                y += gap + rowH;
            }
            lastFit = fit;
        }
        carried = nullptr;
        visIdx = next;
    }

    // Scrolled too far down: move back up to fill the room at the bottom.
    int firstNow = first;
    // Rows above the first are brought back while they fit below y. Example: 50 pixels left, gap
    // 4, two rows of 20 above: 20 fits, then 20 into 26, so firstNow drops by 2.
    if (!keepPosition && first > 0) {
        for (unsigned int i = firstRow; i-- > 0 && firstNow > 0;) {
            if (heights[i] == 0)
                continue;
            if (y + heights[i] > bottomY)
                break;
            --firstNow;
            y += heights[i] + gap;
        }
    }
    // Without a bar first is 0, so the loop did nothing and this answers true.
    if (!bar)
        return first == firstNow;
    bar->setPosition(firstNow);
    // Example: 10 visible rows, first 2, lastFit 6: 4 rows shown.
    int shown = (lastFit == NoLimit ? visIdx : minInt(visIdx, lastFit)) - first;
    // Everything shows from row 0: the bar is reset and hidden, and false asks for a second pass,
    // since the rows now get the bar's width.
    if (shown == visIdx) {
        if (!bar->isVisible())
            return first == firstNow;
        bar->setPosition(0);
        bar->show(false);
        return false;
    }
    // Showing a hidden bar narrows the rows, so this also answers false for a second pass.
    bar->setRange(0, visIdx - 1, shown);
    if (bar->isVisible())
        return first == firstNow;
    bar->show(true);
    return false;
}

// Types 0 and 1 step one row back or forward, 2 and 3 five rows, 4 and 5 go to value, 6 to 0, 7 to
// maximum; others move nothing. Worked in long long so value - position cannot overflow, then
// clamped, 0 winning for a negative maximum. Example: position 3, type 2: -2 becomes 0.
int FieldLayout::scrollTarget(int type, int value, int position, int maximum) {
    long long delta;
    switch (type) {
    case 0:
        delta = -1;
        break;
    case 1:
        delta = 1;
        break;
    case 2:
        delta = -5;
        break;
    case 3:
        delta = 5;
        break;
    case 4:
    case 5:
        delta = static_cast<long long>(value) - position;
        break;
    case 6:
        delta = -static_cast<long long>(position);
        break;
    case 7:
        delta = static_cast<long long>(maximum) - position;
        break;
    default:
        delta = 0;
        break;
    }
    long long target = position + delta;
    if (target > maximum)
        target = maximum;
    if (target < 0)
        target = 0;
    return static_cast<int>(target);
}

// Above the view the row becomes the first; inside it the position stays; below it the row becomes
// the last shown. Example: position 4, 5 rows shown, k 10: answers 6.
int FieldLayout::positionToShow(int k, int position, int shownRows) {
    if (k < position)
        return k;
    if (k < position + shownRows)
        return position;
    return k + 1 - shownRows;
}
