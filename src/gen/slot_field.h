// A slot's binding wherever its type lays the value out. Descriptor slots
// and code-built slots are bound before their type realizes them, when
// their offset is not known yet: the packer element is made over a member at
// offset 0 (the value alone), and this field adds the slot's offset to the
// record at every call.
#pragma once

#include "base/member.h"

class IField;
class Slot;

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
