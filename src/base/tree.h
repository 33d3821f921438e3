// Ordered associative containers: an untyped red-black tree core (tree_base)
// whose nodes carry their key (or a value that leads to it) at a fixed
// offset, ordered by a less function that the typed layer supplies, and the typed layers
// tree<T> (a set), map<K, V>, multimap<K, V> and keyed_set<T> (values that
// carry their own key, read through them). Nodes come from the heap; a map or
// keyed set may name another source of nodes (the block pool's,
// base/block_pool.h).
//
// The header node sits inside the tree object (the root's parent points at
// it), so a tree must not be relocated by a byte copy: keep trees out of
// vectors and move them with swap.
#pragma once

#include "base/heap.h"

#include <initializer_list>
#include <new>
#include <stdint.h>
#include <stdlib.h>

class tree_base {
public:
    // Parent pointer with the colour in bit 0 (1 red, 0 black); bits 0 and 1
    // are flag bits, so nodes are at least 4-byte aligned. The payload follows.
    struct node {
        uintptr_t parentWord;
        node* left;
        node* right;
    };
    typedef bool (*LessFunction)(void const* a, void const* b);
    typedef node* (*Maker)(void const* value);
    typedef void (*Destroyer)(node* n);
    typedef node* (*Cloner)(node const* n);
    // Where a value's key is, for values that hold their key elsewhere (a
    // pointer to a record that carries it); null: the value starts with it.
    typedef void const* (*KeyFinder)(void const* value);

    class iterator {
    public:
        iterator() : m_node(nullptr) {}
        explicit iterator(node* n) : m_node(n) {}
        // In-order successor; after the rightmost node the header.
        iterator& operator++();
        // In-order predecessor; from the header the rightmost node.
        iterator& operator--();
        bool operator==(iterator const& other) const { return m_node == other.m_node; }
        bool operator!=(iterator const& other) const { return m_node != other.m_node; }
        node* get() const { return m_node; }

    private:
        node* m_node;
    };

    struct insertResult {
        node* position;
        bool inserted;
    };

    tree_base(LessFunction less, unsigned int keyOffset, KeyFinder findKey = nullptr);
    // The typed owner clears the tree before it goes.
    ~tree_base() {}
    tree_base(tree_base const&) = delete;
    tree_base& operator=(tree_base const&) = delete;

    unsigned int size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    node* header() { return &m_header; }
    node const* header() const { return &m_header; }
    node* root() const;
    node* leftmost() const { return m_header.left; }
    node* rightmost() const { return m_header.right; }
    iterator begin() const { return iterator(m_header.left); }
    iterator end() const { return iterator(const_cast<node*>(&m_header)); }
    void const* keyOf(node const* n) const {
        return keyOfValue(reinterpret_cast<char const*>(n) + m_keyOffset);
    }
    void const* keyOfValue(void const* value) const { return m_findKey ? m_findKey(value) : value; }
    unsigned int keyOffset() const { return m_keyOffset; }

    bool less(void const* a, void const* b) const;

    // Multimap insert: equal keys go after the existing ones.
    node* insertEqual(void const* value, Maker make);
    // Inserts unless the key is present; then returns that node and false.
    insertResult insertUnique(void const* value, Maker make);
    node* insertEqual(iterator hint, void const* value, Maker make);
    insertResult insertUnique(iterator hint, void const* value, Maker make);
    // Links z under y (left when asked, when y is the header, or when z's key
    // orders before y's), then restores the red-black properties.
    node* insertRebalance(bool insertLeft, node* y, node* z);

    void erase(node* n, Destroyer destroy);
    // Erases the one node find returns; 1 when one was erased, else 0.
    unsigned int erase(void const* key, Destroyer destroy);
    void erase(iterator first, iterator last, Destroyer destroy);
    void clear(Destroyer destroy);

    node* lower_bound(void const* key) const;
    node* upper_bound(void const* key) const;
    node* find(void const* key) const;
    unsigned int count(void const* key) const;

    // Exchanges the nodes with another tree; less, key offset and key finder stay.
    void swap(tree_base& other);
    node* copySubtree(node const* source, node* parent, Cloner clone);
    void copyFrom(tree_base const& other, Cloner clone);
    void assign(tree_base const& other, Cloner clone, Destroyer destroy);
    void rotateLeft(node* x);
    void rotateRight(node* x);

private:
    // A child's side. Each rebalancing case is written once, for one side, and
    // serves its mirror image with the sides exchanged.
    enum Side { LEFT, RIGHT };
    static Side opposite(Side side) { return side == LEFT ? RIGHT : LEFT; }
    static node*& child(node* n, Side side) { return side == LEFT ? n->left : n->right; }
    static Side sideOf(node const* n);
    // Turns x down to the given side; its child on the other side takes its place.
    void rotate(node* x, Side down);
    // Hangs replacement where old hangs: as the root or as old's parent's child.
    void replaceChild(node* old, node* replacement);

