// The drop-down list's arithmetic apart from its window: which rows show,
// how far a wheel turn or a scroll step moves them, the row under a point,
// the list's size, and where it opens (below the combo, or above it when
// the work area has no room below).
#pragma once

#include "base/geometry.h"

class ComboListRows {
public:
    // At most this many rows are measured into the list's height.
    enum { MaxRows = 20, WheelStep = 120 };

    ComboListRows() : m_rows(0), m_visible(0), m_first(0), m_wheelRest(0) {}

    void setRows(int rows) { m_rows = rows; }
    // Whole rows that fit the client height.
    void setVisibleFromHeight(int clientHeight, int rowHeight);
    void setFirst(int first) { m_first = first; }
    int rows() const { return m_rows; }
    int visible() const { return m_visible; }
    int first() const { return m_first; }
    bool needsScrollBar() const { return m_visible < m_rows; }

    // The n rows a scroll by n really moves, kept within 0 .. rows - visible.
    int clampScroll(int n) const;
    // Adds a wheel delta; answers the rows to scroll (negative: up), keeping
    // what is below one notch for later.
    int wheel(int delta);
    // The row under y (pixels from the client top), clamped to the rows.
    int rowAt(int y, int rowHeight) const;
    // The first row that brings row i into view.
    int firstToShow(int row) const;

private:
    int m_rows;
    int m_visible;
    int m_first;
    int m_wheelRest;
};

// The list's height for its rows: min(offered, rows x rowHeight + 2(e + 1))
// with the rows counted 1..20.
int comboListHeight(int rows, int rowHeight, int e, int offered);

// Where the list of the given size opens: below (at the combo's bottom-left
// p) when it fits the work area, else above the combo (ending at its top q).
Point comboListOrigin(Point const& below, Point const& above, int listHeight, Rect const& workArea);
// The height offered to the list: the room below or above, the larger.
int comboListRoom(Point const& below, Point const& above, Rect const& workArea);
