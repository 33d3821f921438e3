// The text that the terminal's copy commands put on the clipboard: the cells
// of a range of lines, with a line break where a line's end lies inside the
// range. The text is built twice: as 8-bit plain text, where a character
// above 0xFF (a line-drawing glyph) becomes an ASCII look-alike so that the
// text never carries a NUL or a stray control byte, and as UTF-16 text with
// the real characters.
#pragma once

#include "base/string.h"
#include "base/vector.h"

class TerminalEmulator;

// A cell of the terminal's current screen: a column and an absolute line
// index (0 is the oldest history line). Ordered by line, then column.
struct TerminalCellPos {
    TerminalCellPos() : column(0), line(0) {}
    TerminalCellPos(int c, int l) : column(c), line(l) {}
    bool operator==(TerminalCellPos const& o) const { return column == o.column && line == o.line; }
    bool operator!=(TerminalCellPos const& o) const { return !(*this == o); }
    bool operator<(TerminalCellPos const& o) const {
        return line != o.line ? line < o.line : column < o.column;
    }

    int column;
    int line;
};

struct TerminalCopyText {
    // 8-bit text without a terminating NUL.
    string plain;
    // The same cells as UTF-16 code units, without a terminating NUL.
    vector<unsigned short> unicode;
};

// The text from cell `from` to cell `to`. Lines that do not exist read as
// empty; negative columns count as 0. Each line gives its cells from the
// first column (from's column on from's line, else 0) to the last (to's
// column on to's line, limited to the line's length, else the line's end),
// followed by "\r\n" when the line's end lies in the range.
TerminalCopyText buildTerminalCopyText(TerminalEmulator const& emulator, TerminalCellPos from,
                                       TerminalCellPos to);

// The plain-text byte of a character: itself up to 0xFF, "-", "|" or "+" for
// the line-drawing glyphs that look so, "?" for other characters above 0xFF
// and for control characters.
char terminalPlainChar(unsigned short character);
