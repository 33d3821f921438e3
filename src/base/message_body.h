// The body behind kx::message handles: the two hash tables for bools and u32
// values, the value and array lists, the single bool slot, the pending bytes
// of a keep-raw parse, the reference count and the unshareable flag. Shared by
// the message, byte-form and dump sources only.
#pragma once

#include "base/message.h"

#include <string.h>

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

    HashTable() = default;
    HashTable(HashTable const&) = delete;
    HashTable& operator=(HashTable const&) = delete;
    ~HashTable() { delete[] slots; }

    static bool isLive(unsigned int key) { return key < DELETED; }

    // Same capacity, same slot layout.
    void copyFrom(HashTable const& other) {
        delete[] slots;
        slots = nullptr;
        capacity = other.capacity;
        count = other.count;
        if (other.slots) {
            slots = new Slot[capacity];
            memcpy(slots, other.slots, capacity * sizeof(Slot));
        }
    }

    Slot* findSlot(unsigned int key) const {
        if (!slots)
            return nullptr;
        unsigned int i = key % capacity;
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

    // Grows before probing, even when the key is already present.
    V& findOrInsert(unsigned int key) {
        if (!slots)
            allocate(capacity);
        else if (count + 1 > capacity / 2 + capacity / 16)
            grow();
        Slot* firstDeleted = nullptr;
        Slot* stop = nullptr;
        unsigned int i = key % capacity;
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
    void allocate(unsigned int n) {
        slots = new Slot[n];
        for (unsigned int i = 0; i < n; ++i)
            slots[i].key = EMPTY;
        capacity = n;
        count = 0;
    }

    void grow() {
        Slot* old = slots;
        unsigned int oldCapacity = capacity;
        allocate(capacity * 2);
        for (unsigned int i = 0; i < oldCapacity; ++i)
            if (isLive(old[i].key))
                findOrInsert(old[i].key) = old[i].value;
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

    static unsigned int const FREE_BOOL = 0xFFFFFFFFu;

    Body() = default;
    Body(Body const&) = delete;
    Body& operator=(Body const&) = delete;
    ~Body();

    // The body of default messages; never written.
    static Body* empty();
    // A fresh body with the fields of other (lists in reverse order).
    static Body* copyOf(Body const& other);

    unsigned int boolCount() const {
        return singleBoolKey != FREE_BOOL ? 1 : boolTable ? boolTable->count : 0;
    }
    bool* findBool(unsigned int key) const;
    bool& editBool(unsigned int key);
    void removeBool(unsigned int key);
    template <class Fn> void forEachBool(Fn&& fn) const {
        if (singleBoolKey != FREE_BOOL)
            fn(singleBoolKey, singleBoolValue);
        else if (boolTable)
            boolTable->forEach(fn);
    }

    // Find or push a node at the front of its list.
    template <class T> T& edit(Node*& head, unsigned int key) {
        if (Node* n = findNode(head, key))
            return nodeValue<T>(n);
        TypedNode<T>* n = new TypedNode<T>();
        n->key = key;
        n->next = head;
        head = n;
        return n->value;
    }
    template <class T> T& editValue(unsigned int key) { return edit<T>(values, key); }
    template <class T> T& editArray(unsigned int key) { return edit<T>(arrays, key); }
};

void freeNode(Node* n);
Node* cloneNode(Node const* n);
bool nodeValueEquals(Node const* a, Node const* b);
void removeNode(Node*& head, unsigned int key);

} // namespace kx
