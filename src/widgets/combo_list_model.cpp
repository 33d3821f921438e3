// The drop-down list's rows and placement (see combo_list_model.h).
#include "widgets/combo_list_model.h"

// Only whole rows count. For example, a height of 100 with rows of 16 gives 6; a zero or negative
// height or row height gives 0.
void ComboListRows::setVisibleFromHeight(int clientHeight, int rowHeight) {
    m_visible = rowHeight > 0 && clientHeight > 0 ? clientHeight / rowHeight : 0;
}

// For example, with 30 rows, 6 visible, first 20 and n 10, lastFirst is 24 and 30 is clamped to
// it, so 4 is returned. The sum is done in long long so a large n cannot overflow.
int ComboListRows::clampScroll(int n) const {
    int lastFirst = m_rows - m_visible;
    if (lastFirst < 0)
        lastFirst = 0;
    long long target = static_cast<long long>(m_first) + n;
    if (target > lastFirst)
        target = lastFirst;
    if (target < 0)
        target = 0;
    return static_cast<int>(target - m_first);
}

// For example, deltas of 60 and then 60 return 0 and then -1, with no remainder left. Division
// truncates toward zero, so a partial notch in either direction is kept.
int ComboListRows::wheel(int delta) {
    m_wheelRest += delta;
    int notches = m_wheelRest / WheelStep;
    m_wheelRest -= notches * WheelStep;
    return -notches;
}

int ComboListRows::rowAt(int y, int rowHeight) const {
    if (m_rows <= 0 || rowHeight <= 0)
        return 0;
    // Rounds down also for negative y: a y of -1 gives offset -1, not 0.
    int offset = y >= 0 ? y / rowHeight : -((-y + rowHeight - 1) / rowHeight);
    long long row = static_cast<long long>(m_first) + offset;
    if (row < 0)
        row = 0;
    if (row > m_rows - 1)
        row = m_rows - 1;
    return static_cast<int>(row);
}

// A row above the first shown row becomes the first; one below the page becomes the last shown;
// otherwise the first row stays.
int ComboListRows::firstToShow(int row) const {
    if (row < m_first)
        return row;
    if (row >= m_first + m_visible)
        return row + 1 - m_visible;
    return m_first;
}

int comboListHeight(int rows, int rowHeight, int e, int offered) {
    int counted = rows < 1 ? 1 : rows > ComboListRows::MaxRows ? ComboListRows::MaxRows : rows;
    int wanted = counted * rowHeight + 2 * (e + 1);
    return offered < wanted ? offered : wanted;
}

int comboListRoom(Point const& below, Point const& above, Rect const& workArea) {
    int roomBelow = workArea.bottom - below.y;
    int roomAbove = above.y - workArea.top;
    return roomBelow > roomAbove ? roomBelow : roomAbove;
}

Point comboListOrigin(Point const& below, Point const& above, int listHeight,
                      Rect const& workArea) {
    // The list opens above only when, placed below, it would pass the work area's bottom.
    if (below.y + listHeight > workArea.bottom)
        return Point(above.x, above.y - listHeight);
    return below;
}
