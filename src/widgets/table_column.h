// The table's columns: IColumn, the object that draws, describes, compares
// and groups one value of a row, and ColumnEntry, the table's record of one
// column (its header text, widths, visibility, change notifier and filter
// factory). A row is the object the row source keeps; columns find their
// values in it at their members' offsets from the object's start.
//
// The table's own built-in columns ("#", the flags column and "Comment"),
// the comment filter and the filter row's column list are made here too:
// they read the table's row sources and column list through pointers the
// table hands them, and never outlive the table.
#pragma once

#include "base/geometry.h"
#include "base/reference.h"
#include "base/string.h"
#include "base/vector.h"

class IDC;
class IEnum;
class IFilterFactory;
class IFont;
class IMapModel;
class IObject;
class IWindow;
class Notifier;

// The group key of a row that belongs to no group.
unsigned int const NO_ROW_CATEGORY = 0xFFFFFFFFu;

class IColumn : public virtual IBase {
public:
    // Draws the row's value into the cell over a background the caller has
    // already filled with that colour; the highlight is the table's find text
    // (lower case, empty when none). Non-zero when something was drawn.
    virtual int paint(IDC* dc, IObject* row, Rect const& cell, Color background,
                      string const& highlight, bool leftAligned) = 0;
    // A tooltip window (createTooltip) for the cell under the point, or null;
    // the owner is the table, the context serves for measuring.
    virtual IWindow* getTooltip(IBase* owner, IDC* dc, IObject* row, Point const& at,
                                Rect const& cell) = 0;
    // Every row has a value here (detail mode's trailing run of columns).
    virtual bool isTailField() = 0;
    // This row has a value here (detail mode gives it a line).
    virtual bool hasValue(IObject* row) = 0;
    // The cell's text: what Find and the filters search.
    virtual string toString(IObject* row) = 0;
    // Strict order of rows by this column.
    virtual bool less(IObject* a, IObject* b) = 0;
    // A number ordered exactly as less orders rows (see IConvertor's
    // orderKey), which the table keeps beside its rows; false when the
    // column has none, which is the default.
    virtual bool orderKey(IObject*, unsigned long long*) { return false; }
    // Fires when the column's texts change without the rows changing; null
    // when they never do. The caller takes its own reference.
    virtual Notifier* getNotifier(IObject* row) = 0;
    // The row's group under "Show Categories"; NO_ROW_CATEGORY for all rows
    // of kinds that do not group.
    virtual unsigned int getCategory(IObject* row) = 0;
    // The heading of the row's group (a heading passes the row below it).
    virtual string getCategoryName(IObject* row) = 0;
    // The cell's font (shared, not released by the caller).
    virtual IFont* getFont(IObject* row) = 0;
};

// The first entry index of the owner's columns (after "#", the flags,
// "_name" and "_value"); "Comment" is the last entry.
unsigned int const FIRST_OWNER_ENTRY = 4;

// The table's record of one column; counted, starts at 0.
class ColumnEntry : public IBase {
public:
    // defaultWidth = width = the width at 96 DPI, widthPx = dpiScale(width),
    // defaultVisible = visible.
    ColumnEntry(unsigned int sourceIndex, IColumn* column, string const& title, int width,
                string const& unit, bool visible, IFilterFactory* filterFactory);
    ~ColumnEntry() override;

    // False without a column object, else the column's answer.
    bool hasValue(IObject* row);
    // 0 without a column object, else the column's paint.
    int paint(IDC* dc, IObject* row, Rect const& cell, Color background, string const& highlight,
              bool leftAligned);
    // False without a column object, else the column's order.
    bool less(IObject* a, IObject* b);

    // Asks the column for its notifier the first time only (null for an
    // entry without a column); later calls give the kept answer.
    Notifier* fetchNotifier(IObject* row);

    // Which of the table's sources the column reads (the row is looked up
    // there by the main row's key).
    unsigned int sourceIndex;
    Reference<IColumn> column;
    string title;
    // Shown after the title in the header; the column's description.
    string unit;
    // Widths at 96 DPI: as made, and current (stored settings keep only the
    // widths that differ from the default).
    int defaultWidth;
    int width;
    // The current width in pixels.
    int widthPx;
    bool defaultVisible;
    bool visible;
    Reference<Notifier> notifier;
    bool notifierFetched;
    Reference<IFilterFactory> filterFactory;

private:
    ColumnEntry(ColumnEntry const&) = delete;
    ColumnEntry& operator=(ColumnEntry const&) = delete;
};

// The table's row sources: element 0 is the main source.
typedef vector<Reference<IMapModel>> RowSources;
typedef vector<Reference<ColumnEntry>> ColumnEntries;

// The built-in columns; each reads the first of the table's sources.
// "#": the row's place in the source's own order.
IColumn* createPositionColumn(RowSources const* sources);
// The icon and flag column: the flags of the row's look, left to right.
IColumn* createFlagsColumn(RowSources const* sources);
// "Comment": the row's comment; has a value only while *inlineComments.
IColumn* createCommentColumn(RowSources const* sources, bool const* inlineComments);

// "contains" and "contains not" on the comments of the first source.
IFilterFactory* createCommentFilterFactory(RowSources const* sources);

// The filter row's column choice: the indexes from 4 on of the entries that
// have a filter factory (only those with a device query while *queryOnly).
// The enumeration holds one reference on keep (may be null) until it goes;
// changes (may be null) is where its users hear that *queryOnly changed.
IEnum* createFilterColumnEnum(ColumnEntries const* columns, bool const* queryOnly, IBase* keep,
                              Notifier* changes = nullptr);

// A cell's text in the font and text colour already selected: right-aligned
// when it is narrower than the cell and leftAligned is clear, else from the
// left with an end ellipsis; the first occurrence of the highlight (lower
// case) in the lower-cased text is marked with the background at 75 %
// brightness. The cell's width for a right-aligned text, else the width used;
// 0 for an empty text.
int drawCellText(IDC* dc, string const& text, Rect const& cell, Color background,
                 string const& highlight, bool leftAligned);
