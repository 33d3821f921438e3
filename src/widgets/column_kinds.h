// The column kinds the descriptor slots choose from: text columns (plain,
// optional, password, a pair of columns, a column with a suffix), wrappers
// that show an inner column only for some rows, and the bar and colour-bar
// columns. Every factory returns a new column with a count of 0 and takes a
// reference on the convertor and the columns it is given; members are copied.
#pragma once

#include "base/geometry.h"
#include "base/member.h"
#include "widgets/table_column.h"

class IConvertor;

// The convertor's text of the field; left-aligned when leftAligned.
IColumn* createTextColumn(member const& field, IConvertor* convertor, bool leftAligned);
// The same for a field that may have no value (the convertor's hasValue).
IColumn* createOptionalTextColumn(member const& field, IConvertor* convertor, bool leftAligned);
// "*****" while Hide Passwords is on; left-aligned.
IColumn* createPasswordColumn(member const& field, IConvertor* convertor);
// The two texts joined by the separator (either alone when the other is
// empty); left-aligned. With an empty separator it puts a negation flag's
// "!" before a value.
IColumn* createPairColumn(IColumn* first, IColumn* second, string const& separator);
// The inner text followed by the suffix, when the text is not empty.
IColumn* createSuffixColumn(IColumn* inner, string const& suffix);
// The inner column while a one-byte state field is 1, dimmed while it is 2,
// and nothing while it is 0.
IColumn* createConditionalColumn(member const& state, IColumn* inner);
// The inner column while a 32-bit field equals the value.
IColumn* createValueConditionalColumn(member const& field, unsigned int value, IColumn* inner);
// The inner column for the rows the predicate accepts.
IColumn* createPredicateColumn(bool (*predicate)(void* row), IColumn* inner);
// A signed 32-bit field as a right-aligned number (divided by the divisor
// when it is not 1) and a bar filled to (value + offset) / maximum. With a
// maximum of 0 only the text is drawn.
IColumn* createBarColumn(member const& field, unsigned int divisor, int offset, int maximum);
// An array of 32-bit values as thin bars, every second element from the last
// one leftwards, each as high as (element + offset) / maximum and coloured by
// the first threshold it is below (the last colour when none). The thresholds
// are kept by pointer: the caller keeps them alive as long as the column. A
// count of 0 gives one colour. With a maximum of 0 only the text is drawn.
IColumn* createColorBarColumn(member const& field, int offset, int maximum, int const* thresholds,
                              Color const* colors, unsigned int count);

// The base of the kinds that show one text: it paints the text with
// drawCellText in the row's font, offers the whole text as a tooltip when it
// is wider than the cell, and finds texts in it.
class ATextColumn : public IColumn {
public:
    explicit ATextColumn(bool leftAligned) : m_leftAligned(leftAligned) {}

    int paint(IDC* dc, IObject* row, Rect const& cell, Color background, string const& highlight,
              bool leftAligned) override;
    IWindow* getTooltip(IBase* owner, IDC* dc, IObject* row, Point const& at,
                        Rect const& cell) override;
    IFont* getFont(IObject* row) override;
    // Where the text occurs in the cell's text (bytes, case counts), or -1.
    virtual int find(IObject* row, string const& text);

protected:
    // toString(row) when it is wider than the cell in the row's font, else empty.
    string overflowText(IDC* dc, IObject* row, Rect const& cell);

    bool m_leftAligned;
};
