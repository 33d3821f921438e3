// Container types: builders, record layout, realization and the descriptor
// object's answers.
#include "gen/ctype.h"

#include "base/heap.h"
#include "base/member.h"
#include "base/stream.h"
#include "gen/descriptor_error.h"
#include "gen/descriptor_object.h"
#include "gen/generic_packer.h"
#include "gen/jsnode.h"
#include "gen/predicate.h"
#include "gen/secret_log_keys.h"
#include "gen/slot_condition.h"
#include "gen/text_parts.h"
#include "uik/gdi.h"
#include "uik/invariant.h"
#include "uik/sprite_icons.h"

#include <stdlib.h>
#include <string.h>

namespace {

char const TYPE_SOURCE[] = "gen/ctype.cpp";

// The copy is made before the old text is freed, so the new text may point into the text it
// replaces.
void replaceText(char*& place, char const* text) {
    char* copy = copyText(text);
    free(place);
    place = copy;
}

} // namespace

CType* ctype() {
    return new CType();
}

// The record size starts at the descriptor header, so the first slot is laid out just after the
// header.
CType::CType()
    : m_parentConditions(0), m_roCondition(nullptr), m_predicate(nullptr),
      m_recordSize(DESCRIPTOR_HEADER_SIZE), m_path(nullptr), m_ownsPath(false), m_parent(nullptr),
      m_parentSlots(0), m_inheritedSlots(0), m_packer(nullptr), m_title(nullptr), m_name(nullptr),
      m_nameValue(nullptr), m_nameSlot(nullptr), m_pendingNameSlot(nullptr), m_aliasSlot(nullptr),
      m_aliasName(nullptr), m_prefix(nullptr), m_hasIcons(false), m_iconOn(nullptr),
      m_iconSlot(nullptr), m_treeOn(nullptr), m_treeSlot(nullptr), m_hidden(false),
      m_readOnly(false), m_formLayout(0), m_highlight(nullptr), m_highlightCondition(nullptr),
      m_defaultsKey(0xFFFFFFFFu), m_realized(false), m_refused(false), m_realizing(false),
      m_realizeCursor(0) {}

CType::~CType() {
    // Only the slots given to add() are deleted; the parent's slots shared through m_slots stay
    // with the parent.
    for (Slot* slot : m_owned)
        delete slot;
    delete m_pendingNameSlot;
    // Conditions below m_parentConditions are the parent's, copied in at realize, so only this
    // type's own are deleted.
    for (unsigned int i = m_parentConditions; i < m_conditions.size(); ++i)
        delete m_conditions[i];
    for (ColorRule& rule : m_colorRules)
        free(rule.name);
    for (IIcon* icon : m_iconCache)
        if (icon)
            icon->release();
    delete m_predicate;
    if (m_packer)
        m_packer->release();
    // A path borrowed from the parent by inherit() is not owned and is not freed here.
    if (m_ownsPath)
        free(m_path);
    free(m_title);
    free(m_name);
    free(m_nameValue);
    free(m_aliasName);
    free(m_prefix);
    free(m_iconOn);
    free(m_treeOn);
    free(m_highlight);
}

// --- SlotMaster ---

void CType::removeFirst(vector<Slot*>& list, Slot* slot) {
    // Only the first occurrence is removed; any later duplicate stays in the list.
    for (unsigned int i = 0; i < list.size(); ++i)
        if (list[i] == slot) {
            list.erase(list.begin() + i);
            return;
        }
}

// An override takes the place of the slot it replaces only for a value of
// the same kind that fits there; any other kind (a descriptor giving the
// name to another kind of value) gets a place of its own, so that whoever
// still reads the old slot (an inheriting type's parent) never meets bytes
// of another kind.
bool CType::sharesPlace(Slot* slot, unsigned int size, Slot* replaced) {
    // For example, a 4-byte override of an 8-byte slot of the same kind reuses the old offset; a
    // 12-byte one, or a text over a number, gets new bytes.
    return size <= replaced->valueSize() && sameValueKind(slot, replaced);
}

