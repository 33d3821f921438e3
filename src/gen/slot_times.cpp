// The time slots: setup from descriptor nodes, record values, bindings,
// convertors and filters.
#include "gen/slot_times.h"

#include "data/field_kinds.h"
#include "data/packer.h"
#include "values/age_convertor.h"
#include "values/alt_convertors.h"
#include "values/convertor.h"
#include "values/enum_convertors.h"
#include "values/filter.h"
#include "values/filter_factories.h"
#include "values/time_convertors.h"
#include "gen/day_start.h"
#include "gen/enum_holder.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/list_binders.h"
#include "gen/slot_binding.h"
#include "gen/slot_field.h"
#include "gen/typedkey.h"

#include <string.h>
#include <time.h>

namespace {

// All ones: the unbounded maximum of an interval, the "no age" value of a new SAge, and the key of
// the fallback binding.
unsigned int const NONE = 0xFFFFFFFFu;

// Each of these slots except SDateAndTime keeps a single u32 at its offset in the record.
unsigned int& numberAt(Slot* slot, void* record) {
    return *static_cast<unsigned int*>(slot->valueIn(record));
}

// from is a whole source record, so the slot's offset is added before copying. A raw byte copy
// fits only these plain numbers.
void copyBytes(Slot* slot, void* record, void const* from, unsigned int size) {
    memcpy(slot->valueIn(record), static_cast<unsigned char const*>(from) + slot->offset(), size);
}

// The "id" member as a u32 key, bound through the setter; others bind nothing.
template <class S> void bindU32(S* slot, JSNode* id) {
    // A key that is not typed as u32 binds nothing and leaves the slot as it was.
    if (isTypedKey(id, KEY_U32))
        slot->id(kx::u32_id(readTypedKey(id)));
}

// The binding packs a 4-byte value from the record under the given u32 key.
template <class S> void bindValue(S* slot, kx::u32_id key) {
    ValueMember value(mbr_type_generic(sizeof(unsigned int)));
    slot->field(slotField(slot, createU32Element(value.m, key)));
}

} // namespace

// --- SInterval ---

SInterval::SInterval() : m_min(0), m_max(NONE), m_scale(1), m_def(0) {}

// Unlike SAge, no fallback binding is made when there is no u32 "id".
void SInterval::setup(JSNode* node) {
    ATextSlot::setup(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        switch (leadWord(key)) {
        case keyWord("min"):
            m_min = child->getU32(0);
            break;
        case keyWord("max"):
            m_max = child->getU32(NONE);
            break;
        case keyWord("scal"):
            // A "scale" without a number gives 1. An explicit 0 is kept here and replaced by 1
            // wherever it is used.
            if (keyIs(key, "scale"))
                m_scale = child->getU32(1);
            break;
        case keyWord("def"):
            m_def = child->getU32(0);
            break;
        case keyWord("id"):
            bindU32(this, child);
            break;
        default:
            break;
        }
    }
}

void SInterval::realize(SlotMaster* master) {
    master->allocate(this, sizeof(unsigned int), m_def != 0, false);
    master->addKey(this, readOnly(), optional());
}

member SInterval::getMbr() {
    return plainMember(sizeof(unsigned int), offset());
}

IConvertor* SInterval::createConvertor() {
    // A scale of 0 would divide by zero: it counts seconds.
    IConvertor* interval = timeIntervalConvertor(m_min, m_max, m_scale ? m_scale : 1);
    // With a value list, listed values show their names and any other value is shown as an
    // interval.
    return values() ? enumOrValueConvertor(values()->getEnum(), interval) : interval;
}

IFilterFactory* SInterval::createFilterFor(IEnum*) {
    SlotMember value(this);
    // The filter applies the same guard against a scale of 0.
    return timeIntervalFilterFactory(value.m, m_scale ? m_scale : 1);
}

void SInterval::ctor(void* record) {
    // Each new record starts at "def", for example "def": 30 gives 30, or 0 without one.
    numberAt(this, record) = m_def;
}

void SInterval::copy(void* record, void const* from) {
    copyBytes(this, record, from, sizeof(unsigned int));
}

SInterval& SInterval::id(kx::u32_id key) {
    bindValue(this, key);
    return *this;
}

// --- SAge ---

SAge::SAge() : m_scale(1) {}

// Only "scale" and a u32 "id" are read. Unlike SInterval, a slot left without a binding gets the
// all-ones key.
void SAge::setup(JSNode* node) {
    ATextSlot::setup(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        if (leadWord(key) == keyWord("scal") && keyIs(key, "scale"))
            m_scale = child->getU32(1);
        else if (leadWord(key) == keyWord("id"))
            bindU32(this, child);
    }
    if (!getField())
        id(kx::u32_id(NONE));
}

void SAge::realize(SlotMaster* master) {
    master->allocate(this, sizeof(unsigned int), true, false);
    master->addKey(this, readOnly(), optional());
}

member SAge::getMbr() {
    return plainMember(sizeof(unsigned int), offset());
}

IConvertor* SAge::createConvertor() {
    // A scale of 0 becomes 1, as in SInterval.
    IConvertor* age = ageConvertor(m_scale ? m_scale : 1);
    return values() ? enumOrValueConvertor(values()->getEnum(), age) : age;
}

IFilterFactory* SAge::createFilterFor(IEnum*) {
    SlotMember value(this);
    // The age filter is built from the member alone, without the scale.
    return ageFilterFactory(value.m);
}

