// The type-filtered column.
#include "gen/type_filter_column.h"

#include "values/held_member.h"
#include "uik/gdi.h"
#include "widgets/table_column.h"

namespace {

// Each call that gets a row checks that row first and forwards to the inner column only when it is
// accepted. isTailField has no row, so it always forwards.
class TypeFilterColumn : public IColumn {
public:
    TypeFilterColumn(IColumn* inner, member const& typeField, vector<unsigned int> const& accepted)
        : m_inner(inner), m_typeField(typeField), m_accepted(accepted) {}

    int paint(IDC* dc, IObject* row, Rect const& cell, Color background, string const& highlight,
              bool leftAligned) override {
        return accepts(row) ? m_inner->paint(dc, row, cell, background, highlight, leftAligned) : 0;
    }
    IWindow* getTooltip(IBase* owner, IDC* dc, IObject* row, Point const& at,
                        Rect const& cell) override {
        return accepts(row) ? m_inner->getTooltip(owner, dc, row, at, cell) : nullptr;
    }
    bool isTailField() override { return m_inner->isTailField(); }
    bool hasValue(IObject* row) override { return accepts(row) && m_inner->hasValue(row); }
    string toString(IObject* row) override {
        return accepts(row) ? m_inner->toString(row) : string();
    }
    // Rows of other types come first, equal among themselves, so the order
    // stays a strict weak order.
    bool less(IObject* a, IObject* b) override {
        // For example, with a rejected and b accepted the answer is true. With a accepted and b
        // rejected it is false. With both rejected it is false either way round, so all rejected
        // rows count as equal.
        bool aAccepted = accepts(a), bAccepted = accepts(b);
        if (!aAccepted || !bAccepted)
            return !aAccepted && bAccepted;
        return m_inner->less(a, b);
    }
    Notifier* getNotifier(IObject* row) override {
        return accepts(row) ? m_inner->getNotifier(row) : nullptr;
    }
    unsigned int getCategory(IObject* row) override {
        // A rejected row gets NO_ROW_CATEGORY rather than a category of the inner column.
        return accepts(row) ? m_inner->getCategory(row) : NO_ROW_CATEGORY;
    }
    string getCategoryName(IObject* row) override {
        return accepts(row) ? m_inner->getCategoryName(row) : string();
    }
    IFont* getFont(IObject* row) override {
        // A rejected row still gets a real font, the system default, so callers that measure or
        // paint it have one to use.
        return accepts(row) ? m_inner->getFont(row) : getDefaultGUIFont();
    }

private:
    // Reads the 32-bit value at the member's place inside the row object and scans the accepted
    // values in turn. An empty accepted list rejects every row, and repeated values change
    // nothing.
    bool accepts(IObject* row) const {
        unsigned int type =
            *static_cast<unsigned int const*>(m_typeField.in(static_cast<void*>(row)));
        for (unsigned int value : m_accepted)
            if (value == type)
                return true;
        return false;
    }

    // The reference keeps the inner column alive for as long as this column lives.
    Reference<IColumn> m_inner;
    HeldMember m_typeField;
    vector<unsigned int> m_accepted;
};

} // namespace

IColumn* createTypeFilterColumn(IColumn* inner, member const& typeField,
                                vector<unsigned int> const& accepted) {
    return new TypeFilterColumn(inner, typeField, accepted);
}