void CType::allocate(Slot* slot, unsigned int size, bool construct, bool destruct) {
    Slot* replaced = nullptr;
    // An override's index is the replaced slot's place, copied from the target in add();
    // out-of-range indexes are treated as no replacement.
    if (slot->hasFlag(SLOT_OVERRIDE) && slot->index() >= 0 &&
        static_cast<unsigned int>(slot->index()) < m_slots.size())
        replaced = m_slots[slot->index()];
    if (replaced == slot)
        replaced = nullptr;
    // The replaced slot's field never writes again; its value keeps its own
    // operations only while it keeps its own bytes.
    if (replaced && m_packer)
        m_packer->removeSlot(replaced);
    if (replaced && sharesPlace(slot, size, replaced)) {
        // The replaced slot's constructor and destructor must not run on bytes the override now
        // owns; the override's own are added below if asked for.
        removeFirst(m_constructed, replaced);
        removeFirst(m_destructed, replaced);
        slot->setOffset(replaced->offset());
    } else {
        // A new place goes at the aligned end of the record: with alignment 4 and a record size of
        // 13, the offset is (13+3)/4*4 = 16 and the size becomes 16+size.
        unsigned int align = alignmentFor(size);
        unsigned int offset = (m_recordSize + align - 1) / align * align;
        slot->setOffset(offset);
        m_recordSize = offset + size;
        // m_laidOut lists only slots with bytes of their own, in layout order; setValues fills the
        // record in this order.
        m_laidOut.push_back(slot);
    }
    slot->setValueSize(size);
    if (construct)
        m_constructed.push_back(slot);
    if (destruct)
        m_destructed.push_back(slot);
}

// Without a packer (no path and no keepPacker) nothing is keyed. A child is keyed only when it has
// a field and its owner packs children.
void CType::addKey(Slot* slot, bool readOnly, bool optional) {
    if (!m_packer)
        return;
    if (slot->owner()) {
        if (!slot->getField() || !slot->owner()->packsChildren())
            return;
    } else if (!slot->getField()) {
        // A top-level slot without a field is skipped when it is an override or needs no id; any
        // other such slot refuses the type.
        if (slot->hasFlag(SLOT_OVERRIDE) || !slot->needsId())
            return;
        logStream << "slot <" << (slot->name() ? slot->name() : "") << "> has no id" << endl;
        DESCRIPTOR_ASSERT();
        refuse();
        return;
    }
    m_packer->addKeyed(slot);
    // Read-only slots are keyed but never written; an optional read-only one is registered for
    // reset instead.
    if (!readOnly)
        m_packer->addWritable(slot);
    else if (optional)
        m_packer->addReset(slot);
}

void CType::addChild(Slot* owner, Slot* child) {
    // A child without a name takes its owner's, so lookups by name reach it under the owner's
    // name.
    if (!child->name() && owner->name())
        child->setName(owner->name());
    child->setOwner(owner);
    add(*child);
}

Slot* CType::slot(char const* name) {
    if (!name)
        return nullptr;
    // Aliases are skipped and the first matching slot wins; the answer is then replaced by its
    // latest override.
    for (Slot* slot : m_slots)
        if (slot && slot->name() && strcmp(slot->name(), name) == 0 && !slot->isAlias())
            return overrideOf(slot);
    return nullptr;
}

// Until the walk swaps it in, an override sits after the slot it replaces;
// a slot realizing earlier that names it must get the override, placed.
Slot* CType::overrideOf(Slot* found) {
    // The scan keeps going after a match, so when several overrides replace the same place, the
    // last in the list wins.
    Slot* latest = found;
    unsigned int position = 0;
    for (unsigned int i = 0; i < m_slots.size(); ++i) {
        Slot* s = m_slots[i];
        if (s && s != latest && s->index() == found->index() && s->hasFlag(SLOT_OVERRIDE) &&
            !s->hasFlag(SLOT_NONPUBLIC) && !s->isAlias() && !s->owner()) {
            latest = s;
            position = i;
        }
    }
    // The override is realized early only when the walk has not reached it yet; m_realizedEarly
    // keeps the walk from realizing it a second time.
    if (latest != found && m_realizing && position > m_realizeCursor)
        realizeSlotAt(position);
    return latest;
}

