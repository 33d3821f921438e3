// Selection and navigation rules of the table (see table_selection.h).
#include "widgets/table_selection.h"

// The row index is held by reference, so it must outlive this object. Rows are turned into keys
// through it, and only keys are stored, so a selection follows its rows when they are reordered.
TableSelection::TableSelection(TableRowIndex const& rows) : m_rows(rows) {}

bool TableSelection::isSelected(unsigned int row) const {
    // The bounds check comes first so that keyAt is never asked for a row past the end. Such a row
    // reads as unselected.
    return row < m_rows.size() && m_selected.contains(m_rows.keyAt(row));
}

bool TableSelection::isMarked(unsigned int row) const {
    return row < m_rows.size() && m_marked.contains(m_rows.keyAt(row));
}

namespace {

// Clears keys first, then keeps each key of the set that rowOfKey still places on a row
// (non-negative). Keys with no shown row stay in the set but are left out here.
void keysShownIn(TableRowIndex const& rows, tree<unsigned int> const& set,
                 vector<unsigned int>& keys) {
    keys.clear();
    for (unsigned int key : set)
        if (rows.rowOfKey(key) >= 0)
            keys.push_back(key);
}

} // namespace

void TableSelection::shownKeys(vector<unsigned int>& keys) const {
    keysShownIn(m_rows, m_selected, keys);
}

void TableSelection::shownMarks(vector<unsigned int>& keys) const {
    keysShownIn(m_rows, m_marked, keys);
}

void TableSelection::mark(unsigned int row) {
    if (row < m_rows.size())
        m_marked.insertUnique(m_rows.keyAt(row));
}

void TableSelection::select(unsigned int row) {
    if (row < m_rows.size())
        m_selected.insertUnique(m_rows.keyAt(row));
}

void TableSelection::toggle(unsigned int row) {
    if (row >= m_rows.size())
        return;
    unsigned int key = m_rows.keyAt(row);
    // An erase count of zero means the key was absent, so it is added. Otherwise the erase alone
    // turns it off.
    if (m_selected.erase(key) == 0)
        m_selected.insertUnique(key);
}

void TableSelection::clear() {
    m_selected.clear();
    m_marked.clear();
}

bool TableSelection::forgetKey(unsigned int key) {
    // Both counts are summed, so the result is true when either set held the key.
    unsigned int gone = m_selected.erase(key);
    gone += m_marked.erase(key);
    return gone != 0;
}

void TableSelection::selectAll() {
    if (single)
        return;
    for (unsigned int i = 0; i < m_rows.size(); ++i)
        m_selected.insertUnique(m_rows.keyAt(i));
}

// Both ends are inclusive, and rows are only added, so the existing selection is extended. Each
// row goes through select, which skips rows at or past the end.
void TableSelection::selectRange(int from, int to) {
    for (int i = from; i <= to; ++i)
        select((unsigned int)i);
}

void TableSelection::press(int row, bool shift, bool ctrl) {
    pressedComment = false;
    // Shift without an anchor is a plain press.
    if (shift && anchorRow < 0 && !ctrl)
        shift = false;
    // A plain press on an already selected row keeps the whole selection, so that release can
    // narrow it later. In single mode the anchor is reset here, so the Shift branch below never
    // runs, and Ctrl still toggles.
    if ((!shift && !ctrl) || single) {
        if (row < 0 || !isSelected((unsigned int)row))
            clear();
        anchorRow = -1;
    }
    if (row < 0)
        return;
    // The anchor row is already selected, so the range leaves it out. For example, with anchor 2,
    // a press on row 5 adds 3 to 5, and a press on row 0 adds 0 and 1.
    if (shift && anchorRow >= 0) {
        pressChanged = !single;
        if (row > anchorRow)
            selectRange(anchorRow + 1, row);
        else
            selectRange(row, anchorRow - 1);
    } else if (ctrl) {
        pressChanged = !single;
        toggle((unsigned int)row);
    } else {
        pressChanged = false;
        select((unsigned int)row);
    }
    // Every press on a row moves both the anchor and the cursor there, so the next Shift press
    // extends from this row.
    anchorRow = row;
    cursorRow = row;
}

void TableSelection::pressComment(unsigned int row, bool ctrl) {
    if (row >= m_rows.size())
        return;
    bool keep = ctrl && !single;
    // A plain press on a comment line that is already marked keeps the selection and marks, for
    // release to narrow.
    if (!keep && !isMarked(row))
        clear();
    pressChanged = keep;
    // With Ctrl, a successful erase removes the mark and nothing is added back.
    if (keep && m_marked.erase(m_rows.keyAt(row)) != 0) {
        // Ctrl took the mark away.
    } else {
        mark(row);
    }
    pressedComment = true;
    anchorRow = (int)row;
    cursorRow = (int)row;
}

bool TableSelection::release() {
    // A press that changed the selection, or a selection and mark set holding at most one item
    // together, stays as it is. For example, three selected rows and a plain press on one of them
    // leave only that row after release.
    if (pressChanged || m_selected.size() + m_marked.size() <= 1)
        return false;
    clear();
    if (anchorRow >= 0 && pressedComment)
        mark((unsigned int)anchorRow);
    else if (anchorRow >= 0)
        select((unsigned int)anchorRow);
    return true;
}

