// The terminal's character-cell model: printing with pending wrap, index and
// reverse index within the scrolling region, erasing, deleting, the whole
// screen operations and resizing, each adding what it changes to the dirty
// rectangle.
#include "app/terminal_model.h"

namespace {

const int kMainScreenLimit = 1000;
// Sizes beyond these come from no real window; they only guard the cell
// vectors against absurd requests.
const int kMaxRows = 4096;
const int kMaxColumns = 4096;

// The special-graphics set for the characters 0x60 to 0x7F.
const unsigned short kGraphics[32] = {
    0x2666, 0x2592, 0x0048, 0x0046, 0x0043, 0x004C, 0x00B0, 0x00B1, 0x004E, 0x0056, 0x2518,
    0x2510, 0x250C, 0x2514, 0x253C, 0x00AF, 0x00AF, 0x2500, 0x005F, 0x005F, 0x251C, 0x2524,
    0x2534, 0x252C, 0x2502, 0x2264, 0x2265, 0x00B6, 0x2260, 0x00A3, 0x2219, 0x0020,
};

// Takes long long so that a position plus or minus any int count cannot overflow:
// cursorDown(INT_MAX) at row 5 sums to 2147483652 and clamps to m_rows - 1.
int clampInt(long long value, int low, int high) {
    if (value < low)
        return low;
    if (value > high)
        return high;
    return static_cast<int>(value);
}

} // namespace

// The scrolling region starts as the whole 24-row screen (rows 0 to 23); G1 starts as the graphics
// set and G0 as text.
TerminalModel::TerminalModel()
    : m_screen(&m_main), m_main(kMainScreenLimit), m_alternate(0), m_columns(80), m_rows(24),
      m_column(0), m_row(0), m_g0(false), m_g1(true), m_top(0), m_bottom(23), m_shift(0),
      m_pendingWrap(false), m_cursorKeyApplication(false), m_insertMode(false), m_changed(false),
      m_writeColumn(0), m_writeRow(0) {
    // A restore before any save therefore returns the cursor home with the initial sets.
    m_saved.column = 0;
    m_saved.row = 0;
    m_saved.g0 = false;
    m_saved.g1 = true;
}

TerminalLine const& TerminalModel::line(int index) const {
    if (index < 0 || index >= m_screen->lineCount())
        return m_emptyLine;
    return m_screen->line(index);
}

// Null also for a column past the line's stored length: such positions read as blank but have no
// cell.
TerminalCell* TerminalModel::cell(int column, int index) {
    if (index < 0 || index >= m_screen->lineCount() || column < 0)
        return nullptr;
    TerminalLine& l = m_screen->line(index);
    if (static_cast<unsigned int>(column) >= l.size())
        return nullptr;
    return &l[static_cast<unsigned int>(column)];
}

// --- dirty rectangle -------------------------------------------------------

// The union of the rectangles, without the cost of a call per printed cell.
void TerminalModel::addDirty(int left, int top, int right, int bottom) {
    // Empty or inverted rectangles add nothing; eraseInLine mode 1 at column 0 passes a zero-width
    // one.
    if (right <= left || bottom <= top)
        return;
    // An empty m_dirty is replaced rather than widened, so the union does not stretch toward the
    // empty rectangle's corner.
    if (m_dirty.isEmpty()) {
        m_dirty = Rect(left, top, right, bottom);
        return;
    }
    if (left < m_dirty.left)
        m_dirty.left = left;
    if (top < m_dirty.top)
        m_dirty.top = top;
    if (right > m_dirty.right)
        m_dirty.right = right;
    if (bottom > m_dirty.bottom)
        m_dirty.bottom = bottom;
}

void TerminalModel::beginWrite() {
    m_dirty = Rect();
    m_writeColumn = m_column;
    m_writeRow = m_row;
}

Rect TerminalModel::endWrite() {
    // Both cursor cells are repainted, so the old mark goes and the new one is drawn: a lone CR at
    // column 5 gives (0,row)-(6,row+1).
    if (m_column != m_writeColumn || m_row != m_writeRow) {
        addDirty(m_writeColumn, m_writeRow, m_writeColumn + 1, m_writeRow + 1);
        addDirty(m_column, m_row, m_column + 1, m_row + 1);
    }
    return m_dirty;
}

bool TerminalModel::takeChanged() {
    bool changed = m_changed;
    m_changed = false;
    return changed;
}

// --- printing --------------------------------------------------------------