// --- builders ---

CType& CType::add(Slot& slot) {
    // A slot may be added once only: its index must still be unset.
    if (slot.index() != NO_SLOT_INDEX)
        toolkitAssert(TYPE_SOURCE, __LINE__);
    m_owned.push_back(&slot);
    int position = static_cast<int>(m_slots.size());
    if (slot.hasFlag(SLOT_OVERRIDE)) {
        // An override takes the index of the slot it names and waits at the end of the list;
        // realizeSlotAt swaps it into that place.
        Slot* target = this->slot(slot.name());
        if (target) {
            slot.setIndex(target->index());
            m_slots.push_back(&slot);
            return *this;
        }
        // A descriptor override of a slot the type does not have.
        DESCRIPTOR_ASSERT();
        // Without a target, the type is refused and the slot stays in as a plain slot with its own
        // index.
        refuse();
        slot.setFlag(SLOT_OVERRIDE, false);
    }
    slot.setIndex(position);
    m_slots.push_back(&slot);
    return *this;
}

CType& CType::add(bool when, Slot& slot) {
    return when ? add(slot) : *this;
}

CType& CType::add(SlotCondition& condition) {
    m_conditions.push_back(&condition);
    return *this;
}

CType& CType::add(SlotList const& list) {
    for (Slot* slot : list.slots)
        add(*slot);
    for (SlotCondition* condition : list.conditions)
        add(*condition);
    // The list itself is deleted, so it must be heap-allocated and not used again; the slots and
    // conditions it held now belong to this type.
    delete &list;
    return *this;
}

CType& CType::name(char const* name, Slot* nameSlot, char const* prefix) {
    replaceText(m_name, name);
    m_nameSlot = nameSlot;
    if (nameSlot) {
        if (prefix)
            replaceText(m_prefix, prefix);
        // A name slot not yet added is added here; one already in the type keeps its index.
        if (nameSlot->index() == NO_SLOT_INDEX)
            add(*nameSlot);
    }
    return *this;
}

CType& CType::name(char const* name, char const* nameValue, char const* prefix) {
    replaceText(m_name, name);
    replaceText(m_nameValue, nameValue);
    replaceText(m_prefix, prefix);
    return *this;
}

void CType::keepPacker() {
    if (m_packer)
        return;
    // A type made to keep a packer gets one even without a path; realize then makes no second one.
    m_packer = new GenericPacker(0xFFFFFFFFu, nullptr);
    m_packer->addRef();
}

void CType::moveNamingTo(CType& target) {
    // A named value wins over a name slot; the tree and icon names move too, and this type keeps
    // no naming afterwards.
    if (m_nameValue)
        target.name(m_name, m_nameValue, m_prefix);
    else if (m_nameSlot)
        target.name(m_name, m_nameSlot, m_prefix);
    if (m_treeOn)
        target.treeOn(m_treeOn);
    if (m_iconOn)
        target.iconOn(m_iconOn);
    replaceText(m_name, nullptr);
    replaceText(m_nameValue, nullptr);
    replaceText(m_prefix, nullptr);
    replaceText(m_treeOn, nullptr);
    replaceText(m_iconOn, nullptr);
    m_nameSlot = nullptr;
}

CType& CType::alias(char const* slotName) {
    replaceText(m_aliasName, slotName);
    return *this;
}

CType& CType::iconOn(char const* slotName) {
    replaceText(m_iconOn, slotName);
    return *this;
}

CType& CType::treeOn(char const* slotName) {
    replaceText(m_treeOn, slotName);
    return *this;
}

CType& CType::icon(int number, unsigned int key) {
    m_hasIcons = true;
    m_icons.push_back(IconEntry{number, key});
    return *this;
}

CType& CType::icons(CIconList const& table) {
    // A full table may not follow single icon() entries or an earlier table.
    if (m_hasIcons)
        toolkitAssert(TYPE_SOURCE, __LINE__);
    m_hasIcons = true;
    m_icons = table.entries;
    return *this;
}

