// The columns every table has before its owner adds any: "#" (the row's
// place in the source's own order), the icon and flag column, and "Comment";
// and the filter of the comment column. They read the first of the table's
// row sources through the pointer the table hands them.
#include "widgets/table_column.h"

#include "data/object_map.h"
#include "values/convertor.h"
#include "values/filter.h"
#include "uik/dc.h"
#include "uik/flag.h"
#include "uik/gdi.h"
#include "uik/tooltip.h"

namespace {

unsigned int const NO_POSITION = 0xFFFFFFFFu;
char const FLAG_TIP_SEPARATOR[] = ", ";

// Only the first row source is read. An empty list gives null, and the callers then treat the row
// as having no value.
IMapModel* mainSource(RowSources const* sources) {
    return sources->empty() ? nullptr : (*sources)[0].get();
}

IWindow* tooltipIfWider(IDC* dc, string const& text, Rect const& cell) {
    // A tooltip appears only when the text is strictly wider than the cell. Empty text, or text
    // that fits exactly, gets none.
    if (text.empty() || dc->getTextSize(text).x <= cell.right - cell.left)
        return nullptr;
    return createTooltip(text);
}

string commentOf(RowSources const* sources, IObject* row) {
    IMapModel* source = mainSource(sources);
    // A missing source or row gives an empty comment instead of a call.
    return source && row ? source->getFieldText(row) : string();
}

// The parts every built-in column shares: no notifier, no groups, the
// default font.
class BuiltinColumn : public IColumn {
public:
    // The pointer to the table's source list is stored, not copied, so each call reads the list as
    // it is at that moment.
    explicit BuiltinColumn(RowSources const* sources) : m_sources(sources) {}

    Notifier* getNotifier(IObject*) override { return nullptr; }
    unsigned int getCategory(IObject*) override { return NO_ROW_CATEGORY; }
    string getCategoryName(IObject*) override { return string(); }
    IFont* getFont(IObject*) override { return getDefaultGUIFont(); }

protected:
    RowSources const* m_sources;
};

class PositionColumn : public BuiltinColumn {
public:
    explicit PositionColumn(RowSources const* sources) : BuiltinColumn(sources) {}

    int paint(IDC* dc, IObject* row, Rect const& cell, Color background, string const& highlight,
              bool) override {
        // Passing false right-aligns the number in its cell.
        return drawCellText(dc, toString(row), cell, background, highlight, false);
    }
    IWindow* getTooltip(IBase*, IDC* dc, IObject* row, Point const&, Rect const& cell) override {
        return tooltipIfWider(dc, toString(row), cell);
    }
    bool isTailField() override { return true; }
    bool hasValue(IObject* row) override { return positionOf(row) != NO_POSITION; }
    string toString(IObject* row) override {
        unsigned int position = positionOf(row);
        // The source's index is shown in base 10 as it stands, so index 0 shows as "0". A row with
        // no position shows nothing.
        return position == NO_POSITION ? string() : number2string(position, 10);
    }
    // NO_POSITION is the largest unsigned value, so in ascending order rows without a position
    // sort after every row that has one.
    bool less(IObject* a, IObject* b) override { return positionOf(a) < positionOf(b); }

private:
    unsigned int positionOf(IObject* row) const {
        IMapModel* source = mainSource(m_sources);
        return source && row ? source->getIndex(row) : NO_POSITION;
    }
};

class FlagsColumn : public BuiltinColumn {
public:
    explicit FlagsColumn(RowSources const* sources) : BuiltinColumn(sources) {}