unsigned short TerminalModel::mapCharacter(unsigned char c) const {
    // Bytes from 0x80 up print as spaces; m_shift picks G1 (zero picks G0), and a graphics set
    // maps 0x60 to 0x7F through the table from index 0, so 'q' (0x71) reads entry 17.
    if (c >= 0x80)
        return 0x20;
    bool graphics = m_shift ? m_g1 : m_g0;
    if (graphics && c > 0x5F)
        return kGraphics[c - 0x60];
    return c;
}

// Grows the visible lines down to the cursor row and that line out to the cursor column, so the
// returned line holds the cursor's cell.
TerminalLine& TerminalModel::makeCursorCell() {
    if (m_screen->visibleCount() <= m_row)
        m_screen->setVisibleCount(m_row + 1);
    TerminalLine& l = m_screen->visibleLine(m_row);
    if (l.size() <= static_cast<unsigned int>(m_column))
        l.resize(static_cast<unsigned int>(m_column) + 1);
    return l;
}

// The wrap deferred by filling the last column happens only when another character is printed; a
// CR right after a full line just returns to column 0 of that line.
void TerminalModel::wrapIfPending() {
    if (m_pendingWrap) {
        m_column = 0;
        index();
        m_pendingWrap = false;
    }
}

void TerminalModel::putCell(unsigned short character) {
    wrapIfPending();
    TerminalLine& l = makeCursorCell();
    TerminalCell c(character, m_attributes);
    if (!m_insertMode) {
        l[static_cast<unsigned int>(m_column)] = c;
        addDirty(m_column, m_row, m_column + 1, m_row + 1);
        ++m_column;
    } else {
        // Every cell from the cursor shifts right by one, so the dirty area runs to one past the
        // old length.
        addDirty(m_column, m_row, static_cast<int>(l.size()) + 1, m_row + 1);
        l.insert(l.begin() + m_column, c);
        ++m_column;
        // A cell pushed past the right edge is dropped.
        if (l.size() > static_cast<unsigned int>(m_columns))
            l.resize(static_cast<unsigned int>(m_columns));
    }
    // At 80 columns, printing at column 79 leaves the cursor on 79 with the wrap pending instead
    // of moving it to 80.
    if (m_column == m_columns) {
        m_pendingWrap = true;
        m_column = m_columns - 1;
    }
}

void TerminalModel::print(char c) {
    putCell(mapCharacter(static_cast<unsigned char>(c)));
}

void TerminalModel::printRun(unsigned char const* bytes, unsigned int n) {
    // Insert mode shifts the line for each character, so the run goes through putCell one byte at
    // a time.
    if (m_insertMode) {
        for (unsigned int i = 0; i < n; ++i)
            print(static_cast<char>(bytes[i]));
        return;
    }
    // Fills as much of the cursor line as the run and the row allow at once.
    while (n > 0) {
        wrapIfPending();
        TerminalLine& l = makeCursorCell();
        // At 80 columns with the cursor at 75 and 10 bytes, this pass writes 5 and sets the
        // pending wrap; the next pass wraps and writes the other 5.
        unsigned int room = static_cast<unsigned int>(m_columns - m_column);
        unsigned int count = n < room ? n : room;
        unsigned int start = static_cast<unsigned int>(m_column);
        if (l.size() < start + count)
            l.resize(start + count);
        TerminalCell* out = l.begin() + start;
        for (unsigned int i = 0; i < count; ++i) {
            out[i].character = mapCharacter(bytes[i]);
            out[i].attributes = m_attributes;
        }
        addDirty(m_column, m_row, m_column + static_cast<int>(count), m_row + 1);
        m_column += static_cast<int>(count);
        bytes += count;
        n -= count;
        if (m_column == m_columns) {
            m_pendingWrap = true;
            m_column = m_columns - 1;
        }
    }
}

// --- cursor motion ---------------------------------------------------------

void TerminalModel::backspace() {
    // Clears a pending wrap, so after a full line BS moves from the last column to the one before
    // it.
    if (m_column > 0)
        --m_column;
    m_pendingWrap = false;
}

void TerminalModel::horizontalTab() {
    // Next multiple of 8: column 5 goes to 8 and column 8 to 16; the last column is the limit, and
    // a tab never wraps.
    int next = (m_column + 8) & ~7;
    m_column = next < m_columns - 1 ? next : m_columns - 1;
    m_pendingWrap = false;
}

void TerminalModel::carriageReturn() {
    m_column = 0;
    m_pendingWrap = false;
}

