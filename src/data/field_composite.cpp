// Field kinds of composite values: zoned addresses, address values (nested or
// inline), raw value and mask pairs, number pairs from one or two keys or one
// array, single bits, two-bit numbers, and the optional wrapper.
#include "base/keys.h"
#include "data/field_base.h"
#include "data/field_kinds.h"
#include "data/field_values.h"

using namespace fieldkinds;

namespace {

// The one-byte presence member of OptionalField.
typedef unsigned char Flag;
typedef vector<unsigned char> Bytes;

// Sub-keys of an address record.
kx::addr6_id const ADDR_IP6(0x18FEFF21u);
kx::u32_id const ADDR_IP4(0x08FEFF20u);
kx::u32_id const ADDR_IFACE(0x08FEFF22u);
kx::u32_id const ADDR_TABLE(0x08FEFF23u);
kx::u32_id const ADDR_PREFIX(0x08FEFF25u);
kx::string_id const ADDR_EXTRA(0x20FEFF27u);
// The key value that makes AddressField read and write the address keys in the message itself
// instead of a nested message.
unsigned int const INLINE_ADDRESS = 0xFFFFFFFFu;

class ZonedAddressField : public MemberField<ZonedAddress> {
public:
    ZonedAddressField(member const& m, unsigned int key, unsigned int zoneKey)
        : MemberField(m, key), m_zoneKey(zoneKey) {}

    // An absent address key keeps the record's address. The zone is read with the record's zone as
    // default, and an all-ones zone becomes 0: a device value of 0xFFFFFFFF stores 0.
    void load(kx::message const& msg, void* record) override {
        ZonedAddress& v = valueIn(record);
        if (msg.hasValue(key()))
            v.address = msg.getAddr6Ref(key());
        v.zone = msg.getU32(m_zoneKey, v.zone);
        if (v.zone == 0xFFFFFFFFu)
            v.zone = 0;
    }
    // Both keys are always written, even when the zone is 0.
    void save(kx::message& msg, void const* record) override {
        ZonedAddress const& v = valueIn(record);
        msg.setAddr6(key(), v.address);
        msg.setU32(m_zoneKey, v.zone);
    }
    bool has(kx::message const& msg) override { return msg.hasValue(key()); }
    // The zone key stays: only the address is cleared.
    void unset(kx::message& msg) override { unsetKey(msg, key().key()); }

private:
    kx::addr6_id key() const { return kx::addr6_id(m_key); }
    kx::u32_id m_zoneKey;
};

class AddressField : public MemberField<AddressValue> {
public:
    AddressField(member const& m, unsigned int key) : MemberField(m, key) {}

    // In inline form the address keys are read from msg itself. In nested form an absent key
    // leaves the record untouched; otherwise the sub-message is read.
    void load(kx::message const& msg, void* record) override {
        if (m_key == INLINE_ADDRESS) {
            read(msg, valueIn(record));
            return;
        }
        if (!msg.hasValue(key()))
            return;
        kx::message sub(msg.getMessageRef(key()));
        read(sub, valueIn(record));
    }

    // The sub-message is built first. Inline, its keys are merged into msg; otherwise it is stored
    // under the nested key.
    void save(kx::message& msg, void const* record) override {
        kx::message sub;
        write(valueIn(record), sub);
        if (m_key == INLINE_ADDRESS)
            msg.merge(sub);
        else
            msg.setMessage(key(), sub);
    }

    // Inline, the all-ones nested key stands in: nothing uses that form.
    bool has(kx::message const& msg) override { return msg.hasValue(key()); }
    void unset(kx::message& msg) override { unsetKey(msg, key().key()); }

private:
    kx::message_id key() const { return kx::message_id(m_key); }

