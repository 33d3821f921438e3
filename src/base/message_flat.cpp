// The "M2" byte form of kx::message: the size bound, the writer, the reader
// with its three modes, and the reader of the older record form without the
// magic. All numbers are little-endian; every read is checked against the
// end of the input, and lengths on the wire are at most 16 bits, so no length
// field can ask for a large allocation.
#include "base/message_body.h"
#include "base/stream.h"

#include <stddef.h>

namespace kx {

namespace {

unsigned int const MAGIC = 0x324D; // "M2"
unsigned int const MAX_WIRE_LENGTH = 0xFFFF;
unsigned int const OLDER_FORM_MAX_RECORDS = 0xFF;

// What the byte form relies on, on both word sizes (4-byte pointers in the
// program, 8 in the 64-bit tests): the wire widths of the items the writer
// copies from memory, and the in-memory forms the parse builds in its arena
// and whose lent list items it moves as plain bytes.
constexpr unsigned int onWordSize(unsigned int narrow, unsigned int wide) {
    return sizeof(void*) == 4 ? narrow : wide;
}
static_assert(sizeof(void*) == 4 || sizeof(void*) == 8, "4- or 8-byte pointers");
static_assert(sizeof(unsigned int) == 4 && sizeof(unsigned long long) == 8, "32- and 64-bit items");
static_assert(sizeof(addr6) == 16, "an address is its 16 wire bytes");
static_assert(sizeof(string) == onWordSize(4, 8) && sizeof(bytes) == onWordSize(8, 16) &&
                  sizeof(vector<string>) == onWordSize(8, 16),
              "a text is one pointer, a list two");
static_assert(sizeof(Node) == onWordSize(8, 16) && offsetof(Node, next) == onWordSize(4, 8),
              "a field node is its key and the next node");
static_assert(sizeof(TypedNode<unsigned long long>) == onWordSize(16, 24) &&
                  sizeof(TypedNode<string>) == onWordSize(12, 24) &&
                  sizeof(TypedNode<addr6>) == onWordSize(24, 32),
              "a value follows its node");

unsigned int read16(unsigned char const* p) {
    return p[0] | (p[1] << 8);
}
unsigned int read32(unsigned char const* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | ((unsigned int)p[3] << 24);
}
unsigned long long read64(unsigned char const* p) {
    return read32(p) | ((unsigned long long)read32(p + 4) << 32);
}

// --- writing ---

class Writer {
public:
    explicit Writer(unsigned char* out) : p_(out) {}
    void u8(unsigned int v) { *p_++ = (unsigned char)v; }
    void u16(unsigned int v) {
        u8(v & 0xFF);
        u8(v >> 8);
    }
    void u32(unsigned int v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void u64(unsigned long long v) {
        u32((unsigned int)v);
        u32((unsigned int)(v >> 32));
    }
    void raw(void const* src, unsigned int n) {
        if (n)
            memcpy(p_, src, n);
        p_ += n;
    }
    unsigned char* position() const { return p_; }

private:
    unsigned char* p_;
};

unsigned int storedKey(unsigned int key) {
    return key & ~KEY_SHORT_FORM;
}

// Length-prefixed bytes: the short form for at most 255 bytes.
void writeBlob(Writer& w, unsigned int key, void const* data, unsigned int n) {
    if (n <= 0xFF) {
        w.u32(storedKey(key) | KEY_SHORT_FORM);
        w.u8(n);
    } else {
        w.u32(storedKey(key));
        w.u16(n);
    }
    w.raw(data, n);
}

void writeItem(Writer& w, bool v) {
    w.u8(v ? 1 : 0);
}
void writeItem(Writer& w, unsigned int v) {
    w.u32(v);
}
void writeItem(Writer& w, unsigned long long v) {
    w.u64(v);
}
void writeItem(Writer& w, addr6 const& v) {
    w.raw(v.bytes, 16);
}
void writeItem(Writer& w, string const& v) {
    w.u16(v.length());
    w.raw(v.data(), v.length());
}
void writeItem(Writer& w, bytes const& v) {
    w.u16(v.size());
    w.raw(v.data(), v.size());
}

void writeValue(Writer& w, unsigned int key, unsigned long long v) {
    w.u32(storedKey(key));
    w.u64(v);
}
void writeValue(Writer& w, unsigned int key, addr6 const& v) {
    w.u32(storedKey(key));
    w.raw(v.bytes, 16);
}
void writeValue(Writer& w, unsigned int key, string const& v) {
    writeBlob(w, key, v.data(), v.length());
}
void writeValue(Writer& w, unsigned int key, bytes const& v) {
    writeBlob(w, key, v.data(), v.size());
}
template <class T> void writeValue(Writer& w, unsigned int key, vector<T> const& v) {
    w.u32(storedKey(key));
    w.u16(v.size());
    for (unsigned int i = 0; i < v.size(); ++i)
        writeItem(w, v[i]);
}

// --- sizes: the bound of getFlatSize and the exact length ---

unsigned int itemSize(bool) {
    return 1;
}
unsigned int itemSize(unsigned int) {
    return 4;
}
unsigned int itemSize(unsigned long long) {
    return 8;
}
unsigned int itemSize(addr6 const&) {
    return 16;
}
unsigned int itemSize(string const& s) {
    return 2 + s.length();
}
unsigned int itemSize(bytes const& b) {
    return 2 + b.size();
}

// Only string and byte items can be too long for their 16-bit length.
template <class T> bool itemFits(T const&) {
    return true;
}
bool itemFits(string const& s) {
    return s.length() <= MAX_WIRE_LENGTH;
}
bool itemFits(bytes const& b) {
    return b.size() <= MAX_WIRE_LENGTH;
}

struct Size {
    unsigned long long bound = 0;
    unsigned long long exact = 0;
    bool fits = true; // every length and count within 16 bits
};

void addValue(Size& s, unsigned long long) {
    s.bound += 12, s.exact += 12;
}
void addValue(Size& s, addr6 const&) {
    s.bound += 20, s.exact += 20;
}
void addBlob(Size& s, unsigned int n) {
    s.bound += 6 + n;
    s.exact += (n <= 0xFF ? 5 : 6) + n;
    s.fits = s.fits && n <= MAX_WIRE_LENGTH;
}
void addValue(Size& s, string const& v) {
    addBlob(s, v.length());
}
void addValue(Size& s, bytes const& v) {
    addBlob(s, v.size());
}
template <class T> void addValue(Size& s, vector<T> const& v) {
    unsigned long long n = 6;
    for (unsigned int i = 0; i < v.size(); ++i) {
        n += itemSize(v[i]);
        s.fits = s.fits && itemFits(v[i]);
    }
    s.bound += n;
    s.exact += n;
    s.fits = s.fits && v.size() <= MAX_WIRE_LENGTH;
}

Size measure(message::Body const& b) {
    Size s;
    s.bound = s.exact = 2;
    unsigned int bools = b.boolCount();
    s.bound += 4ull * bools;
    s.exact += 4ull * bools;
    b.u32Table.forEach([&s](unsigned int, unsigned int v) {
        s.bound += 8;
        s.exact += v <= 0xFF ? 5 : 8;
    });
    Node const* const lists[2] = {b.values, b.arrays};
    for (Node const* head : lists) {
        for (Node const* n = head; n; n = n->next) {
            withListType(n->key, [&s, n](auto t) {
                typedef typename decltype(t)::type T;
                addValue(s, nodeValue<T>(n));
            });
        }
    }
    return s;
}

} // namespace

unsigned int message::getFlatSize() const {
    return (unsigned int)measure(*body_).bound;
}

bool message::flatten(unsigned char* buf, unsigned int* length) const {
    Body const& b = *body_;
    Size size = measure(b);
    if (!size.fits || size.exact > 0xFFFFFFFFull) {
        logStream << "WARNING: field too long for flatten" << endl;
        *length = 0;
        return false;
    }
    unsigned int needed = (unsigned int)size.exact;
    if (needed > *length) {
        logStream << "WARNING: too small buffer for flatten" << endl;
        *length = needed;
        return false;
    }
    Writer w(buf);
    w.u16(MAGIC);
    b.forEachBool([&w](unsigned int key, bool v) {
        w.u32(storedKey(key) | (v ? (unsigned int)KEY_SHORT_FORM : 0u));
    });
    b.u32Table.forEach([&w](unsigned int key, unsigned int v) {
        if (v <= 0xFF) {
            w.u32(storedKey(key) | KEY_SHORT_FORM);
            w.u8(v);
        } else {
            w.u32(storedKey(key));
            w.u32(v);
        }
    });
    Node const* const lists[2] = {b.values, b.arrays};
    for (Node const* head : lists) {
        for (Node const* n = head; n; n = n->next) {
            withListType(n->key, [&w, n](auto t) {
                typedef typename decltype(t)::type T;
                writeValue(w, n->key, nodeValue<T>(n));
            });
        }
    }
    *length = (unsigned int)(w.position() - buf);
    return true;
}

bool message::flatten(vector<unsigned char>& out) const {
    out.clear();
    out.resize(getFlatSize(), 0);
    unsigned int length = out.size();
    if (!flatten(out.data(), &length)) {
        out.clear();
        return false;
    }
    out.resize(length, 0);
    return true;
}

// --- reading ---

namespace {

// A bounded cursor over the input: every take is checked against the end.
class Reader {
public:
    Reader(unsigned char const* data, unsigned int length) : p_(data), end_(data + length) {}
    unsigned int left() const { return (unsigned int)(end_ - p_); }
    unsigned char const* position() const { return p_; }
    bool take(unsigned int n, unsigned char const*& at) {
        if (n > left())
            return false;
        at = p_;
        p_ += n;
        return true;
    }
    bool skip(unsigned int n) {
        unsigned char const* at;
        return take(n, at);
    }
    bool u8(unsigned int& v) {
        unsigned char const* at;
        if (!take(1, at))
            return false;
        v = at[0];
        return true;
    }
    bool u16(unsigned int& v) {
        unsigned char const* at;
        if (!take(2, at))
            return false;
        v = read16(at);
        return true;
    }
    bool u32(unsigned int& v) {
        unsigned char const* at;
        if (!take(4, at))
            return false;
        v = read32(at);
        return true;
    }

private:
    unsigned char const* p_;
    unsigned char const* end_;
};

// --- stores into a body that a parse fills ---

// The parse's view of the body: new pieces come from the arena, and strings
// and vectors are refilled with arena blocks (see message_body.h).
struct Filler {
    message::Body& b;
    Arena& arena;

