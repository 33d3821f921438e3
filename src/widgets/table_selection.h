// The table's selection rules apart from its window: a selection and a
// marked set of row keys (so both survive reloads; a row's own comment line
// is marked apart from the row, so the two are chosen independently), the
// cursor and anchor
// rows, what plain, Ctrl and Shift presses do, the release that narrows a
// selection to the pressed row, the targets of the navigation keys and the
// selection update after the cursor moves.
#pragma once

#include "base/tree.h"
#include "widgets/table_rows.h"

class TableSelection {
public:
    explicit TableSelection(TableRowIndex const& rows);

    bool isSelected(unsigned int row) const;
    // Whether the row's comment line is marked.
    bool isMarked(unsigned int row) const;
    void select(unsigned int row);
    void toggle(unsigned int row);
    // Empties the selection and the marks.
    void clear();
    // Takes a vanished row's key out of the selection and the marks; true
    // when either held it.
    bool forgetKey(unsigned int key);
    void selectAll();
    // Every selected key, those a filter hides included: the selection keeps
    // them (and the status counts them) for when they show again.
    unsigned int count() const { return m_selected.size(); }
    tree<unsigned int> const& keys() const { return m_selected; }
    tree<unsigned int>& marked() { return m_marked; }
    // The selected rows and the marked comment lines the rows show now, in
    // ascending keys: what commands act on.
    void shownKeys(vector<unsigned int>& keys) const;
    void shownMarks(vector<unsigned int>& keys) const;

    // A left press on a row (-1: a heading or below the rows).
    void press(int row, bool shift, bool ctrl);
    // A left press on a row's comment line: plain, it alone is marked; with
    // Ctrl its mark is toggled and the rest kept.
    void pressComment(unsigned int row, bool ctrl);
    // The release of a press on rows: a press that did not change the
    // selection narrows a larger selection to the anchor. True when it did.
    bool release();
    // A right press: a row (or comment line) outside the selection becomes
    // the selection. True when the selection changed.
    bool rightPress(int row, bool comment = false);
    // After a key moved the cursor.
    void afterMove(bool shift, bool ctrl);
    // Positions after a reload: the cursor past the end goes, the anchor
    // comes down to the last row.
    void clampPositions();
    // The keys of the cursor's and the anchor's rows, so that both stay on
    // their rows while rows go in, out or move around them: the keys move
    // the cursor from the row the user sees it on.
    struct HeldRows {
        unsigned int cursorKey;
        unsigned int anchorKey;
        bool cursor;
        bool anchor;
    };
    HeldRows holdRows() const;
    // Each back on the row of its key, where that row is still shown.
    void followRows(HeldRows const& held);

    int cursorRow = -1;
    int anchorRow = -1;
    bool single = false;
    bool pressChanged = false;
    // The last press was on a comment line.
    bool pressedComment = false;

private:
    void selectRange(int from, int to);
    void mark(unsigned int row);

    TableRowIndex const& m_rows;
    tree<unsigned int> m_selected;
    tree<unsigned int> m_marked;
};

// Virtual-key codes of the navigation keys.
enum TableKey {
    KeyPageUp = 33,
    KeyPageDown = 34,
    KeyEnd = 35,
    KeyHome = 36,
    KeyUp = 38,
    KeyDown = 40,
};

// Where a navigation key puts the cursor, given the scroll position and page
// height; pageScroll becomes 2 or 3 when the view should also move one page
// up or down, else -1. -1 for an empty table.
int navigationTarget(int key, TableRowIndex const& rows, int cursor, int scroll, int page,
                     int* pageScroll);
