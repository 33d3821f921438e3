// Field kinds of lists: number and string lists with optional presence keys
// and the optional form that clears an empty list on the device, bool lists
// into number lists, big-number, raw, byte-form and address lists, range
// lists from two arrays or one, raw list pairs, and network lists.
#include "base/keys.h"
#include "data/field_base.h"
#include "data/field_kinds.h"
#include "data/field_values.h"

using namespace fieldkinds;

namespace {

typedef unsigned long long u64;
typedef vector<unsigned char> Bytes;

// The presence key says whether the list is there at all; absent or true
// means it is.
bool presenceSaysAbsent(kx::message const& msg, unsigned int presence) {
    // True only when a presence key is configured and holds false. An absent presence key reads as
    // true, that is, present.
    return !isNoKey(presence) && !msg.getBool(kx::bool_id(presence), true);
}

bool presenceKeyHeld(kx::message const& msg, unsigned int presence) {
    // For has: holding the presence key counts as present, even when it holds false.
    return !isNoKey(presence) && msg.hasBool(kx::bool_id(presence));
}

void writePresence(kx::message& msg, unsigned int presence, bool present) {
    // Does nothing when no presence key is configured.
    if (!isNoKey(presence))
        msg.setBool(kx::bool_id(presence), present);
}

// How each list type reads and writes its message array.
struct U32Items {
    // Each Items struct gives ListField and TwoListField the list type, the key type and the
    // message accessors, so one template serves every element type.
    typedef vector<unsigned int> List;
    typedef kx::u32_array_id Key;
    static List const& read(kx::message const& msg, Key k) { return msg.getU32ArrayRef(k); }
    static void write(kx::message& msg, Key k, List const& v) { msg.setU32Array(k, v); }
};
struct StringItems {
    typedef vector<string> List;
    typedef kx::string_array_id Key;
    static List const& read(kx::message const& msg, Key k) { return msg.getStringArrayRef(k); }
    static void write(kx::message& msg, Key k, List const& v) { msg.setStringArray(k, v); }
};
struct U64Items {
    typedef vector<u64> List;
    typedef kx::u64_array_id Key;
    static List const& read(kx::message const& msg, Key k) { return msg.getU64ArrayRef(k); }
    static void write(kx::message& msg, Key k, List const& v) { msg.setU64Array(k, v); }
};
struct RawItems {
    typedef vector<Bytes> List;
    typedef kx::raw_array_id Key;
    static List const& read(kx::message const& msg, Key k) { return msg.getRawArrayRef(k); }
    static void write(kx::message& msg, Key k, List const& v) { msg.setRawArray(k, v); }
};
struct MessageItems {
    // Same list type as RawItems, byte vectors, but read and written through the message-array
    // accessors.
    typedef vector<Bytes> List;
    typedef kx::message_array_id Key;
    static List const& read(kx::message const& msg, Key k) { return msg.getMessageArrayRef(k); }
    static void write(kx::message& msg, Key k, List const& v) { msg.setMessageArray(k, v); }
};
struct Addr6Items {
    typedef vector<IP6Address> List;
    typedef kx::addr6_array_id Key;
    static List const& read(kx::message const& msg, Key k) { return msg.getAddr6ArrayRef(k); }
    static void write(kx::message& msg, Key k, List const& v) { msg.setAddr6Array(k, v); }
};

// A list with an optional presence key; the optional form empties the list
// when the array is absent and clears the array on the device when the list
// is empty.
template <class Items> class ListField : public MemberField<typename Items::List> {
public:
    // presence is all-ones for none. optional picks the form that empties or clears on absence.
    ListField(member const& m, unsigned int key, unsigned int presence, bool optional)
        : MemberField<typename Items::List>(m, key), m_presence(presence), m_optional(optional) {}

    // A false presence key wins and clears the list. Otherwise a present array replaces the list.
    // With the array absent, the optional form clears the list and the plain form keeps it.
    void load(kx::message const& msg, void* record) override {
        typename Items::List& v = this->valueIn(record);
        if (presenceSaysAbsent(msg, m_presence))
            v.clear();
        else if (msg.hasArray(key()))
            v = Items::read(msg, key());
        else if (m_optional)
            v.clear();
    }
    // Optional form with an empty list: no array is written, the presence flag is written false,
    // then the key is cleared on the device. The plain form writes even an empty array. A
    // non-empty list always writes the array and a true presence flag.
    void save(kx::message& msg, void const* record) override {
        typename Items::List const& v = this->valueIn(record);
        bool clearIt = m_optional && v.empty();
        if (!clearIt)
            Items::write(msg, key(), v);
        writePresence(msg, m_presence, !v.empty());
        if (clearIt)
            listUnset(msg, key().key());
    }
    // The key counts as present when either the presence key or the array is there.
    bool has(kx::message const& msg) override {
        return presenceKeyHeld(msg, m_presence) || msg.hasArray(key());
    }
    void unset(kx::message& msg) override { unsetKey(msg, key().key()); }

private:
    typename Items::Key key() const { return typename Items::Key(this->m_key); }
    unsigned int m_presence;
    bool m_optional;
};

// Width-checked plain list with no presence key and without the optional form.
template <class Items> IField* makeList(member const& m, unsigned int key, unsigned int line) {
    checkWidth(m, sizeof(typename Items::List), line);
    return new ListField<Items>(m, key, 0xFFFFFFFFu, false);
}

// The member holds one unsigned int per bool, 1 or 0.
class BoolListField : public MemberField<vector<unsigned int>> {
public:
    BoolListField(member const& m, unsigned int key) : MemberField(m, key) {}

