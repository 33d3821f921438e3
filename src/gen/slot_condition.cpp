// Slot conditions: entries, the chain tests, resolution against a type, the
// descriptor reader, and slot lists.
//
// An entry that names a slot the type does not have (or an owner without the
// slot, or an "on" array with only the owner) never holds: a broken
// descriptor must not show or unlock what its author meant to guard. An
// entry whose predicate reads another kind of value than its slot holds (a
// text test on a number) is refused the same way: tested, it would read the
// number as a text's pointer.
#include "gen/slot_condition.h"

#include "base/stream.h"
#include "gen/ctype.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/predicate.h"
#include "gen/slot.h"
#include "gen/views.h"
#include "objwin/condition_group.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Walks the chain once, stopping at a condition met before.
template <class Visit> bool anyInChain(SlotCondition const* first, Visit visit) {
    SlotCondition const* seen[32];
    unsigned int count = 0;
    for (SlotCondition const* c = first; c; c = c->orCondition()) {
        for (unsigned int i = 0; i < count; ++i)
            if (seen[i] == c)
                return false;
        if (count == 32)
            return false;
        seen[count++] = c;
        if (visit(c))
            return true;
    }
    return false;
}

} // namespace

SlotCondition::SlotCondition(char const* name)
    : m_name(copyText(name)), m_index(0), m_hide(false), m_readOnly(false),
      m_hideDynamically(false), m_orName(nullptr), m_or(nullptr) {}

SlotCondition::~SlotCondition() {
    for (Entry& entry : m_entries) {
        free(entry.slotName);
        free(entry.ownerName);
        delete entry.pred;
    }
    free(m_name);
    free(m_orName);
}

SlotCondition& SlotCondition::on(char const* slotName, Predicate* pred) {
    m_entries.push_back(Entry{copyText(slotName), nullptr, nullptr, nullptr, pred});
    return *this;
}

SlotCondition& SlotCondition::on(char const* ownerName, char const* slotName, Predicate* pred) {
    m_entries.push_back(Entry{copyText(slotName), nullptr, copyText(ownerName), nullptr, pred});
    return *this;
}

SlotCondition& SlotCondition::on(Slot* slot, Predicate* pred) {
    m_entries.push_back(Entry{nullptr, slot, nullptr, nullptr, pred});
    return *this;
}

SlotCondition& SlotCondition::on(Predicate* pred) {
    m_entries.push_back(Entry{nullptr, nullptr, nullptr, nullptr, pred});
    return *this;
}

SlotCondition& SlotCondition::orOn(char const* name) {
    free(m_orName);
    m_orName = copyText(name);
    return *this;
}

bool SlotCondition::entryHolds(Entry const& entry, void* record) const {
    if (!entry.pred)
        return false;
    bool named = entry.slotName || entry.ownerName;
    if (!entry.slot)
        return named ? false : entry.pred->test(nullptr);
    // A value held by a form's view only (a toggle's mode) is judged by the
    // form's live condition; a record cannot tell it.
    if (entry.slot->viewOnlyValueType())
        return true;
    void* mapped = entry.owner ? entry.owner->remap(record) : record;
    return entry.pred->test(entry.slot->valueIn(mapped));
}

bool SlotCondition::holds(void* record) const {
    for (Entry const& entry : m_entries) {
        // Without a record only device facts can be judged: the first entry
        // on a slot settles it.
        if (!record && entry.slot)
            return true;
        if (!entryHolds(entry, record))
            return false;
    }
    return true;
}

bool SlotCondition::anyHolds(void* record) const {
    return anyInChain(this, [record](SlotCondition const* c) { return c->holds(record); });
}

bool SlotCondition::hides(void* record) const {
    return anyInChain(this,
                      [record](SlotCondition const* c) { return c->m_hide && !c->holds(record); });
}

bool SlotCondition::makesReadOnly(void* record) const {
    return anyInChain(
        this, [record](SlotCondition const* c) { return c->m_readOnly && !c->holds(record); });
}

bool SlotCondition::isDynamic() const {
    return anyInChain(this, [](SlotCondition const* c) { return !c->m_hide && !c->m_readOnly; });
}

bool SlotCondition::hasHide() const {
    return anyInChain(this, [](SlotCondition const* c) { return c->m_hide; });
}

bool SlotCondition::hasMakeRo() const {
    return anyInChain(this, [](SlotCondition const* c) { return c->m_readOnly; });
}

void SlotCondition::wire(ConditionGroup* group, Views& views) const {
    anyInChain(this, [&group, &views](SlotCondition const* c) {
        if (!c->m_hide && !c->m_readOnly) {
            for (Entry const& entry : c->m_entries) {
                // A field of a record the owner maps to has its index in
                // another type's list: the form has no view of it.
                bool ownView = entry.slot && !(entry.owner && entry.owner->mapsRecord());
                IView* view = ownView ? views.at(entry.slot->index()) : nullptr;
                if (view && entry.pred)
                    group->addTerm(view, entry.pred);
            }
        }
        if (c->orCondition())
            group = group->alternative();
        return false;
    });
}