    int paint(IDC* dc, IObject* row, Rect const& cell, Color, string const&, bool) override {
        IMapModel* source = mainSource(m_sources);
        if (!source || !row)
            return 0;
        RowLook look;
        // The row's look supplies both the flags and the colour they are drawn in.
        source->getRowLook(row, look);
        dc->setTextColor(look.color);
        int x = cell.left;
        // Each flag draws at the current x and returns its width. Drawing stops once x reaches the
        // cell's right edge. Example: two 16-pixel flags from left 100 end at x = 132, and the
        // method returns 32.
        for (unsigned int i = 0; i < look.flags.size() && x < cell.right; ++i)
            x += look.flags[i]->draw(dc, Rect(x, cell.top, cell.right, cell.bottom));
        return x - cell.left;
    }
    IWindow* getTooltip(IBase*, IDC*, IObject* row, Point const&, Rect const&) override {
        IMapModel* source = mainSource(m_sources);
        if (!source || !row)
            return nullptr;
        RowLook look;
        source->getRowLook(row, look);
        string tip;
        // Descriptions are joined in flag order and empty ones are skipped. Example: "A", "", "B"
        // gives "A, B". If every description is empty there is no tooltip.
        for (unsigned int i = 0; i < look.flags.size(); ++i) {
            string description = look.flags[i]->getDescription();
            if (description.empty())
                continue;
            if (!tip.empty())
                tip.append(FLAG_TIP_SEPARATOR);
            tip.append(description);
        }
        return tip.empty() ? nullptr : createTooltip(tip);
    }
    bool isTailField() override { return true; }
    // The column always counts as filled and shows no text, and no row sorts before another.
    bool hasValue(IObject*) override { return true; }
    string toString(IObject*) override { return string(); }
    bool less(IObject*, IObject*) override { return false; }
};

class CommentColumn : public BuiltinColumn {
public:
    CommentColumn(RowSources const* sources, bool const* inlineComments)
        : BuiltinColumn(sources), m_inlineComments(inlineComments) {}

    int paint(IDC* dc, IObject* row, Rect const& cell, Color background, string const& highlight,
              bool) override {
        // Comments are drawn left-aligned, unlike the position column.
        return drawCellText(dc, toString(row), cell, background, highlight, true);
    }
    IWindow* getTooltip(IBase*, IDC* dc, IObject* row, Point const&, Rect const& cell) override {
        return tooltipIfWider(dc, toString(row), cell);
    }
    bool isTailField() override { return false; }
    // The flag is read through the pointer on each call, so changing it takes effect without
    // making the column again.
    bool hasValue(IObject* row) override { return *m_inlineComments && !toString(row).empty(); }
    string toString(IObject* row) override { return commentOf(m_sources, row); }
    // Orders rows by comparing the comment strings directly.
    bool less(IObject* a, IObject* b) override { return toString(a).compare(toString(b)) < 0; }

private:
    bool const* m_inlineComments;
};

class CommentFilter : public IRowFilter {
public:
    CommentFilter(RowSources const* sources, string const& text, bool negate)
        : m_sources(sources), m_text(text), m_negate(negate) {}

    bool matches(void const* record) override {
        IObject* row = static_cast<IObject*>(const_cast<void*>(record));
        // The filter's record is the row object itself, and the comment is read from the first
        // source the same way the column reads it.
        bool found = commentOf(m_sources, row).find(m_text, 0) != static_cast<unsigned int>(-1);
        // Matches when found differs from negate: "contains" keeps the rows that have the text,
        // and "contains not" keeps the rows that lack it.
        return found != m_negate;
    }

private:
    RowSources const* m_sources;
    string m_text;
    bool m_negate;
};

class CommentFilterFactory : public IFilterFactory {
public:
    explicit CommentFilterFactory(RowSources const* sources) : m_sources(sources) {}

    // Only the two containment operators are offered, and makeFilter returns null for any other
    // operator.
    void addOperators(vector<unsigned int>& operators) override {
        operators.push_back(FILTER_CONTAINS);
        operators.push_back(FILTER_CONTAINS_NOT);
    }
    IRowFilter* makeFilter(unsigned int op, string const& text) override {
        if (op != FILTER_CONTAINS && op != FILTER_CONTAINS_NOT)
            return nullptr;
        return new CommentFilter(m_sources, text, op == FILTER_CONTAINS_NOT);
    }

private:
    RowSources const* m_sources;
};

} // namespace

// Each call makes a new column reading the given source list.
IColumn* createPositionColumn(RowSources const* sources) {
    return new PositionColumn(sources);
}

IColumn* createFlagsColumn(RowSources const* sources) {
    return new FlagsColumn(sources);
}

IColumn* createCommentColumn(RowSources const* sources, bool const* inlineComments) {
    return new CommentColumn(sources, inlineComments);
}

IFilterFactory* createCommentFilterFactory(RowSources const* sources) {
    return new CommentFilterFactory(sources);
}
