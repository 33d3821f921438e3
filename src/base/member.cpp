// The member types: shared generic types per size, the static string, raw,
// array, big-array and number-pair types, and per-call pair and triple types.
#include "base/member.h"

#include <string.h>

namespace {

// Writes the n lowest bytes of v, least significant first.
void putLe(char* out, unsigned long long v, unsigned int n) {
    for (unsigned int i = 0; i < n; ++i, v >>= 8)
        out[i] = (char)(v & 0xFF);
}

// Reads from the last byte down, so in[0] ends as the lowest byte.
unsigned long long getLe(char const* in, unsigned int n) {
    unsigned long long v = 0;
    for (unsigned int i = n; i-- > 0;)
        v = (v << 8) | (unsigned char)in[i];
    return v;
}

// --- generic: n plain bytes ---

void loadGeneric(member_type* type, void* field, string const& bytes) {
    // Copies only when the length matches exactly; otherwise, or when the size is 0, the field
    // keeps its value.
    if (bytes.length() == type->size && type->size)
        memcpy(field, bytes.data(), type->size);
}

string saveGeneric(member_type* type, void const* field) {
    return string(static_cast<char const*>(field), type->size);
}

// The count starts at 1 and release is null, so release() never frees a generic type; the caches
// below keep it for the life of the program.
member_type* newGeneric(unsigned int size) {
    return new member_type{1, size, loadGeneric, saveGeneric, nullptr};
}

// Sizes 0-31 in a table; larger ones in a list searched by size.
member_type* g_smallGeneric[32];

// Large generic types sit in a singly linked list, with new sizes appended at its tail.
struct GenericNode {
    member_type* type;
    GenericNode* next;
};
GenericNode* g_largeGeneric = nullptr;

// --- string and raw ---

void loadString(member_type*, void* field, string const& bytes) {
    string& s = *static_cast<string*>(field);
    // Guards the case where the field and the source string are the same object.
    if (&s != &bytes)
        s = bytes;
}

string saveString(member_type*, void const* field) {
    return *static_cast<string const*>(field);
}

// A list of strings: each as a 2-byte little-endian length and its bytes
// (longer strings are cut to 65535 bytes); loading stops at a cut entry.
void loadStrings(member_type*, void* field, string const& bytes) {
    // An entry whose length runs past the remaining bytes stops loading. For example, 03 00 'a'
    // 'b' loads nothing. A single trailing byte is ignored.
    vector<string>& list = *static_cast<vector<string>*>(field);
    list.clear();
    unsigned char const* p = reinterpret_cast<unsigned char const*>(bytes.data());
    unsigned int left = bytes.length();
    while (left >= 2) {
        unsigned int length = p[0] | p[1] << 8;
        if (length > left - 2)
            break;
        list.push_back(string(reinterpret_cast<char const*>(p + 2), length));
        p += 2 + length;
        left -= 2 + length;
    }
}

string saveStrings(member_type*, void const* field) {
    string out;
    for (string const& item : *static_cast<vector<string> const*>(field)) {
        // Longer items are cut to 0xFFFF bytes, so their prefix always fits in two bytes.
        unsigned int length = item.length() < 0xFFFF ? item.length() : 0xFFFF;
        char prefix[2] = {static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)};
        out.append(prefix, 2);
        out.append(item.data(), length);
    }
    return out;
}

typedef vector<unsigned char> bytes;

// Replaces the whole vector with every byte of s.
void loadRaw(member_type*, void* field, string const& s) {
    unsigned char const* p = reinterpret_cast<unsigned char const*>(s.data());
    static_cast<bytes*>(field)->assign(p, p + s.length());
}

string saveRaw(member_type*, void const* field) {
    bytes const& b = *static_cast<bytes const*>(field);
    return string(reinterpret_cast<char const*>(b.data()), b.size());
}

// --- arrays of u32 and u64 ---

template <class T> void loadItems(member_type*, void* field, string const& s) {
    vector<T>& v = *static_cast<vector<T>*>(field);
    // Integer division drops a trailing partial item, so 10 bytes give two u32 items.
    unsigned int count = s.length() / sizeof(T);
    v.clear();
    v.reserve(count);
    for (unsigned int i = 0; i < count; ++i)
        v.push_back((T)getLe(s.data() + i * sizeof(T), sizeof(T)));
}

template <class T> string saveItems(member_type*, void const* field) {
    vector<T> const& v = *static_cast<vector<T> const*>(field);
    // The string is sized first and then filled in place, little-endian, sizeof(T) bytes per item.
    string s(v.size() * (unsigned int)sizeof(T), '\0');
    for (unsigned int i = 0; i < v.size(); ++i)
        putLe(s.data() + i * sizeof(T), v[i], sizeof(T));
    return s;
}

// --- number pair: two u32 in the pair form ---

unsigned int firstFourBytes(string const& part) {
    // A shorter part is padded with zeros and any bytes past four are ignored, so a one-byte part
    // "\x05" reads as 5.
    char four[4] = {0, 0, 0, 0};
    memcpy(four, part.data(), part.length() < 4 ? part.length() : 4);
    return (unsigned int)getLe(four, 4);
}

void loadNumberPair(member_type*, void* field, string const& s) {
    string a, b;
    splitPair(s, a, b);
    // The field is two consecutive unsigned ints, which is why the type's size is 8.
    unsigned int* numbers = static_cast<unsigned int*>(field);
    numbers[0] = firstFourBytes(a);
    numbers[1] = firstFourBytes(b);
}