void TerminalModel::formFeed() {
    m_column = 0;
    index();
    m_pendingWrap = false;
}

void TerminalModel::nextLine() {
    index();
    m_column = 0;
    m_pendingWrap = false;
}

// Away from the region's bottom the cursor only moves down, stopping at the last row; content
// scrolls only when the cursor is at the bottom.
void TerminalModel::index() {
    if (m_row != m_bottom) {
        if (m_row < m_rows - 1)
            ++m_row;
        return;
    }
    // A region starting at row 0 scrolls the screen; a lower region drops its own top line
    // instead, so the rows above it stay.
    if (m_top == 0) {
        addDirtyScreen();
        m_screen->scroll(1, m_rows);
    } else if (m_top < m_screen->visibleCount()) {
        addDirtyRows(m_top, m_bottom);
        m_screen->removeLine(m_top);
    }
    if (m_bottom <= m_screen->visibleCount())
        m_screen->insertLine(m_bottom);
    m_changed = true;
}

// The mirror of index: at the region's top the bottom line goes and a blank one enters at the top;
// elsewhere the cursor moves up, stopping at row 0.
void TerminalModel::reverseIndex() {
    if (m_row != m_top) {
        if (m_row > 0)
            --m_row;
        return;
    }
    addDirtyRows(m_top, m_bottom);
    if (m_bottom < m_screen->visibleCount())
        m_screen->removeLine(m_bottom);
    if (m_top <= m_screen->visibleCount())
        m_screen->insertLine(m_top);
}

void TerminalModel::cursorUp(int n) {
    m_row = clampInt(static_cast<long long>(m_row) - n, 0, m_rows - 1);
}

void TerminalModel::cursorDown(int n) {
    m_row = clampInt(static_cast<long long>(m_row) + n, 0, m_rows - 1);
}

void TerminalModel::cursorForward(int n) {
    m_column = clampInt(static_cast<long long>(m_column) + n, 0, m_columns - 1);
    m_pendingWrap = false;
}

void TerminalModel::cursorBackward(int n) {
    m_column = clampInt(static_cast<long long>(m_column) - n, 0, m_columns - 1);
    m_pendingWrap = false;
}

// Both are 0-based and clamped to the screen, not to the region.
void TerminalModel::cursorTo(int row, int column) {
    m_row = clampInt(row, 0, m_rows - 1);
    m_column = clampInt(column, 0, m_columns - 1);
    m_pendingWrap = false;
}

// --- erasing and deleting --------------------------------------------------

void TerminalModel::eraseInDisplay(int mode) {
    // The cursor line is first made to hold the cursor cell, so l and the indexes below exist.
    TerminalLine& l = makeCursorCell();
    unsigned int column = static_cast<unsigned int>(m_column);
    switch (mode) {
    case 0:
        // Mode 0 cuts the cursor line at the cursor and drops every visible line below it; what is
        // gone reads as blank.
        l.resize(column);
        m_screen->setVisibleCount(m_row + 1);
        addDirtyRows(m_row, m_rows - 1);
        break;
    case 1:
        // Mode 1 empties the rows above and blanks the cells before the cursor column.
        for (int r = 0; r < m_row; ++r)
            m_screen->visibleLine(r).clear();
        for (unsigned int c = 0; c < column; ++c)
            l[c] = TerminalCell();
        addDirtyRows(0, m_row);
        break;
    case 2:
        m_screen->setVisibleCount(0);
        addDirtyScreen();
        break;
    default:
        break;
    }
    m_pendingWrap = false;
}

void TerminalModel::eraseInLine(int mode) {
    TerminalLine& l = makeCursorCell();
    unsigned int column = static_cast<unsigned int>(m_column);
    switch (mode) {
    case 0:
        l.resize(column);
        // The cut tail may have reached the last column, so the dirty area runs to the full width.
        addDirty(m_column, m_row, m_columns, m_row + 1);
        break;
    case 1:
        for (unsigned int c = 0; c < column; ++c)
            l[c] = TerminalCell();
        addDirty(0, m_row, m_column, m_row + 1);
        break;
    case 2:
        l.clear();
        addDirtyRows(m_row, m_row);
        break;
    default:
        break;
    }
    m_pendingWrap = false;
}

