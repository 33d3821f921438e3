// The group, not, opt, tuple and state binders.
#include "gen/composite_binders.h"

#include "base/message.h"
#include "data/packer.h"
#include "gen/slot.h"
#include "gen/slot_condition.h"

namespace {

// A null slot gives a null binder, so every loop below skips it just as it skips a slot that has
// no binder.
IField* fieldOfSlot(Slot* slot) {
    return slot ? slot->getField() : nullptr;
}

// Reads the byte at the member's place in the record; the state members here are one-byte values.
unsigned char& byteAt(member const& m, void* record) {
    return *static_cast<unsigned char*>(fieldOf(m, record));
}

// The group's in-use byte lives at the group slot's own value inside the same record that its
// members read and write.
class GroupBinder : public IField {
public:
    GroupBinder(Slot* group, vector<Slot*> const* members) : m_group(group), m_members(members) {}

    void load(kx::message const& message, void* record) override {
        // The byte is set before the members load: it is 1 when any member's binder finds its
        // value in the message.
        inUse(record) = has(message) ? 1 : 0;
        for (Slot* slot : *m_members)
            if (IField* f = fieldOfSlot(slot))
                f->load(message, record);
    }
    void save(kx::message& message, void const* record) override {
        // A group not in use clears every member from the message, including hidden ones.
        if (!inUse(const_cast<void*>(record))) {
            unset(message);
            return;
        }
        // A member hidden by its own condition stays out, as the packer
        // leaves out a hidden slot it packs itself.
        for (Slot* slot : *m_members)
            if (IField* f = fieldOfSlot(slot))
                if (!slotHidden(slot, const_cast<void*>(record)))
                    f->save(message, record);
    }
    bool has(kx::message const& message) override {
        for (Slot* slot : *m_members)
            if (IField* f = fieldOfSlot(slot))
                if (f->has(message))
                    return true;
        return false;
    }
    void unset(kx::message& message) override {
        for (Slot* slot : *m_members)
            if (IField* f = fieldOfSlot(slot))
                f->unset(message);
    }
    // Every member is given the same value pointer, and then the group is marked in use.
    void set(void* record, void const* value) override {
        for (Slot* slot : *m_members)
            if (IField* f = fieldOfSlot(slot))
                f->set(record, value);
        inUse(record) = 1;
    }
    // With the group not in use, out is left untouched.
    void get(void const* record, void* out) override {
        if (!inUse(const_cast<void*>(record)))
            return;
        for (Slot* slot : *m_members)
            if (IField* f = fieldOfSlot(slot))
                f->get(record, out);
    }

private:
    // m_group is dereferenced without a check, so the group slot must be given.
    unsigned char& inUse(void* record) const {
        return *static_cast<unsigned char*>(m_group->valueIn(record));
    }

    Slot* m_group;
    vector<Slot*> const* m_members;
};

// Holds its own reference on its bool binder, dropped in the destructor; the wrapped slot is not
// owned. set and get do nothing, so values pass only through messages.
class NotBinder : public IField {
public:
    NotBinder(IField* own, Slot* wrapped) : m_own(own), m_wrapped(wrapped) {
        if (m_own)
            m_own->addRef();
    }
    ~NotBinder() override {
        if (m_own)
            m_own->release();
    }

    // The bool goes first and the wrapped value second, the same order that save and unset use.
    void load(kx::message const& message, void* record) override {
        if (m_own)
            m_own->load(message, record);
        if (IField* f = fieldOfSlot(m_wrapped))
            f->load(message, record);
    }
    void save(kx::message& message, void const* record) override {
        if (m_own)
            m_own->save(message, record);
        if (IField* f = fieldOfSlot(m_wrapped))
            f->save(message, record);
    }
    bool has(kx::message const& message) override {
        IField* f = fieldOfSlot(m_wrapped);
        // The field is present when either the bool or the wrapped value is in the message.
        return (m_own && m_own->has(message)) || (f && f->has(message));
    }
    void unset(kx::message& message) override {
        if (m_own)
            m_own->unset(message);
        if (IField* f = fieldOfSlot(m_wrapped))
            f->unset(message);
    }
    void set(void*, void const*) override {}
    void get(void const*, void*) override {}

private:
    IField* m_own;
    Slot* m_wrapped;
};

// The state member is copied in with init and destroyed with the binder.
class OptBinder : public IField {
public:
    OptBinder(member const& state, Slot* wrapped) : m_wrapped(wrapped) { init(m_state, state); }
    ~OptBinder() override { destroy(m_state); }

