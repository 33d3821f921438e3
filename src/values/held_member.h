// A member kept by a convertor, accessor, filter factory or filter: one
// reference on its type for as long as the holder lives.
#pragma once

#include "base/member.h"

class HeldMember {
public:
    HeldMember() { init(m_member); }
    explicit HeldMember(member const& m) { init(m_member, m); }
    HeldMember(HeldMember const& other) { init(m_member, other.m_member); }
    HeldMember& operator=(HeldMember const& other) {
        assign(m_member, other.m_member);
        return *this;
    }
    ~HeldMember() { destroy(m_member); }

    member const& get() const { return m_member; }
    unsigned int offset() const { return m_member.offset; }
    // The field at this member's offset from base.
    void* in(void* base) const { return fieldOf(m_member, base); }
    void const* in(void const* base) const { return fieldOf(m_member, base); }

private:
    member m_member;
};
