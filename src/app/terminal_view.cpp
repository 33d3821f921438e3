// The terminal widget's view over the history and its selection (see
// terminal_view.h).
#include "app/terminal_view.h"

#include "app/terminal_emulator.h"
#include "uik/invariant.h"

namespace {

// The wheel delta of one notch; m_wheel keeps its remainders in these units.
int const WHEEL_NOTCH = 120;
// A wheel delta travels in 16 bits.
int const WHEEL_DELTA_LIMIT = 32767;

int clampTo(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
}

} // namespace

TerminalView::TerminalView(TerminalEmulator& emulator, TerminalViewSurface& surface)
    : m_emulator(emulator), m_surface(surface), m_hold(false), m_wheel(0), m_selecting(false) {}

int TerminalView::topLine() {
    int position = m_surface.getScrollPosition();
    return position < 0 ? 0 : position;
}

void TerminalView::updateScrollBar() {
    int first = m_emulator.getFirst();
    int rows = m_emulator.getRows();
    // The maximum is the last visible line's absolute index, so the last page of rows starts at
    // first: first 100 and 25 rows give 0..124 with a page of 25. Without history, or with no
    // rows, the range is emptied.
    if (first > 0 && rows > 0)
        m_surface.setScrollRange(0, first + rows - 1, rows);
    else
        m_surface.setScrollRange(0, 0, 0);
}

void TerminalView::bringToBottom() {
    int first = m_emulator.getFirst();
    // Without history the only position is 0, so there is nothing to move.
    if (first <= 0)
        return;
    // The jump may be any distance, so everything is repainted.
    m_surface.invalidateAll();
    m_surface.setScrollPosition(first);
}

void TerminalView::onScreenChanged() {
    updateScrollBar();
    // While held, new output leaves the view where the user put it; the range still follows the
    // history.
    if (!m_hold)
        bringToBottom();
}

void TerminalView::scrollBy(int lines) {
    int position = m_surface.getScrollPosition();
    // Limits the move so the position stays within 0..first: at position 10 with first 40,
    // scrollBy(-25) moves by -10 and scrollBy(50) by 30.
    int d = clampTo(lines, -position, m_emulator.getFirst() - position);
    if (d == 0)
        return;
    m_surface.setScrollPosition(position + d);
    int rows = m_emulator.getRows();
    // Short moves shift the pixels already drawn and repaint only the uncovered strip; half a page
    // or more repaints everything. With 24 rows, moves of up to 11 lines are shifted.
    if ((d < 0 ? -d : d) < rows / 2)
        m_surface.scrollPixels(d);
    else
        m_surface.invalidateAll();
    // Paints before returning, so each of several quick scroll events shows.
    m_surface.updateNow();
}

void TerminalView::onScrollEvent(int code, int position) {
    int rows = m_emulator.getRows();
    switch (code) {
    case ScrollLineUp:
        scrollBy(-1);
        break;
    case ScrollLineDown:
        scrollBy(1);
        break;
    case ScrollPageUp:
        scrollBy(-rows);
        break;
    case ScrollPageDown:
        scrollBy(rows);
        break;
    case ScrollDragTo:
        // Dragging the thumb holds the view until ScrollDragEnd, so output during the drag does
        // not pull it to the bottom.
        m_hold = true;
        scrollBy(position - m_surface.getScrollPosition());
        break;
    case ScrollTop:
        scrollBy(-m_surface.getScrollPosition());
        break;
    case ScrollBottom:
        scrollBy(m_emulator.getFirst() - m_surface.getScrollPosition());
        break;
    case ScrollDragEnd:
        m_hold = false;
        break;
    default:
        break;
    }
}

