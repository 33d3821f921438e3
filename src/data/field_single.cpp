// Field kinds of single values: flags (bool key, u32 key, inverted, optional,
// bit masks, compared values), numbers (u32, bool, one-item array, scaled,
// with defaults), addresses, big numbers, strings and raw values.
//
// Each kind is a rule struct of static functions over the member's value; the
// field class around it keeps the key and the kind's extra word (mask, value,
// scale or default).
#include "base/keys.h"
#include "data/field_base.h"
#include "data/field_kinds.h"

using namespace fieldkinds;

namespace {

// Binds one record member to one message key through a rule struct. A factory picks the rule by
// key type and options. The makeChecked path first passes the member and sizeof of the stored type
// to checkWidth. RuleField keeps the key and one extra word, and on load, save and has it forwards
// to the rule's static functions with the member's storage inside the record, so rules never see
// the record itself. Flag rules hold a 0/1 byte, number rules a u32 or u64, and text and raw rules
// a string or byte vector. Rules that reset the member before reading keep that reset value when
// the key is absent.
typedef unsigned char Flag;
typedef unsigned long long u64;
typedef vector<unsigned char> Bytes;

// Rule::Key is rebuilt from the stored unsigned key on each call, so one class serves every key
// type. m_extra carries the mask, compared value, scale or default, and is zero when the rule
// ignores it.
template <class T, class Rule> class RuleField : public MemberField<T> {
public:
    RuleField(member const& m, unsigned int key, u64 extra)
        : MemberField<T>(m, key), m_extra(extra) {}

    // valueIn(record) supplies the member's storage, which binds to the rule's T& parameter and is
    // read into or written from in place.
    void load(kx::message const& message, void* record) override {
        Rule::load(message, typename Rule::Key(this->m_key), m_extra, this->valueIn(record));
    }
    void save(kx::message& message, void const* record) override {
        Rule::save(message, typename Rule::Key(this->m_key), m_extra, this->valueIn(record));
    }
    bool has(kx::message const& message) override {
        return Rule::has(message, typename Rule::Key(this->m_key));
    }
    // Unset bypasses the rule and clears the plain key number, so it behaves the same for every
    // kind.
    void unset(kx::message& message) override {
        unsetKey(message, typename Rule::Key(this->m_key).key());
    }

private:
    u64 m_extra;
};

// Allocates with new and hands the pointer to the caller; extra is zero for rules that take no
// extra word.
template <class T, class Rule> IField* make(member const& m, unsigned int key, u64 extra = 0) {
    return new RuleField<T, Rule>(m, key, extra);
}

template <class T, class Rule>
IField* makeChecked(member const& m, unsigned int key, unsigned int line, u64 extra = 0) {
    // The line argument goes only to checkWidth. Factories that call make directly skip this
    // check.
    checkWidth(m, sizeof(T), line);
    return make<T, Rule>(m, key, extra);
}

// --- presence tests by message field type ---

struct BoolKey {
    typedef kx::bool_id Key;
    static bool has(kx::message const& msg, Key k) { return msg.hasBool(k); }
};
struct U32Key {
    typedef kx::u32_id Key;
    static bool has(kx::message const& msg, Key k) { return msg.hasU32(k); }
};
// Shared presence test for keys read through hasValue: addresses, u64 numbers, strings and raw
// values.
template <class K> struct ValueKey {
    typedef K Key;
    static bool has(kx::message const& msg, Key k) { return msg.hasValue(k); }
};

// --- flags ---

struct BoolFlag : BoolKey {
    // The member's current value is passed as getBool's fallback argument.
    static void load(kx::message const& msg, Key k, u64, Flag& m) { m = msg.getBool(k, m != 0); }
    static void save(kx::message& msg, Key k, u64, Flag const& m) { msg.setBool(k, m != 0); }
};

struct U32Flag : U32Key {
    static void load(kx::message const& msg, Key k, u64, Flag& m) {
        // Any nonzero u32 loads as true. Save writes exactly 1 or 0, so a stored 5 loads as 1 and
        // saves back as 1.
        m = msg.getU32(k, m != 0 ? 1 : 0) != 0;
    }
    static void save(kx::message& msg, Key k, u64, Flag const& m) { msg.setU32(k, m != 0 ? 1 : 0); }
};

struct InvertedBoolFlag : BoolKey {
    // The message holds the opposite of the member: a stored true loads 0, and a member of 1 saves
    // false. The fallback is inverted too, so it carries the member's current meaning in message
    // terms.
    static void load(kx::message const& msg, Key k, u64, Flag& m) { m = !msg.getBool(k, m == 0); }
    static void save(kx::message& msg, Key k, u64, Flag const& m) { msg.setBool(k, m == 0); }
};

// Saved only when true; a false flag asks the device to clear the key.
struct OptionalBoolFlag {
    typedef kx::bool_id Key;
    // Presence means the key reads true, not merely that it exists, so a stored false counts as
    // absent. This matches save, which never writes false.
    static bool has(kx::message const& msg, Key k) { return msg.getBool(k, false); }
    static void load(kx::message const& msg, Key k, u64, Flag& m) { m = msg.getBool(k, false); }
    static void save(kx::message& msg, Key k, u64, Flag const& m) {
        if (m != 0)
            msg.setBool(k, true);
        else
            unsetKey(msg, k.key());
    }
};

struct DefaultFalseFlag : BoolKey {
    // Unlike BoolFlag, the fallback is false rather than the member's current value.
    static void load(kx::message const& msg, Key k, u64, Flag& m) { m = msg.getBool(k, false); }
    static void save(kx::message& msg, Key k, u64, Flag const& m) { msg.setBool(k, m != 0); }
};

// Flags sharing one u32 key only ever add their bits to the value being built.
struct MaskFlag : U32Key {
    // A missing key leaves the member alone, and only the low 32 bits of mask are used. With mask
    // 0x4, a stored 0x6 loads 1 and a stored 0x2 loads 0.
    static void load(kx::message const& msg, Key k, u64 mask, Flag& m) {
        if (msg.hasU32(k))
            m = (msg.getU32(k, 0) & unsigned(mask)) != 0;
    }
    static void save(kx::message& msg, Key k, u64 mask, Flag const& m) {
        // Reads what the message already holds for this key before writing. For example, stored
        // 0x1 with mask 0x4 and the flag set writes 0x5; with the flag clear it writes 0x1 back.
        msg.setU32(k, msg.getU32(k, 0) | (m != 0 ? unsigned(mask) : 0));
    }
};

struct InvertedMaskFlag : U32Key {
    static void load(kx::message const& msg, Key k, u64 mask, Flag& m) {
        // A clear bit in the message means the flag is set: mask 0x4 with a stored 0x2 loads 1.
        if (msg.hasU32(k))
            m = (msg.getU32(k, 0) & unsigned(mask)) == 0;
    }
    static void save(kx::message& msg, Key k, u64 mask, Flag const& m) {
        // The bit is added only when the member is 0. So mask 0x4 over a stored 0x1 writes 0x5 for
        // a clear flag.
        msg.setU32(k, msg.getU32(k, 0) | (m == 0 ? unsigned(mask) : 0));
    }
};

struct ValueFlag : U32Key {
    static void load(kx::message const& msg, Key k, u64 value, Flag& m) {
        // Compares the whole word for equality rather than testing bits: value 3 with a stored 3
        // loads 1, and with a stored 7 loads 0.
        if (msg.hasU32(k))
            m = msg.getU32(k, 0) == unsigned(value);
    }
    static void save(kx::message& msg, Key k, u64 value, Flag const& m) {
        // Replaces the key's whole word, unlike the mask rules, and a clear flag writes 0.
        msg.setU32(k, m != 0 ? unsigned(value) : 0);
    }
};

// --- numbers ---

struct U32Number : U32Key {
    static void load(kx::message const& msg, Key k, u64, unsigned int& m) { m = msg.getU32(k, m); }
    static void save(kx::message& msg, Key k, u64, unsigned int const& m) { msg.setU32(k, m); }
};

struct U32DefaultNumber : U32Number {
    static void load(kx::message const& msg, Key k, u64 def, unsigned int& m) {
        // The default is set first so it becomes what U32Number passes as getU32's fallback. Only
        // the low 32 bits of def are kept.
        m = unsigned(def);
        U32Number::load(msg, k, 0, m);
    }
};

struct BoolNumber : BoolKey {
    static void load(kx::message const& msg, Key k, u64, unsigned int& m) {
        // Any stored true loads as exactly 1. Save writes true for any nonzero member, so 7 saves
        // true and reloads as 1.
        m = msg.getBool(k, m != 0) ? 1 : 0;
    }
    static void save(kx::message& msg, Key k, u64, unsigned int const& m) {
        msg.setBool(k, m != 0);
    }
};

// Treats an array key as one number. has needs at least one element, load takes element 0, and
// save writes a one-element array. The count, item and put overloads pick the u32 or u64 array
// call from K.
template <class K, class T> struct FirstItem {
    typedef K Key;
    static unsigned int count(kx::message const& msg, kx::u32_array_id k) {
        return msg.countU32Array(k);
    }
    static unsigned int count(kx::message const& msg, kx::u64_array_id k) {
        return msg.countU64Array(k);
    }
    static T item(kx::message const& msg, kx::u32_array_id k) { return msg.getU32ArrayRef(k)[0]; }
    static T item(kx::message const& msg, kx::u64_array_id k) { return msg.getU64ArrayRef(k)[0]; }
    static void put(kx::message& msg, kx::u32_array_id k, unsigned int v) {
        msg.setU32Array(k, &v, 1);
    }
    static void put(kx::message& msg, kx::u64_array_id k, u64 v) {
        vector<u64> one(1, v);
        msg.setU64Array(k, one);
    }

    static bool has(kx::message const& msg, Key k) { return count(msg, k) >= 1; }
    static void load(kx::message const& msg, Key k, u64, T& m) {
        // An empty array leaves the member unchanged, and element 0 is read only after count
        // confirms it exists.
        if (count(msg, k) >= 1)
            m = item(msg, k);
    }
    static void save(kx::message& msg, Key k, u64, T const& m) { put(msg, k, m); }
};

typedef FirstItem<kx::u32_array_id, unsigned int> U32ItemNumber;
typedef FirstItem<kx::u64_array_id, u64> U64ItemNumber;

struct U32ItemDefaultNumber : U32ItemNumber {
    static void load(kx::message const& msg, Key k, u64 def, unsigned int& m) {
        // The default is applied first, so def 5 loads 5 for an empty array, while [9, 4] loads 9.
        m = unsigned(def);
        U32ItemNumber::load(msg, k, 0, m);
    }
};

// The record keeps the key's value times the scale.
struct ScaledNumber : U32Key {
    static void load(kx::message const& msg, Key k, u64 scale, unsigned int& m) {
        // Multiplies in 32-bit unsigned arithmetic: scale 1000 and a stored 3 load 3000.
        if (msg.hasU32(k))
            m = msg.getU32(k, 0) * unsigned(scale);
    }
    // Division truncates, so a member of 3500 at scale 1000 writes 3 and reloads as 3000.
    static void save(kx::message& msg, Key k, u64 scale, unsigned int const& m) {
        // A zero scale is a binder's mistake; write the value unscaled rather
        // than divide by it.
        msg.setU32(k, scale != 0 ? m / unsigned(scale) : m);
    }
};

struct Address : ValueKey<kx::addr6_id> {
    static void load(kx::message const& msg, Key k, u64, IP6Address& m) { m = msg.getAddr6(k, m); }
    static void save(kx::message& msg, Key k, u64, IP6Address const& m) { msg.setAddr6(k, m); }
};

struct BigNumber : ValueKey<kx::u64_id> {
    static void load(kx::message const& msg, Key k, u64, u64& m) { m = msg.getU64(k, m); }
    static void save(kx::message& msg, Key k, u64, u64 const& m) { msg.setU64(k, m); }
};

struct BigDefaultNumber : BigNumber {
    static void load(kx::message const& msg, Key k, u64 def, u64& m) {
        // def is taken whole here, unlike the u32 defaults, which keep only its low 32 bits.
        m = def;
        BigNumber::load(msg, k, 0, m);
    }
};

struct Text : ValueKey<kx::string_id> {
    static void load(kx::message const& msg, Key k, u64, string& m) {
        // Reads only when hasValue reports the key, so an absent key keeps the member's prior
        // string.
        if (msg.hasValue(k))
            m = msg.getStringRef(k);
    }
    static void save(kx::message& msg, Key k, u64, string const& m) { msg.setString(k, m); }
};

struct DefaultEmptyText : Text {
    static void load(kx::message const& msg, Key k, u64, string& m) {
        // Clearing first makes an absent key load as an empty string instead of keeping the
        // record's old text.
        m.clear();
        Text::load(msg, k, 0, m);
    }
};

struct RawValue : ValueKey<kx::raw_id> {
    static void load(kx::message const& msg, Key k, u64, Bytes& m) {
        // An absent key keeps the member's prior bytes.
        if (msg.hasValue(k))
            m = msg.getRawRef(k);
    }
    static void save(kx::message& msg, Key k, u64, Bytes const& m) { msg.setRaw(k, m); }
};

struct DefaultEmptyRaw : RawValue {
    static void load(kx::message const& msg, Key k, u64, Bytes& m) {
        // Clearing first makes an absent key load as an empty vector.
        m.clear();
        RawValue::load(msg, k, 0, m);
    }
};

} // namespace

