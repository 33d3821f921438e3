// Columns that show an inner column only for some rows: by a one-byte state
// (off, on, on and dimmed), by a 32-bit field equal to a value, or by a
// predicate over the row. Rows where the inner column is off show nothing,
// have no value and sort before the rows where it is on.
#include "widgets/column_kinds.h"

#include "base/member.h"
#include "values/held_member.h"
#include "uik/dc.h"
#include "uik/gdi.h"

namespace {

int const SYSCOLOR_GRAY_TEXT = 16;

// Every query first asks the subclass's isOn for the row. Off rows paint nothing, have no value
// and give an empty text, no category and the default font.
class GatedColumn : public IColumn {
public:
    explicit GatedColumn(IColumn* inner) : m_inner(inner) {}

    int paint(IDC* dc, IObject* row, Rect const& cell, Color background, string const& highlight,
              bool leftAligned) override {
        if (!isOn(row))
            return 0;
        return m_inner->paint(dc, row, cell, background, highlight, leftAligned);
    }
    IWindow* getTooltip(IBase* owner, IDC* dc, IObject* row, Point const& at,
                        Rect const& cell) override {
        return isOn(row) ? m_inner->getTooltip(owner, dc, row, at, cell) : nullptr;
    }
    bool isTailField() override { return false; }
    bool hasValue(IObject* row) override { return isOn(row); }
    string toString(IObject* row) override { return isOn(row) ? m_inner->toString(row) : string(); }
    // Off rows sort before on rows, and two off rows compare equal. For example, a off and b on
    // gives true; a on and b off gives false.
    bool less(IObject* a, IObject* b) override {
        if (!isOn(b))
            return false;
        if (!isOn(a))
            return true;
        return m_inner->less(a, b);
    }
    // The notifier comes from the inner column whatever the row's state.
    Notifier* getNotifier(IObject* row) override { return m_inner->getNotifier(row); }
    unsigned int getCategory(IObject* row) override {
        return isOn(row) ? m_inner->getCategory(row) : NO_ROW_CATEGORY;
    }
    string getCategoryName(IObject* row) override {
        return isOn(row) ? m_inner->getCategoryName(row) : string();
    }
    IFont* getFont(IObject* row) override {
        return isOn(row) ? m_inner->getFont(row) : getDefaultGUIFont();
    }

protected:
    virtual bool isOn(IObject* row) = 0;

    Reference<IColumn> m_inner;
};

// State byte: 0 off, 1 on, 2 on and dimmed.
class ConditionalColumn : public GatedColumn {
public:
    ConditionalColumn(member const& state, IColumn* inner) : GatedColumn(inner), m_state(state) {}

    // Any nonzero state other than DIMMED paints normally. The result is reduced to 0 or 1.
    int paint(IDC* dc, IObject* row, Rect const& cell, Color background, string const& highlight,
              bool leftAligned) override {
        unsigned char state = stateOf(row);
        if (state == 0)
            return 0;
        if (state != DIMMED)
            return m_inner->paint(dc, row, cell, background, highlight, leftAligned) ? 1 : 0;
        // The caller's text colour is saved and restored around the dimmed paint, so later cells
        // are not greyed.
        Color saved = dc->getTextColor();
        dc->setTextColor(SysColor(SYSCOLOR_GRAY_TEXT));
        int drawn = m_inner->paint(dc, row, cell, background, highlight, leftAligned);
        dc->setTextColor(saved);
        return drawn ? 1 : 0;
    }

protected:
    bool isOn(IObject* row) override { return stateOf(row) != 0; }

private:
    static unsigned char const DIMMED = 2;

    // Reads the single byte that the member locates in the row.
    unsigned char stateOf(IObject* row) const {
        return *static_cast<unsigned char const*>(m_state.in(static_cast<void const*>(row)));
    }

    HeldMember m_state;
};

class ValueConditionalColumn : public GatedColumn {
public:
    ValueConditionalColumn(member const& field, unsigned int value, IColumn* inner)
        : GatedColumn(inner), m_field(field), m_value(value) {}

protected:
    // Reads an unsigned int at the member's location in the row and compares it exactly with the
    // value.
    bool isOn(IObject* row) override {
        return *static_cast<unsigned int const*>(m_field.in(static_cast<void const*>(row))) ==
               m_value;
    }

private:
    HeldMember m_field;
    unsigned int m_value;
};

class PredicateColumn : public GatedColumn {
public:
    PredicateColumn(bool (*predicate)(void*), IColumn* inner)
        : GatedColumn(inner), m_predicate(predicate) {}

protected:
    // The row is handed to the predicate as a plain pointer.
    bool isOn(IObject* row) override { return m_predicate(row); }

private:
    bool (*m_predicate)(void*);
};

} // namespace

// Each factory returns a new column that holds the inner column by reference.
IColumn* createConditionalColumn(member const& state, IColumn* inner) {
    return new ConditionalColumn(state, inner);
}

IColumn* createValueConditionalColumn(member const& field, unsigned int value, IColumn* inner) {
    return new ValueConditionalColumn(field, value, inner);
}

IColumn* createPredicateColumn(bool (*predicate)(void*), IColumn* inner) {
    return new PredicateColumn(predicate, inner);
}