    // An absent array leaves the list as it is. A present array replaces it: [true, false] gives
    // [1, 0].
    void load(kx::message const& msg, void* record) override {
        if (!msg.hasArray(key()))
            return;
        vector<bool> const& items = msg.getBoolArrayRef(key());
        vector<unsigned int>& v = valueIn(record);
        v.clear();
        v.reserve(items.size());
        for (unsigned int i = 0; i < items.size(); ++i)
            v.push_back(items[i] ? 1 : 0);
    }
    // Any nonzero item is saved as true: 5 becomes true.
    void save(kx::message& msg, void const* record) override {
        vector<unsigned int> const& v = valueIn(record);
        vector<bool> items;
        items.reserve(v.size());
        for (unsigned int i = 0; i < v.size(); ++i)
            items.push_back(v[i] != 0);
        msg.setBoolArray(key(), items);
    }
    bool has(kx::message const& msg) override { return msg.hasArray(key()); }
    void unset(kx::message& msg) override { unsetKey(msg, key().key()); }

private:
    kx::bool_array_id key() const { return kx::bool_array_id(m_key); }
};

// Two lists from two arrays (range starts and ends, raw values and masks).
template <class Items, class Value> class TwoListField : public MemberField<Value> {
public:
    // Part is a pointer to member that picks which of the two lists inside Value a key feeds.
    typedef typename Items::List Value::*Part;

    TwoListField(member const& m, unsigned int key, unsigned int second, unsigned int presence,
                 Part firstPart, Part secondPart)
        : MemberField<Value>(m, key), m_second(second), m_presence(presence),
          m_firstPart(firstPart), m_secondPart(secondPart) {}

    // A false presence key clears both lists. Otherwise each array replaces only its own list, and
    // only when that array is present.
    void load(kx::message const& msg, void* record) override {
        Value& v = this->valueIn(record);
        if (presenceSaysAbsent(msg, m_presence)) {
            (v.*m_firstPart).clear();
            (v.*m_secondPart).clear();
            return;
        }
        if (msg.hasArray(first()))
            v.*m_firstPart = Items::read(msg, first());
        if (msg.hasArray(second()))
            v.*m_secondPart = Items::read(msg, second());
    }
    // Both arrays are always written. The presence flag follows only the first list.
    void save(kx::message& msg, void const* record) override {
        Value const& v = this->valueIn(record);
        Items::write(msg, first(), v.*m_firstPart);
        Items::write(msg, second(), v.*m_secondPart);
        writePresence(msg, m_presence, !(v.*m_firstPart).empty());
    }
    bool has(kx::message const& msg) override {
        return presenceKeyHeld(msg, m_presence) || msg.hasArray(first()) || msg.hasArray(second());
    }
    void unset(kx::message& msg) override {
        unsetKey(msg, first().key());
        unsetKey(msg, second().key());
    }

private:
    typename Items::Key first() const { return typename Items::Key(this->m_key); }
    typename Items::Key second() const { return typename Items::Key(m_second); }

    unsigned int m_second;
    unsigned int m_presence;
    Part m_firstPart;
    Part m_secondPart;
};

// Ranges from one array of start, end pairs; an odd last item is ignored.
class RangeArrayField : public MemberField<NumberRangeList> {
public:
    RangeArrayField(member const& m, unsigned int key) : MemberField(m, key) {}

    // An absent array keeps the ranges. Items pair up: [1, 5, 10, 20, 30] gives starts [1, 10] and
    // ends [5, 20], and 30 is dropped.
    void load(kx::message const& msg, void* record) override {
        if (!msg.hasArray(key()))
            return;
        vector<unsigned int> const& items = msg.getU32ArrayRef(key());
        NumberRangeList& v = valueIn(record);
        v.starts.clear();
        v.ends.clear();
        for (unsigned int i = 1; i < items.size(); i += 2) {
            v.starts.push_back(items[i - 1]);
            v.ends.push_back(items[i]);
        }
    }
    void save(kx::message& msg, void const* record) override {
        NumberRangeList const& v = valueIn(record);
        // Edits the message's array in place, so its old items are cleared first.
        vector<unsigned int>& items = msg.editU32Array(key());
        items.clear();
        // The two lists are kept the same length; a longer one is cut.
        unsigned int n = v.starts.size() < v.ends.size() ? v.starts.size() : v.ends.size();
        items.reserve(2 * n);
        for (unsigned int i = 0; i < n; ++i) {
            items.push_back(v.starts[i]);
            items.push_back(v.ends[i]);
        }
    }
    bool has(kx::message const& msg) override { return msg.hasArray(key()); }
    void unset(kx::message& msg) override { unsetKey(msg, key().key()); }

private:
    kx::u32_array_id key() const { return kx::u32_array_id(m_key); }
};

// Networks from an address array and a prefix-length array (128 where the
// lengths run short).
class NetworkListField : public MemberField<vector<Network6>> {
public:
    NetworkListField(member const& m, unsigned int key, unsigned int second, unsigned int presence)
        : MemberField(m, key), m_second(second), m_presence(presence) {}