bool TableSelection::rightPress(int row, bool comment) {
    // A row or comment line already chosen leaves everything unchanged and returns false.
    if (row < 0 || (comment ? isMarked((unsigned int)row) : isSelected((unsigned int)row)))
        return false;
    clear();
    if (comment)
        mark((unsigned int)row);
    else
        select((unsigned int)row);
    return true;
}

void TableSelection::afterMove(bool shift, bool ctrl) {
    // With Shift and an anchor, the rows between the anchor and the cursor are added. For example,
    // anchor 4 and cursor 6 add rows 5 and 6. Ctrl outside single mode leaves the selection as it
    // is. Every other case narrows the selection to the cursor row.
    if (shift && !single) {
        if (anchorRow < 0) {
            clear();
            if (cursorRow >= 0)
                select((unsigned int)cursorRow);
        } else if (cursorRow > anchorRow) {
            selectRange(anchorRow + 1, cursorRow);
        } else {
            selectRange(cursorRow, anchorRow - 1);
        }
    } else if (!(ctrl && !single)) {
        clear();
        if (cursorRow >= 0)
            select((unsigned int)cursorRow);
    }
    // The anchor follows the cursor in every case.
    anchorRow = cursorRow;
}

void TableSelection::clampPositions() {
    int n = (int)m_rows.size();
    // With 3 rows, a cursor of 5 becomes -1 and an anchor of 7 becomes 2. With no rows, the anchor
    // becomes -1.
    if (cursorRow >= n)
        cursorRow = -1;
    if (anchorRow >= n)
        anchorRow = n - 1;
}

// A key is stored only for a position inside the current rows. The flags tell followRows which
// keys hold a value.
TableSelection::HeldRows TableSelection::holdRows() const {
    HeldRows held = {0, 0, false, false};
    int n = (int)m_rows.size();
    held.cursor = cursorRow >= 0 && cursorRow < n;
    if (held.cursor)
        held.cursorKey = m_rows.keyAt((unsigned int)cursorRow);
    held.anchor = anchorRow >= 0 && anchorRow < n;
    if (held.anchor)
        held.anchorKey = m_rows.keyAt((unsigned int)anchorRow);
    return held;
}

void TableSelection::followRows(HeldRows const& held) {
    int row = held.cursor ? m_rows.rowOfKey(held.cursorKey) : -1;
    // A key whose row is gone leaves that position's old row number unchanged.
    if (row >= 0)
        cursorRow = row;
    row = held.anchor ? m_rows.rowOfKey(held.anchorKey) : -1;
    if (row >= 0)
        anchorRow = row;
}

int navigationTarget(int key, TableRowIndex const& rows, int cursor, int scroll, int page,
                     int* pageScroll) {
    *pageScroll = -1;
    int n = (int)rows.size();
    if (n == 0)
        return -1;
    int top = rows.rowAt(scroll, nullptr);
    // A scroll offset that falls on no row reads as the top row 0.
    if (top < 0)
        top = 0;
    switch (key) {
    case KeyHome:
        return 0;
    case KeyEnd:
        return n - 1;
    case KeyUp: {
        // Without a cursor, Up and Down start from the top visible row, and the result is clamped
        // to the range 0 to n-1.
        int from = cursor >= 0 ? cursor : top;
        return from > 0 ? from - 1 : 0;
    }
    case KeyDown: {
        int from = cursor >= 0 ? cursor : top;
        return from + 1 < n ? from + 1 : n - 1;
    }
    case KeyPageUp: {
        // The first PageUp only jumps to the top visible row. Only from there does the view page
        // up, landing on the row one page higher. For example, with scroll 300 and page 200, that
        // is the row at offset 100.
        if (cursor != top)
            return top;
        *pageScroll = 2;
        int y = scroll - page > 0 ? scroll - page : 0;
        int row = rows.rowAt(y, nullptr);
        return row < 0 ? 0 : row;
    }
    case KeyPageDown: {
        // The row just below the page, less one: the last whole row.
        int below = scroll + page >= rows.totalHeight() ? n : rows.rowAt(scroll + page, nullptr);
        if (below < 0)
            below = n;
        // For example, with 20-pixel rows, scroll 0 and page 100, the row at offset 100 is 5, so
        // last is 4.
        int last = below - 1;
        if (last < 0)
            last = 0;
        if (last > n - 1)
            last = n - 1;
        if (cursor < last)
            return last;
        *pageScroll = 3;
        // Paging down lands on the row one page below the top of the last whole row, or on the
        // final row past the end.
        int ny = rows.topOf((unsigned int)last) + page;
        int row = ny >= rows.totalHeight() ? n - 1 : rows.rowAt(ny, nullptr);
        return row < 0 ? n - 1 : row;
    }
    default:
        // Other keys leave the cursor where it is.
        return cursor;
    }
}
