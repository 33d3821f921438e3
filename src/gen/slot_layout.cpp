// The layout slots: their descriptor constructors, how they realize (form
// layout, the children handed to the type, the group's byte and binder, the
// deck's selector and conditions), the rows they give a form and the
// columns they give a table.
#include "gen/slot_layout.h"

#include "base/stream.h"
#include "data/field_kinds.h"
#include "gen/composite_binders.h"
#include "gen/condition_column.h"
#include "gen/conditioned_views.h"
#include "gen/ctype.h"
#include "gen/deck_column.h"
#include "gen/descriptor_error.h"
#include "gen/descriptor_object.h"
#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/layout_views.h"
#include "gen/slot_condition.h"
#include "gen/slot_factory.h"
#include "gen/slot_field.h"
#include "gen/typedkey.h"
#include "gen/views.h"
#include "objwin/field_section.h"
#include "objwin/object_grid.h"
#include "objwin/object_pane.h"
#include "objwin/sub_object_list.h"
#include "objwin/table_pane.h"
#include "uik/invariant.h"
#include "uik/tabs.h"
#include "widgets/table_column.h"

#include <stdlib.h>
#include <string.h>

namespace {

// The source name that SDeck's builders pass to toolkitAssert, together with the line whose rule
// was broken.
char const LAYOUT_SOURCE[] = "gen/slot_layout.cpp";
// The form layouts a tab and a grid cell ask of their type.
unsigned int const TABBED_LAYOUT = 1;
unsigned int const GRID_LAYOUT = 2;

// Both names must be present, so a null name on either side never matches and an unnamed child
// cannot be found by key or by lookup.
bool sameName(Slot* slot, char const* name) {
    return name && slot->name() && strcmp(slot->name(), name) == 0;
}

// A deck pane chosen by a condition: the condition evaluated on the form's
// record. The deck list keeps it as a view without a widget, so it lives as
// long as the list that asks it.
class ConditionCase : public ShownCountView {
public:
    // Neither pointer is owned: the condition belongs to the deck's pane and the record to the
    // form, so both must outlive the sub-object list that calls test.
    ConditionCase(SlotCondition* condition, void* record)
        : m_condition(condition), m_record(record) {}
    // Static so that it can be handed to addCase as a plain function pointer, with the case itself
    // as the context; the pane is chosen when any of the condition's tests holds on this record.
    static bool test(void const*, void* context) {
        ConditionCase* self = static_cast<ConditionCase*>(context);
        return self->m_condition->anyHolds(self->m_record);
    }

protected:
    // The case has no widget, so the shown count it is told is dropped.
    void setShown(bool) override {}

private:
    SlotCondition* m_condition;
    void* m_record;
};

} // namespace

// --- SSeparator ---

IView* SSeparator::createView(void*, bool) {
    return fieldSeparatorView();
}

SSeparator* sseparator() {
    return new SSeparator();
}

Slot* separatorFromNode(JSNode* node) {
    return fromNode(sseparator(), node);
}

// --- STab ---

void STab::setup(JSNode* node) {
    Slot::setup(node);
    // Slot::setup has already taken the common keys; here a nonzero number switches combine or
    // inline on, and a key without a readable number reads as 0.
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        if (keyIs(key, "priority"))
            m_priority = child->getU32(0);
        else if (keyIs(key, "combine"))
            m_combine = child->getU32(0) != 0;
        else if (keyIs(key, "inline"))
            m_inline = child->getU32(0) != 0;
    }
}

void STab::realize(SlotMaster* master) {
    // An inline tab is only a heading among the fields, so it does not ask the type for the tabbed
    // layout.
    if (m_inline)
        return;
    // Without a CType the master has nothing to raise a layout on, and the tab realizes to
    // nothing.
    if (CType* type = master->getCType())
        type->raiseFormLayout(TABBED_LAYOUT);
}

