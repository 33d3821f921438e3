// kx::message: the typed message that carries every request, reply, command
// and stored record. A message is a handle to a reference-counted body shared
// by copies until one of them writes (copy-on-write). Fields are addressed by
// typed keys (base/keys.h): bools and u32 values sit in open-addressing hash
// tables, the other fields in two short lists. The byte form is "M2".
#pragma once

#include "base/address.h"
#include "base/keys.h"
#include "base/string.h"
#include "base/vector.h"

class ostream;

namespace kx {

typedef IP6Address addr6;

class message {
public:
    struct Body;       // defined in base/message_body.h
    struct BodyAccess; // read access to the body for the byte-form and dump code

    message();
    message(message const& other);
    // A fresh body filled from the byte form (unflatten mode 0); a parse
    // failure leaves what was parsed.
    message(unsigned char const* data, unsigned int length);
    message(vector<unsigned char> const& bytes);
    ~message();
    message& operator=(message const& other);
    // Exchanges the two bodies as they are (shared or not, shareable or
    // not): hands a message over without copying it.
    void swap(message& other) {
        Body* mine = body_;
        body_ = other.body_;
        other.body_ = mine;
    }
    message& operator=(vector<unsigned char> const& bytes);

    // --- presence and counts ---
    bool hasBool(bool_id key) const;
    bool hasU32(u32_id key) const;
    bool hasU32(be32_id key) const { return hasU32(u32_id(key.key())); }
    bool hasValue(unsigned int key) const; // u64, addr6, string, raw, message
    bool hasArray(unsigned int key) const; // any array key
    unsigned int countBoolArray(bool_array_id key) const;
    unsigned int countU32Array(u32_array_id key) const;
    unsigned int countU32Array(be32_array_id key) const {
        return countU32Array(u32_array_id(key.key()));
    }
    unsigned int countU64Array(u64_array_id key) const;
    unsigned int countAddr6Array(addr6_array_id key) const;
    unsigned int countStringArray(string_array_id key) const;
    unsigned int countRawArray(raw_array_id key) const;
    unsigned int countMessageArray(message_array_id key) const;

    // --- copies, with a default for an absent field ---
    bool getBool(bool_id key, bool def = false) const;
    unsigned int getU32(u32_id key, unsigned int def = 0) const;
    unsigned int getBe32(be32_id key, unsigned int def = 0) const {
        return getU32(u32_id(key.key()), def);
    }
    unsigned long long getU64(u64_id key, unsigned long long def = 0) const;
    addr6 getAddr6(addr6_id key) const;
    addr6 getAddr6(addr6_id key, addr6 const& def) const;
    string getString(string_id key) const;
    string getString(string_id key, string const& def) const;
    vector<unsigned char> getRaw(raw_id key) const;
    vector<unsigned char> getRaw(raw_id key, vector<unsigned char> const& def) const;
    // The nested message as its byte form; build a message from it.
    vector<unsigned char> getMessage(message_id key) const;
    vector<unsigned char> getMessage(message_id key, vector<unsigned char> const& def) const;

    // --- references to stored values ---
    // A static false when absent.
    bool const& getBoolRef(bool_id key) const;
    // These need the field to exist (test hasValue first); an absent field
    // gives a reference to a static empty value.
    unsigned long long const& getU64Ref(u64_id key) const;
    addr6 const& getAddr6Ref(addr6_id key) const;
    string const& getStringRef(string_id key) const;
    vector<unsigned char> const& getRawRef(raw_id key) const;
    vector<unsigned char> const& getMessageRef(message_id key) const;

    // --- arrays: copies and references (test hasArray first; an absent
    // array reads as empty) ---
    vector<bool> getBoolArray(bool_array_id key) const;
    vector<unsigned int> getU32Array(u32_array_id key) const;
    vector<unsigned int> getBe32Array(be32_array_id key) const {
        return getU32Array(u32_array_id(key.key()));
    }
    vector<unsigned long long> getU64Array(u64_array_id key) const;
    vector<addr6> getAddr6Array(addr6_array_id key) const;
    vector<string> getStringArray(string_array_id key) const;
    vector<vector<unsigned char>> getRawArray(raw_array_id key) const;
    vector<vector<unsigned char>> getMessageArray(message_array_id key) const;
    vector<bool> const& getBoolArrayRef(bool_array_id key) const;
    vector<unsigned int> const& getU32ArrayRef(u32_array_id key) const;
    vector<unsigned long long> const& getU64ArrayRef(u64_array_id key) const;
    vector<addr6> const& getAddr6ArrayRef(addr6_array_id key) const;
    vector<string> const& getStringArrayRef(string_array_id key) const;
    vector<vector<unsigned char>> const& getRawArrayRef(raw_array_id key) const;
    vector<vector<unsigned char>> const& getMessageArrayRef(message_array_id key) const;

