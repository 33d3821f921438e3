// The deck column.
#include "gen/deck_column.h"

#include "values/held_member.h"
#include "gen/ctype.h"
#include "uik/gdi.h"

namespace {

// Every per-row answer is first gated by shows(row). Rows outside the selector values get empty
// text, no value, null tooltip, NO_ROW_CATEGORY or the default font. isTailField and getNotifier
// pass straight through to the inner column.
class SelectedColumn : public DeckColumn {
public:
    SelectedColumn(IColumn* inner, member const& selector, vector<unsigned int> const& values)
        : m_inner(inner), m_selector(selector), m_values(values) {}

    // Values are appended as they come, so duplicates are kept; a duplicate only lengthens the
    // linear scan in shows().
    void addValues(vector<unsigned int> const& values) override {
        for (unsigned int value : values)
            m_values.push_back(value);
    }
    int paint(IDC* dc, IObject* row, Rect const& cell, Color background, string const& highlight,
              bool leftAligned) override {
        return shows(row) ? m_inner->paint(dc, row, cell, background, highlight, leftAligned) : 0;
    }
    IWindow* getTooltip(IBase* owner, IDC* dc, IObject* row, Point const& at,
                        Rect const& cell) override {
        return shows(row) ? m_inner->getTooltip(owner, dc, row, at, cell) : nullptr;
    }
    bool isTailField() override { return m_inner->isTailField(); }
    bool hasValue(IObject* row) override { return shows(row) && m_inner->hasValue(row); }
    string toString(IObject* row) override {
        return shows(row) ? m_inner->toString(row) : string();
    }
    // Rows the column does not show come first, equal among themselves:
    // equal to every row, they would break the sort's strict weak order.
    bool less(IObject* a, IObject* b) override {
        bool aShown = shows(a), bShown = shows(b);
        // For example, a hidden a and a shown b gives true, and the reverse gives false. Two
        // hidden rows give false both ways, so they count as equal.
        if (!aShown || !bShown)
            return !aShown && bShown;
        return m_inner->less(a, b);
    }
    bool orderKey(IObject* row, unsigned long long* key) override {
        return shows(row) && m_inner->orderKey(row, key);
    }
    // No shows() check here: even a row the column leaves empty gets the inner column's notifier.
    Notifier* getNotifier(IObject* row) override { return m_inner->getNotifier(row); }
    unsigned int getCategory(IObject* row) override {
        return shows(row) ? m_inner->getCategory(row) : NO_ROW_CATEGORY;
    }
    string getCategoryName(IObject* row) override {
        return shows(row) ? m_inner->getCategoryName(row) : string();
    }
    IFont* getFont(IObject* row) override {
        return shows(row) ? m_inner->getFont(row) : getDefaultGUIFont();
    }

private:
    bool shows(IObject* row) const {
        if (!row)
            return false;
        // Reads the row's record as an unsigned 32-bit value at the selector member. Every row
        // passed in must have a record that holds that member.
        unsigned int value = *static_cast<unsigned int const*>(
            m_selector.in(static_cast<void*>(CType::recordOf(row))));
        // A linear search over the listed values; an empty list hides every row.
        for (unsigned int listed : m_values)
            if (listed == value)
                return true;
        return false;
    }

    Reference<IColumn> m_inner;
    HeldMember m_selector;
    vector<unsigned int> m_values;
};

} // namespace

DeckColumn* createDeckColumn(IColumn* inner, member const& selector,
                             vector<unsigned int> const& values) {
    return new SelectedColumn(inner, selector, values);
}