    // The IPv6 key wins over the IPv4 key; with neither, the address is the default IP6Address. A
    // missing prefix or table reads as all-ones, and masking to 16 bits then casting to short
    // gives -1. The interface defaults to all-ones and extra to empty. These defaults are the
    // values write skips, so a read then write leaves absent keys absent.
    static void read(kx::message const& sub, AddressValue& v) {
        if (sub.hasValue(ADDR_IP6))
            v.address = sub.getAddr6Ref(ADDR_IP6);
        else if (sub.hasU32(ADDR_IP4))
            v.address = IP6Address(sub.getU32(ADDR_IP4));
        else
            v.address = IP6Address();
        v.prefix = short(sub.getU32(ADDR_PREFIX, 0xFFFFFFFFu) & 0xFFFF);
        v.iface = sub.getU32(ADDR_IFACE, 0xFFFFFFFFu);
        v.table = short(sub.getU32(ADDR_TABLE, 0xFFFFFFFFu) & 0xFFFF);
        v.extra = sub.getString(ADDR_EXTRA, string());
    }

    // A v4-mapped address goes out as a big-endian 32-bit value under the IPv4 key's number. An
    // unspecified address writes no address key at all.
    static void write(AddressValue const& v, kx::message& sub) {
        if (v.address.isV4Mapped())
            sub.setBe32(kx::be32_id(ADDR_IP4.key()), v.address.v4());
        else if (!v.address.isUnspecified())
            sub.setAddr6(ADDR_IP6, v.address);
        if (v.prefix != -1)
            sub.setU32(ADDR_PREFIX, unsigned(int(v.prefix)));
        if (v.iface != 0xFFFFFFFFu)
            sub.setU32(ADDR_IFACE, v.iface);
        if (v.table != -1)
            sub.setU32(ADDR_TABLE, unsigned(int(v.table)));
        if (!v.extra.empty())
            sub.setString(ADDR_EXTRA, v.extra);
    }
};

class RawPairField : public MemberField<RawPair> {
public:
    RawPairField(member const& m, unsigned int key, unsigned int maskKey)
        : MemberField(m, key), m_maskKey(maskKey) {}

    // Each half is replaced only when its own key is present; otherwise the record keeps it.
    void load(kx::message const& msg, void* record) override {
        RawPair& v = valueIn(record);
        if (msg.hasValue(key()))
            v.value = msg.getRawRef(key());
        if (msg.hasValue(m_maskKey))
            v.mask = msg.getRawRef(m_maskKey);
    }
    void save(kx::message& msg, void const* record) override {
        RawPair const& v = valueIn(record);
        msg.setRaw(key(), v.value);
        msg.setRaw(m_maskKey, v.mask);
    }
    // The pair counts as present when either the value key or the mask key is there.
    bool has(kx::message const& msg) override {
        return msg.hasValue(key()) || msg.hasValue(m_maskKey);
    }
    void unset(kx::message& msg) override {
        unsetKey(msg, key().key());
        unsetKey(msg, m_maskKey.key());
    }

private:
    kx::raw_id key() const { return kx::raw_id(m_key); }
    kx::raw_id m_maskKey;
};

// NumberPair from a first key, an optional second key (without one the second
// word is the complement of the first) and an optional presence key.
class NumberPairField : public MemberField<NumberPair> {
public:
    NumberPairField(member const& m, unsigned int key, unsigned int second, unsigned int presence,
                    bool resetFirst)
        : MemberField(m, key), m_second(second), m_presence(presence), m_resetFirst(resetFirst) {}

    // With resetFirst, both words are zeroed first, so absent keys read as 0 rather than as the
    // old values. A presence key that is absent counts as true; when it holds false, both words
    // become 0. Without a second key, the second word is the complement: first 0x0000FFFF gives
    // second 0xFFFF0000.
    void load(kx::message const& msg, void* record) override {
        NumberPair& v = valueIn(record);
        if (m_resetFirst)
            v.first = v.second = 0;
        if (!isNoKey(m_presence) && !msg.getBool(kx::bool_id(m_presence), true)) {
            v.first = v.second = 0;
            return;
        }
        v.first = msg.getU32(key(), v.first);
        if (hasSecond())
            v.second = msg.getU32(kx::u32_id(m_second), v.second);
        else
            v.second = ~v.first;
    }
    // The presence flag is true when either word is nonzero. Without a second key, the complement
    // word is not written.
    void save(kx::message& msg, void const* record) override {
        NumberPair const& v = valueIn(record);
        msg.setU32(key(), v.first);
        if (hasSecond())
            msg.setU32(kx::u32_id(m_second), v.second);
        if (!isNoKey(m_presence))
            msg.setBool(kx::bool_id(m_presence), v.first != 0 || v.second != 0);
    }
    // Needs the first key and, when one is configured, the second key too.
    bool has(kx::message const& msg) override {
        return msg.hasU32(key()) && (!hasSecond() || msg.hasU32(kx::u32_id(m_second)));
    }
    void unset(kx::message& msg) override {
        unsetKey(msg, key().key());
        if (hasSecond())
            unsetKey(msg, kx::u32_id(m_second).key());
    }

private:
    kx::u32_id key() const { return kx::u32_id(m_key); }
    bool hasSecond() const { return !isNoKey(m_second); }