void STab::addView(IObjectPane* pane, void*, bool, Views& views) {
    string title = name() ? string(name()) : string();
    // There are three ways in: inline gives a heading, combine puts the following fields under an
    // existing tab of this title, and otherwise a new tab with the priority is added.
    if (m_inline) {
        IView* heading = fieldHeadingView(title);
        views.add(this, heading);
        pane->addView(name(), heading, string());
        return;
    }
    if (m_combine) {
        // Combining makes no page view, so nothing is recorded in views for this slot.
        pane->useFieldTab(title);
        return;
    }
    pane->addFieldTab(title, m_priority);
    // The page view is recorded under this slot only when the factory makes one; the tab stays
    // added either way.
    if (IView* page = fieldTabPageView(pane, title)) {
        views.add(this, page);
        pane->addView(name(), page, string());
    }
}

STab* stab(char const* name) {
    return named(new STab(), name);
}

Slot* tabFromNode(JSNode* node) {
    return fromNode(stab(nullptr), node);
}

// --- SGridCell ---

void SGridCell::realize(SlotMaster* master) {
    // Every grid cell asks the type for the grid form layout, named or not.
    if (CType* type = master->getCType())
        type->raiseFormLayout(GRID_LAYOUT);
}

void SGridCell::addView(IObjectPane* pane, void*, bool, Views& views) {
    // The cell is always opened, but only a named cell gets a header, and that header is recorded
    // in views.
    pane->addGridCell();
    if (!name())
        return;
    IView* header = fieldCellHeaderView(string(name()));
    views.add(this, header);
    pane->addView(name(), header, string());
}

SGridCell* sgridCell(char const* name) {
    return named(new SGridCell(), name);
}

Slot* gridCellFromNode(JSNode* node) {
    return fromNode(sgridCell(nullptr), node);
}

// --- SGrid ---

SGrid::~SGrid() {
    // The children are deleted only while the grid still owns them; after realize they belong to
    // the type, and deleting them here would free them a second time.
    if (!m_handedOver)
        for (Slot* child : m_children)
            delete child;
}

bool SGrid::add(Slot* child) {
    // This always accepts the child, and a duplicate is appended again.
    m_children.push_back(child);
    return true;
}

SGrid& SGrid::add(Slot& child) {
    add(&child);
    return *this;
}

void SGrid::setup(JSNode* node) {
    Slot::setup(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        // "c" appends the listed children to any already added; "cols" falls back to
        // DEFAULT_COLUMNS when its number cannot be read.
        if (keyIs(key, "c"))
            readChildList(child, m_children);
        else if (keyIs(key, "cols"))
            setColumns(child->getU32(DEFAULT_COLUMNS));
    }
}

void SGrid::realize(SlotMaster* master) {
    // This is set before the children are handed over, so that the destructor stops deleting them.
    m_handedOver = true;
    for (Slot* child : m_children)
        master->addChild(this, child);
}

void SGrid::addView(IObjectPane* pane, void* record, bool readOnly, Views& views) {
    // An unnamed grid gets an empty title; when the pane makes no grid, the children fall back to
    // plain rows of the pane.
    ObjectGrid* grid = pane->addObjectGrid(name() ? string(name()) : string(), m_columns);
    if (grid)
        views.add(this, grid);
    // The grid's cells are its columns: each child moves on to the next
    // cell, so a multiple of the column count starts a new row.
    for (unsigned int i = 0; i < m_children.size(); ++i) {
        // The cell moves before the child's view is asked for, so a child that yields no view
        // still uses up its cell and leaves it empty.
        if (grid && i != 0)
            grid->nextCell();
        Slot* child = m_children[i];
        IView* view = conditionedView(child, pane, record, readOnly, views);
        if (!view)
            continue;
        if (grid)
            grid->addView(view, string());
        else
            pane->addView(child->name(), view, string());
    }
}

void SGrid::addColumn(ITablePane* pane) {
    // A width of -1 leaves the grid, and every child under it, out of the table.
    if (width() == -1)
        return;
    for (Slot* child : m_children)
        child->addColumn(pane);
}

Slot* gridFromNode(JSNode* node) {
    return fromNode(new SGrid(), node);
}

// --- SGroup ---

SGroup::~SGroup() {
    // This follows the same ownership rule as SGrid: the children are freed only if realize never
    // handed them to the master.
    if (!m_handedOver)
        for (Slot* child : m_children)
            delete child;
}