    void setRoot(node* n);
    void insertFixup(node* z);
    node* unlinkForErase(node* z);
    void destroySubtree(node* n, Destroyer destroy);

    unsigned int m_count;
    node m_header;
    LessFunction m_less;
    unsigned int m_keyOffset;
    KeyFinder m_findKey;
};

// The order of keys in the typed layers; specialise or pass another Less.
template <class K> struct keyLess {
    static bool less(K const& a, K const& b) { return a < b; }
};

template <class K, class V> struct map_entry {
    K const first;
    V second;
};

// Where the typed layers take their nodes from: the heap, unless a tree names
// another source (PooledNodes in base/block_pool.h).
struct HeapNodes {
    static void* take(size_t bytes) { return malloc(bytes); }
    static void give(void* node, size_t) { free(node); }
};

// The typed layer shared by tree, map and multimap: Payload starts with Key.
template <class Payload, class Key, class Less, class Nodes = HeapNodes> class typed_tree {
public:
    class iterator {
    public:
        iterator() {}
        explicit iterator(tree_base::iterator at) : m_at(at) {}
        Payload& operator*() const { return *payloadOf(m_at.get()); }
        Payload* operator->() const { return payloadOf(m_at.get()); }
        iterator& operator++() {
            ++m_at;
            return *this;
        }
        iterator& operator--() {
            --m_at;
            return *this;
        }
        bool operator==(iterator const& other) const { return m_at == other.m_at; }
        bool operator!=(iterator const& other) const { return m_at != other.m_at; }
        tree_base::iterator base() const { return m_at; }

    private:
        tree_base::iterator m_at;
    };
    typedef iterator const_iterator;

    struct insertResult {
        iterator position;
        bool inserted;
    };

    typed_tree() : m_tree(lessOfKeys, kKeyOffset) {}
    // For values that hold their key elsewhere.
    explicit typed_tree(tree_base::KeyFinder findKey) : m_tree(lessOfKeys, kKeyOffset, findKey) {}
    typed_tree(typed_tree const& other) : typed_tree() { m_tree.copyFrom(other.m_tree, clone); }
    typed_tree(typed_tree&& other) : typed_tree() { m_tree.swap(other.m_tree); }
    ~typed_tree() { m_tree.clear(destroy); }
    typed_tree& operator=(typed_tree const& other) {
        m_tree.assign(other.m_tree, clone, destroy);
        return *this;
    }
    typed_tree& operator=(typed_tree&& other) {
        if (this != &other) {
            m_tree.clear(destroy);
            m_tree.swap(other.m_tree);
        }
        return *this;
    }

    unsigned int size() const { return m_tree.size(); }
    bool empty() const { return m_tree.empty(); }
    iterator begin() const { return iterator(m_tree.begin()); }
    iterator end() const { return iterator(m_tree.end()); }

    iterator find(Key const& key) const { return at(m_tree.find(&key)); }
    iterator lower_bound(Key const& key) const { return at(m_tree.lower_bound(&key)); }
    iterator upper_bound(Key const& key) const { return at(m_tree.upper_bound(&key)); }
    unsigned int count(Key const& key) const { return m_tree.count(&key); }
    bool contains(Key const& key) const { return m_tree.find(&key) != m_tree.header(); }

    unsigned int erase(Key const& key) { return m_tree.erase(&key, destroy); }
    void erase(iterator position) { m_tree.erase(position.base().get(), destroy); }
    void erase(iterator first, iterator last) { m_tree.erase(first.base(), last.base(), destroy); }
    void clear() { m_tree.clear(destroy); }
    void swap(typed_tree& other) { m_tree.swap(other.m_tree); }

    // The core, for inspection.
    tree_base const& core() const { return m_tree; }

protected:
    static const unsigned int kKeyOffset =
        (sizeof(tree_base::node) + alignof(Payload) - 1) & ~(alignof(Payload) - 1);

    static Payload* payloadOf(tree_base::node* n) {
        return reinterpret_cast<Payload*>(reinterpret_cast<char*>(n) + kKeyOffset);
    }
    static Payload const* payloadOf(tree_base::node const* n) {
        return reinterpret_cast<Payload const*>(reinterpret_cast<char const*>(n) + kKeyOffset);
    }
    static bool lessOfKeys(void const* a, void const* b) {
        return Less::less(*static_cast<Key const*>(a), *static_cast<Key const*>(b));
    }
    static tree_base::node* allocateNode() {
        void* block = Nodes::take(kKeyOffset + sizeof(Payload));
        if (!block)
            fatalAbort("tree node out of memory");
        return static_cast<tree_base::node*>(block);
    }
    // The value pointer addresses a whole payload.
    static tree_base::node* make(void const* value) {
        tree_base::node* n = allocateNode();
        new (payloadOf(n)) Payload(*static_cast<Payload const*>(value));
        return n;
    }
    static tree_base::node* clone(tree_base::node const* source) { return make(payloadOf(source)); }
    static void destroy(tree_base::node* n) {
        payloadOf(n)->~Payload();
        Nodes::give(n, kKeyOffset + sizeof(Payload));
    }
    iterator at(tree_base::node* n) const { return iterator(tree_base::iterator(n)); }
    insertResult result(tree_base::insertResult r) const { return {at(r.position), r.inserted}; }

    tree_base m_tree;
};