    void load(kx::message const& message, void* record) override {
        IField* f = fieldOfSlot(m_wrapped);
        // A message without the wrapped value gives state 0 and leaves the record's value as it
        // was.
        bool present = f && f->has(message);
        byteAt(m_state, record) = present ? STATE_READ : STATE_UNSET;
        if (present)
            f->load(message, record);
    }
    // Only a value that the last load left unset is filled from the defaults message; state 2
    // marks it, so save clears it rather than writing the taken-over value back.
    void reserved(kx::message const& defaults, void* record) override {
        IField* f = fieldOfSlot(m_wrapped);
        if (byteAt(m_state, record) != STATE_UNSET || !f || !f->has(defaults))
            return;
        byteAt(m_state, record) = STATE_DEFAULT;
        f->load(defaults, record);
    }
    void save(kx::message& message, void const* record) override {
        IField* f = fieldOfSlot(m_wrapped);
        if (!f)
            return;
        // Only state 1 is written; states 0 and 2 unset the value in the outgoing message.
        if (byteAt(m_state, const_cast<void*>(record)) == STATE_READ)
            f->save(message, record);
        else
            f->unset(message);
    }
    bool has(kx::message const& message) override {
        IField* f = fieldOfSlot(m_wrapped);
        return f && f->has(message);
    }
    void unset(kx::message& message) override {
        if (IField* f = fieldOfSlot(m_wrapped))
            f->unset(message);
    }
    void set(void* record, void const* value) override {
        if (IField* f = fieldOfSlot(m_wrapped))
            f->set(record, value);
        // A value set by the form counts as read, so the next save writes it.
        byteAt(m_state, record) = STATE_READ;
    }
    void get(void const* record, void* out) override {
        IField* f = fieldOfSlot(m_wrapped);
        // Unless the value was read or set, out is left untouched.
        if (f && byteAt(m_state, const_cast<void*>(record)) == STATE_READ)
            f->get(record, out);
    }

private:
    member m_state;
    Slot* m_wrapped;
};

class TupleBinder : public IField {
public:
    explicit TupleBinder(vector<Slot*> const* members) : m_members(members) {}

    void load(kx::message const& message, void* record) override {
        for (Slot* slot : *m_members)
            if (IField* f = fieldOfSlot(slot))
                f->load(message, record);
    }
    void save(kx::message& message, void const* record) override {
        // A member hidden by its own condition stays out, as the packer
        // leaves out a hidden slot it packs itself.
        for (Slot* slot : *m_members)
            if (IField* f = fieldOfSlot(slot))
                if (!slotHidden(slot, const_cast<void*>(record)))
                    f->save(message, record);
    }
    // For example, with a required member a and an optional member b: a message with a alone gives
    // true, and b alone gives false because a is missing. With only optional members, at least one
    // must be present.
    bool has(kx::message const& message) override {
        bool any = false;
        for (Slot* slot : *m_members) {
            IField* f = fieldOfSlot(slot);
            if (!f)
                continue;
            if (f->has(message))
                any = true;
            else if (!slot->isOptional())
                return false;
        }
        return any;
    }
    void unset(kx::message& message) override {
        for (Slot* slot : *m_members)
            if (IField* f = fieldOfSlot(slot))
                f->unset(message);
    }
    // Like the not binder, the tuple takes and gives no value through set and get.
    void set(void*, void const*) override {}
    void get(void const*, void*) override {}

private:
    vector<Slot*> const* m_members;
};

// Only load and reserved change; every other call reaches the wrapped binder through
// ForwardingField, which holds its reference.
class StateBinder : public ForwardingField {
public:
    StateBinder(member const& state, IField* wrapped) : ForwardingField(wrapped) {
        init(m_state, state);
    }
    ~StateBinder() override { destroy(m_state); }

    void load(kx::message const& message, void* record) override {
        // The inner binder loads first in every case, and the state then records whether the
        // message held the list.
        m_inner->load(message, record);
        byteAt(m_state, record) = m_inner->has(message) ? STATE_READ : STATE_UNSET;
    }
    void reserved(kx::message const& defaults, void* record) override {
        // A list that was already read or defaulted, or one the defaults lack, stays as it is.
        if (byteAt(m_state, record) != STATE_UNSET || !m_inner->has(defaults))
            return;
        m_inner->load(defaults, record);
        byteAt(m_state, record) = STATE_DEFAULT;
    }

private:
    member m_state;
};

} // namespace

// Each factory returns a new binder; member vectors are kept by pointer and must outlive it.
IField* createGroupBinder(Slot* group, vector<Slot*> const* members) {
    return new GroupBinder(group, members);
}

IField* createNotBinder(IField* own, Slot* wrapped) {
    return new NotBinder(own, wrapped);
}

IField* createOptBinder(member const& state, Slot* wrapped) {
    return new OptBinder(state, wrapped);
}

IField* createTupleBinder(vector<Slot*> const* members) {
    return new TupleBinder(members);
}

IField* createStateBinder(member const& state, IField* wrapped) {
    return new StateBinder(state, wrapped);
}
