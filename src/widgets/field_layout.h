// The field pane's arithmetic apart from its window: a column of rows, each
// a label with its field (and optionally a small trailing child after the
// field), or one wide child spanning both columns. All labels share one
// label column, right-aligned against the fields; label, field and trailing
// child of a row share one baseline. Forms of more than 30 rows are measured
// over their first half; a scrollable form answers any height down to its
// first four rows and scrolls by whole rows (scroll steps: visible rows at
// least 5 pixels high) with its scroll bar.
#pragma once

#include "uik/pane_child.h"

// One row. A row whose label and field are both null is a wide row, its
// child in third. sameLabel marks an alternative to the row before it:
// when that row is hidden, its label shows in this row.
struct FieldRow {
    FieldRow() : label(nullptr), sameLabel(false), field(nullptr), third(nullptr) {}
    PaneChild* label;
    bool sameLabel;
    PaneChild* field;
    PaneChild* third;

    bool isWide() const { return !label && !sameLabel && !field; }
};

typedef vector<FieldRow> FieldRows;

// What the arithmetic asks of the pane's scroll bar.
class IFieldScrollBar {
public:
    virtual bool isVisible() = 0;
    virtual int getPosition() = 0;
    virtual int getMaximum() = 0;
    virtual Point computeSize(int width, int height) = 0;
    virtual void place(Rect const& bounds) = 0;
    virtual void setPosition(int position) = 0;
    virtual void setRange(int minimum, int maximum, int page) = 0;
    // Shows or hides the bar; while it shows, the pane's top window stops
    // growing with its content.
    virtual void show(bool shown) = 0;

protected:
    ~IFieldScrollBar() {}
};

class FieldLayout {
public:
    // Forms of more rows are measured over their first half.
    enum { MeasuredRowLimit = 30 };

    FieldLayout() : gap(0), columnWidth(0), trailingWidth(0), fill(true) {}

    // The scroll bar is null for a pane that does not scroll.
    Point computeSize(FieldRows const& rows, IFieldScrollBar* bar, int width, int height);
    int getBaseline(FieldRows const& rows, int height);
    // The left inset plus the widest label (or nested label column).
    unsigned int minimumColumnWidth(FieldRows const& rows);
    // One layout pass in the client rectangle; true when nothing moved the
    // scroll position (no second pass needed).
    bool layoutRows(FieldRows const& rows, IFieldScrollBar* bar, Rect const& client,
                    bool keepPosition);
    // The new first row for a scroll event (type, value) from a position;
    // the same position when the event moves nothing.
    static int scrollTarget(int type, int value, int position, int maximum);
    // The first row that brings visible row k into view while shownRows
    // rows show from position on.
    static int positionToShow(int k, int position, int shownRows);

    // Pixels between the label and field columns and between rows; half of
    // it between a field and its trailing child.
    int gap;
    Insets insets;
    // The label column width handed in from outside (IFieldTable).
    unsigned int columnWidth;
    // The widest minimum width of the trailing children, from computeSize.
    int trailingWidth;
    // computeSize answers at least the offered size.
    bool fill;

private:
    // The label window a row shows: its own, or for the marker the nearest
    // label window of an earlier row.
    PaneChild* shownLabel(FieldRows const& rows, unsigned int index) const;
    static bool isRowVisible(FieldRow const& row);
    static void hideRow(FieldRow const& row);
    static int rowBaseline(FieldRow const& row, PaneChild* label, int height);
    void propagateColumnWidth(FieldRows const& rows, unsigned int width);
};