void SAge::ctor(void* record) {
    // A new record holds the all-ones value, not 0.
    numberAt(this, record) = NONE;
}

void SAge::copy(void* record, void const* from) {
    copyBytes(this, record, from, sizeof(unsigned int));
}

SAge& SAge::id(kx::u32_id key) {
    bindValue(this, key);
    return *this;
}

// --- SDate ---

void SDate::setup(JSNode* node) {
    ATextSlot::setup(node);
    // Only "id" is read; a date has no default, scale or value list.
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next)
        if (child->key && leadWord(child->key) == keyWord("id"))
            bindU32(this, child);
}

void SDate::realize(SlotMaster* master) {
    master->allocate(this, sizeof(unsigned int), false, false);
    master->addKey(this, readOnly(), optional());
}

member SDate::getMbr() {
    return plainMember(sizeof(unsigned int), offset());
}

IConvertor* SDate::createConvertor() {
    // Always a plain timestamp convertor; a value list on a date slot is not consulted.
    return timestampConvertor();
}

void SDate::copy(void* record, void const* from) {
    copyBytes(this, record, from, sizeof(unsigned int));
}

SDate& SDate::id(kx::u32_id key) {
    bindValue(this, key);
    return *this;
}

// --- SDateAndTime ---

SDateAndTime::SDateAndTime() : m_def(0), m_todayDef(false), m_relative(false), m_scale(1) {}

// The date and time are stored as two u32 values in the record. "id" is not read in the loop;
// bindDateTimeKey derives the binding from the node, and a null result leaves the slot without
// one.
void SDateAndTime::setup(JSNode* node) {
    ATextSlot::setup(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        switch (leadWord(key)) {
        case keyWord("def"):
            m_def = child->getU32(0);
            break;
        case keyWord("toda"):
            if (keyIs(key, "todaydef"))
                m_todayDef = child->getU32(0) != 0;
            break;
        case keyWord("rela"):
            if (keyIs(key, "relative"))
                m_relative = child->getU32(0) != 0;
            break;
        case keyWord("scal"):
            if (keyIs(key, "scale"))
                m_scale = child->getU32(1);
            break;
        default:
            break;
        }
    }
    ValueMember pair(mbr_type_NumberPair());
    if (IField* binding = bindDateTimeKey(node, pair.m))
        field(slotField(this, binding));
}

void SDateAndTime::realize(SlotMaster* master) {
    // Two u32 values: the date first, then the time.
    master->allocate(this, 2 * sizeof(unsigned int), m_def != 0 || m_todayDef, false);
    master->addKey(this, readOnly(), optional());
}

member SDateAndTime::getMbr() {
    return pairMember(offset());
}

// With a value list, the alt convertor tries the first u32 at offset 0 through the enum names, and
// otherwise the whole pair through the date-and-time convertor. The member descriptions are
// destroyed once the alt convertor has been built.
IConvertor* SDateAndTime::createConvertor() {
    IConvertor* both = dateAndTimeConvertor(m_relative, m_scale ? m_scale : 1);
    if (!values())
        return both;
    vector<member> members;
    members.push_back(plainMember(sizeof(unsigned int), 0));
    member pair;
    init(pair, 0, mbr_type_NumberPair());
    members.push_back(pair);
    vector<Reference<IConvertor>> convertors;
    convertors.push_back(Reference<IConvertor>(enumConvertor(values()->getEnum(), 0, false)));
    convertors.push_back(Reference<IConvertor>(both));
    IConvertor* alt = altConvertor(members, convertors);
    for (member& m : members)
        destroy(m);
    return alt;
}

// "todaydef" wins over "def": the date becomes the start of the current day. Otherwise it is "def"
// as given. The time half is always 0.
void SDateAndTime::ctor(void* record) {
    unsigned int* value = static_cast<unsigned int*>(valueIn(record));
    if (m_todayDef) {
        unsigned int now = static_cast<unsigned int>(time(nullptr));
        value[0] = dayStart(now);
    } else {
        value[0] = m_def;
    }
    value[1] = 0;
}

void SDateAndTime::copy(void* record, void const* from) {
    copyBytes(this, record, from, 2 * sizeof(unsigned int));
}

// Binds the date and the time to two separate u32 keys.
SDateAndTime& SDateAndTime::id(kx::u32_id date, kx::u32_id time) {
    ValueMember pair(mbr_type_NumberPair());
    field(slotField(this, createU32PairElement(pair.m, date, time, kx::bool_id(NONE))));
    return *this;
}

// Binds the whole pair through one key, using the date-time binder.
SDateAndTime& SDateAndTime::id(kx::u32_id key) {
    ValueMember pair(mbr_type_NumberPair());
    field(slotField(this, createDateTimeBinder(pair.m, key)));
    return *this;
}

SInterval* sinterval(char const* name) {
    return named(new SInterval, name);
}
SAge* sage(char const* name) {
    return named(new SAge, name);
}
SDate* sdate(char const* name) {
    return named(new SDate, name);
}
SDateAndTime* sdateAndTime(char const* name) {
    return named(new SDateAndTime, name);
}

Slot* intervalFromNode(JSNode* node) {
    return fromNode(sinterval(nullptr), node);
}
Slot* ageFromNode(JSNode* node) {
    return fromNode(sage(nullptr), node);
}
Slot* dateFromNode(JSNode* node) {
    return fromNode(sdate(nullptr), node);
}
Slot* dateAndTimeFromNode(JSNode* node) {
    return fromNode(sdateAndTime(nullptr), node);
}
