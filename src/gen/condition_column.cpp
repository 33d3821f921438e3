// The condition column.
#include "gen/condition_column.h"

#include "values/convertor.h"
#include "values/held_member.h"
#include "gen/ctype.h"
#include "gen/slot_condition.h"
#include "uik/gdi.h"
#include "widgets/table_column.h"

namespace {

// Every call that shows a row's value checks the condition first, while getNotifier passes
// straight to the inner column. isTailField is always false.
class ConditionColumn : public IColumn {
public:
    ConditionColumn(IColumn* inner, SlotCondition const* condition, member const& value,
                    IConvertor* convertor)
        : m_inner(inner), m_condition(condition), m_value(value), m_convertor(convertor) {}

    int paint(IDC* dc, IObject* row, Rect const& cell, Color background, string const& highlight,
              bool leftAligned) override {
        // A row without a value gets 0 and nothing painted.
        return hasValue(row) ? m_inner->paint(dc, row, cell, background, highlight, leftAligned)
                             : 0;
    }
    IWindow* getTooltip(IBase* owner, IDC* dc, IObject* row, Point const& at,
                        Rect const& cell) override {
        return hasValue(row) ? m_inner->getTooltip(owner, dc, row, at, cell) : nullptr;
    }
    bool isTailField() override { return false; }
    bool hasValue(IObject* row) override {
        if (!passes(row))
            return false;
        // The convertor examines the value at m_value within the row object; with no convertor,
        // every passing row has a value.
        return !m_convertor || m_convertor->hasValue(m_value.in(static_cast<void*>(row)));
    }
    string toString(IObject* row) override {
        return hasValue(row) ? m_inner->toString(row) : string();
    }
    // Rows that fail the condition come first, equal among themselves, so
    // the order stays a strict weak order.
    bool less(IObject* a, IObject* b) override {
        bool aPasses = passes(a), bPasses = passes(b);
        // If a fails and b passes, the result is true; if a passes and b fails, it is false; if
        // both fail, it is false both ways, so failing rows tie.
        if (!aPasses || !bPasses)
            return !aPasses && bPasses;
        return m_inner->less(a, b);
    }
    Notifier* getNotifier(IObject* row) override { return m_inner->getNotifier(row); }
    unsigned int getCategory(IObject* row) override {
        // Failing rows fall in NO_ROW_CATEGORY with no category name, and use the default GUI font
        // instead of the inner column's.
        return passes(row) ? m_inner->getCategory(row) : NO_ROW_CATEGORY;
    }
    string getCategoryName(IObject* row) override {
        return passes(row) ? m_inner->getCategoryName(row) : string();
    }
    IFont* getFont(IObject* row) override {
        return passes(row) ? m_inner->getFont(row) : getDefaultGUIFont();
    }

private:
    // The chain passes when any of its conditions holds for the record.
    bool passes(IObject* row) const { return m_condition->anyHolds(CType::recordOf(row)); }

    // The inner column and convertor are held by reference; the condition is only pointed to.
    Reference<IColumn> m_inner;
    SlotCondition const* m_condition;
    HeldMember m_value;
    Reference<IConvertor> m_convertor;
};

} // namespace

IColumn* createConditionColumn(IColumn* inner, SlotCondition const* condition, member const& value,
                               IConvertor* convertor) {
    return new ConditionColumn(inner, condition, value, convertor);
}