// An owner's slot is read in the record the owner maps to, or, for a child
// it placed in the type (a deck's field), in the type's own record; any
// other (a list's element) lies in no record a condition is given.
bool SlotCondition::readsThroughOwner(Entry const& entry) {
    return entry.owner->mapsRecord() || entry.slot->owner() == entry.owner;
}

bool SlotCondition::resolve(CType* type) {
    bool whole = true;
    char const* name = m_name ? m_name : "";
    for (Entry& entry : m_entries) {
        if (!entry.slotName)
            continue;
        if (entry.ownerName) {
            entry.owner = type->slot(entry.ownerName);
            entry.slot = entry.owner ? entry.owner->lookupSlot(entry.slotName) : nullptr;
            if (entry.slot && !readsThroughOwner(entry)) {
                logStream << "cond <" << name << ">: <" << entry.slotName << "> of <"
                          << entry.ownerName << "> is no value of the record" << endl;
                entry.slot = nullptr;
                entry.owner = nullptr;
                whole = false;
                continue;
            }
        } else {
            entry.slot = type->slot(entry.slotName);
        }
        if (!entry.slot) {
            logStream << (entry.ownerName && !entry.owner ? "no owner slot <" : "no slot <")
                      << entry.slotName << "> found for cond <" << name << ">" << endl;
            whole = false;
        } else if (entry.pred && !predicateReadsSlot(entry.pred, entry.slot)) {
            logStream << "cond <" << name << ">: its pred does not read the value of slot <"
                      << entry.slotName << ">" << endl;
            entry.slot = nullptr;
            entry.owner = nullptr;
            whole = false;
        }
    }
    if (m_orName) {
        m_or = type->findCondition(m_orName);
        if (!m_or) {
            logStream << "no cond <" << m_orName << "> found for cond <" << name << ">" << endl;
            whole = false;
        }
    }
    return whole;
}

SlotCondition* scond(char const* name) {
    return new SlotCondition(name);
}

bool mayBeHidden(Slot* slot) {
    for (Slot* around = slot; around; around = around->owner())
        if (around->condition() && around->condition()->hasHide())
            return true;
    return false;
}

bool slotHidden(Slot* slot, void* record) {
    for (Slot* around = slot; around; around = around->owner())
        if (around->condition() && around->condition()->hides(record))
            return true;
    return false;
}

namespace {

// One entry object of a "cond" node's "c" list.
void readEntry(SlotCondition& condition, JSNode* node) {
    Predicate* pred = nullptr;
    JSNode* on = nullptr;
    for (JSNode* child = node->firstChild(); child; child = child->next) {
        if (!child->key)
            continue;
        if (keyIs(child->key, "pred")) {
            delete pred;
            pred = createPredicate(child);
        } else if (keyIs(child->key, "on")) {
            on = child;
        }
    }
    if (on && on->type == JSNode::STRING) {
        condition.on(on->value.text, pred);
    } else if (on && on->type == JSNode::ARRAY) {
        JSNode* owner = on->firstChild();
        JSNode* slot = owner ? owner->next : nullptr;
        char const* ownerName =
            owner && owner->type == JSNode::STRING ? owner->value.text : nullptr;
        char const* slotName = slot && slot->type == JSNode::STRING ? slot->value.text : nullptr;
        // An array that names nothing still marks a slot entry, which then
        // never holds.
        condition.on(ownerName ? ownerName : "", slotName, pred);
    } else {
        condition.on(pred);
    }
}

} // namespace

SlotCondition* conditionFromNode(JSNode* node) {
    SlotCondition* condition = new SlotCondition(nullptr);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        switch (leadWord(key)) {
        case keyWord("name"):
            if (keyIs(key, "name")) {
                free(condition->m_name);
                condition->m_name = child->dupString();
            }
            break;
        case keyWord("hide"):
            if (keyIs(key, "hide"))
                condition->m_hide = child->getU32(0) != 0;
            else if (keyIs(key, "hidedynamicly"))
                condition->m_hideDynamically = child->getU32(0) != 0;
            break;
        case keyWord("make"):
            if (keyIs(key, "makero"))
                condition->m_readOnly = child->getU32(0) != 0;
            break;
        case keyWord("oron"):
            if (keyIs(key, "oron")) {
                free(condition->m_orName);
                condition->m_orName = child->dupString();
            }
            break;
        case keyWord("c"):
            for (JSNode* entry = child->type == JSNode::ARRAY ? child->firstChild() : nullptr;
                 entry; entry = entry->next)
                if (entry->type == JSNode::OBJECT)
                    readEntry(*condition, entry);
            break;
        default:
            break;
        }
    }
    return condition;
}

SlotList& SlotList::add(SlotList const& other) {
    for (Slot* slot : other.slots)
        slots.push_back(slot);
    for (SlotCondition* condition : other.conditions)
        conditions.push_back(condition);
    return *this;
}

SlotList* slotList() {
    return new SlotList();
}
