// The descriptor object packer: loads and saves through the slots' fields.
#include "gen/generic_packer.h"

#include "base/member.h"
#include "base/string.h"

#include "base/heap.h"
#include "base/keys.h"
#include "base/stream.h"
#include "gen/slot.h"
#include "gen/slot_condition.h"

GenericPacker::GenericPacker(unsigned int defaultsKey, GenericPacker const* parent)
    : m_defaultsKey(defaultsKey) {
    if (parent) {
        m_keyed = parent->m_keyed;
        m_writable = parent->m_writable;
        m_generated = parent->m_generated;
        m_reset = parent->m_reset;
    }
}

void GenericPacker::add(unsigned int key, IField* field) {
    addLoadOnly(key, field);
}

void GenericPacker::addLoadOnly(unsigned int, IField*) {
    logStream << "ERROR: trying to add something to GenericPacker!" << endl;
    assertFailed("no fields from outside", "gen/generic_packer.cpp", __LINE__);
}

void GenericPacker::load(kx::message const& message, void* record) {
    for (Slot* slot : m_reset) {
        slot->dtor(record);
        slot->ctor(record);
    }
    for (Slot* slot : m_keyed)
        slot->getField()->load(message, record);
    if (m_defaultsKey != 0xFFFFFFFFu) {
        kx::message_id key(m_defaultsKey);
        if (message.hasValue(key)) {
            kx::message defaults(message.getMessageRef(key));
            for (Slot* slot : m_keyed)
                slot->getField()->reserved(defaults, record);
        }
    }
    for (Slot* slot : m_generated)
        slot->generate(record);
}

// A slot whose value a password's field withholds is packed all the same:
// the field leaves the password out, at whatever depth it is packed. A
// field the form does not show, by its own condition or a group's around
// it, is never sent: it would echo values of a mode that is off, or
// defaults the user never saw.
void GenericPacker::save(kx::message& message, void const* record) {
    void* values = const_cast<void*>(record);
    for (Slot* slot : m_writable)
        if (!slotHidden(slot, values))
            slot->getField()->save(message, record);
}

void GenericPacker::saveWhole(kx::message& message, void const* record) {
    for (Slot* slot : m_keyed)
        slot->getField()->save(message, record);
}

namespace {

void tellSent(Slot* slot, void* record) {
    slot->sent(record);
    vector<Slot*> inner;
    slot->innerSlots(inner);
    for (Slot* held : inner)
        tellSent(held, record);
}

} // namespace

void GenericPacker::sent(void* record) {
    for (Slot* slot : m_writable)
        if (!slotHidden(slot, record))
            tellSent(slot, record);
}

namespace {

void removeFrom(vector<Slot*>& list, Slot* slot) {
    for (unsigned int i = 0; i < list.size();)
        if (list[i] == slot)
            list.erase(list.begin() + i);
        else
            ++i;
}

} // namespace

void GenericPacker::removeSlot(Slot* slot) {
    removeFrom(m_keyed, slot);
    removeFrom(m_writable, slot);
    removeFrom(m_generated, slot);
    removeFrom(m_reset, slot);
}

// Callers of the tag operations pass a value of the tag's fixed type (a
// byte for the flags of tags 1, 2 and 7, a 32-bit number for the subtype of
// tag 5, a string for the comment of tag 4, a string list for the about lines of
// tag 6). A descriptor may put any tag on any slot, so a slot answers a
// known tag only when its member type is that type.
namespace {

bool fitsType(member_type const* type, unsigned int tag) {
    switch (tag) {
    case 1:
    case 2:
    case 7:
        return type == mbr_type_generic(1);
    case 4:
        return type == mbr_type_string();
    case 5:
        return type == mbr_type_generic(4);
    case 6:
        return type == mbr_type_StringArray();
    default:
        return true;
    }
}

bool fitsTag(Slot* slot, unsigned int tag) {
    member m = slot->getMbr();
    bool fits = fitsType(m.type, tag);
    destroy(m);
    return fits;
}

} // namespace

Slot* GenericPacker::keyedByTag(unsigned int tag) const {
    for (Slot* slot : m_keyed)
        if (static_cast<unsigned int>(slot->tag()) == tag && fitsTag(slot, tag))
            return slot;
    return nullptr;
}

bool GenericPacker::set(unsigned int tag, void* record, void const* value) {
    Slot* slot = keyedByTag(tag);
    if (!slot)
        return false;
    slot->getField()->set(record, value);
    return true;
}

bool GenericPacker::get(unsigned int tag, void const* record, void* out) {
    Slot* slot = keyedByTag(tag);
    if (!slot)
        return false;
    slot->getField()->get(record, out);
    return true;
}

bool GenericPacker::has(unsigned int tag) {
    return keyedByTag(tag) != nullptr;
}

bool GenericPacker::isSaved(unsigned int tag) {
    for (Slot* slot : m_writable)
        if (static_cast<unsigned int>(slot->tag()) == tag && fitsTag(slot, tag))
            return true;
    return false;
}
