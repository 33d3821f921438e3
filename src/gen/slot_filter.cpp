// The filter slot and its table filter.
#include "gen/slot_filter.h"

#include "base/stream.h"
#include "data/object.h"
#include "values/convertor.h"
#include "gen/ctype.h"
#include "gen/descriptor_error.h"
#include "gen/enum_holder.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/slot_condition.h"
#include "objwin/table_pane.h"
#include "objwin/table_pane_filter.h"
#include "uik/enumeration.h"

#include <stdlib.h>

namespace {

// The text of the choice that shows every row.
char const ALL_TEXT[] = "all";

// The table filter: the slot's entries and filtered slot, and one reference
// on the value list's enumeration.
class TableFilter : public ITableFilter, public IEnum {
public:
    // The enumeration is fetched once, here. A filter without a value list still offers "all" and
    // the condition entries.
    explicit TableFilter(SFilter* filter)
        : m_filter(filter), m_enum(filter->values() ? filter->values()->getEnum() : nullptr) {}

    // Casts are routed to IEnum so that the pane can read the choices from this same object, which
    // addColumn passes in both roles.
    void* cast(unsigned int id) override { return IEnum::cast(id); }

    // Tests in order: "all" shows every row, then a condition entry shows the rows where its
    // condition holds, and otherwise the enumeration's name for the value is compared with the
    // row's text. For example, if the list names value 3 "eth0", a row whose filtered slot shows
    // "eth0" is shown.
    bool accept(IObject* object, IEnum*, unsigned int value) override {
        if (value == SFilter::ALL)
            return true;
        if (Entry const* entry = entryOf(value))
            return entry->condition && entry->condition->anyHolds(CType::recordOf(object));
        Slot* slot = m_filter->filterSlot();
        string chosen;
        // A row is hidden when there is no enumeration or filtered slot, or when the enumeration
        // has no name for the value.
        if (!m_enum || !slot || !m_enum->getName(value, &chosen))
            return false;
        return chosen == slot->toString(CType::recordOf(object));
    }

    // Acts only for a value-list choice. It writes the chosen name into the new object's filtered
    // field through the slot's convertor. For "all" or a condition entry, the object is left as it
    // is.
    void prepare(IObject* object, IEnum*, unsigned int value) override {
        if (value == SFilter::ALL || entryOf(value) || !m_enum)
            return;
        Slot* slot = m_filter->filterSlot();
        IConvertor* convertor = slot ? slot->getConvertor() : nullptr;
        string chosen;
        if (!convertor || !m_enum->getName(value, &chosen))
            return;
        convertor->fromString(slot->valueIn(CType::recordOf(object)), chosen);
    }

    // Builds the list with two entries as 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, followed by the
    // enumeration's own values.
    void getValues(vector<unsigned int>& values) override {
        values.push_back(SFilter::ALL);
        unsigned int count = m_filter->entries().size();
        for (unsigned int i = 0; i < count; ++i)
            values.push_back(SFilter::ALL - 1 - i);
        if (m_enum)
            m_enum->getValues(values);
    }

    bool getName(unsigned int value, string* name) override {
        if (value == SFilter::ALL) {
            if (name)
                *name = string(ALL_TEXT);
            return true;
        }
        if (Entry const* entry = entryOf(value)) {
            if (name)
                *name = string(entry->label ? entry->label : "");
            return true;
        }
        return m_enum && m_enum->getName(value, name);
    }

    Notifier* getChangeSource() override { return m_enum ? m_enum->getChangeSource() : nullptr; }

private:
    typedef SFilter::Entry Entry;

    // The entry that the value chooses, or null.
    Entry const* entryOf(unsigned int value) const {
        // Unsigned wraparound selects the entry. Value 0xFFFFFFFD gives index 1. An ordinary value
        // such as 3 gives 0xFFFFFFFB, which fails the size test.
        unsigned int index = SFilter::ALL - 1 - value;
        vector<Entry> const& entries = m_filter->entries();
        return value != SFilter::ALL && index < entries.size() ? &entries[index] : nullptr;
    }

    SFilter* m_filter;
    Reference<IEnum> m_enum;
};

} // namespace

// The slot owns m_filterOn, the value list and each entry's two texts. The entries' conditions are
// only looked up in realize and are not freed here.
SFilter::~SFilter() {
    free(m_filterOn);
    delete m_values;
    for (Entry& entry : m_entries) {
        free(entry.conditionName);
        free(entry.label);
    }
}

SFilter& SFilter::on(char const* conditionName, char const* label) {
    // Both texts are copied. The condition stays null until realize looks it up by name.
    m_entries.push_back(Entry{copyText(conditionName), nullptr, copyText(label)});
    return *this;
}

void SFilter::setFilterOn(char const* slotName) {
    free(m_filterOn);
    m_filterOn = copyText(slotName);
}

void SFilter::setValues(CEnum* values) {
    // Returning early when the same holder is passed in keeps it from being deleted while it is
    // still kept.
    if (values == m_values)
        return;
    delete m_values;
    m_values = values;
}

// Every entry and the filtered slot are checked before any refusal, so each missing name is logged
// once. Without a CType no condition can be found, and the slot is looked up in the master
// instead.
void SFilter::realize(SlotMaster* master) {
    CType* type = master->getCType();
    bool fault = false;
    for (Entry& entry : m_entries) {
        entry.condition = type ? type->findCondition(entry.conditionName) : nullptr;
        if (!entry.condition) {
            logStream << "filter " << nameOf(this) << ": no condition "
                      << (entry.conditionName ? entry.conditionName : "") << endl;
            fault = true;
        }
    }
    if (m_filterOn) {
        m_filterSlot = type ? type->slot(m_filterOn) : master->slot(m_filterOn);
        if (!m_filterSlot) {
            logStream << "filter " << nameOf(this) << ": no slot " << m_filterOn << endl;
            fault = true;
        }
    }
    if (!fault)
        return;
    // The refusal comes only after every missing name has been logged.
    DESCRIPTOR_REFUSE(master);
}

void SFilter::dropCache() {
    Slot::dropCache();
    // setValues(nullptr) deletes the value list along with the cache.
    setValues(nullptr);
}

void SFilter::addColumn(ITablePane* pane) {
    // The Reference holds the new filter while it is handed to the pane, which receives it both as
    // the filter and as the choice list.
    Reference<TableFilter> filter(new TableFilter(this));
    pane->setFilter(filter.get(), filter.get());
}

// A later "filteron" replaces an earlier one. In "conds", the label comes from "name" and the
// condition from "on", and an element lacking either as a string is skipped silently.
void SFilter::setup(JSNode* node) {
    Slot::setup(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        if (keyIs(key, "filteron")) {
            free(m_filterOn);
            m_filterOn = child->dupString();
        } else if (keyIs(key, "values")) {
            setValues(enumFromNode(child));
        } else if (keyIs(key, "conds")) {
            for (JSNode* element = child->firstChild(); element; element = element->next) {
                JSNode* label = element->child("name");
                JSNode* condition = element->child("on");
                if (label && condition && label->type == JSNode::STRING &&
                    condition->type == JSNode::STRING)
                    on(condition->value.text, label->value.text);
            }
        }
    }
}

// The filter takes over the value holder, and setFilterOn copies the name.
SFilter* sfilter(char const* filterOn, CEnum* values) {
    SFilter* filter = new SFilter();
    filter->setFilterOn(filterOn);
    filter->setValues(values);
    return filter;
}

Slot* filterFromNode(JSNode* node) {
    return fromNode(new SFilter(), node);
}