// Each factory pairs the member's storage type with a rule. Those built through make (the default,
// mask and compared-value kinds) skip the width check.
IField* createBoolElement(member const& m, kx::bool_id key) {
    return makeChecked<Flag, BoolFlag>(m, key, 58);
}
IField* createBoolElement(member const& m, kx::u32_id key) {
    return makeChecked<Flag, U32Flag>(m, key, 63);
}
IField* createBoolInvElement(member const& m, kx::bool_id key) {
    return makeChecked<Flag, InvertedBoolFlag>(m, key, 68);
}
IField* createOptBoolElement(member const& m, kx::bool_id key) {
    return makeChecked<Flag, OptionalBoolFlag>(m, key, 108);
}
IField* createBoolDefaultElement(member const& m, kx::bool_id key) {
    return make<Flag, DefaultFalseFlag>(m, key);
}
IField* createBoolElement(member const& m, kx::u32_id key, unsigned mask) {
    return make<Flag, MaskFlag>(m, key, mask);
}
IField* createBoolInvElement(member const& m, kx::u32_id key, unsigned mask) {
    return make<Flag, InvertedMaskFlag>(m, key, mask);
}
IField* createFlagElement(member const& m, kx::u32_id key, unsigned value) {
    return make<Flag, ValueFlag>(m, key, value);
}