CType& CType::color(char const* conditionName, Color color) {
    // The rule's condition stays null until bindNames finds it by name at realization.
    m_colorRules.push_back(ColorRule{copyText(conditionName), nullptr, color});
    return *this;
}

CType& CType::highlight(char const* conditionName) {
    replaceText(m_highlight, conditionName);
    return *this;
}

CType& CType::title(char const* text) {
    replaceText(m_title, text);
    return *this;
}

CType& CType::prefix(char const* text) {
    replaceText(m_prefix, text);
    return *this;
}

CType& CType::readOnly(bool on) {
    m_readOnly = on;
    return *this;
}

CType& CType::hidden(bool on) {
    m_hidden = on;
    return *this;
}

CType& CType::setPath(unsigned int* path) {
    if (m_ownsPath)
        free(m_path);
    m_path = path;
    // A non-null path is owned from now on and freed on replacement or destruction.
    m_ownsPath = path != nullptr;
    return *this;
}

CType& CType::inherit(CType* parent) {
    // inherit() must come before any add(): it overwrites the slot list with a copy of the
    // parent's.
    if (!m_slots.empty())
        toolkitAssert(TYPE_SOURCE, __LINE__);
    if (!m_conditions.empty())
        toolkitAssert(TYPE_SOURCE, __LINE__);
    m_parent = parent;
    m_slots = parent->m_slots;
    m_inheritedSlots = static_cast<unsigned int>(m_slots.size());
    setPath(nullptr);
    // The parent's path is borrowed after setPath(nullptr) has freed any owned one, so it is never
    // freed here.
    m_path = parent->m_path;
    return *this;
}

CType& CType::predicate(Predicate* pred) {
    delete m_predicate;
    m_predicate = pred;
    return *this;
}

CType& CType::defaultsKey(unsigned int key) {
    m_defaultsKey = key;
    return *this;
}

// --- realization ---

void CType::addGenerated(Slot* slot) {
    if (m_packer)
        m_packer->addGenerated(slot);
}

void CType::addFlagSlot(Slot* slot) {
    m_flagSlots.push_back(slot);
}

void CType::addColorSlot(int order, Slot* slot) {
    unsigned int at = 0;
    // The scan stops at the first entry of equal or higher order, so entries stay sorted by order,
    // and among equal orders the newest comes first: inserting order 3 into 1,3,5 puts it at
    // position 1.
    while (at < m_colorSlots.size() && m_colorSlots[at].order < order)
        ++at;
    m_colorSlots.insert(m_colorSlots.begin() + at, ColorSlot{order, slot});
}

void CType::aliasOffset(Slot* slot, Slot* target) {
    if (!target) {
        DESCRIPTOR_ASSERT();
        refuse();
        return;
    }
    // An alias reads and writes the target's bytes rather than bytes of its own.
    slot->setOffset(target->offset());
}

SlotCondition* CType::roCondition() {
    // The read-only condition is made once and added to the type's own conditions; an inheriting
    // type takes the parent's at realize.
    if (!m_roCondition) {
        m_roCondition = scond("ro");
        add(*m_roCondition);
    }
    return m_roCondition;
}

SlotCondition* CType::findCondition(char const* name) {
    if (!name)
        return nullptr;
    for (SlotCondition* condition : m_conditions)
        if (condition->name() && strcmp(condition->name(), name) == 0)
            return condition;
    return nullptr;
}

void CType::raiseFormLayout(unsigned int layout) {
    if (layout > m_formLayout)
        m_formLayout = layout;
}

void CType::bindCondition(Slot* slot) {
    char const* name = slot->onName();
    // A child without a condition name uses its owner's.
    if (!name && slot->owner())
        name = slot->owner()->onName();
    if (!name)
        return;
    SlotCondition* condition = findCondition(name);
    slot->setCondition(condition);
    // A condition that cannot be found only logs; the slot is left with no condition and the type
    // is not refused.
    if (condition)
        return;
    logStream << "ERRROR: could not find cond <" << name << ">"
              << " for <" << (slot->name() ? slot->name() : "") << ">" << endl;
    logStream << "conds:" << endl;
    for (SlotCondition* c : m_conditions)
        logStream << (c->name() ? c->name() : "") << endl;
}

