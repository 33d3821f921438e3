// The body behind kx::message handles: the two hash tables for bools and u32
// values, the value and array lists, the single bool slot, the pending bytes
// of a keep-raw parse, the reference count and the unshareable flag. Shared by
// the message, byte-form and dump sources only.
//
// A parse builds its fields in an arena (base/arena.h): the body made for a
// parse lives in the arena's first block, and the parse takes its tables,
// list nodes and the blocks of its strings and vectors from the arena too.
// Those pieces are never freed one by one: a removal or a replacement leaves
// them to the arena, which goes with the body. A write through the accessors
// first gives a lent string or vector a heap copy of its own, so every
// reference the accessors hand out behaves as it does on a body built by
// the setters.
#pragma once

#include "base/arena.h"
#include "base/message.h"

#include <new>
#include <string.h>
#include <type_traits>

namespace kx {

// Open-addressing table of {key, value}, linear probing from key mod capacity.
// Slots are allocated at the first insertion; until then every slot is empty.
template <class V> struct HashTable {
    static unsigned int const EMPTY = 0xFFFFFFFFu;
    static unsigned int const DELETED = 0xFFFFFFFEu;
    static unsigned int const INITIAL_CAPACITY = 11;

    struct Slot {
        unsigned int key;
        V value;
    };

    Slot* slots = nullptr;
    unsigned int capacity = INITIAL_CAPACITY;
    unsigned int count = 0;
    bool slotsInArena = false;

    HashTable() = default;
    HashTable(HashTable const&) = delete;
    HashTable& operator=(HashTable const&) = delete;
    ~HashTable() { releaseSlots(); }

    static bool isLive(unsigned int key) { return key < DELETED; }

    // The first slot a key probes. The usual capacities are spelt out as
    // constants: the compiler then divides by multiplying.
    static unsigned int home(unsigned int key, unsigned int capacity) {
        switch (capacity) {
        case INITIAL_CAPACITY:
            return key % INITIAL_CAPACITY;
        case 2 * INITIAL_CAPACITY:
            return key % (2 * INITIAL_CAPACITY);
        case 4 * INITIAL_CAPACITY:
            return key % (4 * INITIAL_CAPACITY);
        default:
            return key % capacity;
        }
    }

    // Same capacity, same slot layout; the slots in the arena when one is
    // given, else on the heap.
    void copyFrom(HashTable const& other, Arena* into = nullptr) {
        releaseSlots();
        capacity = other.capacity;
        count = 0;
        if (other.slots) {
            allocate(capacity, into);
            memcpy(static_cast<void*>(slots), other.slots, capacity * sizeof(Slot));
        }
        count = other.count;
    }

    Slot* findSlot(unsigned int key) const {
        if (!slots)
            return nullptr;
        unsigned int i = home(key, capacity);
        for (unsigned int n = 0; n < capacity; ++n) {
            if (slots[i].key == key)
                return &slots[i];
            if (slots[i].key == EMPTY)
                return nullptr;
            if (++i == capacity)
                i = 0;
        }
        return nullptr;
    }

    V* find(unsigned int key) const {
        Slot* s = findSlot(key);
        return s ? &s->value : nullptr;
    }

    // Grows before probing, even when the key is already present. New slot
    // arrays come from the arena when one is given (a parse), else the heap.
    V& findOrInsert(unsigned int key, Arena* from = nullptr) {
        if (!slots)
            allocate(capacity, from);
        else if (count + 1 > capacity / 2 + capacity / 16)
            grow(from);
        Slot* firstDeleted = nullptr;
        Slot* stop = nullptr;
        unsigned int i = home(key, capacity);
        for (unsigned int n = 0; n < capacity; ++n) {
            Slot& s = slots[i];
            if (s.key == key)
                return s.value;
            if (s.key == EMPTY) {
                stop = &s;
                break;
            }
            if (s.key == DELETED && !firstDeleted)
                firstDeleted = &s;
            if (++i == capacity)
                i = 0;
        }
        Slot* target = firstDeleted ? firstDeleted : stop;
        target->key = key;
        target->value = V();
        ++count;
        return target->value;
    }

    bool remove(unsigned int key) {
        Slot* s = findSlot(key);
        if (!s)
            return false;
        s->key = DELETED;
        --count;
        return true;
    }

    // Live entries in slot order.
    template <class Fn> void forEach(Fn&& fn) const {
        if (!slots)
            return;
        for (unsigned int i = 0; i < capacity; ++i)
            if (isLive(slots[i].key))
                fn(slots[i].key, slots[i].value);
    }

private:
    void allocate(unsigned int n, Arena* from) {
        slots = from ? static_cast<Slot*>(from->allocate(n * sizeof(Slot))) : new Slot[n];
        slotsInArena = from != nullptr;
        for (unsigned int i = 0; i < n; ++i)
            slots[i].key = EMPTY;
        capacity = n;
        count = 0;
    }

    void releaseSlots() {
        if (!slotsInArena)
            delete[] slots;
        slots = nullptr;
        slotsInArena = false;
    }

    void grow(Arena* from) {
        Slot* old = slots;
        bool oldInArena = slotsInArena;
        unsigned int oldCapacity = capacity;
        allocate(capacity * 2, from);
        for (unsigned int i = 0; i < oldCapacity; ++i)
            if (isLive(old[i].key))
                findOrInsert(old[i].key) = old[i].value;
        if (!oldInArena)
            delete[] old;
    }
};

// A field of the value or array list; the value follows in TypedNode.
struct Node {
    unsigned int key;
    Node* next;
};

template <class T> struct TypedNode : Node { T value; };

template <class T> struct TypeTag { typedef T type; };

typedef vector<unsigned char> bytes;

// True for the stored types of array fields (a byte buffer is a single value).
template <class T> struct IsVector { static bool const value = false; };
template <class T> struct IsVector<vector<T>> { static bool const value = true; };
template <> struct IsVector<bytes> { static bool const value = false; };

// Calls fn(TypeTag<T>()) with the stored value type of a key's tag; returns
// false for a tag that has no list value (bool, u32, invalid tags).
template <class Fn> bool withListType(unsigned int key, Fn&& fn) {
    switch (keyTag(key)) {
    case TAG_U64:
        fn(TypeTag<unsigned long long>());
        return true;
    case TAG_ADDR6:
        fn(TypeTag<addr6>());
        return true;
    case TAG_STRING:
        fn(TypeTag<string>());
        return true;
    case TAG_RAW:
    case TAG_MESSAGE:
        fn(TypeTag<bytes>());
        return true;
    case TAG_BOOL_ARRAY:
        fn(TypeTag<vector<bool>>());
        return true;
    case TAG_U32_ARRAY:
        fn(TypeTag<vector<unsigned int>>());
        return true;
    case TAG_U64_ARRAY:
        fn(TypeTag<vector<unsigned long long>>());
        return true;
    case TAG_ADDR6_ARRAY:
        fn(TypeTag<vector<addr6>>());
        return true;
    case TAG_STRING_ARRAY:
        fn(TypeTag<vector<string>>());
        return true;
    case TAG_RAW_ARRAY:
    case TAG_MESSAGE_ARRAY:
        fn(TypeTag<vector<bytes>>());
        return true;
    default:
        return false;
    }
}

template <class T> T& nodeValue(Node* n) {
    return static_cast<TypedNode<T>*>(n)->value;
}
template <class T> T const& nodeValue(Node const* n) {
    return static_cast<TypedNode<T> const*>(n)->value;
}

inline Node* findNode(Node* head, unsigned int key) {
    for (; head; head = head->next)
        if (head->key == key)
            return head;
    return nullptr;
}

// --- values lent blocks of a body's arena: strings and vectors ---

template <class T> struct IsLendable { static bool const value = false; };
template <> struct IsLendable<string> { static bool const value = true; };
template <class T> struct IsLendable<vector<T>> { static bool const value = true; };

inline void const* storageOf(string const& s) {
    return s.data();
}
template <class T> void const* storageOf(vector<T> const& v) {
    return v.data();
}

// True when the value's storage lies in the arena (a null arena lends nothing).
template <class T> bool isLent(Arena const* arena, T const& v) {
    if constexpr (IsLendable<T>::value) {
        void const* p = storageOf(v);
        return arena && p && arena->holds(p);
    } else {
        return false;
    }
}

// Lets a lent value go without freeing anything (the arena keeps its blocks);
// other values are left as they are.
template <class T> void forgetIfLent(Arena const* arena, T& v) {
    if constexpr (IsLendable<T>::value) {
        if (isLent(arena, v))
            Arena::forget(v);
    }
}

// Copies a value into the arena: strings and vectors (their items too) get
// blocks of the arena, other values are copied as they are. to holds nothing.
template <class T> void lendCopy(Arena&, T& to, T const& from) {
    static_assert(!IsLendable<T>::value, "lendable values have overloads");
    to = from;
}
inline void lendCopy(Arena& arena, string& to, string const& from) {
    arena.lend(to, from.data(), from.length());
}
inline void lendCopy(Arena& arena, vector<unsigned char>& to, vector<unsigned char> const& from) {
    if (void* block = arena.lend(to, from.size()))
        memcpy(block, from.data(), from.size());
}
template <class T> void lendCopy(Arena& arena, vector<T>& to, vector<T> const& from) {
    unsigned int n = from.size();
    if (n == 0)
        return;
    T* items = static_cast<T*>(arena.allocate(n * sizeof(T)));
    for (unsigned int i = 0; i < n; ++i)
        lendCopy(arena, *new (items + i) T(), from[i]);
    arena.lend(to, items, n * sizeof(T));
}

// Gives a lent value a heap copy of its own, before a write through the
// accessors (a lent array's items are lent with it and copied with it).
template <class T> void ownValue(Arena const* arena, T& v) {
    if constexpr (IsLendable<T>::value) {
        if (isLent(arena, v)) {
            T copy(v);
            Arena::forget(v);
            v = static_cast<T&&>(copy);
        }
    }
}

struct message::Body {
    HashTable<bool>* boolTable = nullptr; // made when two bools are held at once
    HashTable<unsigned int> u32Table;
    Node* values = nullptr; // u64, addr6, string, raw, message
    Node* arrays = nullptr;
    unsigned int singleBoolKey = FREE_BOOL;
    bool singleBoolValue = false;
    vector<unsigned char>* pending = nullptr;
    int refs = 1;
    bool unshareable = false;
    // The arena the parses into this body took their pieces from, or null.
    Arena* arena = nullptr;
    // Every piece but the pending bytes lies in the arena: a body made for a
    // parse that nothing has written to since (its death frees one block).
    bool allInArena = false;

