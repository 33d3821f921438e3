// The terminal's character-cell model: two screens (main with history,
// alternate without), the cursor with its pending wrap, the scrolling region,
// the G0/G1 character sets and the operations that the escape-sequence parser
// drives. Changed cells are gathered into a dirty rectangle in cell units.
#pragma once

#include "app/terminal_cell.h"
#include "app/terminal_screen.h"
#include "base/geometry.h"

class TerminalModel {
public:
    TerminalModel();

    // --- what the widget reads ---
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    int column() const { return m_column; }
    int row() const { return m_row; }
    bool pendingWrap() const { return m_pendingWrap; }
    bool cursorKeyApplication() const { return m_cursorKeyApplication; }
    bool insertMode() const { return m_insertMode; }
    bool alternateScreen() const { return m_screen == &m_alternate; }
    int topMargin() const { return m_top; }
    int bottomMargin() const { return m_bottom; }
    CellAttributes attributes() const { return m_attributes; }
    TerminalScreen const& screen() const { return *m_screen; }
    // The line with that absolute index in the current screen, or the shared
    // empty line.
    TerminalLine const& line(int index) const;
    // The cell at (column, absolute line index), or null when it is not stored.
    TerminalCell* cell(int column, int index);

    // --- resizing (at least one row and one column) ---
    void setRows(int rows);
    void setColumns(int columns);

    // --- printing and cursor motion ---
    // One printable character; bytes from 0x80 upward arrive negative.
    void print(char c);
    // A run of printable bytes (none below 0x20), the same as print for each.
    void printRun(unsigned char const* bytes, unsigned int n);
    void backspace();
    void horizontalTab();
    void carriageReturn();
    void formFeed();
    void nextLine();
    void index();
    void reverseIndex();
    void cursorUp(int n);
    void cursorDown(int n);
    void cursorForward(int n);
    void cursorBackward(int n);
    // 0-based; out-of-range values are brought onto the screen.
    void cursorTo(int row, int column);

    // --- erasing and deleting ---
    void eraseInDisplay(int mode);
    void eraseInLine(int mode);
    void deleteCharacters(int n);

    // --- state changes ---
    void setShift(int shift) { m_shift = shift; }
    void designate(int set, bool graphics);
    CellAttributes& currentAttributes() { return m_attributes; }
    void setMargins(int top, int bottom);
    void setCursorKeyApplication(bool on) { m_cursorKeyApplication = on; }
    void setInsertMode(bool on) { m_insertMode = on; }
    void switchScreen(bool alternate);
    void saveCursor();
    void restoreCursor();
    void screenAlignment();
    void reset();

    // --- the bounds of one write ---
    // Empties the dirty rectangle and notes the cursor.
    void beginWrite();
    // Adds the old and new cursor cells when the cursor moved; returns the
    // dirty rectangle in cells (empty when nothing changed).
    Rect endWrite();
    // Whether the history or the screen as a whole changed since the last call.
    bool takeChanged();

private:
    struct SavedCursor {
        int column;
        int row;
        CellAttributes attributes;
        bool g0;
        bool g1;
    };

    unsigned short mapCharacter(unsigned char c) const;
    TerminalLine& makeCursorCell();
    void putCell(unsigned short character);
    void wrapIfPending();
    void addDirty(int left, int top, int right, int bottom);
    void addDirtyRows(int top, int bottom) { addDirty(0, top, m_columns, bottom + 1); }
    void addDirtyScreen() { addDirty(0, 0, m_columns, m_rows); }

    TerminalScreen* m_screen;
    TerminalScreen m_main;
    TerminalScreen m_alternate;
    TerminalLine m_emptyLine;
    int m_columns;
    int m_rows;
    int m_column;
    int m_row;
    CellAttributes m_attributes;
    bool m_g0;
    bool m_g1;
    SavedCursor m_saved;
    int m_top;
    int m_bottom;
    int m_shift;
    bool m_pendingWrap;
    bool m_cursorKeyApplication;
    bool m_insertMode;
    bool m_changed;

    Rect m_dirty;
    int m_writeColumn;
    int m_writeRow;
};