// A set of T.
template <class T, class Less = keyLess<T>> class tree : public typed_tree<T, T, Less> {
    typedef typed_tree<T, T, Less> base;

public:
    typedef typename base::iterator iterator;
    typedef typename base::insertResult insertResult;

    insertResult insertUnique(T const& value) {
        return this->result(this->m_tree.insertUnique(&value, base::make));
    }
    iterator insertEqual(T const& value) {
        return this->at(this->m_tree.insertEqual(&value, base::make));
    }
    insertResult insertUnique(iterator hint, T const& value) {
        return this->result(this->m_tree.insertUnique(hint.base(), &value, base::make));
    }
    iterator insertEqual(iterator hint, T const& value) {
        return this->at(this->m_tree.insertEqual(hint.base(), &value, base::make));
    }
};

// Unique keys mapped to values.
template <class K, class V, class Less = keyLess<K>, class Nodes = HeapNodes>
class map : public typed_tree<map_entry<K, V>, K, Less, Nodes> {
    typedef typed_tree<map_entry<K, V>, K, Less, Nodes> base;

public:
    typedef typename base::iterator iterator;
    typedef typename base::insertResult insertResult;

    // The value under the key, inserted as V() when the key is missing.
    V& operator[](K const& key) {
        tree_base::node* found = this->m_tree.lower_bound(&key);
        if (found != this->m_tree.header() && !Less::less(key, base::payloadOf(found)->first))
            return base::payloadOf(found)->second;
        tree_base::insertResult r =
            this->m_tree.insertUnique(tree_base::iterator(found), &key, makeFromKey);
        return base::payloadOf(r.position)->second;
    }
    insertResult insert(K const& key, V const& value) {
        map_entry<K, V> entry{key, value};
        return this->result(this->m_tree.insertUnique(&entry, base::make));
    }
    insertResult insertUnique(map_entry<K, V> const& entry) {
        return this->result(this->m_tree.insertUnique(&entry, base::make));
    }

private:
    // The value pointer addresses only a key; the value starts as V().
    static tree_base::node* makeFromKey(void const* key) {
        tree_base::node* n = base::allocateNode();
        new (base::payloadOf(n)) map_entry<K, V>{*static_cast<K const*>(key), V()};
        return n;
    }
};

// Keys mapped to values, equal keys allowed (kept in insertion order).
template <class K, class V, class Less = keyLess<K>>
class multimap : public typed_tree<map_entry<K, V>, K, Less> {
    typedef typed_tree<map_entry<K, V>, K, Less> base;

public:
    typedef typename base::iterator iterator;

    iterator insert(K const& key, V const& value) {
        map_entry<K, V> entry{key, value};
        return this->at(this->m_tree.insertEqual(&entry, base::make));
    }
    iterator insertEqual(map_entry<K, V> const& entry) {
        return this->at(this->m_tree.insertEqual(&entry, base::make));
    }
};

// Values that carry their own key, such as pointers to records that hold
// their id: the node keeps the value alone, and the key is read through it
// (KeyOf::key(value) returns a reference to it). A value's key must not change
// while the set holds it: take it out, change it, and put it back.
template <class T, class Key, class KeyOf, class Less = keyLess<Key>, class Nodes = HeapNodes>
class keyed_set : public typed_tree<T, Key, Less, Nodes> {
    typedef typed_tree<T, Key, Less, Nodes> base;

public:
    typedef typename base::iterator iterator;
    typedef typename base::insertResult insertResult;

    keyed_set() : base(keyAddress) {}
    // The plain tree's copy would lose the key finder; no keyed set is copied.
    keyed_set(keyed_set const&) = delete;
    keyed_set& operator=(keyed_set const&) = delete;

    // Inserts unless a value with the same key is present; then returns that
    // value's place and false.
    insertResult insertUnique(T const& value) {
        return this->result(this->m_tree.insertUnique(&value, base::make));
    }

private:
    static void const* keyAddress(void const* value) {
        return &KeyOf::key(*static_cast<T const*>(value));
    }
};