bool CType::realize() {
    if (m_realized)
        return !m_refused;
    // The flag is set before any work, so a call made during this realization returns at once.
    m_realized = true;
    if (m_parent) {
        m_parent->realize();
        takeParentSlots();
        m_parentSlots = m_parent->slotCount();
        // The parent's layout is copied, so this type's slots are laid out behind the parent's
        // bytes and the parent's constructors and destructors run on its records too.
        m_recordSize = m_parent->m_recordSize;
        m_constructed = m_parent->m_constructed;
        m_destructed = m_parent->m_destructed;
        m_laidOut = m_parent->m_laidOut;
        if (!m_name)
            replaceText(m_name, m_parent->m_name);
        if (!m_treeOn)
            replaceText(m_treeOn, m_parent->m_treeOn);
        if (!m_roCondition)
            m_roCondition = m_parent->m_roCondition;
        // Conditions are reordered with the parent's first and this type's own after them;
        // m_parentConditions marks the boundary used when resolving and in the destructor.
        vector<SlotCondition*> own = m_conditions;
        m_conditions = m_parent->m_conditions;
        m_parentConditions = static_cast<unsigned int>(m_conditions.size());
        for (SlotCondition* condition : own)
            m_conditions.push_back(condition);
        if (!m_highlight)
            replaceText(m_highlight, m_parent->m_highlight);
    }
    // Faults of the parent are its own; those found from here on are this
    // type's, whether the slot that found one refused the type or only
    // left itself out.
    unsigned int faults = descriptorFaultCount();
    if (m_path && !m_packer) {
        // A packer is made only for a type with a path, chained to the parent's packer.
        m_packer = new GenericPacker(m_defaultsKey, m_parent ? m_parent->m_packer : nullptr);
        m_packer->addRef();
    }
    // Children that composites hand over join the list while it is walked.
    m_realizing = true;
    // size() is read on every turn, so children appended during the walk are realized as well.
    for (unsigned int i = m_parentSlots; i < m_slots.size(); ++i) {
        m_realizeCursor = i;
        realizeSlotAt(i);
    }
    m_realizing = false;
    m_realizedEarly.clear();
    // Every reference by name below sees the overrides in place.
    for (unsigned int i = m_parentConditions; i < m_conditions.size(); ++i) {
        // Each condition's index is its place in the combined list, the parent's conditions
        // counted first.
        m_conditions[i]->setIndex(i);
        m_conditions[i]->resolve(this);
    }
    bindNameSlot();
    if (!m_aliasSlot)
        for (Slot* slot : m_slots)
            if (slot && slot->tag() == 4) {
                m_aliasSlot = slot;
                break;
            }
    bindNames();
    refuseStaleInheritedReferences();
    if (!textPartsEnd(*this))
        DESCRIPTOR_ASSERT();
    // Any fault counted since the parent was done refuses the type, even one that only made a slot
    // leave itself out.
    if (descriptorFaultCount() != faults)
        refuse();
    if (m_parent)
        raiseFormLayout(m_parent->m_formLayout);
    // Told refused or not: a mask too many costs a log line a value, one
    // too few shows a secret.
    if (!m_nestedInRecord)
        registerTypeSecrets(*this);
    return !m_refused;
}

// The parent's list as its realization left it (composites' children added,
// overrides swapped in) in place of the copy taken at inherit; the type's
// own slots move up behind it.
void CType::takeParentSlots() {
    // For example, with 5 inherited slots and a parent now holding 7, grown is 2, and an own slot
    // at index 6 moves to 8; overrides pointing below 5 keep their index.
    unsigned int grown = m_parent->slotCount() - m_inheritedSlots;
    vector<Slot*> own(m_slots.begin() + m_inheritedSlots, m_slots.end());
    m_slots = m_parent->m_slots;
    for (Slot* slot : own) {
        if (slot && slot->index() >= static_cast<int>(m_inheritedSlots))
            slot->setIndex(slot->index() + static_cast<int>(grown));
        m_slots.push_back(slot);
    }
    m_inheritedSlots = m_parent->slotCount();
}

