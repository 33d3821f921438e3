// A test slot of any value type with the member type its kind would report,
// for code that checks what a slot's member holds before it reads it.
#pragma once

#include "base/member.h"
#include "gen/slot.h"

#include <new>

template <class T> class ValueSlot : public ATextSlot {
public:
    ValueSlot(char const* name, member_type* type) : m_type(type) { setName(name); }
    void realize(SlotMaster* master) override {
        master->allocate(this, sizeof(T), true, true);
        master->addKey(this, readOnly(), optional());
    }
    member getMbr() override {
        member m;
        init(m, offset(), m_type);
        return m;
    }
    // Bound to no key, which the type accepts of it.
    bool needsId() override { return false; }
    void ctor(void* r) override { new (valueIn(r)) T(); }
    void dtor(void* r) override { at(r).~T(); }
    void copy(void* r, void const* from) override { at(r) = at(const_cast<void*>(from)); }
    T& at(void* record) { return *static_cast<T*>(valueIn(record)); }

private:
    member_type* m_type;
};
