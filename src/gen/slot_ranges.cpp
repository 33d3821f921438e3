// The range and list slots: setup from descriptor nodes, defaults, record
// values, bindings, convertors and filters.
#include "gen/slot_ranges.h"

#include "data/held_bytes.h"
#include "data/field_kinds.h"
#include "data/field_values.h"
#include "data/packer.h"
#include "values/accessor.h"
#include "values/convertor.h"
#include "values/filter.h"
#include "values/filter_factories.h"
#include "values/range_convertors.h"
#include "gen/enum_holder.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/slot_binding.h"
#include "gen/slot_field.h"
#include "gen/typedkey.h"

#include <new>

namespace {

// All bits set: the largest unsigned value, used as the unsigned upper end and as the list default
// maximum.
unsigned int const NONE = 0xFFFFFFFFu;
// The smallest and largest 32-bit signed integers as unsigned bit patterns: the signed range keeps
// its ends in unsigned fields and casts them back to int.
unsigned int const SIGNED_LOW = 0x80000000u;
unsigned int const SIGNED_HIGH = 0x7FFFFFFFu;

typedef vector<unsigned int> Numbers;

template <class T> T& valueOf(Slot* slot, void* record) {
    return *static_cast<T*>(slot->valueIn(record));
}

// The const overload adds offset() to the record's address itself instead of calling valueIn.
template <class T> T const& valueOf(Slot const* slot, void const* record) {
    return *reinterpret_cast<T const*>(static_cast<unsigned char const*>(record) + slot->offset());
}

// The list "id": a u32 array key.
template <class S> void bindList(S* slot, JSNode* id) {
    // Only a u32 array typed key binds; any other node leaves the slot without a field.
    if (isTypedKey(id, KEY_U32_ARRAY))
        slot->id(kx::u32_array_id(readTypedKey(id)));
}

} // namespace

// --- SNumberRange ---

SNumberRange::SNumberRange(bool signedEnds)
    : m_signed(signedEnds), m_radix(10), m_min(signedEnds ? SIGNED_LOW : 0),
      m_max(signedEnds ? SIGNED_HIGH : NONE), m_unit(0), m_defLow(1), m_defHigh(0) {}

// The signed range reads "low", "high" and "idhigh", the unsigned one "min", "max", "highid",
// "radix" and "unit". Both read "deflow", "defhigh" and "id". A repeated key overrides the earlier
// one.
void SNumberRange::setup(JSNode* node) {
    ATextSlot::setup(node);
    JSNode* lowId = nullptr;
    JSNode* highId = nullptr;
    char const* highKey = m_signed ? "idhigh" : "highid";
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        // Children without a key are skipped.
        if (!key)
            continue;
        if (keyIs(key, m_signed ? "low" : "min"))
            m_min = child->getU32(m_signed ? SIGNED_LOW : 0);
        else if (keyIs(key, m_signed ? "high" : "max"))
            m_max = child->getU32(m_signed ? SIGNED_HIGH : NONE);
        else if (!m_signed && keyIs(key, "radix"))
            m_radix = child->getU32(10);
        else if (!m_signed && keyIs(key, "unit"))
            m_unit = child->getU32(0);
        else if (keyIs(key, "deflow"))
            m_defLow = child->getU32(1);
        else if (keyIs(key, "defhigh"))
            m_defHigh = child->getU32(0);
        else if (keyIs(key, "id"))
            lowId = child;
        else if (keyIs(key, highKey))
            highId = child;
    }
    // A field is bound only when both ends are u32 typed keys; with either missing or of another
    // kind the range has no field.
    if (isTypedKey(lowId, KEY_U32) && isTypedKey(highId, KEY_U32))
        id(kx::u32_id(readTypedKey(lowId)), kx::u32_id(readTypedKey(highId)));
}