void CType::realizeSlotAt(unsigned int position) {
    Slot* slot = m_slots[position];
    if (!slot)
        return;
    // A slot realized early through overrideOf is not realized again when the walk reaches it.
    for (Slot* done : m_realizedEarly)
        if (done == slot)
            return;
    m_realizedEarly.push_back(slot);
    bindCondition(slot);
    slot->realize(this);
    if (slot->hasFlag(SLOT_OVERRIDE) && !slot->hasFlag(SLOT_NONPUBLIC) &&
        static_cast<unsigned int>(slot->index()) != position &&
        static_cast<unsigned int>(slot->index()) < m_slots.size()) {
        // The override takes the replaced slot's place and leaves a null at its own position,
        // which is why the loops over m_slots skip nulls.
        m_slots[slot->index()] = slot;
        m_slots[position] = nullptr;
    }
}

// The slot that now holds a slot's place: its override, if one replaced it.
Slot* CType::currentSlot(Slot* slot) const {
    // Children, and slots whose index lies outside the list, are returned as they are.
    if (!slot || slot->owner() || slot->index() < 0 ||
        static_cast<unsigned int>(slot->index()) >= m_slots.size())
        return slot;
    Slot* now = m_slots[slot->index()];
    return now ? now : slot;
}

// The name slot by name, else the object-form one, else the parent's, each
// as the overrides left it.
void CType::bindNameSlot() {
    // A name slot named by value is found by name, which already gives its override.
    if (m_nameValue) {
        m_nameSlot = slot(m_nameValue);
        if (!m_nameSlot)
            logStream << "non existing name slot for " << m_nameValue << " in "
                      << (m_title ? m_title : "") << endl;
    }
    if (!m_nameSlot && m_parent)
        m_nameSlot = m_parent->m_nameSlot;
    // A name slot inherited from the parent is mapped to whatever this type put in its place.
    m_nameSlot = currentSlot(m_nameSlot);
    if (m_aliasName) {
        m_aliasSlot = slot(m_aliasName);
        if (!m_aliasSlot)
            logStream << "non existing alias slot: " << m_aliasName << endl;
    }
}

// Whether this type replaced the slot by one whose value lives elsewhere or
// is of another kind (where a smaller record shares the bytes, a reader of
// the old kind would take a number for a pointer).
bool CType::replacedElsewhere(Slot* slot) const {
    Slot* now = currentSlot(slot);
    if (!slot || now == slot)
        return false;
    // A slot moved to other bytes counts as replaced elsewhere whatever its kind; one sharing the
    // bytes counts only when its member type differs.
    if (now->offset() != slot->offset())
        return true;
    member before = slot->getMbr();
    member after = now->getMbr();
    bool otherKind = before.type != after.type;
    destroy(before);
    destroy(after);
    return otherKind;
}

// The parent's conditions and its slots that found others by name keep the
// parent's slots; where this type moved one of those values, they would read
// bytes that no longer hold it, so the type is refused.
void CType::refuseStaleInheritedReferences() {
    if (!m_parent)
        return;
    vector<Slot*> read;
    // The condition entries and the names the parent's slots resolved are collected first, then
    // each is checked against this type's replacements.
    for (unsigned int i = 0; i < m_parentConditions; ++i)
        for (SlotCondition::Entry const& entry : m_conditions[i]->entries()) {
            read.push_back(entry.owner);
            read.push_back(entry.slot);
        }
    for (Slot* slot : m_parent->m_slots)
        if (slot)
            slot->namedSlots(read);
    for (Slot* slot : read)
        if (replacedElsewhere(slot)) {
            logStream << "inherited reference to <" << nameOf(slot)
                      << "> reads a slot this type overrides with another kind" << endl;
            DESCRIPTOR_ASSERT();
            refuse();
            return;
        }
}

// A slot whose number a reference reads: one of another kind is refused as
// a missing one is (a text would give its pointer as the number).
Slot* CType::numberSlot(char const* name, char const* role) {
    Slot* found = slot(name);
    // A slot that is not a 32-bit number is answered as missing, with a log line naming its role.
    if (found && !holdsU32(found)) {
        logStream << role << " slot <" << name << "> holds no number" << endl;
        found = nullptr;
    }
    return found;
}

