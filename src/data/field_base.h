// The common part of the field kinds: the member copy, the record access and
// the value copies of set and get, and the width check of the factories.
#pragma once

#include "base/member.h"
#include "data/packer.h"
#include "uik/invariant.h"

namespace fieldkinds {

// Stops the program when the member's width is not the kind's width.
inline void checkWidth(member const& m, unsigned int width, unsigned int line) {
    if (!m.type || m.type->size != width)
        toolkitAssert("api/packer", line);
}

template <class T> class MemberField : public IField {
public:
    MemberField(member const& m, unsigned int key) : m_key(key) { init(m_member, m); }
    ~MemberField() override { destroy(m_member); }

    void set(void* record, void const* value) override {
        valueIn(record) = *static_cast<T const*>(value);
    }
    void get(void const* record, void* out) override { *static_cast<T*>(out) = valueIn(record); }

protected:
    T& valueIn(void* record) { return *static_cast<T*>(fieldOf(m_member, record)); }
    T const& valueIn(void const* record) const {
        return *static_cast<T const*>(fieldOf(m_member, record));
    }

    member m_member;
    unsigned int m_key;
};

} // namespace fieldkinds
