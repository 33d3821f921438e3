// The table's visible-row index: the rows it shows in display order, each
// with its measured height and the height of the category heading above it.
// Rows sit in the leaves of a wide counted tree (a B-tree by position): a
// leaf holds a run of rows side by side, an inner node holds, per child, its
// row count, its summed pixel band and a copy of its first row, so the row at
// a y, the y of a row and a sorted place are found by a few short scans of
// contiguous memory at any moment (also right after an edit, with no cached
// position to rebuild), and one row goes in or out in O(log n). A key index
// from row key to leaf finds a key's row: a plain array by key where the
// keys lie close together (a map's ids mostly do), else a hash. A reload
// builds the tree from the whole sequence in linear time; the key index
// waits until a key is first looked up, so a reload that nobody asks keys
// of (a filter applied to a large table) never pays for it.
#pragma once

#include "base/vector.h"

class IObject;

unsigned char const ROW_HAS_ORDER_KEY = 0x01;

struct RowEntry {
    // The source's object; not counted.
    IObject* object;
    // Rows keep order keys only in flat tables and groups only in
    // hierarchical ones, so the two share a word: a row of a 64-bit build
    // takes 24 bytes instead of 32, which a million rows feel.
    union {
        // The row's place in a hierarchy; null in flat tables. Read it
        // through group(), which knows when the word holds an order key.
        void* node;
        // With ROW_HAS_ORDER_KEY: the primary sort column's order key of
        // the row (IColumn::orderKey), kept so that placing a row compares
        // without reading other rows.
        unsigned long long orderKey;
    };
    // Pixels, from row measuring; 32 bits so that rows with thousands of
    // extra lines keep their height.
    unsigned int height;
    // Pixels of the category heading drawn above the row; 0 when none.
    unsigned char headingHeight;
    // ROW_HAS_ORDER_KEY when the shared word holds orderKey.
    unsigned char flag;

    void* group() const { return flag & ROW_HAS_ORDER_KEY ? nullptr : node; }
};

class TableRowIndex {
public:
    TableRowIndex();

    unsigned int size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // The sum of height + headingHeight over all rows (sums past the largest
    // int, which only absurd row heights reach, answer the largest int).
    int totalHeight() const { return clampToInt(m_sum); }

    RowEntry const& at(unsigned int row) const {
        int leaf = leafOf(&row);
        return m_leaves[leaf].entries[row];
    }
    unsigned int keyAt(unsigned int row) const {
        int leaf = leafOf(&row);
        return m_leaves[leaf].keys[row];
    }
    // The first row with the key, or -1.
    int rowOfKey(unsigned int key) const;

    // The y of the top of the row's band (its heading included); the row
    // count gives the total height.
    int topOf(unsigned int row) const;
    // The row whose band holds y, or -1 outside all rows; inHeading tells
    // whether y falls on the row's heading.
    int rowAt(int y, bool* inHeading) const;

    // The first row for which before(entry, key) is false, in one descent;
    // the rows must be ordered so that before holds for a prefix of them.
    template <class Before> unsigned int partitionPoint(Before const& before) const {
        if (m_root < 0)
            return 0;
        unsigned int row = 0;
        int n = m_root;
        for (unsigned int level = m_height; level > 0; --level) {
            Inner const& inner = m_inners[n];
            fetchAhead(inner.firstEntry, sizeof inner.firstEntry);
            // The last child whose first row is before; none: the point is
            // this subtree's start.
            if (!before(inner.firstEntry[0], inner.firstKey[0]))
                return row;
            unsigned int lo = 0, hi = inner.ways;
            while (hi - lo > 1) {
                unsigned int mid = (lo + hi) / 2;
                if (before(inner.firstEntry[mid], inner.firstKey[mid]))
                    lo = mid;
                else
                    hi = mid;
            }
            for (unsigned int i = 0; i < lo; ++i)
                row += inner.count[i];
            n = inner.child[lo];
        }
        Leaf const& leaf = m_leaves[n];
        fetchAhead(leaf.entries, sizeof leaf.entries);
        unsigned int lo = 0, hi = leaf.count;
        while (lo < hi) {
            unsigned int mid = (lo + hi) / 2;
            if (before(leaf.entries[mid], leaf.keys[mid]))
                lo = mid + 1;
            else
                hi = mid;
        }
        return row + lo;
    }

