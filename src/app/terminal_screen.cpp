// The terminal's screen buffer: line insertion and removal relative to the
// visible screen, and scrolling into and out of the history.
#include "app/terminal_screen.h"

void TerminalScreen::removeLine(int r) {
    if (r >= 0 && r < visibleCount())
        m_lines.erase(at(r));
}

void TerminalScreen::insertLine(int r) {
    if (r >= 0 && r <= visibleCount())
        m_lines.insert(at(r), TerminalLine());
}

void TerminalScreen::setVisibleCount(int n) {
    if (n < 0)
        n = 0;
    m_lines.resize(static_cast<unsigned int>(m_first + n));
}

void TerminalScreen::clear() {
    m_lines.clear();
    m_first = 0;
}

int TerminalScreen::scroll(int n, int rows) {
    if (n > 0) {
        int moved = n < visibleCount() ? n : visibleCount();
        // Room left in the history; never negative, even on a screen taller
        // than the limit.
        int room = m_limit != 0 ? m_limit - rows - m_first : 0;
        if (room < 0)
            room = 0;
        int kept = moved < room ? moved : room;
        m_first += kept;
        int dropped = moved - kept;
        if (dropped > visibleCount())
            dropped = visibleCount();
        if (dropped > 0)
            m_lines.erase(m_lines.begin(), m_lines.begin() + dropped);
        return 0;
    }
    int back = n > -m_first ? n : -m_first;
    m_first += back;
    if (m_limit != 0)
        return -back;
    // No history (the alternate screen, whose programs redraw on a resize):
    // the new rows come in at the top.
    int added = back - n;
    if (added > 0)
        m_lines.insert(m_lines.begin() + m_first, static_cast<unsigned int>(added), TerminalLine());
    return -n;
}