    static unsigned int const FREE_BOOL = 0xFFFFFFFFu;

    Body() = default;
    Body(Body const&) = delete;
    Body& operator=(Body const&) = delete;
    ~Body();

    // The body of default messages; never written.
    static Body* empty();
    // A fresh body with the fields of other (lists in reverse order). The
    // copy of a parsed body is made in an arena of its own, as the parse was.
    static Body* copyOf(Body const& other);
    // A fresh body in the first block of a new arena with room for a parse
    // of length bytes.
    static Body* forParse(unsigned int length);
    // Frees the body with everything it owns, its arena included.
    static void destroy(Body* body);
    // One reference less; the body is destroyed at zero.
    static void release(Body* body) {
        if (--body->refs <= 0)
            destroy(body);
    }

    unsigned int boolCount() const {
        return singleBoolKey != FREE_BOOL ? 1 : boolTable ? boolTable->count : 0;
    }
    bool* findBool(unsigned int key) const;
    // A parse passes its arena for what it adds; the accessors pass nothing.
    bool& editBool(unsigned int key, Arena* from = nullptr);
    void removeBool(unsigned int key);
    template <class Fn> void forEachBool(Fn&& fn) const {
        if (singleBoolKey != FREE_BOOL)
            fn(singleBoolKey, singleBoolValue);
        else if (boolTable)
            boolTable->forEach(fn);
    }

