// A slot's binding wherever its type lays the value out. Descriptor slots
// and code-built slots are bound before their type realizes them, when
// their offset is not known yet: the packer element is made over a member at
// offset 0 (the value alone), and this field adds the slot's offset to the
// record at every call.
#pragma once

#include "base/member.h"
#include "gen/slot.h"

#include <string.h>

class IField;

// Takes the element over (null gives null). The slot owns the result
// through Slot::field, so it outlives it.
IField* slotField(Slot* slot, IField* element);

// A slot's member, released when it goes.
struct SlotMember {
    explicit SlotMember(Slot* slot);
    ~SlotMember() { destroy(m); }
    SlotMember(SlotMember const&) = delete;
    SlotMember& operator=(SlotMember const&) = delete;
    member m;
};

// A member of the value alone (offset 0); released when it goes.
struct ValueMember {
    explicit ValueMember(member_type* type) { init(m, 0, type); }
    ~ValueMember() { destroy(m); }
    ValueMember(ValueMember const&) = delete;
    ValueMember& operator=(ValueMember const&) = delete;
    member m;
};

// The slot's value in the record.
template <class T> T& valueAt(Slot* slot, void* record) {
    return *static_cast<T*>(slot->valueIn(record));
}
template <class T> T const& valueAt(Slot const* slot, void const* record) {
    return *reinterpret_cast<T const*>(static_cast<unsigned char const*>(record) + slot->offset());
}

// The slot's value copied out of and into the record, wherever the record
// aligns it.
template <class T> T readAt(Slot const* slot, void const* record) {
    T value;
    memcpy(&value, static_cast<unsigned char const*>(record) + slot->offset(), sizeof value);
    return value;
}
template <class T> void writeAt(Slot* slot, void* record, T value) {
    memcpy(slot->valueIn(record), &value, sizeof value);
}

// The slot's value when its member is of the type; null otherwise.
void* valueOfType(Slot* slot, void* record, member_type const* type);

// A one-byte member at the offset.
member byteMember(unsigned int offset);

// Binds the element made over a one-byte value at offset 0.
template <class Make> void bindByte(Slot* slot, Make make) {
    ValueMember value(mbr_type_generic(1));
    slot->field(slotField(slot, make(value.m)));
}