SGroup& SGroup::id(kx::bool_id key) {
    // The group's own value is one byte, bound to the boolean key; isOn later reads that same
    // byte.
    ValueMember value(mbr_type_generic(1));
    field(slotField(this, createBoolElement(value.m, key)));
    return *this;
}

SGroup& SGroup::add(ASlot& child) {
    m_children.push_back(&child);
    return *this;
}

SGroup& SGroup::add(bool when, ASlot& child) {
    // When the flag is false the group does not take the child, which stays with the caller.
    return when ? add(child) : *this;
}

bool SGroup::add(Slot* child) {
    m_children.push_back(child);
    return true;
}

// A key can only name a child that is already added, and the first child with that name is taken.
SGroup& SGroup::key(char const* childName) {
    for (Slot* child : m_children)
        if (sameName(child, childName)) {
            m_keys.push_back(child);
            return *this;
        }
    // A missing key is only logged and remembered here; the type is refused in realize, once a
    // master is at hand.
    logStream << "no sgroup slot for key " << (childName ? childName : "") << endl;
    m_badKey = true;
    return *this;
}

void SGroup::setup(JSNode* node) {
    Slot::setup(node);
    // The keys are applied after the loop, so they may name children that the descriptor lists
    // after "keys".
    JSNode* keys = nullptr;
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        if (keyIs(key, "id")) {
            // An id that is not a boolean typed key is ignored without a message.
            if (isTypedKey(child, KEY_BOOL))
                id(kx::bool_id(readTypedKey(child)));
        } else if (keyIs(key, "c")) {
            readChildList(child, m_children);
        } else if (keyIs(key, "keys")) {
            keys = child;
        }
    }
    // Only string entries of an array name keys; any other entry is skipped.
    if (keys && keys->type == JSNode::ARRAY)
        for (JSNode* name = keys->firstChild(); name; name = name->next)
            if (name->type == JSNode::STRING)
                key(name->value.text);
}

void SGroup::realize(SlotMaster* master) {
    m_handedOver = true;
    // One byte of the record holds the group's on state, whichever of the cases below binds it.
    master->allocate(this, 1, false, false);
    // A bound id makes the group a key directly; with neither id nor keys, a binder over the
    // children becomes its field; with keys but no id, the group adds no key of its own.
    if (getField()) {
        master->addKey(this, false, false);
    } else if (m_keys.empty()) {
        // Without a key of its own the group is on while any child is.
        field(createGroupBinder(this, &m_children));
        m_ownKey = false;
        master->addKey(this, false, false);
    }
    // A key() call that named no child refuses the type here.
    if (m_badKey)
        DESCRIPTOR_REFUSE(master);
    for (Slot* child : m_children)
        master->addChild(this, child);
}

bool SGroup::isOn(void* record) {
    // Any nonzero byte counts as on.
    return *static_cast<unsigned char*>(valueIn(record)) != 0;
}

void SGroup::addView(IObjectPane* pane, void* record, bool readOnly, Views& views) {
    string title = getTitle();
    // A group with a field is a section whose header switches the group's
    // byte; one without is a heading over its fields.
    FieldSection* box = nullptr;
    // The byte is passed as a bool pointer, so the section header writes the record directly.
    if (getField())
        box = pane->addSection(title, static_cast<bool*>(valueIn(record)));
    if (box) {
        views.add(this, box);
        // In a read-only form the header cannot switch the group.
        if (readOnly)
            box->setHeaderEnabled(false);
    } else if (!title.empty()) {
        IView* heading = fieldHeadingView(title);
        views.add(this, heading);
        pane->addView(name(), heading, string());
    }
    for (Slot* child : m_children) {
        IView* view = conditionedView(child, pane, record, readOnly, views);
        if (!view)
            continue;
        string postfix = slotPostfix(child, readOnly);
        if (box)
            box->addView(view, postfix);
        else
            pane->addView(child->name(), view, postfix);
    }
    // Key slots come after the children as read-only text boxes, even in an editable form; they
    // are not recorded in views, and a key slot without a convertor is skipped.
    for (Slot* keySlot : m_keys) {
        IConvertor* convertor = keySlot->getConvertor();
        if (!convertor)
            continue;
        IView* view =
            fieldTextBoxView(keySlot->getTitle(), keySlot->valueIn(record), convertor, 0, 0);
        if (box)
            box->addView(view, string());
        else
            pane->addView(nullptr, view, string());
    }
}

