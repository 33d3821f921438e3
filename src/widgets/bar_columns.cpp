// Columns that draw a value as a bar: the bar column (a number and a bar
// filled to its share of a maximum) and the colour-bar column (a history of
// values as thin bars coloured by thresholds). Sums and products are taken
// in 64 bits so that values near the 32-bit limits neither wrap nor overflow.
#include "widgets/column_kinds.h"

#include "base/member.h"
#include "values/convertor.h"
#include "values/held_member.h"
#include "values/number_convertors.h"
#include "uik/dc.h"
#include "uik/gdi.h"
#include "uik/tooltip.h"

#include <stdint.h>

namespace {

// Also the single colour of a colour-bar column built without colours.
Color const BAR_COLOR(63, 187, 239);
// Cells this narrow or narrower get no bar.
int const MIN_BAR_CELL_WIDTH = 5;
// Between the number and the bar.
int const BAR_GAP = 5;
// In a left-aligned cell, the bar is at most this many pixels wide.
int const MAX_LEFT_ALIGNED_BAR = 100;
// The least fill of a value that is not 0.
unsigned int const MIN_FILL = 2;
int const COLOR_BAR_WIDTH = 3;
// Bars are 3 pixels wide and placed 4 apart, which leaves a 1-pixel gap between neighbours.
int const COLOR_BAR_STEP = 4;

class BarColumn : public IColumn {
public:
    BarColumn(member const& field, IConvertor* convertor, int offset, unsigned int maximum)
        : m_field(field), m_brush(createSolidBrush(BAR_COLOR)), m_convertor(convertor),
          m_offset(offset), m_maximum(maximum) {}

    int paint(IDC* dc, IObject* row, Rect const& cell, Color background, string const& highlight,
              bool leftAligned) override {
        // A cell of width 5 or less is left unpainted, and the column reports 0 pixels used.
        if (cell.right - cell.left <= MIN_BAR_CELL_WIDTH)
            return 0;
        int maximum = static_cast<int>(m_maximum);
        // The number's area is as wide as the maximum's text, so every row reserves the same width
        // and the bars start at one x.
        int sampleWidth = dc->getTextSize(m_convertor->toString(&maximum)).x;
        // The bar is inset by one pixel at the top and bottom of the cell.
        Rect bar(cell.left + sampleWidth + BAR_GAP, cell.top + 1, cell.right, cell.bottom - 1);
        if (leftAligned && bar.right - bar.left > MAX_LEFT_ALIGNED_BAR)
            bar.right = bar.left + MAX_LEFT_ALIGNED_BAR;
        Rect text(cell.left, cell.top, cell.left + sampleWidth, cell.bottom);
        drawCellText(dc, toString(row), text, background, highlight, false);
        unsigned int fill = fillWidth(row, bar.right - bar.left);
        if (fill)
            dc->fillRect(Rect(bar.left, bar.top, bar.left + static_cast<int>(fill), bar.bottom),
                         m_brush);
        return cell.right - cell.left;
    }
    IWindow* getTooltip(IBase*, IDC*, IObject* row, Point const&, Rect const&) override {
        return createTooltip(toString(row));
    }
    bool isTailField() override { return true; }
    bool hasValue(IObject*) override { return true; }
    string toString(IObject* row) override { return m_convertor->toString(fieldOf(row)); }
    bool less(IObject* a, IObject* b) override { return valueOf(a) < valueOf(b); }
    Notifier* getNotifier(IObject*) override { return nullptr; }
    unsigned int getCategory(IObject* row) override {
        // The product is taken in 64 bits so that a value near the 32-bit limit times 100 does not
        // wrap. Example: maximum 200 and capped value 15 give 7%, which falls in category 10. A
        // maximum of 0 gives 0%, which falls in category 5.
        uint64_t percent = m_maximum ? uint64_t(cappedValue(row)) * 100 / m_maximum : 0;
        if (percent <= 5)
            return 5;
        if (percent <= 10)
            return 10;
        if (percent <= 30)
            return 30;
        if (percent <= 50)
            return 50;
        return 100;
    }
    string getCategoryName(IObject* row) override {
        string name = number2string(getCategory(row), 10);
        name.append("%");
        return name;
    }
    IFont* getFont(IObject*) override { return getDefaultGUIFont(); }

private:
    void const* fieldOf(IObject* row) const { return m_field.in(static_cast<void const*>(row)); }
    int valueOf(IObject* row) const { return *static_cast<int const*>(fieldOf(row)); }
    // The value plus the offset, as unsigned, at most the maximum.
    unsigned int cappedValue(IObject* row) const {
        // The offset is added in unsigned arithmetic. For example, a value of 40 with an offset of
        // 10 gives 50, which is then held at most at the maximum.
        unsigned int v =
            static_cast<unsigned int>(valueOf(row)) + static_cast<unsigned int>(m_offset);
        return v > m_maximum ? m_maximum : v;
    }
    // No bar for a maximum of 0 or a bar with no room.
    unsigned int fillWidth(IObject* row, int barWidth) const {
        if (m_maximum == 0 || barWidth <= 0)
            return 0;
        unsigned int v = cappedValue(row);
        // Example: a bar 80 wide, a value of 50 and a maximum of 200 give a fill of 80*50/200 = 20
        // pixels. A value of 1 against a maximum of 1000 gives 0, which is then raised to MIN_FILL
        // so that a value other than 0 stays visible.
        unsigned int fill = static_cast<unsigned int>(uint64_t(barWidth) * v / m_maximum);
        if (v != 0 && fill < MIN_FILL)
            fill = MIN_FILL;
        return fill;
    }

