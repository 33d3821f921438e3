// The sparse-grid, IPv6-network and one-key date-and-time binders.
#include "gen/list_binders.h"

#include "base/address.h"
#include "base/message.h"
#include "data/packer.h"
#include "gen/day_start.h"
#include "values/convertor.h"
#include "uik/invariant.h"

#include <string.h>

namespace {

// Keeps its own member, set up by init and released by destroy, and finds the field in any record
// through fieldOf; each binder below reaches its value only through at.
class MemberBinder : public IField {
public:
    explicit MemberBinder(member const& m) { init(m_member, m); }
    ~MemberBinder() override { destroy(m_member); }

protected:
    void* at(void* record) const { return fieldOf(m_member, record); }
    void const* at(void const* record) const { return fieldOf(m_member, record); }
    member m_member;
};

class SparseGridBinder : public MemberBinder {
public:
    // m_cells is the grid's fixed length: load sizes the vector to it and drops pairs whose index
    // falls outside it.
    SparseGridBinder(member const& m, kx::u32_array_id key, unsigned int cells)
        : MemberBinder(m), m_key(key), m_cells(cells) {}

    void load(kx::message const& message, void* record) override {
        // A message without the array leaves the record's grid as it was; with one, the grid is
        // first cleared, so cells the message does not list read as 0.
        if (!message.hasArray(m_key))
            return;
        vector<unsigned int>& cells = grid(record);
        cells.resize(m_cells);
        for (unsigned int& cell : cells)
            cell = 0;
        vector<unsigned int> const& pairs = message.getU32ArrayRef(m_key);
        // Pairs are (index, value); a trailing odd entry and out-of-range indexes are skipped, and
        // a repeated index keeps its last value. With m_cells 4, [1,7,9,3,2] gives [0,7,0,0].
        for (unsigned int i = 0; i + 1 < pairs.size(); i += 2)
            if (pairs[i] < m_cells)
                cells[pairs[i]] = pairs[i + 1];
    }

    void save(kx::message& message, void const* record) override {
        // The array is emptied before writing, so only the non-zero cells remain, in ascending
        // index order: [0,7,0,5] saves as [1,7,3,5]. The loop walks the grid's current size, not
        // m_cells.
        vector<unsigned int>& out = message.editU32Array(m_key);
        out.clear();
        vector<unsigned int> const& cells = grid(const_cast<void*>(record));
        for (unsigned int i = 0; i < cells.size(); ++i)
            if (cells[i] != 0) {
                out.push_back(i);
                out.push_back(cells[i]);
            }
    }

    bool has(kx::message const& message) override { return message.hasArray(m_key); }
    void unset(kx::message& message) override { unsetKey(message, m_key); }
    // This binder copies no grid values between records.
    void set(void*, void const*) override {}
    void get(void const*, void*) override {}

private:
    vector<unsigned int>& grid(void* record) const {
        return *static_cast<vector<unsigned int>*>(at(record));
    }

    kx::u32_array_id m_key;
    unsigned int m_cells;
};

class Network6Binder : public MemberBinder {
public:
    Network6Binder(member const& m, kx::addr6_id key, kx::u32_id lengthKey)
        : MemberBinder(m), m_key(key), m_lengthKey(lengthKey) {}

    // A missing address key keeps the old address, and the current length is passed as getU32's
    // fallback.
    void load(kx::message const& message, void* record) override {
        Network6* network = value(record);
        if (!network)
            return;
        if (message.hasValue(m_key))
            network->address = message.getAddr6Ref(m_key);
        network->length = message.getU32(m_lengthKey, network->length);
    }

    void save(kx::message& message, void const* record) override {
        Network6 const* network = value(const_cast<void*>(record));
        if (!network)
            return;
        message.setAddr6(m_key, network->address);
        message.setU32(m_lengthKey, network->length);
    }

    bool has(kx::message const& message) override {
        // Both keys must be present, matching save, which writes both.
        return message.hasValue(m_key) && message.hasU32(m_lengthKey);
    }

    void unset(kx::message& message) override {
        unsetKey(message, m_key);
        unsetKey(message, m_lengthKey);
    }

    void set(void* record, void const* from) override {
        if (Network6* network = value(record))
            *network = *static_cast<Network6 const*>(from);
    }

    void get(void const* record, void* out) override {
        if (Network6 const* network = value(const_cast<void*>(record)))
            *static_cast<Network6*>(out) = *network;
    }

private:
    // Null unless the member is the 20-byte generic value.
    Network6* value(void* record) const {
        // Load, save, set and get all go through this check, so with a mismatched member none of
        // them touches the record.
        if (m_member.type != mbr_type_generic(sizeof(Network6)))
            return nullptr;
        return static_cast<Network6*>(at(record));
    }

    kx::addr6_id m_key;
    kx::u32_id m_lengthKey;
};

class DateTimeBinder : public MemberBinder {
public:
    DateTimeBinder(member const& m, kx::u32_id key) : MemberBinder(m), m_key(key) {
        // The type is checked once here, so pair can cast the field without checking again.
        if (m.type != mbr_type_NumberPair())
            toolkitAssert("gen/list_binders.cpp", __LINE__);
    }

    void load(kx::message const& message, void* record) override {
        // A missing key leaves the pair as it was. Otherwise, if dayStart returned 86400 for t =
        // 90000, the pair becomes (86400, 3600).
        if (!message.hasU32(m_key))
            return;
        unsigned int t = message.getU32(m_key, 0);
        pair(record) = NumberPair{dayStart(t), t - dayStart(t)};
    }

    void save(kx::message& message, void const* record) override {
        NumberPair const& value = pair(const_cast<void*>(record));
        // The two halves are summed back into one count of seconds, so (86400, 3600) saves as
        // 90000.
        message.setU32(m_key, value.first + value.second);
    }

    bool has(kx::message const& message) override { return message.hasU32(m_key); }
    void unset(kx::message& message) override { unsetKey(message, m_key); }
    void set(void* record, void const* from) override {
        pair(record) = *static_cast<NumberPair const*>(from);
    }
    void get(void const* record, void* out) override {
        *static_cast<NumberPair*>(out) = pair(const_cast<void*>(record));
    }

private:
    NumberPair& pair(void* record) const { return *static_cast<NumberPair*>(at(record)); }

    kx::u32_id m_key;
};

} // namespace

// Each factory returns a newly allocated binder for the given member and keys.
IField* createSparseGridBinder(member const& m, kx::u32_array_id key, unsigned int cells) {
    return new SparseGridBinder(m, key, cells);
}

IField* createNetwork6Binder(member const& m, kx::addr6_id key, kx::u32_id lengthKey) {
    return new Network6Binder(m, key, lengthKey);
}

IField* createDateTimeBinder(member const& m, kx::u32_id key) {
    return new DateTimeBinder(m, key);
}