void SGroup::addColumn(ITablePane* pane) {
    if (width() == -1)
        return;
    vector<Slot*> sources;
    vector<Reference<IColumn>> columns;
    for (Slot* child : m_children) {
        // Only named children that make a column are counted, so unnamed or columnless children
        // leave no gap.
        if (!child->name())
            continue;
        IColumn* column = child->createColumn();
        if (!column)
            continue;
        sources.push_back(child);
        columns.push_back(Reference<IColumn>(column));
    }
    // A named group that gives two or more columns prefixes their titles: group "Power" with
    // children "A" and "B" gives "Power/A" and "Power/B", while a single column keeps the title
    // "A".
    bool prefixed = name() && sources.size() >= 2;
    for (unsigned int i = 0; i < sources.size(); ++i) {
        string title = string(sources[i]->name());
        if (prefixed)
            title = string(name()) + "/" + title;
        Reference<IColumn> column(columns[i]);
        // A group with its own field wraps each column in a conditional column over the group's
        // member, so the cells follow the group's state.
        if (getField()) {
            SlotMember state(this);
            column = fieldConditionalColumn(state.m, columns[i]);
        }
        sources[i]->addColumnAs(pane, column, title);
    }
}

string SGroup::toString(void* record) {
    // The group's text is its first child's, and it is empty when the group has no children or its
    // own field is switched off.
    if (m_children.empty() || (getField() && !isOn(record)))
        return string();
    return m_children[0]->toString(record);
}

void SGroup::textParts(CType*, vector<Slot*>& parts) {
    // Only the first child stands for the group in text, which matches toString.
    if (!m_children.empty())
        parts.push_back(m_children[0]);
}

SGroup* sgroup(char const* name) {
    return named(new SGroup(), name);
}

Slot* groupFromNode(JSNode* node) {
    return fromNode(sgroup(nullptr), node);
}

// --- SDeck ---

SDeck::~SDeck() {
    // The names and the Pane records are always freed, but the pane slots are deleted only if
    // realize never handed them to the master.
    free(m_selectorName);
    for (Pane* pane : m_panes) {
        free(pane->conditionName);
        if (!m_handedOver)
            for (Slot* slot : pane->slots)
                delete slot;
        delete pane;
    }
}

SDeck::Pane* SDeck::newPane() {
    // New panes go to the back, and the later pane() and add() calls work on the back pane.
    Pane* pane = new Pane();
    m_panes.push_back(pane);
    return pane;
}

SDeck& SDeck::pane(unsigned int a) {
    // Each overload starts one new pane and appends its selector values, so pane(1, 2) opens a
    // single pane that is shown for 1 and for 2.
    newPane()->values.push_back(a);
    return *this;
}

SDeck& SDeck::pane(unsigned int a, unsigned int b) {
    pane(a);
    m_panes.back()->values.push_back(b);
    return *this;
}

SDeck& SDeck::pane(unsigned int a, unsigned int b, unsigned int c) {
    pane(a, b);
    m_panes.back()->values.push_back(c);
    return *this;
}

SDeck& SDeck::pane(unsigned int a, unsigned int b, unsigned int c, unsigned int d) {
    pane(a, b, c);
    m_panes.back()->values.push_back(d);
    return *this;
}

SDeck& SDeck::pane(unsigned int a, unsigned int b, unsigned int c, unsigned int d, unsigned int e) {
    pane(a, b, c, d);
    m_panes.back()->values.push_back(e);
    return *this;
}

SDeck& SDeck::pane(char const* conditionName) {
    // Condition panes only follow committed values, never a selector.
    if (m_selectorName)
        toolkitAssert(LAYOUT_SOURCE, __LINE__);
    if (!m_onCommitted)
        toolkitAssert(LAYOUT_SOURCE, __LINE__);
    // After an assert the pane is still added, with its condition name copied.
    newPane()->conditionName = copyText(conditionName);
    return *this;
}

SDeck& SDeck::add(Slot& slot) {
    // add() fills the latest pane, so a pane() call has to come before it.
    if (m_panes.empty())
        toolkitAssert(LAYOUT_SOURCE, __LINE__);
    m_panes.back()->slots.push_back(&slot);
    return *this;
}