    unsigned int m_second;
    unsigned int m_presence;
    bool m_resetFirst;
};

class NumberSetField : public MemberField<NumberPair> {
public:
    NumberSetField(member const& m, unsigned int key) : MemberField(m, key) {}

    // One item sets both words: [7] gives (7, 7). Two items give (3, 9) from [3, 9]. Items past
    // the second are ignored, and an empty or absent array leaves the record unchanged.
    void load(kx::message const& msg, void* record) override {
        NumberPair& v = valueIn(record);
        vector<unsigned int> const& items = msg.getU32ArrayRef(key());
        if (items.size() >= 1)
            v.first = v.second = items[0];
        if (items.size() >= 2)
            v.second = items[1];
    }
    // Always writes two items, even when both words are equal.
    void save(kx::message& msg, void const* record) override {
        NumberPair const& v = valueIn(record);
        unsigned int items[2] = {v.first, v.second};
        msg.setU32Array(key(), items, 2);
    }
    bool has(kx::message const& msg) override { return msg.hasArray(key()); }
    void unset(kx::message& msg) override { unsetKey(msg, key().key()); }

private:
    kx::u32_array_id key() const { return kx::u32_array_id(m_key); }
};

class BitField : public MemberField<NumberPair> {
public:
    // Masking the bit index with 31 keeps the shift inside 32 bits: bit 33 gives mask 1 << 1.
    BitField(member const& m, unsigned int key, unsigned int bit)
        : MemberField(m, key), m_mask(1u << (bit & 31)) {}

    void load(kx::message const& msg, void* record) override {
        NumberPair& v = valueIn(record);
        // An absent key keeps the record's current bit. Every load also rewrites the second word
        // as the complement of the first.
        bool on = msg.getBool(key(), (v.first & m_mask) != 0);
        v.first = on ? (v.first | m_mask) : (v.first & ~m_mask);
        v.second = ~v.first;
    }
    void save(kx::message& msg, void const* record) override {
        msg.setBool(key(), (valueIn(record).first & m_mask) != 0);
    }
    bool has(kx::message const& msg) override { return msg.hasBool(key()); }
    void unset(kx::message& msg) override { unsetKey(msg, key().key()); }

private:
    kx::bool_id key() const { return kx::bool_id(m_key); }
    unsigned int m_mask;
};

// Key i stands for bit (count - 1 - i): the first key is bit 1, the second bit 0.
class BitsField : public MemberField<unsigned int> {
public:
    // high goes into m_keys first, so index 0 maps to bit 1 and low maps to bit 0. load and save
    // work only through m_keys.
    BitsField(member const& m, unsigned int high, unsigned int low) : MemberField(m, high) {
        m_keys.push_back(high);
        m_keys.push_back(low);
    }