    // Find or push a node at the front of its list. The accessors (no arena)
    // get a value of their own to write to; a parse (its arena given) takes
    // new nodes from the arena and refills the value itself.
    template <class T> T& edit(Node*& head, unsigned int key, Arena* from = nullptr) {
        if (Node* n = findNode(head, key)) {
            if (!from)
                ownValue(arena, nodeValue<T>(n));
            return nodeValue<T>(n);
        }
        TypedNode<T>* n =
            from ? new (from->allocate(sizeof(TypedNode<T>))) TypedNode<T>() : new TypedNode<T>();
        n->key = key;
        n->next = head;
        head = n;
        return n->value;
    }
    template <class T> T& editValue(unsigned int key, Arena* from = nullptr) {
        return edit<T>(values, key, from);
    }
    template <class T> T& editArray(unsigned int key, Arena* from = nullptr) {
        return edit<T>(arrays, key, from);
    }
};

// Frees a node and its value; what lies in the arena is left to it.
void freeNode(Node* n, Arena const* arena);
// A copy of a node and its value, in the arena when one is given.
Node* cloneNode(Node const* n, Arena* into);
bool nodeValueEquals(Node const* a, Node const* b);
void removeNode(Node*& head, unsigned int key, Arena const* arena);

} // namespace kx
