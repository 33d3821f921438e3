// The table's visible-row index: the rows it shows in display order, each
// with its measured height and the height of the category heading above it.
// Rows sit in a balanced tree ordered by position whose nodes carry the sizes
// and summed pixel bands of their subtrees, with a hash from row key to node,
// so the row at a y, the y of a row and the row of a key are found in
// O(log n) at any moment (also right after an edit, with no cached position
// to rebuild), and one row goes in or out in O(log n). A reload builds the
// tree from the whole sequence in linear time; the key hash waits until a
// key is first looked up, so a reload that nobody asks keys of (a filter
// applied to a large table) never pays for it.
#pragma once

#include "base/vector.h"

class IObject;

struct RowEntry {
    // The source's object; not counted.
    IObject* object;
    // The row's place in a hierarchy; null in flat tables.
    void* node;
    // Pixels, from row measuring; 32 bits so that rows with thousands of
    // extra lines keep their height.
    unsigned int height;
    // Pixels of the category heading drawn above the row; 0 when none.
    unsigned char headingHeight;
    // ROW_HAS_ORDER_KEY when orderKey holds.
    unsigned char flag;
    // The primary sort column's order key of the row (IColumn::orderKey),
    // kept so that placing a row compares without reading other rows.
    unsigned long long orderKey;
};

unsigned char const ROW_HAS_ORDER_KEY = 0x01;

class TableRowIndex {
public:
    TableRowIndex();

    unsigned int size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // The sum of height + headingHeight over all rows (sums past the largest
    // int, which only absurd row heights reach, answer the largest int).
    int totalHeight() const { return clampToInt(m_root < 0 ? 0 : m_nodes[m_root].sum); }

    RowEntry const& at(unsigned int row) const { return m_nodes[nodeAt(row)].entry; }
    unsigned int keyAt(unsigned int row) const { return m_nodes[nodeAt(row)].key; }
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
        unsigned int row = 0;
        for (int n = m_root; n >= 0;) {
            Node const& node = m_nodes[n];
            if (before(node.entry, node.key)) {
                row += (node.left >= 0 ? m_nodes[node.left].count : 0) + 1;
                n = node.right;
            } else {
                n = node.left;
            }
        }
        return row;
    }

    // Calls visit(entry, key) for every row in display order, in linear time.
    template <class Visit> void forEach(Visit const& visit) const {
        int n = m_root;
        if (n < 0)
            return;
        while (m_nodes[n].left >= 0)
            n = m_nodes[n].left;
        while (n >= 0) {
            visit(m_nodes[n].entry, m_nodes[n].key);
            n = successor(n);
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
    // A removed row's heading passes to the row after it.
    void remove(unsigned int row);
    void setHeight(unsigned int row, unsigned int height);
    void setHeading(unsigned int row, unsigned char headingHeight);
    void setObject(unsigned int row, IObject* object);
    void setNode(unsigned int row, void* node);

private:
    struct Node {
        RowEntry entry;
        unsigned int key;
        int left, right, parent;
        unsigned int priority;
        unsigned int count;
        long long sum;
    };

    static int clampToInt(long long v) { return v > 0x7FFFFFFFLL ? 0x7FFFFFFF : (int)v; }

    int nodeAt(unsigned int row) const;
    int successor(int n) const;
    unsigned int rowOfNode(int n) const;
    long long band(int n) const {
        return (long long)m_nodes[n].entry.height + m_nodes[n].entry.headingHeight;
    }
    void refresh(int n);
    void refreshUp(int n);
    int build(unsigned int first, unsigned int last);
    int newNode(RowEntry const& entry, unsigned int key);
    void freeNode(int n);
    void split(int t, unsigned int leftCount, int* l, int* r);
    int merge(int l, int r);
    unsigned int nextPriority();

    // Builds the hash when it is not there yet.
    void hashEnsure() const;
    void hashRebuild(unsigned int capacity) const;
    void hashInsert(int n) const;
    void hashErase(int n);
    int hashFind(unsigned int key) const;

    vector<Node> m_nodes;
    vector<int> m_free;
    int m_root;
    unsigned int m_count;
    unsigned int m_seed;
    // Rows filled since startFill.
    unsigned int m_filled;
    // Open addressing with linear probing: node + 1, 0 = empty; empty as a
    // whole until a key is looked up after a reload.
    mutable vector<int> m_hash;
};
