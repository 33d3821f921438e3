// The free-standing packer: a load list and a save list of {key, field},
// searched from the front; and the SYS_UNSET helpers shared by the fields.
#include "data/packer.h"

#include "base/keys.h"
#include "base/vector.h"

namespace {

// One registration: the key a field was added under, and a counted reference to that field.
struct Entry {
    unsigned int key;
    Reference<IField> field;
};

// Scans from the front, so with two fields under one key the first added wins, and later ones are
// never found by set, get, has or isSaved.
IField* findField(vector<Entry> const& entries, unsigned int key) {
    for (Entry const& entry : entries)
        if (entry.key == key)
            return entry.field;
    return nullptr;
}

class Packer : public IPacker {
public:
    ~Packer() override {
        m_save.clear();
        m_load.clear();
    }

    // A saved field also goes on the load list, so load, set, get and has reach it; only isSaved
    // tells it apart from a load-only field.
    void add(unsigned int key, IField* field) override {
        m_save.push_back(Entry{key, Reference<IField>(field)});
        addLoadOnly(key, field);
    }

    void addLoadOnly(unsigned int key, IField* field) override {
        m_load.push_back(Entry{key, Reference<IField>(field)});
    }

    // Every load-list field runs in the order it was added, so a field added twice loads twice.
    void load(kx::message const& message, void* record) override {
        for (Entry const& entry : m_load)
            entry.field->load(message, record);
    }

    void save(kx::message& message, void const* record) override {
        for (Entry const& entry : m_save)
            entry.field->save(message, record);
    }

    // Searches the load list because it holds every field, which keeps load-only fields settable.
    bool set(unsigned int key, void* record, void const* value) override {
        IField* field = findField(m_load, key);
        if (!field)
            return false;
        field->set(record, value);
        return true;
    }

    bool get(unsigned int key, void const* record, void* out) override {
        IField* field = findField(m_load, key);
        if (!field)
            return false;
        field->get(record, out);
        return true;
    }

    bool has(unsigned int key) override { return findField(m_load, key) != nullptr; }
    bool isSaved(unsigned int key) override { return findField(m_save, key) != nullptr; }

private:
    vector<Entry> m_load;
    vector<Entry> m_save;
};

} // namespace

IPacker* createPacker() {
    return new Packer();
}

void listUnset(kx::message& message, unsigned int formedKey) {
    message.editU32Array(kx::SYS_UNSET).push_back(formedKey);
}

// The array test comes before the tag test, so an array key is removed as an array whatever its
// tag. The key is listed in SYS_UNSET whether or not the message held it.
void unsetKey(kx::message& message, unsigned int formedKey) {
    unsigned int tag = kx::keyTag(formedKey);
    if (kx::isArrayKey(formedKey))
        message.removeArray(formedKey);
    else if (tag == kx::TAG_BOOL)
        message.removeBool(kx::bool_id(formedKey));
    else if (tag == kx::TAG_U32)
        message.removeU32(kx::u32_id(formedKey));
    else
        message.removeValue(formedKey);
    listUnset(message, formedKey);
}
