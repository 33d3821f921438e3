// One screen buffer of the terminal: a vector of lines whose tail is the
// visible screen and whose head is the scroll-back history. Lines exist only
// once something was written to them, so a visible row may have no line.
#pragma once

#include "app/terminal_cell.h"

class TerminalScreen {
public:
    // limit: the most lines kept, history and screen together; 0 keeps no history.
    explicit TerminalScreen(int limit) : m_first(0), m_limit(limit) {}

    // The absolute index of visible row 0; the lines before it are history.
    int first() const { return m_first; }
    int limit() const { return m_limit; }
    int lineCount() const { return static_cast<int>(m_lines.size()); }
    TerminalLine const& line(int index) const { return m_lines[static_cast<unsigned int>(index)]; }
    TerminalLine& line(int index) { return m_lines[static_cast<unsigned int>(index)]; }

    // Lines from first on.
    int visibleCount() const { return lineCount() - m_first; }
    // Visible row r, which must exist.
    TerminalLine& visibleLine(int r) { return line(m_first + r); }

    // Erases visible line r; the lines below move up. Nothing when r has no line.
    void removeLine(int r);
    // Inserts an empty line before visible line r (r may equal the count: an
    // append). Nothing when r lies beyond that.
    void insertLine(int r);
    // Cuts or extends (with empty lines) the vector to first + n lines.
    void setVisibleCount(int n);
    // No history and no lines.
    void clear();
    // n > 0: n lines leave the top (into the history while the limit allows,
    // else the oldest lines go); n <= 0: up to -n lines come back from the
    // history, and where it runs out a screen with history only grows at the
    // bottom (no line is needed there), so a fresh screen keeps its text at
    // the top; one without history grows with empty lines at the top.
    // Returns the rows the visible lines moved down.
    int scroll(int n, int rows);

private:
    TerminalLine* at(int r) { return m_lines.begin() + m_first + r; }

    vector<TerminalLine> m_lines;
    int m_first;
    int m_limit;
};
