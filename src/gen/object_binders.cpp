// The flat and nested object binders.
#include "gen/object_binders.h"

#include "base/message.h"
#include "data/object.h"
#include "data/packer.h"

namespace {

// Binds a member holding an IObject*; values move only through the pointed-to object's packer, so
// set and get do nothing.
class ObjectBinder : public IField {
public:
    explicit ObjectBinder(member const& m) { init(m_member, m); }
    ~ObjectBinder() override { destroy(m_member); }
    void set(void*, void const*) override {}
    void get(void const*, void*) override {}

protected:
    IObject* objectIn(void const* record) const {
        return *static_cast<IObject* const*>(fieldOf(m_member, record));
    }
    // A null object gives no packer, which is how each binder below skips a null pointer.
    static IPacker* packerOf(IObject* object) { return object ? object->getPacker() : nullptr; }
    // Called only after a packer was found, so the object is non-null; an object without an owner
    // is not notified.
    static void loaded(IObject* object) {
        if (IObjectOwner* owner = object->getOwner())
            owner->changed(object);
    }

private:
    member m_member;
};

class FlatObjectBinder : public ObjectBinder {
public:
    explicit FlatObjectBinder(member const& m) : ObjectBinder(m) {}
    // The object's packer reads its fields straight from the record's own message.
    void load(kx::message const& message, void* record) override {
        IObject* object = objectIn(record);
        if (IPacker* packer = packerOf(object)) {
            packer->load(message, object);
            loaded(object);
        }
    }
    void save(kx::message& message, void const* record) override {
        IObject* object = objectIn(record);
        if (IPacker* packer = packerOf(object))
            packer->save(message, object);
    }
    // Flat fields have no key of their own, so the binder never reports presence and has nothing
    // to remove.
    bool has(kx::message const&) override { return false; }
    void unset(kx::message&) override {}
};

class NestedObjectBinder : public ObjectBinder {
public:
    NestedObjectBinder(member const& m, kx::message_id key) : ObjectBinder(m), m_key(key) {}
    void load(kx::message const& message, void* record) override {
        IObject* object = objectIn(record);
        IPacker* packer = packerOf(object);
        // Without the key, the object keeps its current values and its owner hears nothing.
        if (!packer || !message.hasValue(m_key))
            return;
        kx::message nested(message.getMessageRef(m_key));
        packer->load(nested, object);
        loaded(object);
    }
    void save(kx::message& message, void const* record) override {
        IObject* object = objectIn(record);
        IPacker* packer = packerOf(object);
        if (!packer)
            return;
        kx::message nested;
        // Starting from the nested message already stored keeps keys the packer does not write;
        // the result then replaces it under the key.
        if (message.hasValue(m_key))
            nested = kx::message(message.getMessageRef(m_key));
        packer->save(nested, object);
        message.setMessage(m_key, nested);
    }
    bool has(kx::message const& message) override { return message.hasValue(m_key); }
    void unset(kx::message& message) override { unsetKey(message, m_key); }

private:
    kx::message_id m_key;
};

} // namespace

IField* createFlatObjectBinder(member const& m) {
    return new FlatObjectBinder(m);
}

IField* createNestedObjectBinder(member const& m, kx::message_id key) {
    return new NestedObjectBinder(m, key);
}
