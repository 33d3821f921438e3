// ColumnEntry: the table's record of one column (see table_column.h).
#include "widgets/table_column.h"

#include "values/filter.h"
#include "uik/dpi.h"
#include "uik/notifier.h"

// The pixel width starts as the scaled default width, and the current width and visibility start
// at their defaults, so a reset can go back to them; the notifier is not yet asked for.
ColumnEntry::ColumnEntry(unsigned int sourceIndex, IColumn* column, string const& title, int width,
                         string const& unit, bool visible, IFilterFactory* filterFactory)
    : sourceIndex(sourceIndex), column(column), title(title), unit(unit), defaultWidth(width),
      width(width), widthPx(dpiScale(width)), defaultVisible(visible), visible(visible),
      notifierFetched(false), filterFactory(filterFactory) {}

ColumnEntry::~ColumnEntry() {}

// A column entry without a column has no value for any row.
bool ColumnEntry::hasValue(IObject* row) {
    return column && column->hasValue(row);
}

int ColumnEntry::paint(IDC* dc, IObject* row, Rect const& cell, Color background,
                       string const& highlight, bool leftAligned) {
    return column ? column->paint(dc, row, cell, background, highlight, leftAligned) : 0;
}

// Without a column no row sorts before another.
bool ColumnEntry::less(IObject* a, IObject* b) {
    return column && column->less(a, b);
}

// The column is asked only on the first call and only for that call's row; every later call
// returns that first answer, whatever row it is given, and without a column the notifier stays
// unset.
Notifier* ColumnEntry::fetchNotifier(IObject* row) {
    if (!notifierFetched) {
        notifierFetched = true;
        if (column)
            notifier = column->getNotifier(row);
    }
    return notifier;
}
