// The table's filter bar: the strip above the column header where the user
// writes filter conditions, one filter row per condition (a column, an
// operator and a value), and applies them with the bar's "Filter" button.
// Rows edited since the last apply make the bar pending: their editors turn
// blue and the button is enabled; input that gives no filter turns red. The
// bar collects the rows' filters for the table, and saves and loads each row
// as a settings record ("col", "op", "val").
#pragma once

#include "base/reference.h"
#include "base/vector.h"
#include "values/filter.h"
#include "uik/window.h"
#include "widgets/table_column.h"

class IMessage;

// One condition in force: its filter and the source its column reads.
struct FilterPair {
    Reference<IRowFilter> filter;
    unsigned int sourceIndex;
};

// The editors' text colours.
Color const FILTER_APPLIED_COLOR(0, 0, 0);
Color const FILTER_CHANGED_COLOR(0, 0, 255);
Color const FILTER_WRONG_COLOR(255, 0, 0);

// The id of the "Filter" button in the toolbar the table gives the bar.
int const FILTER_BUTTON = 0;
// The least a filter row's value editor shows, in average characters.
unsigned int const VALUE_MIN_CHARS = 12;

class IFilterRow;

class IFilterBar : public IWindow {
public:
    // Adds the toolbar (one button, id 0, "Filter") as a child, keeps it and
    // disables the button.
    virtual void setToolbar(IWindow* toolbar) = 0;
    virtual IWindow* getToolbar() = 0;
    // Told with an enumeration event when the restriction changes (the
    // rows' column choices listen here).
    virtual void addListener(EventListener* listener) = 0;
    virtual void removeListener(EventListener* listener) = 0;
    virtual void setRestrictedColumns(bool restricted) = 0;
    virtual bool isRestrictedColumns() = 0;
    virtual void markPending() = 0;
    virtual bool isPending() = 0;
    // Presses "Filter" when pending (and the button is visible and
    // enabled); answers whether it was pending.
    virtual bool applyIfPending() = 0;
    virtual IFilterRow* appendRow() = 0;
    virtual IFilterRow* insertRowAfter(IFilterRow* row) = 0;
    virtual void removeRow(IFilterRow* row) = 0;
    virtual void removeAllRows() = 0;
    virtual void focusFirstRow() = 0;
    virtual unsigned int rowCount() = 0;
    virtual IFilterRow* rowAt(unsigned int index) = 0;
    // Every row's filter, top to bottom; a row with wrong input keeps the
    // bar pending and the last such row gets the focus.
    virtual void collectFilters(vector<FilterPair>& out) = 0;
    // The width the bar takes with one row, shown or not: the table opens
    // at least that wide, so that a row shown later fits it.
    virtual int oneRowWidth() = 0;
};

class IFilterRow : public IWindow {
public:
    // Told with an enumeration event when the operator list changes.
    virtual void addListener(EventListener* listener) = 0;
    virtual void removeListener(EventListener* listener) = 0;
    virtual ColumnEntry* selectedColumn() = 0;
    virtual IFilterFactory* filterFactory() = 0;
    // 1: a filter was made; 0: none (no factory or an empty value); -1: the
    // input is wrong (the editor turns red).
    virtual int makeFilter(FilterPair& out) = 0;
    virtual void resetColors() = 0;
    virtual void focusValue() = 0;
    virtual bool hasValue() = 0;
    virtual void save(IMessage* record) = 0;
    virtual void load(IMessage* record) = 0;
    // The parts, for the owner's tests and layout: 0 the column choice, 1
    // the operator choice, 2 the value text edit, 3 the value choice, 4 the
    // buttons.
    virtual IWindow* part(unsigned int index) = 0;
    // The text colour last given to part 0 to 3.
    virtual Color partColor(unsigned int index) = 0;
    // The bar's measuring and layout of rows that line up.
    virtual Point operatorSize() = 0;
    // The value editor keeps at least VALUE_MIN_CHARS average characters,
    // also where the width given leaves less.
    virtual Point measure(int width, Point const& operatorMin, Point sizes[4]) = 0;
    virtual void layoutParts(Point const sizes[4]) = 0;
};

// The table calls applyFilters through this when "Filter" is pressed.
class IFilterBarOwner {
public:
    virtual void applyFilters() = 0;
    // The window laid out and repainted when rows come and go.
    virtual IWindow* ownerWindow() = 0;

protected:
    ~IFilterBarOwner() {}
};

// A new, hidden bar over the table's column list (read live).
IFilterBar* createFilterBar(IFilterBarOwner* owner, ColumnEntries const* columns);
