// Field binders of composite slots, built over their member slots' own
// binders: a group (a bool in use, then the members), a negated bool with
// the value it governs, an optional value with its state byte, a tuple of
// members, and the state binder of lists that remember where their value
// came from. Every binder is given the record, and passes the same record on
// to the members, whose binders address their own values in it. Members
// without a binder are skipped. The binders do not own the member slots,
// which must outlive them (their composite slot owns both).
#pragma once

#include "base/member.h"
#include "base/vector.h"
#include "data/packer.h"

class Slot;

// A binder over another one (held), passing every call on: binders that
// change one step of the other's override that step only.
class ForwardingField : public IField {
public:
    explicit ForwardingField(IField* inner) : m_inner(inner) { m_inner->addRef(); }
    ~ForwardingField() override { m_inner->release(); }
    void load(kx::message const& m, void* record) override { m_inner->load(m, record); }
    void reserved(kx::message const& m, void* record) override { m_inner->reserved(m, record); }
    void save(kx::message& m, void const* record) override { m_inner->save(m, record); }
    bool has(kx::message const& m) override { return m_inner->has(m); }
    void unset(kx::message& m) override { m_inner->unset(m); }
    void set(void* record, void const* value) override { m_inner->set(record, value); }
    void get(void const* record, void* out) override { m_inner->get(record, out); }

protected:
    IField* m_inner;
};

// The group's bool (a byte at the group slot's value) is whether any member
// is present; written only when set, else every member is cleared.
IField* createGroupBinder(Slot* group, vector<Slot*> const* members);
// The not slot's own bool binder, then the wrapped slot's.
IField* createNotBinder(IField* own, Slot* wrapped);
// The state byte at state (0 not set, 1 read, 2 taken over from a second
// message) before the wrapped value; a value not read from the message is
// not written back but cleared on the device.
IField* createOptBinder(member const& state, Slot* wrapped);
// Absent only when a member neither present nor optional is missing.
IField* createTupleBinder(vector<Slot*> const* members);

// The state byte values.
enum ValueState : unsigned char {
    STATE_UNSET = 0,
    STATE_READ = 1,
    STATE_DEFAULT = 2,
};

// Wraps a list's binder (one reference) and keeps the state byte at state:
// 1 when the list was in the message, 0 when not, 2 when a second message
// gave it; everything else is the wrapped binder's.
IField* createStateBinder(member const& state, IField* wrapped);
