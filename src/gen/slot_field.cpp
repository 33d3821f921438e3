// The offsetting field of slot bindings (see slot_field.h).
#include "gen/slot_field.h"

#include "data/packer.h"
#include "gen/slot.h"

namespace {

// Forwards each packer call to the wrapped element. Calls that take a record first have the
// pointer shifted to the slot's value. has and unset touch only the message, so they pass straight
// through. The field holds one reference on the element, which its destructor releases.
class SlotField : public IField {
public:
    SlotField(Slot* slot, IField* element) : m_slot(slot), m_element(element) {
        m_element->addRef();
    }
    ~SlotField() override { m_element->release(); }
    void load(kx::message const& message, void* record) override {
        m_element->load(message, at(record));
    }
    void reserved(kx::message const& defaults, void* record) override {
        m_element->reserved(defaults, at(record));
    }
    void save(kx::message& message, void const* record) override {
        m_element->save(message, at(record));
    }
    bool has(kx::message const& message) override { return m_element->has(message); }
    void unset(kx::message& message) override { m_element->unset(message); }
    void set(void* record, void const* value) override { m_element->set(at(record), value); }
    void get(void const* record, void* out) override { m_element->get(at(record), out); }

private:
    void* at(void* record) const { return m_slot->valueIn(record); }
    // The const overload adds offset() itself, because valueIn takes a non-const record.
    void const* at(void const* record) const {
        return static_cast<unsigned char const*>(record) + m_slot->offset();
    }

    Slot* m_slot;
    IField* m_element;
};

} // namespace

IField* slotField(Slot* slot, IField* element) {
    // A null element gives null, so a failed element factory leaves the slot unbound instead of
    // wrapping nothing.
    return element ? new SlotField(slot, element) : nullptr;
}

SlotMember::SlotMember(Slot* slot) : m(slot->getMbr()) {}

// Type identity is tested by pointer. The temporary member is destroyed by SlotMember when the
// function returns.
void* valueOfType(Slot* slot, void* record, member_type const* type) {
    SlotMember value(slot);
    return value.m.type == type ? slot->valueIn(record) : nullptr;
}

// The caller owns the returned member and must destroy it.
member byteMember(unsigned int offset) {
    member m;
    init(m, offset, mbr_type_generic(1));
    return m;
}