SDeck& SDeck::selectOn(char const* selectorName) {
    // The old name is freed before the copy, so selectOn can be called more than once.
    free(m_selectorName);
    m_selectorName = copyText(selectorName);
    return *this;
}

SDeck& SDeck::onCommitted(bool on) {
    m_onCommitted = on;
    return *this;
}

void SDeck::readPane(JSNode* node) {
    // An entry that is not an object is skipped and makes no pane.
    if (node->type != JSNode::OBJECT)
        return;
    Pane* pane = newPane();
    for (JSNode* child = node->firstChild(); child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        // A repeated "on" or "vals" replaces the earlier one, while "c" appends children; only
        // numeric entries of "vals" are taken.
        if (keyIs(key, "on")) {
            free(pane->conditionName);
            pane->conditionName = child->dupString();
        } else if (keyIs(key, "vals")) {
            pane->values.clear();
            for (JSNode* value = child->firstChild(); value; value = value->next)
                if (value->type == JSNode::NUMBER)
                    pane->values.push_back(value->getU32(0));
        } else if (keyIs(key, "c")) {
            readChildList(child, pane->slots);
        }
    }
}

void SDeck::setup(JSNode* node) {
    Slot::setup(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        if (keyIs(key, "selon")) {
            free(m_selectorName);
            m_selectorName = child->dupString();
        } else if (keyIs(key, "oncommitted")) {
            m_onCommitted = child->getU32(0) != 0;
        } else if (keyIs(key, "panes")) {
            for (JSNode* pane = child->firstChild(); pane; pane = pane->next)
                readPane(pane);
        }
    }
}

void SDeck::realize(SlotMaster* master) {
    m_handedOver = true;
    CType* type = master->getCType();
    bool fault = false;
    if (m_selectorName) {
        // The selector is looked up in the type when there is one, and otherwise through the
        // master.
        m_selector = type ? type->slot(m_selectorName) : master->slot(m_selectorName);
        if (!m_selector) {
            logStream << "deck " << nameOf(this) << ": no selector slot " << m_selectorName << endl;
            fault = true;
        } else if (!holdsU32(m_selector)) {
            // Panes are chosen by a number read from the selector's place.
            logStream << "deck " << nameOf(this) << ": selector slot " << m_selectorName
                      << " holds no number" << endl;
            // A selector that holds no number is dropped, so addView and the columns fall back to
            // a generic unsigned int member.
            m_selector = nullptr;
            fault = true;
        }
    }
    // Every fault is logged before the single refusal, so one refusal reports every bad name.
    for (Pane* pane : m_panes) {
        if (pane->conditionName) {
            // Conditions are found only through the type; without one, every condition pane is a
            // fault.
            pane->condition = type ? type->findCondition(pane->conditionName) : nullptr;
            if (!pane->condition) {
                logStream << "deck " << nameOf(this) << ": no condition " << pane->conditionName
                          << endl;
                fault = true;
            }
        } else if (!m_selectorName) {
            logStream << "deck " << nameOf(this) << ": a pane without condition needs a selector"
                      << endl;
            fault = true;
        }
    }
    if (fault)
        DESCRIPTOR_REFUSE(master);
    for (Pane* pane : m_panes)
        for (Slot* slot : pane->slots)
            master->addChild(this, slot);
}