    // Calls visit(entry, key) for every row in display order, in linear time.
    template <class Visit> void forEach(Visit const& visit) const {
        for (int n = m_root < 0 ? -1 : m_firstLeaf; n >= 0; n = m_leaves[n].next) {
            Leaf const& leaf = m_leaves[n];
            for (unsigned int i = 0; i < leaf.count; ++i)
                visit(leaf.entries[i], leaf.keys[i]);
        }
    }

    void clear();
    // A reload: the rows in display order with their keys, built at once.
    void assign(vector<RowEntry> const& entries, vector<unsigned int> const& keys);
    // The same a row at a time: startFill, fillRow for each row in display
    // order, endFill; no query in between. The storage of the rows before
    // is reused, so a reload of a large table allocates nothing new.
    void startFill();
    void fillRow(RowEntry const& entry, unsigned int key);
    void endFill();
    void insert(unsigned int row, RowEntry const& entry, unsigned int key);
    // Rows after the last one, as many inserts at the end would add them,
    // with one pass up the tree per leaf they fill.
    void append(RowEntry const* entries, unsigned int const* keys, unsigned int n);
    void append(vector<RowEntry> const& entries, vector<unsigned int> const& keys) {
        append(entries.data(), keys.data(), entries.size());
    }
    // Removes the rows from count on.
    void truncate(unsigned int count);
    // A removed row's heading passes to the row after it.
    void remove(unsigned int row);
    void setHeight(unsigned int row, unsigned int height);
    void setHeading(unsigned int row, unsigned char headingHeight);
    void setObject(unsigned int row, IObject* object);
    // The row's group takes the word that an order key held.
    void setNode(unsigned int row, void* node);

private:
    // Rows a leaf holds at most, and children an inner node holds at most.
    // A leaf's rows fit a few kilobytes, so a scan or a shift stays within
    // memory the cache fetches in order.
    static unsigned int const LEAF_ROWS = 64;
    static unsigned int const INNER_WAYS = 32;

    struct HashSlot {
        unsigned int key;
        int leaf;
    };
    // The count leads, so that a node's first cache line also holds its
    // first rows.
    struct Leaf {
        unsigned int count;
        int parent, prev, next;
        RowEntry entries[LEAF_ROWS];
        unsigned int keys[LEAF_ROWS];
    };
    struct Inner {
        unsigned int ways;
        int parent;
        // Per child: its first row, its row count and its summed bands.
        RowEntry firstEntry[INNER_WAYS];
        unsigned int firstKey[INNER_WAYS];
        int child[INNER_WAYS];
        unsigned int count[INNER_WAYS];
        long long sum[INNER_WAYS];
    };

    // Nodes that stay where they were made: the index holds pointers, so
    // growing copies pointers, not nodes of kilobytes (a vector of nodes
    // copies them all at each doubling, and a large reallocation maps and
    // touches fresh memory each time). Cleared, the nodes wait for reuse.
    template <class Node> class NodeSlots {
    public:
        NodeSlots() = default;
        NodeSlots(NodeSlots const&) = delete;
        NodeSlots& operator=(NodeSlots const&) = delete;
        ~NodeSlots() {
            for (Node* node : m_nodes)
                delete node;
        }
        Node& operator[](int n) { return *m_nodes[n]; }
        Node const& operator[](int n) const { return *m_nodes[n]; }
        unsigned int size() const { return m_used; }
        // A node after the others, its contents left as they were.
        int add() {
            if (m_used == m_nodes.size())
                m_nodes.push_back(new Node());
            return (int)m_used++;
        }
        void clear() { m_used = 0; }

    private:
        vector<Node*> m_nodes;
        unsigned int m_used = 0;
    };

    // Asks for a node's rows all at once before a binary search probes
    // them one after another: the misses overlap instead of adding up.
    static void fetchAhead(void const* p, unsigned int bytes) {
#if defined(__GNUC__)
        for (unsigned int at = 0; at < bytes; at += 64)
            __builtin_prefetch(static_cast<char const*>(p) + at);
#else
        (void)p;
        (void)bytes;
#endif
    }
    static int clampToInt(long long v) {
        return v > 0x7FFFFFFFLL ? 0x7FFFFFFF : (int)v;
    }
    static long long band(RowEntry const& e) {
        return (long long)e.height + e.headingHeight;
    }

