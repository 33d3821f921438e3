// What the filter bar and its rows share: the bar's concrete operations that
// a row calls (pending edits, adding and removing rows, relaying out) and
// the row's factory. Only the bar's and the row's source files include it.
#pragma once

#include "widgets/filter_bar.h"

class Notifier;

class FilterBarWindow : public IFilterBar {
public:
    // The restriction flag the rows' column lists read, and where they hear
    // of its changes.
    virtual bool const* restrictedFlag() = 0;
    virtual Notifier* columnNotifier() = 0;
    // The owner lays the bar and its rows out again.
    virtual void relayoutRows() = 0;
};

IFilterRow* createFilterRow(FilterBarWindow* bar, ColumnEntries const* columns);
// The preferred size of a row that is never shown, its operator choice as
// wide as the longest operator name: what a row needs whichever column it
// comes to show.
Point measureSpareRow(IFilterRow* spare);