// Icon selector, highlight, colour rules and tree slot by name.
void CType::bindNames() {
    // Each name that cannot be bound refuses the type; the checks go on, so every missing name is
    // reported.
    if (m_iconOn && !(m_iconSlot = numberSlot(m_iconOn, "icon"))) {
        DESCRIPTOR_ASSERT();
        refuse();
    }
    if (m_highlight && !(m_highlightCondition = findCondition(m_highlight))) {
        DESCRIPTOR_ASSERT();
        refuse();
    }
    for (ColorRule& rule : m_colorRules)
        if (!(rule.condition = findCondition(rule.name))) {
            DESCRIPTOR_ASSERT();
            refuse();
        }
    if (m_treeOn && !(m_treeSlot = numberSlot(m_treeOn, "tree"))) {
        DESCRIPTOR_ASSERT();
        refuse();
    }
}

void CType::release() {
    // Only this type's own slots drop their caches; slots shared with the parent are left alone.
    for (unsigned int i = m_parentSlots; i < m_slots.size(); ++i)
        if (m_slots[i] && !ownedByParent(m_slots[i]))
            m_slots[i]->dropCache();
}

bool CType::ownedByParent(Slot* slot) const {
    if (!m_parent)
        return false;
    for (Slot* s : m_parent->m_slots)
        if (s == slot)
            return true;
    return false;
}

// --- objects ---

unsigned char* CType::recordOf(IObject* object) {
    // The record is the object itself: the DescriptorObject header comes first and the slot values
    // follow at their offsets.
    return reinterpret_cast<unsigned char*>(static_cast<DescriptorObject*>(object));
}

IObject* CType::create() {
    // The block has the full record size; constructors run only for slots that asked for one.
    void* block = DescriptorObject::allocateRecord(m_recordSize);
    DescriptorObject* object = new (block) DescriptorObject(this);
    for (Slot* slot : m_constructed)
        slot->ctor(block);
    return object;
}

void CType::destroyValues(IObject* object) {
    unsigned char* record = recordOf(object);
    for (Slot* slot : m_destructed)
        slot->dtor(record);
}

unsigned long long CType::footprintOf(IObject* object) {
    unsigned char* record = recordOf(object);
    // The size counts the record plus whatever the destructible values hold on top of it.
    unsigned long long bytes = m_recordSize;
    for (Slot* slot : m_destructed)
        bytes += slot->heldBytes(record);
    return bytes;
}

void CType::reset(IObject* object) {
    unsigned char* record = recordOf(object);
    destroyValues(object);
    // The bytes after the header are zeroed before the constructors run again, so the record
    // starts from the state create() leaves.
    memset(record + DESCRIPTOR_HEADER_SIZE, 0, m_recordSize - DESCRIPTOR_HEADER_SIZE);
    for (Slot* slot : m_constructed)
        slot->ctor(record);
}

unsigned int CType::setValues(IObject* object, unsigned char const* bytes, unsigned int count) {
    unsigned int const WORD = 4;
    unsigned char* record = recordOf(object);
    unsigned int at = 0;
    for (Slot* slot : m_laidOut) {
        unsigned int size = slot->valueSize();
        // Input values are aligned to at most 4 bytes: an 8-byte slot after 5 bytes starts at 8,
        // not at the record's alignment.
        unsigned int align = alignmentFor(size) < WORD ? alignmentFor(size) : WORD;
        unsigned int from = (at + align - 1) / align * align;
        // Input shorter than the layout leaves the remaining slots untouched; a slot cut short
        // gets only the bytes that are there.
        if (from >= count)
            break;
        unsigned int taken = size < count - from ? size : count - from;
        memcpy(record + slot->offset(), bytes + from, taken);
        at = from + taken;
    }
    // The consumed count is rounded up to a word but never past the input: 6 of 10 bytes gives 8,
    // and 6 of 7 gives 7.
    at = (at + WORD - 1) / WORD * WORD;
    return at < count ? at : count;
}