void TerminalView::onViewKey(TerminalViewKey key) {
    int rows = m_emulator.getRows();
    int position = m_surface.getScrollPosition();
    switch (key) {
    case ViewKeyPageUp:
        scrollBy(-rows);
        break;
    case ViewKeyPageDown:
        scrollBy(rows);
        break;
    case ViewKeyTop:
        scrollBy(-position);
        break;
    case ViewKeyBottom:
        scrollBy(m_emulator.getFirst() - position);
        break;
    case ViewKeyLineUp:
        scrollBy(-1);
        break;
    case ViewKeyLineDown:
        scrollBy(1);
        break;
    default:
        // Other keys return before the hold is set.
        return;
    }
    // A view key holds the view even at the bottom, until input to the host releases it.
    m_hold = true;
}

void TerminalView::onInputToHost() {
    m_hold = false;
    bringToBottom();
}

void TerminalView::onWheel(int delta, unsigned int linesPerNotch) {
    // More than a page a notch (the system's "one screen at a time" among
    // them) scrolls a page; the cap also keeps the sum below small numbers.
    int rows = m_emulator.getRows();
    // With 24 rows, a setting of 3 stays 3 and a setting of 100 becomes 24.
    int perNotch =
        linesPerNotch > static_cast<unsigned int>(rows) ? rows : static_cast<int>(linesPerNotch);
    // A screen of 0 rows does not scroll, and the wheel's remainder is left as it was.
    if (perNotch <= 0)
        return;
    // Fractions of a notch (a smooth wheel's small deltas) add up to lines.
    m_wheel += clampTo(delta, -WHEEL_DELTA_LIMIT, WHEEL_DELTA_LIMIT) * perNotch;
    // Division truncates toward zero, so the remainder keeps the delta's sign. With 3 lines a
    // notch, a delta of 30 adds 90 and gives no line; a second 30 gives 180, one line, and leaves
    // 60.
    int lines = m_wheel / WHEEL_NOTCH;
    m_wheel -= lines * WHEEL_NOTCH;
    if (lines != 0)
        scrollBy(-lines);
}

TerminalCellPos TerminalView::cellAt(Point const& pt, Point const& origin, int charWidth,
                                     int charHeight) {
    // Division truncates toward zero, so a point less than one cell left of or above the origin
    // still gives column or row 0. A zero cell size gives 0 instead of dividing.
    int column = charWidth > 0 ? (pt.x - origin.x) / charWidth : 0;
    int row = charHeight > 0 ? (pt.y - origin.y) / charHeight : 0;
    // The row is made absolute by adding the top line, so the selection stays on its text while
    // the view scrolls.
    return TerminalCellPos(column, row + topLine());
}

void TerminalView::pressAt(TerminalCellPos const& cell) {
    m_selecting = true;
    // A press collapses the selection to one point, with anchor and last alike. The old lines are
    // repainted only when the old selection spanned cells.
    if (m_selection.start != m_selection.end)
        invalidateBetween(m_anchor, m_last);
    m_selection.start = m_selection.end = m_anchor = m_last = cell;
}

void TerminalView::dragTo(TerminalCellPos const& cell) {
    if (!m_selecting || cell == m_last)
        return;
    // Only the lines between the previous and the new end change; the anchor side keeps its
    // highlight.
    invalidateBetween(m_last, cell);
    m_last = cell;
    // Ordering by the cell comparison keeps start before end in whichever direction the drag goes
    // from the anchor.
    if (m_anchor < cell) {
        m_selection.start = m_anchor;
        m_selection.end = cell;
    } else {
        m_selection.start = cell;
        m_selection.end = m_anchor;
    }
    if (m_selection.end < m_selection.start)
        toolkitAssert("app/terminal_view.cpp", __LINE__);
}

void TerminalView::invalidateBetween(TerminalCellPos const& a, TerminalCellPos const& b) {
    // Rows are repainted full width, so only the lines are ordered and the columns are ignored.
    if (a.line <= b.line)
        m_surface.invalidateLines(a.line, b.line);
    else
        m_surface.invalidateLines(b.line, a.line);
}