void SNumberRange::realize(SlotMaster* master) {
    // Compares by sign so the defaults read as the range does. Example: the constructor's 1 and 0
    // give low above high, so an unset default becomes m_min..m_max. For the signed range,
    // 0xFFFFFFFF and 0 compare as -1 and 0, so they stay.
    bool none =
        m_signed ? static_cast<int>(m_defLow) > static_cast<int>(m_defHigh) : m_defLow > m_defHigh;
    if (none) {
        m_defLow = m_min;
        m_defHigh = m_max;
    }
    master->allocate(this, sizeof(NumberPair), m_defLow != 0 || m_defHigh != 0, false);
    master->addKey(this, readOnly(), optional());
}

member SNumberRange::getMbr() {
    return pairMember(offset());
}

IConvertor* SNumberRange::createConvertor() {
    // The stored bit patterns are read back as ints: SIGNED_LOW becomes the smallest int.
    if (m_signed)
        return signedRangeConvertor(static_cast<int>(m_min), static_cast<int>(m_max));
    // A non-zero unit is passed only as a flag.
    return rangeConvertor(m_radix, m_min, m_max, m_unit != 0);
}

IFilterFactory* SNumberRange::createFilterFor(IEnum*) {
    SlotMember value(this);
    return m_signed ? signedRangeFilterFactory(value.m) : rangeFilterFactory(value.m);
}

// Writes the defaults as realize left them; a record built before realize gets the unresolved
// ones.
void SNumberRange::ctor(void* record) {
    NumberPair& value = valueOf<NumberPair>(this, record);
    value.first = m_defLow;
    value.second = m_defHigh;
}

void SNumberRange::copy(void* record, void const* from) {
    valueOf<NumberPair>(this, record) = valueOf<NumberPair>(this, from);
}

SNumberRange& SNumberRange::id(kx::u32_id low, kx::u32_id high) {
    ValueMember value(mbr_type_NumberPair());
    field(slotField(this, createU32PairElement(value.m, low, high, kx::bool_id(NONE))));
    return *this;
}

// --- SNumberList ---

SNumberList::SNumberList() : m_radix(10), m_min(0), m_max(NONE) {}

void SNumberList::setup(JSNode* node) {
    ATextSlot::setup(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        if (keyIs(key, "min")) {
            m_min = child->getU32(0);
        } else if (keyIs(key, "max")) {
            m_max = child->getU32(NONE);
        } else if (keyIs(key, "radix")) {
            m_radix = child->getU32(10);
        } else if (keyIs(key, "def")) {
            // Each "def" replaces earlier defaults. A "def" that is not an array leaves the list
            // empty, and an item with no number reads as 0.
            m_defaults.clear();
            if (child->type == JSNode::ARRAY)
                for (JSNode* item = child->firstChild(); item; item = item->next)
                    m_defaults.push_back(item->getU32(0));
        } else if (keyIs(key, "id")) {
            bindList(this, child);
        }
    }
}

void SNumberList::realize(SlotMaster* master) {
    master->allocate(this, sizeof(Numbers), true, true);
    master->addKey(this, readOnly(), optional());
}

member SNumberList::getMbr() {
    member m;
    init(m, offset(), mbr_type_Array());
    return m;
}

IConvertor* SNumberList::createConvertor() {
    return numberListConvertor(m_radix, m_min, m_max);
}

IFilterFactory* SNumberList::createFilterFor(IEnum* names) {
    SlotMember value(this);
    // Each element is read as one unsigned int, and the names go to the element filter, not the
    // array filter.
    ValueMember element(mbr_type_generic(sizeof(unsigned int)));
    return arrayFilterFactory(value.m, arrayAccessor(0),
                              numberFilterFactory(element.m, m_radix, names));
}

void SNumberList::ctor(void* record) {
    // The record is raw memory, so the vector is built in place; dtor must destroy it before that
    // memory goes.
    Numbers* list = new (valueIn(record)) Numbers();
    for (unsigned int number : m_defaults)
        list->push_back(number);
}

void SNumberList::dtor(void* record) {
    valueOf<Numbers>(this, record).~Numbers();
}

unsigned long long SNumberList::heldBytes(void* record) {
    return ::heldBytes(valueOf<Numbers>(this, record));
}

