// What a container type does for the windows that show its objects: the
// columns its slots give a table pane (and the width of the flags column),
// the fields they give an object form under the type's conditions, and the
// object window it opens for one object.
#include "gen/ctype.h"

#include "gen/carried_edits.h"

#include "data/object.h"
#include "data/object_map.h"
#include "values/convertor.h"
#include "gen/conditioned_views.h"
#include "gen/field_factory.h"
#include "gen/record_conditions.h"
#include "gen/slot_condition.h"
#include "gen/views.h"
#include "objwin/condition_group.h"
#include "objwin/object_pane.h"
#include "objwin/object_window.h"
#include "objwin/table_pane.h"
#include "widgets/table.h"

namespace {

// The flags column: 6 pixels per flag plus 4, at 96 dots per inch.
int const FLAG_WIDTH = 6;
int const FLAGS_MARGIN = 4;
// The table's built-in icon and flags column.
unsigned int const FLAGS_COLUMN = 1;

} // namespace

unsigned int CType::flagSlotCount() const {
    unsigned int count = 0;
    for (CType const* type = this; type; type = type->m_parent)
        count += type->m_flagSlots.size();
    return count;
}

void CType::addColumns(ITablePane* pane) {
    vector<Slot*> slots;
    slotsByIndex(slots);
    for (Slot* slot : slots)
        if (slot)
            slot->addColumn(pane);
    IWindow* window = pane->getTable();
    Table* table = window ? static_cast<Table*>(window->cast(Table::ID)) : nullptr;
    if (!table)
        return;
    unsigned int flags = flagSlotCount();
    if (flags == 0)
        table->setIconColumnVisible(false);
    else
        table->setColumnWidth(FLAGS_COLUMN, FLAG_WIDTH * static_cast<int>(flags) + FLAGS_MARGIN);
}

void CType::addViews(IObjectPane* pane, IObject* object, bool readOnly) {
    Views views(slotCount());
    addViews(pane, object, readOnly, views);
}

void CType::addViews(IObjectPane* pane, IObject* object, bool readOnly, Views& views) {
    unsigned char* record = recordOf(object);
    if (isNewRow(object))
        views.showUnsetAsEmpty(true);
    if (m_prefix && m_nameSlot && !readOnly && !object->hasID()) {
        string name = newObjectName(string(m_prefix));
        if (IConvertor* conv = m_nameSlot->getConvertor())
            conv->fromString(m_nameSlot->valueIn(record), name);
    }
    // One group per live condition, at the condition's place in the list.
    vector<ConditionGroup*> groups(m_conditions.size());
    for (unsigned int i = 0; i < m_conditions.size(); ++i)
        if (m_conditions[i] && m_conditions[i]->isDynamic())
            groups[i] = pane->createCondition(m_conditions[i]->hideDynamically());
    vector<Slot*> slots;
    slotsByIndex(slots);
    for (Slot* slot : slots) {
        if (slot && !views.at(slot->index()))
            addConditionedView(slot, pane, record, readOnly, views);
    }
    for (unsigned int position = 0; position < views.size() && position < slotCount(); ++position) {
        IView* view = views.at(static_cast<int>(position));
        Slot* slot = m_slots[position];
        SlotCondition* cond = slot ? slot->condition() : nullptr;
        if (!view || !cond || !cond->isDynamic() || (readOnly && !cond->hideDynamically()))
            continue;
        for (unsigned int i = 0; i < m_conditions.size(); ++i)
            if (m_conditions[i] == cond && groups[i])
                groups[i]->addView(view);
    }
    for (unsigned int i = 0; i < m_conditions.size(); ++i)
        if (groups[i])
            m_conditions[i]->wire(groups[i], views);
    followRecordConditions(pane, record, views);
}

bool CType::formReadOnly(IObject* object) {
    if (m_readOnly)
        return true;
    if (m_roCondition && m_roCondition->anyHolds(recordOf(object)))
        return true;
    IObjectOwner* owner = object->getOwner();
    return owner && !owner->canChange();
}

IWindow* CType::openObject(IObject* object, bool embedded) {
    ObjectWindow* window = openObjectWindow(object, embedded);
    return window ? static_cast<IWindow*>(window->cast(IWindow::ID)) : nullptr;
}

ObjectWindow* CType::openObjectWindow(IObject* object, bool embedded) {
    if (titleFor(object).empty())
        return nullptr;
    bool readOnly = formReadOnly(object);
    bool viewOnly = readOnly;
    if (!viewOnly) {
        viewOnly = true;
        for (Slot* slot : m_slots)
            if (slot && !slot->owner() && !slot->isReadOnly())
                viewOnly = false;
    }
    ObjectWindow* window =
        fieldObjectWindow(object, static_cast<int>(m_formLayout), viewOnly, embedded);
    if (!window)
        return nullptr;
    addViews(window, object, readOnly);
    // The views are complete: the form shows the object's values, and the
    // values a link carried as edits.
    window->reload();
    takeCarriedEdits(object, window, static_cast<IWindow*>(window->cast(IWindow::ID)));
    return window;
}