IField* createU32Element(member const& m, kx::u32_id key) {
    return makeChecked<unsigned int, U32Number>(m, key, 305);
}
IField* createU32Element(member const& m, kx::bool_id key) {
    return makeChecked<unsigned int, BoolNumber>(m, key, 310);
}
IField* createU32Element(member const& m, kx::u32_array_id key) {
    return makeChecked<unsigned int, U32ItemNumber>(m, key, 315);
}
IField* createU32Element(member const& m, kx::u32_id key, unsigned scale) {
    return makeChecked<unsigned int, ScaledNumber>(m, key, 320, scale);
}
IField* createU32DefaultElement(member const& m, kx::u32_id key, unsigned int def) {
    return make<unsigned int, U32DefaultNumber>(m, key, def);
}
IField* createU32DefaultElement(member const& m, kx::u32_array_id key, unsigned int def) {
    return make<unsigned int, U32ItemDefaultNumber>(m, key, def);
}
IField* createAddr6Element(member const& m, kx::addr6_id key) {
    return makeChecked<IP6Address, Address>(m, key, 325);
}
IField* createU64Element(member const& m, kx::u64_id key) {
    return makeChecked<u64, BigNumber>(m, key, 332);
}
IField* createU64Element(member const& m, kx::u64_array_id key) {
    return makeChecked<u64, U64ItemNumber>(m, key, 337);
}
IField* createU64DefaultElement(member const& m, kx::u64_id key, unsigned long long def) {
    return make<u64, BigDefaultNumber>(m, key, def);
}
IField* createStringElement(member const& m, kx::string_id key) {
    return makeChecked<string, Text>(m, key, 345);
}
IField* createStringDefaultElement(member const& m, kx::string_id key) {
    return make<string, DefaultEmptyText>(m, key);
}
// Addresses built here are stored as raw byte vectors through the raw-value rules.
IField* createMacElement(member const& m, kx::raw_id key) {
    return makeChecked<Bytes, RawValue>(m, key, 511);
}
IField* createMacDefaultElement(member const& m, kx::raw_id key) {
    return makeChecked<Bytes, DefaultEmptyRaw>(m, key, 1356);
}