    // --- edit accessors: detach, mark the body unshareable (later copies
    // get a body of their own), create the field when absent (false, zero or
    // empty) and return a reference to it, valid until the next write ---
    bool& editBool(bool_id key);
    unsigned int& editU32(u32_id key);
    unsigned long long& editU64(u64_id key);
    addr6& editAddr6(addr6_id key);
    string& editString(string_id key);
    vector<unsigned char>& editRaw(raw_id key);
    vector<unsigned char>& editMessage(message_id key);
    vector<bool>& editBoolArray(bool_array_id key);
    vector<unsigned int>& editU32Array(u32_array_id key);
    vector<unsigned long long>& editU64Array(u64_array_id key);
    vector<addr6>& editAddr6Array(addr6_array_id key);
    vector<string>& editStringArray(string_array_id key);
    vector<vector<unsigned char>>& editRawArray(raw_array_id key);
    vector<vector<unsigned char>>& editMessageArray(message_array_id key);

    // No reference an edit accessor (or a parse) handed out is used from
    // here on: copies may share the body again, copy-on-write, as copies of
    // a body built by the setters do. A message that leaves its builder
    // (a reply on its way, a message delivered) is settled, so that each
    // listener's copy of a long list costs a count, not the list.
    void settle();

    // --- setters ---
    void setBool(bool_id key, bool value);
    void setU32(u32_id key, unsigned int value);
    void setBe32(be32_id key, unsigned int value) { setU32(u32_id(key.key()), value); }
    void setU64(u64_id key, unsigned long long value);
    void setAddr6(addr6_id key, addr6 const& value);
    void setString(string_id key, string const& value);
    void setRaw(raw_id key, vector<unsigned char> const& value);
    // Moves value's bytes in without a copy; value is left with what the key
    // held before (empty when it held nothing).
    void takeRaw(raw_id key, vector<unsigned char>& value);
    void setMessage(message_id key, vector<unsigned char> const& bytes);
    void setMessage(message_id key, message const& nested);
    // Array setters replace the whole array through the edit path.
    void setBoolArray(bool_array_id key, vector<bool> const& items);
    void setU32Array(u32_array_id key, vector<unsigned int> const& items);
    void setU32Array(u32_array_id key, unsigned int const* items, unsigned int count);
    void setU64Array(u64_array_id key, vector<unsigned long long> const& items);
    void setAddr6Array(addr6_array_id key, vector<addr6> const& items);
    void setStringArray(string_array_id key, vector<string> const& items);
    void setRawArray(raw_array_id key, vector<vector<unsigned char>> const& items);
    void setMessageArray(message_array_id key, vector<vector<unsigned char>> const& items);

    // --- removal (absent fields: nothing) ---
    void removeBool(bool_id key);
    void removeU32(u32_id key);
    void removeValue(unsigned int key);
    void removeArray(unsigned int key);
    // Removes every field whose key AND mask equals pattern AND mask.
    void removeMatching(unsigned int pattern, unsigned int mask);

    // --- combination and comparison ---
    // Copies every field of other here, replacing same keys (whole arrays).
    void merge(message const& other);
    bool operator==(message const& other) const;
    bool operator!=(message const& other) const { return !(*this == other); }
    // Every field of other is here with the same value.
    bool contains(message const& other) const;
    // True when both handles share one body (a copy that nobody wrote to).
    bool sharesBody(message const& other) const { return body_ == other.body_; }

    // --- the "M2" byte form ---
    // An upper bound of the byte form's length (exact without short forms).
    unsigned int getFlatSize() const;
    // Writes the byte form into buf; *length gives the capacity on entry and
    // the length written (or needed) on return. False, with nothing written,
    // when the buffer is too small or a field is too long for the form (a
    // value or item over 65535 bytes, an array over 65535 items).
    bool flatten(unsigned char* buf, unsigned int* length) const;
    // The byte form into out; false (and out empty) when a field is too long.
    bool flatten(vector<unsigned char>& out) const;
    // Parses the byte form into this message, merging into what it holds.
    // mode 0: "M2" or the older record form; 1: as 0, but fields whose key has
    // the keep-raw bit are kept as bytes (pendingBytes); 2: "M2" fields
    // without the magic. False on malformed input; fields read before the
    // fault stay.
    bool unflatten(unsigned char const* data, unsigned int length, int mode = 0);
    // The keep-raw fields kept by the last mode-1 parse, or null.
    vector<unsigned char> const* pendingBytes() const;

    // --- text dump: one line per field, nested messages indented ---
    void dump(ostream& out, char const* prefix, int indent) const;
    // Says which keys hold secrets: the dump shows "********" for their
    // string values and string items, in nested messages at every depth.
    // outer holds the keys of the message fields the value is nested in,
    // outermost first (depth of them; none at the top), so that a key may
    // be a secret inside one kind of nested message only.
    typedef bool (*SecretKeyTest)(unsigned int key, unsigned int const* outer, unsigned int depth);
    void dump(ostream& out, char const* prefix, int indent, SecretKeyTest isSecret) const;

private:
    void detach();
    Body* body_;
};

} // namespace kx