    bool& boolSlot(unsigned int key) { return b.editBool(key, &arena); }
    unsigned int& u32Slot(unsigned int key) { return b.u32Table.findOrInsert(key, &arena); }
    template <class T> T& value(unsigned int key) { return b.editValue<T>(key, &arena); }
    template <class T> T& array(unsigned int key) { return b.editArray<T>(key, &arena); }

    // Empties a value about to be refilled: a lent one is forgotten, a heap
    // one (from the accessors, before this parse) freed.
    // A new field holds nothing to let go (an empty string is never lent, so
    // its capacity comes from the heap or is 0).
    static bool holdsNothing(string const& s) { return s.empty() && s.capacity() == 0; }
    template <class T> static bool holdsNothing(vector<T> const& v) { return !v.data(); }
    template <class T> void empty(T& v) {
        if (holdsNothing(v))
            return;
        if (isLent(&arena, v))
            Arena::forget(v);
        else
            v = T();
    }
    void fill(string& v, unsigned char const* at, unsigned int n) {
        empty(v);
        arena.lend(v, reinterpret_cast<char const*>(at), n);
    }
    void fill(bytes& v, unsigned char const* at, unsigned int n) {
        empty(v);
        if (void* block = arena.lend(v, n))
            memcpy(block, at, n);
    }