void SNumberList::copy(void* record, void const* from) {
    Numbers const& source = valueOf<Numbers>(this, from);
    Numbers& target = valueOf<Numbers>(this, record);
    // Copying a record onto itself is skipped.
    if (&source != &target)
        target = source;
}

SNumberList& SNumberList::id(kx::u32_array_id key) {
    ValueMember value(mbr_type_Array());
    field(slotField(this, createU32ArrayElement(value.m, key, kx::bool_id(NONE), false)));
    return *this;
}

// --- SNumberRangeList ---

SNumberRangeList::SNumberRangeList()
    : m_radix(10), m_min(0), m_max(NONE), m_defLow(0), m_defHigh(0) {}

// Unlike the single range, both defaults start at 0 and are given only to the convertor, never
// written into records.
void SNumberRangeList::setup(JSNode* node) {
    ATextSlot::setup(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        if (keyIs(key, "min"))
            m_min = child->getU32(0);
        else if (keyIs(key, "max"))
            m_max = child->getU32(NONE);
        else if (keyIs(key, "radix"))
            m_radix = child->getU32(10);
        else if (keyIs(key, "deflow"))
            m_defLow = child->getU32(0);
        else if (keyIs(key, "defhigh"))
            m_defHigh = child->getU32(0);
        else if (keyIs(key, "id"))
            bindList(this, child);
    }
}

void SNumberRangeList::realize(SlotMaster* master) {
    master->allocate(this, sizeof(NumberRangeList), true, true);
    master->addKey(this, readOnly(), optional());
}

member SNumberRangeList::getMbr() {
    member m;
    init(m, offset(), mbr_type_of<NumberRangeList>());
    return m;
}

IConvertor* SNumberRangeList::createConvertor() {
    // The slot's value names, when it has any, go to the convertor as its enum.
    return rangeListConvertor(m_radix, m_min, m_max, m_defLow, m_defHigh,
                              values() ? values()->getEnum() : nullptr);
}

IFilterFactory* SNumberRangeList::createFilterFor(IEnum*) {
    SlotMember value(this);
    ValueMember element(mbr_type_NumberPair());
    return arrayFilterFactory(value.m, pairAccessor(), rangeFilterFactory(element.m));
}

void SNumberRangeList::ctor(void* record) {
    // Every record starts with an empty list of ranges.
    new (valueIn(record)) NumberRangeList();
}

void SNumberRangeList::dtor(void* record) {
    valueOf<NumberRangeList>(this, record).~NumberRangeList();
}

unsigned long long SNumberRangeList::heldBytes(void* record) {
    return ::heldBytes(valueOf<NumberRangeList>(this, record));
}

void SNumberRangeList::copy(void* record, void const* from) {
    NumberRangeList const& source = valueOf<NumberRangeList>(this, from);
    NumberRangeList& target = valueOf<NumberRangeList>(this, record);
    if (&source != &target)
        target = source;
}

SNumberRangeList& SNumberRangeList::id(kx::u32_array_id key) {
    ValueMember value(mbr_type_generic(sizeof(NumberRangeList)));
    field(slotField(this, createU32RangeArrayElement(value.m, key)));
    return *this;
}

// The unsigned and signed range factories differ only in the flag given to the constructor.
SNumberRange* snumberRange(char const* name) {
    return named(new SNumberRange(false), name);
}
SNumberRange* sintegerRange(char const* name) {
    return named(new SNumberRange(true), name);
}
SNumberList* snumberList(char const* name) {
    return named(new SNumberList, name);
}
SNumberRangeList* snumberRangeList(char const* name) {
    return named(new SNumberRangeList, name);
}

Slot* numberRangeFromNode(JSNode* node) {
    return fromNode(snumberRange(nullptr), node);
}
Slot* integerRangeFromNode(JSNode* node) {
    return fromNode(sintegerRange(nullptr), node);
}
Slot* numberListFromNode(JSNode* node) {
    return fromNode(snumberList(nullptr), node);
}
Slot* numberRangeListFromNode(JSNode* node) {
    return fromNode(snumberRangeList(nullptr), node);
}