void SDeck::addView(IObjectPane* pane, void* record, bool readOnly, Views& views) {
    // The deck follows the selector's live view only when it has a selector and onCommitted is
    // off; otherwise it follows the value committed in the record.
    bool followsView = m_selector && !m_onCommitted;
    // The selector's view must already be in views, at the selector's index.
    IView* selectorView = followsView ? views.at(m_selector->index()) : nullptr;
    if (followsView && !selectorView) {
        // The deck would follow a field the form has not made yet.
        logStream << "deck " << nameOf(this) << " comes before its selector " << m_selectorName
                  << endl;
        DESCRIPTOR_ASSERT();
        return;
    }
    // A named deck is a page of its own; a form without tabs has no place
    // for a page and shows the deck in place.
    bool ownPage = name() && pane->cast(ITabbedPane::ID);
    SubObjectList* list = nullptr;
    if (followsView) {
        list = ownPage ? pane->addSubListTab(string(name()), selectorView)
                       : pane->addSubList(selectorView);
    } else {
        IObject* object = reinterpret_cast<DescriptorObject*>(record);
        // With no usable selector, the list reads a generic unsigned int member; only the member
        // taken from the selector is destroyed here, once the list is built.
        ValueMember fallback(mbr_type_generic(sizeof(unsigned int)));
        member selector = fallback.m;
        if (m_selector)
            selector = m_selector->getMbr();
        list = ownPage ? pane->addSubListTab(string(name()), object, selector)
                       : pane->addSubList(object, selector);
        if (m_selector)
            destroy(selector);
    }
    if (!list)
        return;
    views.add(this, list);
    for (Pane* deckPane : m_panes) {
        // A pane with no values and a condition is chosen by a ConditionCase on this record, which
        // is also added to the list as a view so the list holds it; any other pane is chosen by
        // its value list.
        if (deckPane->values.empty() && deckPane->condition) {
            ConditionCase* test = new ConditionCase(deckPane->condition, record);
            list->addCase(&ConditionCase::test, test);
            list->addView(test, string());
        } else {
            list->addCase(deckPane->values);
        }
        // While a pane's slots make their views, the pane sends them into the deck list, and the
        // redirect is cleared after each pane.
        pane->setRedirect(list);
        for (Slot* slot : deckPane->slots)
            addConditionedView(slot, pane, record, readOnly, views);
        pane->setRedirect(nullptr);
    }
}

void SDeck::addPaneColumns(Pane* deckPane, ITablePane* table, vector<NamedColumn>& made) {
    for (Slot* slot : deckPane->slots) {
        if (!slot->name())
            continue;
        // An alias makes no column of its own, and an alias with no earlier same-named column
        // shows nowhere.
        if (slot->isAlias()) {
            // A same-named column of an earlier pane shows in these rows too.
            for (NamedColumn& known : made)
                if (known.name == slot->name()) {
                    known.column->addValues(deckPane->values);
                    break;
                }
            continue;
        }
        IColumn* inner = slot->createColumn();
        if (!inner)
            continue;
        Reference<IColumn> column(inner);
        // For a pane with values, the column is wrapped in a deck column over the selector's
        // member, so its cells show only in rows whose selector matches those values.
        if (!deckPane->values.empty()) {
            ValueMember fallback(mbr_type_generic(sizeof(unsigned int)));
            SlotMember selector(m_selector ? m_selector : this);
            DeckColumn* deckColumn =
                createDeckColumn(inner, m_selector ? selector.m : fallback.m, deckPane->values);
            column = deckColumn;
            // Only the first deck column of a given name is kept for later aliases to extend.
            bool known = false;
            for (NamedColumn const& seen : made)
                known = known || seen.name == slot->name();
            if (!known)
                made.push_back(
                    NamedColumn{string(slot->name()), Reference<DeckColumn>(deckColumn)});
        } else if (deckPane->condition) {
            SlotMember state(this);
            column = createConditionColumn(inner, deckPane->condition, state.m, nullptr);
        }
        slot->addColumnAs(table, column, string(slot->name()));
    }
}

void SDeck::addColumn(ITablePane* pane) {
    if (width() == -1)
        return;
    // The list of made columns is shared across panes, so an alias in a later pane can reach a
    // column of an earlier one.
    vector<NamedColumn> made;
    for (Pane* deckPane : m_panes)
        addPaneColumns(deckPane, pane, made);
}

Slot* SDeck::lookupSlot(char const* slotName) {
    // The panes are searched in order and the first slot with the name wins; unnamed slots never
    // match.
    for (Pane* pane : m_panes)
        for (Slot* slot : pane->slots)
            if (sameName(slot, slotName))
                return slot;
    return nullptr;
}

SDeck* sdeck() {
    return new SDeck();
}

SDeck* sdeck(char const* name) {
    return named(new SDeck(), name);
}

Slot* deckFromNode(JSNode* node) {
    // This starts from an unnamed deck, so the name, panes and selector all come from the
    // descriptor.
    return fromNode(sdeck(), node);
}