    // The leaf holding the row; *row becomes its place there. With
    // forInsert, a row between two leaves goes to the end of the first.
    int leafOf(unsigned int* row, bool forInsert = false) const;
    unsigned int rowsBefore(int leaf) const;
    int parentOf(int node, bool isLeaf) const {
        return isLeaf ? m_leaves[node].parent : m_inners[node].parent;
    }
    void setParent(int node, bool isLeaf, int parent);
    unsigned int slotIn(int inner, int child) const;
    void totalsOf(int node, bool isLeaf, unsigned int* count, long long* sum) const;
    void copyFirst(int node, bool isLeaf, int inner, unsigned int slot);
    // After a node's first row changed: the copies above follow.
    void firstChanged(int node, bool isLeaf);
    // Adds the row count and band deltas to every count above the leaf.
    void adjustUp(int leaf, int count, long long sum);
    void refreshSlot(int inner, unsigned int slot, bool childIsLeaf);

    int newLeaf();
    int newInner();
    // Hangs sibling right after node in node's parent, splitting full
    // parents and growing a new root as needed.
    void addSibling(int node, int sibling, bool isLeaf);
    // Moves the rows after the first keep to a new leaf after it.
    int splitLeaf(int leaf, unsigned int keep);
    void removeSlot(int inner, unsigned int slot);
    // Merges an underfull node with a neighbour, up the tree.
    void rebalance(int node, bool isLeaf);
    unsigned int sizeOf(int node, bool isLeaf) const;
    // Moves toLeft rows or children from the front of right to the end of
    // left (or, negative, from the end of left to the front of right).
    void shiftBetween(int left, int right, bool isLeaf, bool childLeaf, int toLeft);
    void unlinkLeaf(int leaf);
    RowEntry* entryAt(unsigned int row);
    // After the row's entry changed in place, by delta pixels.
    void edited(unsigned int row, long long delta);

    // Builds the key index when it is not there yet.
    void ensureKeyIndex() const;
    bool keysIndexed() const {
        return !m_hash.empty() || !m_leafByKey.empty();
    }
    // The array when the keys span at most twice as many as there are rows
    // (5 to 10 bytes a row, where the hash takes 16: a million rows' first
    // key lookup touches 5 MB of fresh memory instead of 16, and fresh
    // pages cost more than the lookups), else the hash with room for
    // capacity keys.
    void rebuildKeyIndex(unsigned int capacity) const;
    static unsigned long long const MOST_KEY_SPAN = 1ull << 30;
    // A row of the key went into the leaf.
    void indexKey(unsigned int key, int leaf);
    // Where the index keeps the key's leaf + 1, or null when it has none.
    int* keyLeaf(unsigned int key) const;
    // A row of the key left the leaf.
    void unindexKey(unsigned int key, int leaf);
    void keyMoved(unsigned int key, int from, int to);
    void hashRebuild(unsigned int capacity) const;
    void hashInsert(unsigned int key, int leaf) const;
    HashSlot* hashSlot(unsigned int key) const;
    // Empties the slot, keeping every probe chain unbroken.
    void hashErase(HashSlot* found);
    bool leafHasKey(int leaf, unsigned int key) const;
    // Calls visit(key, leaf) for every row in display order.
    template <class Visit> void forEachKey(Visit const& visit) const {
        for (int n = m_root < 0 ? -1 : m_firstLeaf; n >= 0; n = m_leaves[n].next) {
            Leaf const& leaf = m_leaves[n];
            for (unsigned int i = 0; i < leaf.count; ++i)
                visit(leaf.keys[i], n);
        }
    }

    NodeSlots<Leaf> m_leaves;
    NodeSlots<Inner> m_inners;
    vector<int> m_freeLeaves;
    vector<int> m_freeInners;
    // Inner levels above the leaves; the root is a leaf at 0.
    unsigned int m_height;
    int m_root;
    int m_firstLeaf;
    unsigned int m_count;
    long long m_sum;
    // The leaf filled last since startFill.
    int m_fillLeaf;
    // The key index, empty as a whole until a key is looked up after a
    // reload; one of the two at a time. The hash: open addressing with
    // linear probing, a key and its leaf + 1, 0 = empty. The array: the
    // leaf + 1 of key m_keyBase + i at i, 0 = none.
    mutable vector<HashSlot> m_hash;
    mutable vector<int> m_leafByKey;
    mutable unsigned int m_keyBase;
};