void CType::slotsByIndex(vector<Slot*>& out) const {
    out.clear();
    // Places freed by overrides, and children, leave null holes in the list.
    out.resize(m_slots.size());
    for (Slot* slot : m_slots)
        if (slot && !slot->owner() && slot->index() >= 0 &&
            static_cast<unsigned int>(slot->index()) < out.size())
            out[slot->index()] = slot;
}

// --- answers ---

string CType::nameText(IObject* object) {
    return m_nameSlot ? m_nameSlot->toString(recordOf(object)) : string();
}

string CType::aliasText(IObject* object) {
    // An object without an id, or whose alias slot is hidden by its condition, has no alias text.
    if (!m_aliasSlot || !object->hasID())
        return string();
    unsigned char* record = recordOf(object);
    if (m_aliasSlot->condition() && m_aliasSlot->condition()->hides(record))
        return string();
    return m_aliasSlot->toString(record);
}

string CType::titleFor(IObject* object) {
    string name = m_name ? string(m_name) : string();
    if (!m_nameSlot)
        return name;
    unsigned char* record = recordOf(object);
    if (m_nameSlot->condition() && m_nameSlot->condition()->hides(record))
        return string();
    // With name "Port" and slot text "eth0", a saved object gets "Port <eth0>" and one without an
    // id gets "New Port"; a hidden name slot gives an empty title.
    if (!object->hasID())
        return string("New ") + name;
    return name + " <" + m_nameSlot->toString(record) + ">";
}

void CType::flagsFor(vector<IFlag*>& flags, IObject* object) {
    // The parent's flags come first, then this type's own.
    if (m_parent)
        m_parent->flagsFor(flags, object);
    for (Slot* slot : m_flagSlots)
        slot->addFlags(flags, recordOf(object));
}

Color CType::colorFor(IObject* object, Color start) {
    // The parent's colour is the start, but the first of this type's rules that holds answers at
    // once, skipping the colour slots.
    Color color = m_parent ? m_parent->colorFor(object, start) : start;
    unsigned char* record = recordOf(object);
    for (ColorRule const& rule : m_colorRules)
        if (rule.condition && rule.condition->anyHolds(record))
            return rule.color;
    for (ColorSlot const& entry : m_colorSlots)
        color = entry.slot->getColor(color, record);
    return color;
}

IIcon* CType::iconFor(IObject* object) {
    CType* owner = this;
    // Icons come from the nearest type in the chain that has any, read through that type's own
    // selector slot.
    while (owner && !owner->m_hasIcons)
        owner = owner->m_parent;
    if (!owner)
        return nullptr;
    unsigned char* record = recordOf(object);
    unsigned int key = 0;
    Slot* selector = owner->m_iconSlot;
    // A selector narrower than a number cannot be read as one.
    if (selector && selector->offset() + sizeof(unsigned int) <= m_recordSize) {
        selector->generate(record);
        memcpy(&key, selector->valueIn(record), sizeof key);
    }
    vector<IIcon*>& cache = owner->m_iconCache;
    // The first entry with a matching key wins; its icon is loaded once, kept with a reference and
    // released in the destructor. No match gives null.
    for (unsigned int i = 0; i < owner->m_icons.size(); ++i) {
        if (owner->m_icons[i].key != key)
            continue;
        if (cache.size() < owner->m_icons.size())
            cache.resize(owner->m_icons.size());
        if (!cache[i]) {
            cache[i] = getSpriteIcon(owner->m_icons[i].number);
            if (cache[i])
                cache[i]->addRef();
        }
        return cache[i];
    }
    return nullptr;
}

unsigned int CType::attrsFor(IObject* object) {
    // Answers 2 when the highlight condition holds for the object, else 0.
    return m_highlightCondition && m_highlightCondition->anyHolds(recordOf(object)) ? 2 : 0;
}

unsigned int CType::parentIdFor(IObject* object) {
    // A tree slot narrower than a number cannot be read as one.
    if (!m_treeSlot || m_treeSlot->offset() + sizeof(unsigned int) > m_recordSize)
        return 0xFFFFFFFFu;
    unsigned int id;
    memcpy(&id, m_treeSlot->valueIn(recordOf(object)), sizeof id);
    return id;
}
