// Field descriptors: a member says where a field lies in a plain record (its
// byte offset) and what it is (a shared, counted member_type that knows the
// field's size and turns its value into a byte string and back). Generic code
// reads, writes and stores any record field through members.
#pragma once

#include "base/string.h"
#include "base/vector.h"

struct member_type;

typedef void (*member_load_fn)(member_type* type, void* field, string const& bytes);
typedef string (*member_save_fn)(member_type* type, void const* field);
typedef void (*member_release_fn)(member_type* type);

struct member_type {
    int refCount;
    unsigned int size;         // width of the field in bytes
    member_load_fn load;       // sets the field from a byte string
    member_save_fn save;       // the field as a byte string
    member_release_fn release; // destroys the type at count 0; null for static types
};

struct member {
    unsigned int offset; // of the field in its record
    member_type* type;   // one counted reference, or null
};

// Type reference counting; both do nothing for null. A static type is never
// freed, whatever its count.
void addRef(member_type* type);
void release(member_type* type);

void init(member& m);
void init(member& m, unsigned int offset, member_type* type);
void init(member& m, member const& other);
void destroy(member& m);
// References the source's type before releasing its own: self-assignment is safe.
member& assign(member& m, member const& other);

// The field of a member in a record, and its value as a byte string. A
// member relative to another field may lie before it (a wrapper's inner
// value read from the whole record): its offset is then the difference
// modulo 2^32, taken as signed so that it steps back on 64-bit builds too.
inline void* fieldOf(member const& m, void* record) {
    return static_cast<unsigned char*>(record) + static_cast<int>(m.offset);
}
inline void const* fieldOf(member const& m, void const* record) {
    return static_cast<unsigned char const*>(record) + static_cast<int>(m.offset);
}
inline string saveMember(member const& m, void const* record) {
    return m.type->save(m.type, fieldOf(m, record));
}
inline void loadMember(member const& m, void* record, string const& bytes) {
    m.type->load(m.type, fieldOf(m, record), bytes);
}

// The shared type of n plain bytes; no reference is added for the caller.
// Loading takes a byte string of exactly n bytes and ignores any other.
// Only values without pointers are plain: two values of one width share
// this type whatever they mean, and where a text is as wide as a number (the
// 32-bit program) width tells nothing more.
member_type* mbr_type_generic(unsigned int size);
// Whether the type is a plain one (of mbr_type_generic).
bool isPlainType(member_type const* type);
// A `string` field.
member_type* mbr_type_string();
// A byte-vector field.
member_type* mbr_type_Raw();
// A vector of u32 (4 little-endian bytes per item).
member_type* mbr_type_Array();
// A vector of strings (each saved as a 2-byte little-endian length and its
// bytes).
member_type* mbr_type_StringArray();

// The type of a field holding a V that owns memory (lists, records with
// lists or texts): one type per V, never the plain type of its width, so
// that comparing types compares kinds. It has no byte form: loading ignores
// the bytes and saving gives none (such values move through their fields).
void loadNothing(member_type* type, void* field, string const& bytes);
string saveNothing(member_type* type, void const* field);
template <class V> member_type* mbr_type_of() {
    static member_type type = {1, sizeof(V), loadNothing, saveNothing, nullptr};
    return &type;
}
// A vector of u64 (8 bytes per item).
member_type* mbr_type_BigArray();
// Two u32 values saved in the pair form.
member_type* mbr_type_NumberPair();
// A member (offset 0) over two fields of a record, saved in the pair form; the
// members' offsets are relative to the record.
member mbr_type_pair(member const& first, member const& second);
// pair(first, pair(second, third)).
member mbr_type_triple(member const& first, member const& second, member const& third);

// The pair form of two byte strings: a 2-byte little-endian length of a, a, b.
string joinPair(string const& a, string const& b);
// Splits a pair form; when s has no valid length prefix, a is all of s and b
// is empty.
void splitPair(string const& s, string& a, string& b);
