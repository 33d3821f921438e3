// The slot bases' table columns and form fields: which column a slot gives a
// table pane and under which title, width, postfix and filter; which field
// view a text slot gives a form (a read-only box, a combo box over its
// suggested values or a text field, the optional editor around it); and how
// a field joins the pane and the form's view list.
#include "gen/slot.h"

#include "views/view.h"
#include "values/wrapper_convertors.h"
#include "gen/condition_column.h"
#include "gen/conditioned_views.h"
#include "gen/enum_holder.h"
#include "gen/field_factory.h"
#include "gen/slot_condition.h"
#include "gen/slot_field.h"
#include "gen/views.h"
#include "objwin/object_pane.h"
#include "objwin/table_pane.h"
#include "uik/settings_manager.h"

#include <string.h>

namespace {

// The width a table gives a column declared with width 0.
int const HIDDEN_COLUMN_WIDTH = 100;
// The interface through which a view offers its settings.
unsigned int const PERSISTENT_INTERFACE_ID = 108;

} // namespace

// Every form field a slot makes is recorded here: the field's kind says
// whether its edits may be told with their text.
void Views::add(Slot* slot, IView* view) {
    if (view && slot->carriesSecret())
        view->markSecret();
    int index = slot->index();
    if (index >= 0 && static_cast<unsigned int>(index) < m_views.size())
        m_views[index] = view;
}

IView* Slot::createView(IObjectPane*, void* record, bool readOnly, Views& views) {
    IView* view = createView(record, readOnly);
    if (view)
        views.add(this, view);
    return view;
}

void Slot::addView(IObjectPane* pane, void* record, bool readOnly, Views& views) {
    IView* view = createView(pane, record, readOnly, views);
    if (view)
        pane->addView(name(), view, postfix() ? string(postfix()) : string());
}

void Slot::addColumn(ITablePane* pane) {
    if (hasFlag(SLOT_NONPUBLIC) || width() == -1 || !name())
        return;
    if (condition() && condition()->hides(nullptr))
        return;
    IColumn* column = createColumn();
    if (!column)
        return;
    addColumnAs(pane, column, getTitle());
}

void Slot::addColumnAs(ITablePane* pane, IColumn* column, string const& title) {
    string columnPostfix;
    if (!hasFlag(SLOT_INLINEPOSTFIX) && postfix())
        columnPostfix = string(postfix());
    unsigned int columnWidth =
        static_cast<unsigned int>(width() == 0 ? HIDDEN_COLUMN_WIDTH : width());
    pane->addColumn(column, title, columnWidth, columnPostfix, !isColumnHidden(),
                    getFilterFactory());
}

IColumn* ATextSlot::createColumn() {
    IConvertor* conv = getConvertor();
    if (!conv)
        return nullptr;
    if (hasFlag(SLOT_INLINEPOSTFIX) && postfix())
        conv = postfixConvertor(conv, string(postfix()));
    bool left = getColumnAlignment() == -1;
    SlotMember value(this);
    SlotCondition* cond = condition();
    if (cond && (cond->isDynamic() || cond->hasHide())) {
        IColumn* inner = fieldTextColumn(value.m, conv, left);
        return createConditionColumn(inner, cond, value.m, optional() ? conv : nullptr);
    }
    if (optional())
        return fieldOptionalTextColumn(value.m, conv, left);
    return fieldTextColumn(value.m, conv, left);
}

IView* ATextSlot::createView(void* record, bool readOnly) {
    return textFieldView(record, readOnly, getConvertor(),
                         values() ? values()->getEnum() : nullptr);
}

IView* ATextSlot::textFieldView(void* record, bool readOnly, IConvertor* conv, IEnum* names) {
    if (hasFlag(SLOT_NONPUBLIC))
        return nullptr;
    void* value = valueIn(record);
    string caption = getTitle();
    unsigned int fieldWidth = getFieldWidth();
    if (!conv)
        return nullptr;
    if (isReadOnly() || readOnly || !conv->readsText()) {
        if (postfix()) {
            conv = postfixConvertor(conv, string(" ") + string(postfix()));
            fieldWidth += static_cast<unsigned int>(strlen(postfix()));
        }
        if (optional() || m_unsetShownEmpty)
            return fieldTextSlotBoxView(caption, value, conv, fieldWidth);
        return fieldTextBoxView(caption, value, conv, fieldWidth, 0);
    }
    IView* view =
        values() ? fieldComboView(caption, value, conv, names, sorted(), fieldWidth, false, false)
                 : fieldTextView(caption, value, conv, fieldWidth, 1);
    if (optional())
        return optionalFieldView(caption, value, conv, view);
    return view;
}

void ATextSlot::addView(IObjectPane* pane, void* record, bool readOnly, Views& views) {
    IView* view = createView(pane, record, readOnly, views);
    if (!view)
        return;
    // A pane may drop a view it has no place for (a setup window before its
    // first page): held until its settings are asked for too.
    Reference<IView> hold(view);
    pane->addView(name(), view, postfixLabel(readOnly));
    addViewSettings(pane, view);
}

void addViewSettings(IObjectPane* pane, IView* view) {
    if (IPersistent* settings = static_cast<IPersistent*>(view->cast(PERSISTENT_INTERFACE_ID)))
        pane->addPersistent(settings);
}

namespace {

// Fields under "hide" or "makero" conditions are built shown and writable
// (as far as the form allows) and follow the record from then on.
bool followsRecord(Slot* slot) {
    SlotCondition* condition = slot->condition();
    return mayBeHidden(slot) || (condition && condition->hasMakeRo());
}

// The fill's choice for unset values, while one field's view is made.
class UnsetShownEmpty {
public:
    UnsetShownEmpty(Slot* slot, Views const& views)
        : m_text(views.unsetShownEmpty() ? slot->asTextSlot() : nullptr) {
        if (m_text)
            m_text->showUnsetAsEmpty(true);
    }
    ~UnsetShownEmpty() {
        if (m_text)
            m_text->showUnsetAsEmpty(false);
    }

private:
    ATextSlot* m_text;
};

} // namespace

IView* conditionedView(Slot* slot, IObjectPane* pane, void* record, bool readOnly, Views& views) {
    if (followsRecord(slot))
        views.follow(slot, readOnly);
    UnsetShownEmpty unset(slot, views);
    return slot->createView(pane, record, readOnly, views);
}

void addConditionedView(Slot* slot, IObjectPane* pane, void* record, bool readOnly, Views& views) {
    if (followsRecord(slot))
        views.follow(slot, readOnly);
    UnsetShownEmpty unset(slot, views);
    slot->addView(pane, record, readOnly, views);
}