    // Items read from the wire straight into the arena.
    bool readItem(Reader& r, bool& v) {
        unsigned int b;
        if (!r.u8(b))
            return false;
        v = b != 0;
        return true;
    }
    bool readItem(Reader& r, unsigned int& v) { return r.u32(v); }
    bool readItem(Reader& r, unsigned long long& v) {
        unsigned char const* at;
        if (!r.take(8, at))
            return false;
        v = read64(at);
        return true;
    }
    bool readItem(Reader& r, addr6& v) {
        unsigned char const* at;
        if (!r.take(16, at))
            return false;
        memcpy(v.bytes, at, 16);
        return true;
    }
    bool readItem(Reader& r, string& v) {
        unsigned int n;
        unsigned char const* at;
        if (!r.u16(n) || !r.take(n, at))
            return false;
        arena.lend(v, reinterpret_cast<char const*>(at), n);
        return true;
    }
    bool readItem(Reader& r, bytes& v) {
        unsigned int n;
        unsigned char const* at;
        if (!r.u16(n) || !r.take(n, at))
            return false;
        if (void* block = arena.lend(v, n))
            memcpy(block, at, n);
        return true;
    }

    // Reads count items onto the end of v, which moves into one new arena
    // block (its items so far copied in). The count is checked against what
    // is left before anything is allocated; a failed item keeps the ones
    // before it.
    template <class T> bool appendItems(Reader& r, unsigned int count, vector<T>& v);
};

// The least number of input bytes one array item takes.
unsigned int minItemSize(bool) {
    return 1;
}
unsigned int minItemSize(unsigned int) {
    return 4;
}
unsigned int minItemSize(unsigned long long) {
    return 8;
}
unsigned int minItemSize(addr6 const&) {
    return 16;
}
unsigned int minItemSize(string const&) {
    return 2;
}
unsigned int minItemSize(bytes const&) {
    return 2;
}

template <class T> bool Filler::appendItems(Reader& r, unsigned int count, vector<T>& v) {
    if ((unsigned long long)count * minItemSize(T()) > r.left())
        return false;
    if (count == 0)
        return true;
    unsigned int held = v.size();
    T* items = static_cast<T*>(arena.allocate((held + count) * sizeof(T)));
    if (isLent(&arena, v)) {
        // Lent items hold nothing of their own: their bytes move as they are.
        memcpy(static_cast<void*>(items), v.data(), held * sizeof(T));
        Arena::forget(v);
    } else {
        for (unsigned int i = 0; i < held; ++i)
            lendCopy(arena, *new (items + i) T(), v[i]);
        v = vector<T>();
    }
    unsigned int read = 0;
    bool ok = true;
    for (; read < count; ++read) {
        T* item = new (items + held + read) T();
        if (!readItem(r, *item)) {
            ok = false;
            break;
        }
    }
    arena.lend(v, items, (held + read) * sizeof(T));
    return ok;
}

// The length of a field's payload on the wire, checked against what is left.
bool payloadSize(unsigned int key, Reader r, unsigned int& size) {
    unsigned char const* start = r.position();
    bool isShort = (key & KEY_SHORT_FORM) != 0;
    unsigned int n = 0;
    bool ok = true;
    switch (keyTag(key)) {
    case TAG_BOOL:
        break;
    case TAG_U32:
        ok = r.skip(isShort ? 1 : 4);
        break;
    case TAG_U64:
        ok = r.skip(8);
        break;
    case TAG_ADDR6:
        ok = r.skip(16);
        break;
    case TAG_STRING:
    case TAG_RAW:
    case TAG_MESSAGE:
        ok = (isShort ? r.u8(n) : r.u16(n)) && r.skip(n);
        break;
    case TAG_BOOL_ARRAY:
    case TAG_U32_ARRAY:
    case TAG_U64_ARRAY:
    case TAG_ADDR6_ARRAY: {
        static unsigned int const widths[4] = {1, 4, 8, 16};
        ok = r.u16(n) && r.skip(n * widths[(keyTag(key) - TAG_BOOL_ARRAY) >> 27]);
        break;
    }
    case TAG_STRING_ARRAY:
    case TAG_RAW_ARRAY:
    case TAG_MESSAGE_ARRAY: {
        ok = r.u16(n);
        for (unsigned int i = 0; ok && i < n; ++i) {
            unsigned int len;
            ok = r.u16(len) && r.skip(len);
        }
        break;
    }
    default:
        return false;
    }
    size = (unsigned int)(r.position() - start);
    return ok;
}

// A length-prefixed payload: a one-byte length in the short form, else two.
bool takeBlob(Reader& r, bool isShort, unsigned char const*& at, unsigned int& n) {
    return (isShort ? r.u8(n) : r.u16(n)) && r.take(n, at);
}

// Stores one "M2" field; false on a truncated payload or an invalid tag. The
// field is created before its payload is read, so a truncated one stays
// (empty, or with the value it had).
bool readField(Filler& f, unsigned int wireKey, Reader& r) {
    unsigned int key = storedKey(wireKey);
    bool isShort = (wireKey & KEY_SHORT_FORM) != 0;
    f.b.unshareable = true; // the fields are stored through the edit path
    unsigned char const* at;
    unsigned int n;
    switch (keyTag(key)) {
    case TAG_BOOL:
        f.boolSlot(key) = isShort;
        return true;
    case TAG_U32: {
        unsigned int v;
        if (!(isShort ? r.u8(v) : r.u32(v)))
            return false;
        f.u32Slot(key) = v;
        return true;
    }
    case TAG_U64:
        return f.readItem(r, f.value<unsigned long long>(key));
    case TAG_ADDR6:
        return f.readItem(r, f.value<addr6>(key));
    case TAG_STRING: {
        string& v = f.value<string>(key);
        if (!takeBlob(r, isShort, at, n))
            return false;
        f.fill(v, at, n);
        return true;
    }
    case TAG_RAW:
    case TAG_MESSAGE: {
        bytes& v = f.value<bytes>(key);
        if (!takeBlob(r, isShort, at, n))
            return false;
        f.fill(v, at, n);
        return true;
    }
    default:
        break;
    }
    bool ok = false;
    bool known = withListType(key, [&](auto t) {
        typedef typename decltype(t)::type T;
        if constexpr (IsVector<T>::value) {
            T& v = f.array<T>(key);
            unsigned int count;
            if (!r.u16(count))
                return;
            f.empty(v); // the wire array replaces the stored one
            ok = f.appendItems(r, count, v);
        }
    });
    return known && ok;
}

// The older record form: a record count (at most 255), then records of
// {type, id word, item count, unused} and their values.
unsigned int olderFormKey(unsigned int type, unsigned int idWord, bool isArray) {
    static unsigned int const tags[6] = {0, TAG_BOOL, TAG_U32, TAG_STRING, TAG_RAW, TAG_MESSAGE};
    unsigned int ns;
    switch ((idWord >> 24) & 0xF) {
    case 1:
        ns = NS_STD;
        break;
    case 2:
        ns = NS_LOCAL;
        break;
    case 3:
        ns = NS_SYS;
        break;
    default:
        ns = NS_GLOBAL;
        break;
    }
    return tags[type] | (isArray ? (unsigned int)TAG_ARRAY : 0u) | ns | (idWord & 0xFFFF);
}

bool readOlderValue(Filler& f, unsigned int type, unsigned int key, Reader& r) {
    unsigned int n;
    unsigned char const* at;
    switch (type) {
    case 1: {
        bool v;
        if (!f.readItem(r, v))
            return false;
        f.boolSlot(key) = v;
        return true;
    }
    case 2: {
        unsigned int v;
        if (!r.u32(v))
            return false;
        f.u32Slot(key) = v;
        return true;
    }
    case 3: {
        // The last byte is a terminator and not part of the text.
        if (!r.u16(n) || !r.take(n, at))
            return false;
        f.fill(f.value<string>(key), at, n ? n - 1 : 0);
        return true;
    }
    default: {
        // The field appears once its length is read, even if its bytes are cut.
        if (!r.u16(n))
            return false;
        bytes& v = f.value<bytes>(key);
        if (!r.take(n, at))
            return false;
        f.fill(v, at, n);
        return true;
    }
    }
}

bool readOlderArray(Filler& f, unsigned int type, unsigned int key, unsigned int count, Reader& r) {
    f.b.unshareable = true;
    switch (type) {
    case 1:
        return f.appendItems(r, count, f.array<vector<bool>>(key));
    case 2:
        return f.appendItems(r, count, f.array<vector<unsigned int>>(key));
    case 3:
        return f.appendItems(r, count, f.array<vector<string>>(key));
    default:
        return f.appendItems(r, count, f.array<vector<bytes>>(key));
    }
}

bool readOlderForm(Filler& f, unsigned char const* data, unsigned int length) {
    Reader r(data, length);
    unsigned int records;
    r.u16(records);
    for (unsigned int i = 0; i < records; ++i) {
        unsigned char const* header;
        if (!r.take(9, header))
            return false;
        unsigned int type = header[0];
        unsigned int count = read16(header + 5);
        if (type < 1 || type > 5)
            return false;
        unsigned int key = olderFormKey(type, read32(header + 1), count != 1);
        bool ok =
            count == 1 ? readOlderValue(f, type, key, r) : readOlderArray(f, type, key, count, r);
        if (!ok)
            return false;
    }
    return true; // bytes after the last record are ignored
}

// The first arena block's room for a parse of length bytes: the body, and
// twice the input, which holds the tables, nodes and blocks of a typical
// record or batch; a parse that needs more chains a second block.
unsigned int parseRoom(unsigned int length) {
    unsigned int const SLACK = 256;
    unsigned int room = sizeof(message::Body) + SLACK;
    return length > (0xFFFFFFFFu - room) / 2 ? 0xFFFFFFFFu - room : room + 2 * length;
}

} // namespace

message::Body* message::Body::forParse(unsigned int length) {
    Arena* arena = Arena::create(parseRoom(length));
    Body* body = new (arena->allocate(sizeof(Body))) Body();
    body->arena = arena;
    body->allInArena = true;
    return body;
}

bool message::unflatten(unsigned char const* data, unsigned int length, int mode) {
    if (mode < 0 || mode > 2)
        return false;
    if (length != 0 && body_ == Body::empty()) {
        // The empty body keeps a reference of its own: never freed here.
        Body::release(body_);
        body_ = Body::forParse(length);
    } else {
        detach();
    }
    if (length == 0)
        return true;
    Body& b = *body_;
    // A body the accessors built takes this parse's pieces in an arena of its own.
    if (!b.arena)
        b.arena = Arena::create(parseRoom(length));
    Filler f{b, *b.arena};
    unsigned char* pendingAt = nullptr;
    if (mode == 1) {
        if (!b.pending)
            b.pending = new bytes();
        b.pending->resize(length, 0);
        pendingAt = b.pending->data();
    }
    Reader r(data, length);
    if (mode != 2) {
        unsigned int first;
        if (!r.u16(first))
            return false;
        if (first != MAGIC) {
            if (first > OLDER_FORM_MAX_RECORDS)
                return false;
            return readOlderForm(f, data, length);
        }
    }
    while (r.left() >= 4) {
        unsigned int key;
        r.u32(key);
        if (mode == 1 && (key & KEY_KEEP_RAW)) {
            unsigned int size;
            if (!payloadSize(key, r, size))
                return false;
            unsigned char const* payload = nullptr;
            if (!r.take(size, payload))
                return false;
            for (int i = 0; i < 4; ++i)
                *pendingAt++ = (unsigned char)(key >> (8 * i));
            memcpy(pendingAt, payload, size);
            pendingAt += size;
            continue;
        }
        if (!readField(f, key, r))
            return false;
    }
    if (r.left() != 0)
        return false;
    if (mode == 1) {
        b.pending->resize((unsigned int)(pendingAt - b.pending->data()), 0);
    } else {
        delete b.pending;
        b.pending = nullptr;
    }
    return true;
}

} // namespace kx