    // An absent key leaves its bit alone: with v = 0, high true and low absent, v becomes 2.
    void load(kx::message const& msg, void* record) override {
        unsigned int& v = valueIn(record);
        for (unsigned int i = 0; i < m_keys.size(); ++i) {
            kx::bool_id k(m_keys[i]);
            if (!msg.hasBool(k))
                continue;
            unsigned int bit = 1u << (m_keys.size() - 1 - i);
            v = msg.getBool(k, false) ? (v | bit) : (v & ~bit);
        }
    }
    // Both bool keys are always written, each from its own bit.
    void save(kx::message& msg, void const* record) override {
        unsigned int v = valueIn(record);
        for (unsigned int i = 0; i < m_keys.size(); ++i)
            msg.setBool(kx::bool_id(m_keys[i]), (v & (1u << (m_keys.size() - 1 - i))) != 0);
    }
    bool has(kx::message const& msg) override {
        for (unsigned int k : m_keys)
            if (msg.hasBool(kx::bool_id(k)))
                return true;
        return false;
    }
    void unset(kx::message& msg) override {
        for (unsigned int k : m_keys)
            unsetKey(msg, kx::bool_id(k).key());
    }

private:
    vector<unsigned int> m_keys;
};

// A flag member that records whether the inner field was present.
class OptionalField : public MemberField<Flag> {
public:
    // The key passed as 0 is not used by this class's methods. The flag and the inner field's
    // value live in the same record.
    OptionalField(member const& m, IField* inner) : MemberField(m, 0), m_inner(inner) {}

    // The flag is set from the inner field's has, and the inner value is loaded only when present.
    // An absent inner value keeps its old contents.
    void load(kx::message const& msg, void* record) override {
        Flag& present = valueIn(record);
        present = m_inner->has(msg) ? 1 : 0;
        if (present)
            m_inner->load(msg, record);
    }
    // A clear flag writes nothing and leaves the inner keys in msg as they are.
    void save(kx::message& msg, void const* record) override {
        if (valueIn(record))
            m_inner->save(msg, record);
    }
    bool has(kx::message const& msg) override { return m_inner->has(msg); }
    void unset(kx::message& msg) override { m_inner->unset(msg); }
    // Setting a value through this field also marks it present.
    void set(void* record, void const* value) override {
        m_inner->set(record, value);
        valueIn(record) = 1;
    }
    // When the flag is clear, out is left untouched.
    void get(void const* record, void* out) override {
        if (valueIn(record))
            m_inner->get(record, out);
    }

private:
    Reference<IField> m_inner;
};

} // namespace

// No width check for this kind.
IField* createAddr6ZonedElement(member const& m, kx::addr6_id key, kx::u32_id zoneKey) {
    return new ZonedAddressField(m, key, zoneKey);
}
// No width check; key may be INLINE_ADDRESS for the inline form.
IField* createAddressElement(member const& m, unsigned key) {
    return new AddressField(m, key);
}
IField* createMacNetworkElement(member const& m, kx::raw_id key, kx::raw_id maskKey) {
    checkWidth(m, sizeof(RawPair), 553);
    return new RawPairField(m, key, maskKey);
}
IField* createU32PairElement(member const& m, kx::u32_id key, kx::u32_id second,
                             kx::bool_id presence) {
    checkWidth(m, sizeof(NumberPair), 728);
    // resetFirst is false, so absent keys keep the record's previous words.
    return new NumberPairField(m, key, second, presence, false);
}
IField* createU32PairDefaultElement(member const& m, kx::u32_id key, kx::u32_id second) {
    checkWidth(m, sizeof(NumberPair), 1351);
    // No presence key (all-ones), and resetFirst zeroes both words before each load.
    return new NumberPairField(m, key, second, 0xFFFFFFFFu, true);
}
IField* createU32SetElement(member const& m, kx::u32_array_id key) {
    checkWidth(m, sizeof(NumberPair), 733);
    return new NumberSetField(m, key);
}
IField* createBitElement(member const& m, kx::bool_id key, unsigned int bit) {
    checkWidth(m, sizeof(NumberPair), 738);
    return new BitField(m, key, bit);
}
// No width check for this kind.
IField* createBitsElement(member const& m, kx::bool_id high, kx::bool_id low) {
    return new BitsField(m, high, low);
}
// The optional field holds a reference to inner, and only the flag member's width is checked.
IField* createOptionalElement(member const& m, IField* inner) {
    checkWidth(m, sizeof(Flag), 1399);
    return new OptionalField(m, inner);
}