    // Needs both arrays, or the list is left as it is. Lengths pair by index and default to 128:
    // addresses [a, b] with lengths [64] give (a, 64) and (b, 128). Extra lengths are ignored.
    void load(kx::message const& msg, void* record) override {
        vector<Network6>& v = valueIn(record);
        if (presenceSaysAbsent(msg, m_presence)) {
            v.clear();
            return;
        }
        if (!msg.hasArray(addresses()) || !msg.hasArray(lengths()))
            return;
        vector<IP6Address> const& a = msg.getAddr6ArrayRef(addresses());
        vector<unsigned int> const& n = msg.getU32ArrayRef(lengths());
        v.clear();
        v.reserve(a.size());
        for (unsigned int i = 0; i < a.size(); ++i)
            v.push_back(Network6(a[i], i < n.size() ? n[i] : 128));
    }
    // Both arrays are always written at equal length. The presence flag is true when the list is
    // non-empty.
    void save(kx::message& msg, void const* record) override {
        vector<Network6> const& v = valueIn(record);
        vector<IP6Address> a;
        vector<unsigned int> n;
        a.reserve(v.size());
        n.reserve(v.size());
        for (Network6 const& net : v) {
            a.push_back(net.address);
            n.push_back(net.length);
        }
        msg.setAddr6Array(addresses(), a);
        msg.setU32Array(lengths(), n);
        writePresence(msg, m_presence, !v.empty());
    }
    bool has(kx::message const& msg) override {
        return presenceKeyHeld(msg, m_presence) || msg.hasArray(addresses()) ||
               msg.hasArray(lengths());
    }
    void unset(kx::message& msg) override {
        unsetKey(msg, addresses().key());
        unsetKey(msg, lengths().key());
    }

private:
    kx::addr6_array_id addresses() const { return kx::addr6_array_id(m_key); }
    kx::u32_array_id lengths() const { return kx::u32_array_id(m_second); }

    unsigned int m_second;
    unsigned int m_presence;
};

} // namespace

IField* createMessageArrayElement(member const& m, kx::message_array_id key) {
    // makeList checks the width and makes a plain list with no presence key.
    return makeList<MessageItems>(m, key, 590);
}
IField* createU32ArrayElement(member const& m, kx::u32_array_id key, kx::bool_id presence,
                              bool optional) {
    checkWidth(m, sizeof(vector<unsigned int>), 791);
    return new ListField<U32Items>(m, key, presence, optional);
}
IField* createBoolArrayElement(member const& m, kx::bool_array_id key) {
    checkWidth(m, sizeof(vector<unsigned int>), 842);
    return new BoolListField(m, key);
}
IField* createU64ArrayElement(member const& m, kx::u64_array_id key) {
    return makeList<U64Items>(m, key, 878);
}
IField* createStringArrayElement(member const& m, kx::string_array_id key, kx::bool_id presence,
                                 bool optional) {
    checkWidth(m, sizeof(vector<string>), 1039);
    return new ListField<StringItems>(m, key, presence, optional);
}
IField* createRawArrayElement(member const& m, kx::raw_array_id key) {
    return makeList<RawItems>(m, key, 1075);
}
IField* createAddr6ArrayElement(member const& m, kx::addr6_array_id key) {
    return makeList<Addr6Items>(m, key, 1167);
}
IField* createU32ArrayPairElement(member const& m, kx::u32_array_id key, kx::u32_array_id second,
                                  kx::bool_id presence) {
    checkWidth(m, sizeof(NumberRangeList), 933);
    return new TwoListField<U32Items, NumberRangeList>(
        m, key, second, presence, &NumberRangeList::starts, &NumberRangeList::ends);
}
IField* createU32RangeArrayElement(member const& m, kx::u32_array_id key) {
    checkWidth(m, sizeof(NumberRangeList), 985);
    return new RangeArrayField(m, key);
}
IField* createRawArrayPairElement(member const& m, kx::raw_array_id key, kx::raw_array_id second,
                                  kx::bool_id presence) {
    // No width check for the raw pair.
    return new TwoListField<RawItems, RawListPair>(m, key, second, presence, &RawListPair::values,
                                                   &RawListPair::masks);
}
IField* createAddr6ArrayPairElement(member const& m, kx::addr6_array_id key,
                                    kx::u32_array_id second, kx::bool_id presence) {
    // No width check for the network list.
    return new NetworkListField(m, key, second, presence);
}