void TerminalModel::deleteCharacters(int n) {
    m_pendingWrap = false;
    addDirty(m_column, m_row, m_columns, m_row + 1);
    if (m_row >= m_screen->visibleCount())
        return;
    TerminalLine& l = m_screen->visibleLine(m_row);
    // A cursor at or past the line's end has nothing to delete.
    long long available = static_cast<long long>(l.size()) - m_column;
    if (n <= 0 || available <= 0)
        return;
    // With 10 cells and the cursor at 4, n = 3 removes cells 4 to 6 and leaves 7; n = 10 is cut to
    // 6, six blanks are appended, then cells 4 to 9 go, leaving 4 old cells and 6 blanks.
    if (n >= available) {
        n = static_cast<int>(available);
        // The tail keeps the colours of the line's last cell.
        TerminalCell blank(0x20, l.back().attributes);
        l.insert(l.end(), static_cast<unsigned int>(n), blank);
    }
    l.erase(l.begin() + m_column, l.begin() + m_column + n);
}

// --- state changes ---------------------------------------------------------

void TerminalModel::designate(int set, bool graphics) {
    // Set 0 is G0; any other number designates G1.
    if (set == 0)
        m_g0 = graphics;
    else
        m_g1 = graphics;
}

void TerminalModel::setMargins(int top, int bottom) {
    m_top = clampInt(top, 0, m_rows - 1);
    m_bottom = clampInt(bottom, 0, m_rows - 1);
}

// Only the screen pointer changes; the cursor, margins and attributes are shared by both screens.
void TerminalModel::switchScreen(bool alternate) {
    m_screen = alternate ? &m_alternate : &m_main;
    addDirtyScreen();
    m_changed = true;
}

void TerminalModel::saveCursor() {
    m_saved.column = m_column;
    m_saved.row = m_row;
    m_saved.attributes = m_attributes;
    m_saved.g0 = m_g0;
    m_saved.g1 = m_g1;
}

void TerminalModel::restoreCursor() {
    // Clamped because the screen may have shrunk since the save: row 30 restored on 24 rows lands
    // on row 23.
    m_column = clampInt(m_saved.column, 0, m_columns - 1);
    m_row = clampInt(m_saved.row, 0, m_rows - 1);
    m_attributes = m_saved.attributes;
    m_g0 = m_saved.g0;
    m_g1 = m_saved.g1;
    m_pendingWrap = false;
}

void TerminalModel::screenAlignment() {
    addDirtyScreen();
    // Fills every row to full width with E in default attributes; the cursor stays where it was.
    m_screen->setVisibleCount(m_rows);
    TerminalCell e(static_cast<unsigned short>('E'), CellAttributes());
    for (int r = 0; r < m_rows; ++r)
        m_screen->visibleLine(r).assign(static_cast<unsigned int>(m_columns), e);
}

void TerminalModel::reset() {
    m_column = 0;
    m_row = 0;
    // A wrap left pending at the old position would push the first character
    // after the reset onto row 1.
    m_pendingWrap = false;
    m_attributes = CellAttributes();
    m_g0 = false;
    m_g1 = true;
    m_main.clear();
    m_alternate.clear();
    addDirtyScreen();
    m_changed = true;
}

// --- resizing --------------------------------------------------------------

void TerminalModel::setRows(int rows) {
    rows = clampInt(rows, 1, kMaxRows);
    if (rows == m_rows)
        return;
    // d > 0 shrinks: going from 24 rows to 20 gives d = 4, both screens get scroll(4, 20), and the
    // cursor moves up 4, from row 23 to row 19.
    int d = m_rows - rows;
    int mainDown = m_main.scroll(d, rows);
    int alternateDown = m_alternate.scroll(d, rows);
    // The scrolling region is reset to the whole new screen.
    m_top = 0;
    m_bottom = rows - 1;
    // A taller screen moves the cursor down only by the lines that came back
    // from the history: the first layout of a fresh terminal must not start
    // its output some rows down.
    int down = d > 0 ? -d : (alternateScreen() ? alternateDown : mainDown);
    m_row = clampInt(static_cast<long long>(m_row) + down, 0, rows - 1);
    m_rows = rows;
}

void TerminalModel::setColumns(int columns) {
    columns = clampInt(columns, 1, kMaxColumns);
    if (columns == m_columns)
        return;
    // Cuts the current screen's visible lines to the new width; widening pads nothing, since
    // positions past a line's end read as blank.
    for (int r = 0; r < m_screen->visibleCount(); ++r) {
        TerminalLine& l = m_screen->visibleLine(r);
        if (l.size() > static_cast<unsigned int>(columns))
            l.resize(static_cast<unsigned int>(columns));
    }
    m_columns = columns;
    if (m_column > columns - 1)
        m_column = columns - 1;
}