string saveNumberPair(member_type*, void const* field) {
    unsigned int const* numbers = static_cast<unsigned int const*>(field);
    char a[4], b[4];
    putLe(a, numbers[0], 4);
    putLe(b, numbers[1], 4);
    return joinPair(string(a, 4), string(b, 4));
}

// --- pair of two members ---

struct pair_type : member_type {
    member first;
    member second;
};

// The whole record goes to each inner member, and each member's own offset picks its field.
void loadPair(member_type* type, void* record, string const& s) {
    pair_type* p = static_cast<pair_type*>(type);
    string a, b;
    splitPair(s, a, b);
    loadMember(p->first, record, a);
    loadMember(p->second, record, b);
}

string savePair(member_type* type, void const* record) {
    pair_type* p = static_cast<pair_type*>(type);
    return joinPair(saveMember(p->first, record), saveMember(p->second, record));
}

// Drops this type's references to the two inner types before freeing itself.
void releasePair(member_type* type) {
    pair_type* p = static_cast<pair_type*>(type);
    destroy(p->first);
    destroy(p->second);
    delete p;
}

} // namespace

void addRef(member_type* type) {
    if (type)
        ++type->refCount;
}

// A null type is ignored. Reaching zero frees the type only when it has a release function.
void release(member_type* type) {
    if (type && --type->refCount == 0 && type->release)
        type->release(type);
}

void init(member& m) {
    m.offset = 0;
    m.type = nullptr;
}

// The member takes its own reference to the type.
void init(member& m, unsigned int offset, member_type* type) {
    m.offset = offset;
    m.type = type;
    addRef(type);
}

void init(member& m, member const& other) {
    init(m, other.offset, other.type);
}

void destroy(member& m) {
    release(m.type);
}

// addRef runs before release, so assigning a member with the same type never drops the count to
// zero in between.
member& assign(member& m, member const& other) {
    member_type* type = other.type;
    unsigned int offset = other.offset;
    addRef(type);
    release(m.type);
    m.offset = offset;
    m.type = type;
    return m;
}

// Each size is created once and then cached. Sizes below 32 go in the table and larger ones in the
// list, found by linear search. The returned type carries no extra reference; the cache holds the
// initial one.
member_type* mbr_type_generic(unsigned int size) {
    if (size < 32) {
        if (!g_smallGeneric[size])
            g_smallGeneric[size] = newGeneric(size);
        return g_smallGeneric[size];
    }
    GenericNode** link = &g_largeGeneric;
    for (; *link; link = &(*link)->next)
        if ((*link)->type->size == size)
            return (*link)->type;
    *link = new GenericNode{newGeneric(size), nullptr};
    return (*link)->type;
}

// A generic type is recognised by its load function, because every generic type shares
// loadGeneric.
bool isPlainType(member_type const* type) {
    return type && type->load == loadGeneric;
}

void loadNothing(member_type*, void*, string const&) {}

string saveNothing(member_type*, void const*) {
    return string();
}

member_type* mbr_type_string() {
    // Static types start at 1 with a null release, so releasing them never frees anything.
    static member_type type = {1, sizeof(string), loadString, saveString, nullptr};
    return &type;
}

member_type* mbr_type_Raw() {
    static member_type type = {1, sizeof(bytes), loadRaw, saveRaw, nullptr};
    return &type;
}

member_type* mbr_type_Array() {
    static member_type type = {1, sizeof(vector<unsigned int>), loadItems<unsigned int>,
                               saveItems<unsigned int>, nullptr};
    return &type;
}

member_type* mbr_type_StringArray() {
    static member_type type = {1, sizeof(vector<string>), loadStrings, saveStrings, nullptr};
    return &type;
}

member_type* mbr_type_BigArray() {
    static member_type type = {1, sizeof(vector<unsigned long long>), loadItems<unsigned long long>,
                               saveItems<unsigned long long>, nullptr};
    return &type;
}

member_type* mbr_type_NumberPair() {
    static member_type type = {1, 8, loadNumberPair, saveNumberPair, nullptr};
    return &type;
}

member mbr_type_pair(member const& first, member const& second) {
    // refCount is set to 0 because init(m, 0, type) raises it to 1. The returned member is then
    // the only owner, and destroying it frees the pair and releases both inner types.
    pair_type* type = new pair_type();
    type->refCount = 0;
    type->size = 0;
    type->load = loadPair;
    type->save = savePair;
    type->release = releasePair;
    init(type->first, first);
    init(type->second, second);
    member m;
    init(m, 0, type);
    return m;
}

// Built as first paired with (second, third). rest starts at 1, reaches 2 when the outer pair
// takes it, and destroy(rest) leaves it at 1, held only by the outer pair.
member mbr_type_triple(member const& first, member const& second, member const& third) {
    member rest = mbr_type_pair(second, third);
    member m = mbr_type_pair(first, rest);
    destroy(rest);
    return m;
}

// A 2-byte little-endian length of a, then a, then b; b's length is whatever remains. For example,
// "xy" and "z" give 02 00 'x' 'y' 'z'.
string joinPair(string const& a, string const& b) {
    char prefix[2];
    putLe(prefix, a.length(), 2);
    string s(prefix, 2);
    s.append(a);
    s.append(b);
    return s;
}

// Input of fewer than 3 bytes, or a length prefix that runs past the end, puts the whole input in
// a and leaves b empty.
void splitPair(string const& s, string& a, string& b) {
    if (s.length() > 2) {
        unsigned int n = (unsigned int)getLe(s.data(), 2);
        if (2 + n <= s.length()) {
            a.assign(s.data() + 2, n);
            b.assign(s.data() + 2 + n, s.length() - 2 - n);
            return;
        }
    }
    a = s;
    b = string();
}