    HeldMember m_field;
    Reference<IBrush> m_brush;
    Reference<IConvertor> m_convertor;
    int m_offset;
    unsigned int m_maximum;
};

class ColorBarColumn : public IColumn {
public:
    ColorBarColumn(member const& field, int offset, int maximum, int const* thresholds,
                   Color const* colors, unsigned int count)
        : m_field(field), m_offset(offset), m_maximum(maximum), m_thresholds(thresholds),
          m_count(count) {
        // With no colours, one default brush is made, so brushFor always has a last brush to fall
        // back on.
        if (count == 0)
            m_brushes.push_back(Reference<IBrush>(createSolidBrush(BAR_COLOR)));
        for (unsigned int i = 0; i < count; ++i)
            m_brushes.push_back(Reference<IBrush>(createSolidBrush(colors[i])));
    }

    int paint(IDC* dc, IObject* row, Rect const& cell, Color background, string const& highlight,
              bool) override {
        // A maximum of 0 or less draws only the latest value as text, which also keeps the
        // division by the maximum below from ever dividing by zero.
        if (m_maximum <= 0)
            return drawCellText(dc, toString(row), cell, background, highlight, false);
        vector<unsigned int> const& values = valuesOf(row);
        int x = cell.right - COLOR_BAR_WIDTH;
        int64_t room = cell.bottom - cell.top - 2;
        // Drawing goes from the newest value leftwards, taking every second value and stepping 4
        // pixels each time, and stops once x passes the cell's left edge.
        for (int64_t i = int64_t(values.size()) - 1; i >= 0 && x >= cell.left;
             i -= 2, x -= COLOR_BAR_STEP) {
            // Each stored value is read as a signed int and the offset is added in 64 bits.
            int64_t v = int64_t(static_cast<int>(values[size_t(i)])) + m_offset;
            int64_t h = v > m_maximum ? m_maximum : (v < 0 ? 0 : v);
            // The height is the value clamped to [0, maximum] scaled to the room. Example: a room
            // of 18 pixels, a maximum of 100 and a value of 50 give 9 pixels; any result below 1
            // is drawn 1 pixel high.
            int64_t height = h * room / m_maximum;
            if (height < 1)
                height = 1;
            int top = cell.bottom - static_cast<int>(height) - 1;
            // The colour is chosen by the unclamped value, so a value above the maximum can still
            // reach the last colour.
            dc->fillRect(Rect(x, top, x + COLOR_BAR_WIDTH, cell.bottom - 1), brushFor(v));
        }
        return cell.right - cell.left;
    }
    IWindow* getTooltip(IBase*, IDC*, IObject*, Point const&, Rect const&) override {
        return nullptr;
    }
    bool isTailField() override { return false; }
    bool hasValue(IObject* row) override { return !valuesOf(row).empty(); }
    string toString(IObject* row) override {
        vector<unsigned int> const& values = valuesOf(row);
        if (values.empty())
            return string();
        // The text is the newest value as a signed int, with no offset added.
        return integer2string(static_cast<int>(values[values.size() - 1]));
    }
    bool less(IObject* a, IObject* b) override {
        vector<unsigned int> const& x = valuesOf(a);
        vector<unsigned int> const& y = valuesOf(b);
        // Histories are compared element by element as unsigned values. When one history is a
        // prefix of the other, the shorter one sorts first.
        for (unsigned int i = 0; i < x.size() && i < y.size(); ++i) {
            if (x[i] != y[i])
                return x[i] < y[i];
        }
        return x.size() < y.size();
    }
    Notifier* getNotifier(IObject*) override { return nullptr; }
    unsigned int getCategory(IObject*) override { return NO_ROW_CATEGORY; }
    string getCategoryName(IObject*) override { return string(); }
    IFont* getFont(IObject*) override { return getDefaultGUIFont(); }

private:
    vector<unsigned int> const& valuesOf(IObject* row) const {
        return *static_cast<vector<unsigned int> const*>(m_field.in(static_cast<void const*>(row)));
    }
    IBrush* brushFor(int64_t v) const {
        // Returns the brush of the first threshold that exceeds v, or otherwise the last brush.
        // Example: thresholds {50, 80} give colour 0 for 30 and colour 1 for 60, and 90 falls back
        // to the last brush, which is colour 1.
        for (unsigned int i = 0; i < m_count; ++i) {
            if (v < m_thresholds[i])
                return m_brushes[i];
        }
        return m_brushes[m_brushes.size() - 1];
    }

    HeldMember m_field;
    vector<Reference<IBrush>> m_brushes;
    int m_offset;
    int m_maximum;
    // The thresholds are kept only by pointer, unlike the colours, which become brushes, so that
    // array must outlive the column.
    int const* m_thresholds;
    unsigned int m_count;
};

} // namespace

IColumn* createBarColumn(member const& field, unsigned int divisor, int offset, int maximum) {
    // These bounds are the full signed 32-bit range. The lowest is written as -2147483647 - 1
    // because 2147483648 does not fit in an int literal.
    int const lowest = -2147483647 - 1;
    int const highest = 2147483647;
    // A divisor of 1 shows plain integers; any other divisor shows fixed-point numbers with that
    // divisor.
    IConvertor* convertor = divisor == 1 ? integerConvertor(lowest, highest, 0, 0)
                                         : fixedPointConvertor(divisor, lowest, highest, false);
    return new BarColumn(field, convertor, offset, static_cast<unsigned int>(maximum));
}

IColumn* createColorBarColumn(member const& field, int offset, int maximum, int const* thresholds,
                              Color const* colors, unsigned int count) {
    return new ColorBarColumn(field, offset, maximum, thresholds, colors, count);
}
