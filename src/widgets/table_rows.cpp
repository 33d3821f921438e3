// The visible-row index as a counted B-tree by position. Leaves hold runs
// of rows with their keys; inner nodes hold per child its row count, its
// summed bands and a copy of its first row, which lets a sorted descent
// choose a child without reading the leaves below. Every node knows its
// parent, so a leaf found through the key hash reaches its row number by
// walking up, and an edit adjusts the counts above it the same way. Nodes
// that fall under a quarter full merge with a neighbour or borrow from it,
// which keeps the tree a few levels deep at any size.
#include "widgets/table_rows.h"

#include <string.h>

// A leaf's rows are most of the table's own memory per row.
static_assert(sizeof(RowEntry) <= 24, "a row entry grew");

namespace {

// Mixes the key's high bits into its low ones before the table masks it to a power-of-two size, so
// runs of nearby keys do not all fall into neighbouring slots; hashInsert, hashSlot and hashErase
// must all use this same function, because hashErase recomputes each entry's home slot with it.
unsigned int hashOf(unsigned int key) {
    key ^= key >> 16;
    key *= 0x45d9f3bu;
    key ^= key >> 16;
    return key;
}

// memmove rather than memcpy, because most callers shift items within one array and the ranges
// overlap; the items are copied as raw bytes.
template <class T> void moveItems(T* to, T const* from, unsigned int n) {
    if (n > 0)
        memmove(to, from, n * sizeof(T));
}

} // namespace

// An empty index: no root (-1), height 0, no fill leaf, and no key index until the first key
// lookup.
TableRowIndex::TableRowIndex()
    : m_height(0), m_root(-1), m_firstLeaf(-1), m_count(0), m_sum(0), m_fillLeaf(-1), m_keyBase(0) {
}

// Descends from the root, subtracting the row count of every child it passes, so *row ends as the
// index inside the returned leaf. With forInsert, a position equal to a child's count stays in
// that child, at its end. For example, with children of 48 and 48 rows and *row 48, an insert goes
// to child 0 at 48, but a lookup goes to child 1 at 0. The last child is taken without a test, so
// a position past the end lands in the last leaf. At height 0 the root itself is returned as the
// leaf.
int TableRowIndex::leafOf(unsigned int* row, bool forInsert) const {
    int n = m_root;
    for (unsigned int level = m_height; level > 0; --level) {
        Inner const& inner = m_inners[n];
        unsigned int i = 0;
        for (; i + 1 < inner.ways; ++i) {
            if (forInsert ? *row <= inner.count[i] : *row < inner.count[i])
                break;
            *row -= inner.count[i];
        }
        n = inner.child[i];
    }
    return n;
}

// A linear search for child among the parent's slots; the child must be there, since the loop has
// no bound.
unsigned int TableRowIndex::slotIn(int inner, int child) const {
    Inner const& node = m_inners[inner];
    unsigned int i = 0;
    while (node.child[i] != child)
        ++i;
    return i;
}

// Walks from the leaf to the root and, at each level, adds the counts of the siblings before the
// child it came from; this gives the leaf's first row number in O(height × ways).
unsigned int TableRowIndex::rowsBefore(int leaf) const {
    unsigned int row = 0;
    int child = leaf;
    for (int p = m_leaves[leaf].parent; p >= 0; child = p, p = m_inners[p].parent) {
        Inner const& inner = m_inners[p];
        for (unsigned int i = 0; inner.child[i] != child; ++i)
            row += inner.count[i];
    }
    return row;
}

void TableRowIndex::setParent(int node, bool isLeaf, int parent) {
    if (isLeaf)
        m_leaves[node].parent = parent;
    else
        m_inners[node].parent = parent;
}

// Recomputes a node's totals from its own data: a leaf adds up the bands of its rows, and an inner
// node adds up its slot caches. A child's slots must therefore be current before its parent's slot
// is refreshed from it.
void TableRowIndex::totalsOf(int node, bool isLeaf, unsigned int* count, long long* sum) const {
    long long total = 0;
    if (isLeaf) {
        Leaf const& leaf = m_leaves[node];
        for (unsigned int i = 0; i < leaf.count; ++i)
            total += band(leaf.entries[i]);
        *count = leaf.count;
    } else {
        Inner const& inner = m_inners[node];
        unsigned int rows = 0;
        for (unsigned int i = 0; i < inner.ways; ++i) {
            rows += inner.count[i];
            total += inner.sum[i];
        }
        *count = rows;
    }
    *sum = total;
}

// Keeps the parent's copy of the child's first row, which a sorted descent reads in place of the
// leaf; an inner child passes on its own slot-0 copy. A leaf with no rows leaves the copy as it
// was.
void TableRowIndex::copyFirst(int node, bool isLeaf, int inner, unsigned int slot) {
    Inner& to = m_inners[inner];
    if (isLeaf) {
        Leaf const& leaf = m_leaves[node];
        if (leaf.count > 0) {
            to.firstEntry[slot] = leaf.entries[0];
            to.firstKey[slot] = leaf.keys[0];
        }
    } else {
        Inner const& from = m_inners[node];
        to.firstEntry[slot] = from.firstEntry[0];
        to.firstKey[slot] = from.firstKey[0];
    }
}

// Copies the new first row upward only while the node is its parent's slot 0; at the first level
// where it is not, the parent's first row belongs to an earlier sibling, so the copies above that
// level do not change.
void TableRowIndex::firstChanged(int node, bool isLeaf) {
    for (int p = parentOf(node, isLeaf); p >= 0; node = p, isLeaf = false, p = m_inners[p].parent) {
        unsigned int slot = slotIn(p, node);
        copyFirst(node, isLeaf, p, slot);
        if (slot != 0)
            return;
    }
}

// Adds the row and band changes to the table's totals and to every slot on the path up from the
// leaf; remove passes -1, which the unsigned slot counts take as a decrement by wrapping.
void TableRowIndex::adjustUp(int leaf, int count, long long sum) {
    m_count += count;
    m_sum += sum;
    int child = leaf;
    for (int p = m_leaves[leaf].parent; p >= 0; child = p, p = m_inners[p].parent) {
        unsigned int slot = slotIn(p, child);
        m_inners[p].count[slot] += count;
        m_inners[p].sum[slot] += sum;
    }
}

// Rebuilds one slot from its child's data (count, summed bands and first-row copy) after rows or
// children moved into or out of that child.
void TableRowIndex::refreshSlot(int inner, unsigned int slot, bool childIsLeaf) {
    int child = m_inners[inner].child[slot];
    unsigned int count;
    long long sum;
    totalsOf(child, childIsLeaf, &count, &sum);
    m_inners[inner].count[slot] = count;
    m_inners[inner].sum[slot] = sum;
    copyFirst(child, childIsLeaf, inner, slot);
}

// The key index gives only a leaf (stored as leaf + 1, with 0 meaning none), so the leaf is
// scanned for the key's first row, and rowsBefore turns that position into a table row. The result
// is -1 when the key has no row.
int TableRowIndex::rowOfKey(unsigned int key) const {
    ensureKeyIndex();
    int const* slot = keyLeaf(key);
    if (!slot)
        return -1;
    int leaf = *slot - 1;
    Leaf const& rows = m_leaves[leaf];
    for (unsigned int i = 0; i < rows.count; ++i) {
        if (rows.keys[i] == key)
            return (int)(rowsBefore(leaf) + i);
    }
    return -1;
}

// The top of a row in pixels. The descent adds the summed bands of the children it passes, and
// then the bands of the earlier rows in the leaf. For example, with children of 3 and 5 rows and
// 48 and 80 pixels, row 4 passes child 0 (y = 48) and adds the band of row 0 in child 1. A row
// past the end gives the table's total height.
int TableRowIndex::topOf(unsigned int row) const {
    if (row >= m_count)
        return clampToInt(m_sum);
    long long y = 0;
    int n = m_root;
    for (unsigned int level = m_height; level > 0; --level) {
        Inner const& inner = m_inners[n];
        unsigned int i = 0;
        for (; i + 1 < inner.ways && row >= inner.count[i]; ++i) {
            row -= inner.count[i];
            y += inner.sum[i];
        }
        n = inner.child[i];
    }
    Leaf const& leaf = m_leaves[n];
    for (unsigned int i = 0; i < row; ++i)
        y += band(leaf.entries[i]);
    return clampToInt(y);
}

// The inverse of topOf: the descent chooses children by summed bands instead of counts. A row's
// heading lies at the top of its band, so inHeading is set when the offset within the band is
// below headingHeight. The result is -1 for an empty table and for an offset above 0 or below the
// last row.
int TableRowIndex::rowAt(int at, bool* inHeading) const {
    if (inHeading)
        *inHeading = false;
    long long y = at;
    if (y < 0 || m_root < 0 || y >= m_sum)
        return -1;
    unsigned int row = 0;
    int n = m_root;
    for (unsigned int level = m_height; level > 0; --level) {
        Inner const& inner = m_inners[n];
        unsigned int i = 0;
        for (; i + 1 < inner.ways && y >= inner.sum[i]; ++i) {
            y -= inner.sum[i];
            row += inner.count[i];
        }
        n = inner.child[i];
    }
    Leaf const& leaf = m_leaves[n];
    for (unsigned int i = 0; i < leaf.count; ++i) {
        long long b = band(leaf.entries[i]);
        if (y < b) {
            if (inHeading)
                *inHeading = y < leaf.entries[i].headingHeight;
            return (int)(row + i);
        }
        y -= b;
    }
    return -1;
}

// Reuses a freed leaf slot before growing the pool, so node numbers stay small; the leaf starts
// with no rows and no links.
int TableRowIndex::newLeaf() {
    int n;
    if (!m_freeLeaves.empty()) {
        n = m_freeLeaves.back();
        m_freeLeaves.pop_back();
    } else {
        n = m_leaves.add();
    }
    Leaf& leaf = m_leaves[n];
    leaf.count = 0;
    leaf.parent = leaf.prev = leaf.next = -1;
    return n;
}

// Like newLeaf; the caller fills the children and sets ways.
int TableRowIndex::newInner() {
    int n;
    if (!m_freeInners.empty()) {
        n = m_freeInners.back();
        m_freeInners.pop_back();
    } else {
        n = m_inners.add();
    }
    m_inners[n].ways = 0;
    m_inners[n].parent = -1;
    return n;
}

// Drops every node, the free lists and both key indexes; m_keyBase is left as it is, but it is
// read only while m_leafByKey is non-empty.
void TableRowIndex::clear() {
    m_leaves.clear();
    m_inners.clear();
    m_freeLeaves.clear();
    m_freeInners.clear();
    m_hash.clear();
    m_leafByKey.clear();
    m_height = 0;
    m_root = -1;
    m_firstLeaf = -1;
    m_count = 0;
    m_sum = 0;
    m_fillLeaf = -1;
}

// Replaces all rows by a bulk fill; keys must hold at least as many items as entries.
void TableRowIndex::assign(vector<RowEntry> const& entries, vector<unsigned int> const& keys) {
    startFill();
    for (unsigned int i = 0; i < entries.size(); ++i)
        fillRow(entries[i], keys[i]);
    endFill();
}

void TableRowIndex::startFill() {
    clear();
}

// Only fills leaves and links them in a chain, keeping m_count and m_sum; inner nodes and parent
// links wait for endFill. The key index, emptied by startFill, is not touched.
void TableRowIndex::fillRow(RowEntry const& entry, unsigned int key) {
    // Leaves are filled three quarters, leaving room for rows that come
    // later without splitting at once.
    if (m_fillLeaf < 0 || m_leaves[m_fillLeaf].count == LEAF_ROWS * 3 / 4) {
        int leaf = newLeaf();
        m_leaves[leaf].prev = m_fillLeaf;
        if (m_fillLeaf >= 0)
            m_leaves[m_fillLeaf].next = leaf;
        else
            m_firstLeaf = leaf;
        m_fillLeaf = leaf;
    }
    Leaf& leaf = m_leaves[m_fillLeaf];
    leaf.entries[leaf.count] = entry;
    leaf.keys[leaf.count] = key;
    ++leaf.count;
    ++m_count;
    m_sum += band(entry);
}

// An empty fill leaves an empty tree, with no root at all.
void TableRowIndex::endFill() {
    if (m_count == 0) {
        clear();
        return;
    }
    // A short last leaf borrows from the one before it.
    Leaf& last = m_leaves[m_fillLeaf];
    // Moves half the difference between the two leaves. For example, with 48 rows in the previous
    // leaf and 4 in the last, 22 rows move, and each leaf ends with 26.
    if (last.prev >= 0 && last.count < LEAF_ROWS / 4) {
        Leaf& prev = m_leaves[last.prev];
        unsigned int give = (prev.count - last.count) / 2;
        moveItems(last.entries + give, last.entries, last.count);
        moveItems(last.keys + give, last.keys, last.count);
        moveItems(last.entries, prev.entries + prev.count - give, give);
        moveItems(last.keys, prev.keys + prev.count - give, give);
        prev.count -= give;
        last.count += give;
    }
    // Inner levels bottom-up, each node three quarters full; the nodes of
    // a level share its children evenly so that none starts underfull.
    vector<int> level, above;
    for (int n = m_firstLeaf; n >= 0; n = m_leaves[n].next)
        level.push_back(n);
    bool isLeaf = true;
    m_height = 0;
    // Each inner node takes at most three quarters of INNER_WAYS children, so that later splits
    // below it have room.
    unsigned int const fill = INNER_WAYS * 3 / 4;
    while (level.size() > 1) {
        unsigned int total = level.size();
        // Rounds up. For example, 10 children with a fill of 4 make 3 nodes, and the spread below
        // gives them 4, 3 and 3 children.
        unsigned int groups = (total + fill - 1) / fill;
        above.clear();
        unsigned int next = 0;
        for (unsigned int g = 0; g < groups; ++g) {
            unsigned int ways = total / groups + (g < total % groups ? 1 : 0);
            int inner = newInner();
            for (unsigned int i = 0; i < ways; ++i) {
                int child = level[next++];
                m_inners[inner].child[i] = child;
                setParent(child, isLeaf, inner);
                // The children are complete, because the levels are built bottom up, so their
                // totals and first rows can be copied into the slot at once.
                refreshSlot(inner, i, isLeaf);
            }
            m_inners[inner].ways = ways;
            above.push_back(inner);
        }
        level.swap(above);
        isLeaf = false;
        ++m_height;
    }
    // The last node left is the root; a table of one leaf has height 0, with that leaf as its
    // root.
    m_root = level[0];
    // The key hash follows on the first key lookup.
}

// Puts sibling in the slot right after node in node's parent. A node with no parent gets a new
// root above the pair, and the tree grows one level.
void TableRowIndex::addSibling(int node, int sibling, bool isLeaf) {
    int p = parentOf(node, isLeaf);
    if (p < 0) {
        int root = newInner();
        Inner& inner = m_inners[root];
        inner.ways = 2;
        inner.child[0] = node;
        inner.child[1] = sibling;
        setParent(node, isLeaf, root);
        setParent(sibling, isLeaf, root);
        refreshSlot(root, 0, isLeaf);
        refreshSlot(root, 1, isLeaf);
        m_root = root;
        ++m_height;
        return;
    }
    // A full parent first splits: its upper half of the slots moves to q, together with their
    // caches, and q goes in after p one level up (this may split upward again). Node's parent is
    // then looked up again, because node may now be under q.
    if (m_inners[p].ways == INNER_WAYS) {
        int q = newInner();
        Inner& full = m_inners[p];
        Inner& half = m_inners[q];
        unsigned int keep = full.ways / 2, moved = full.ways - keep;
        moveItems(half.firstEntry, full.firstEntry + keep, moved);
        moveItems(half.firstKey, full.firstKey + keep, moved);
        moveItems(half.child, full.child + keep, moved);
        moveItems(half.count, full.count + keep, moved);
        moveItems(half.sum, full.sum + keep, moved);
        half.ways = moved;
        full.ways = keep;
        for (unsigned int i = 0; i < moved; ++i)
            setParent(m_inners[q].child[i], isLeaf, q);
        addSibling(p, q, false);
        p = parentOf(node, isLeaf);
    }
    // Shifts the later slots right by one to make room. Both slots are refreshed, because the
    // caller has just moved rows or children from node into sibling.
    unsigned int slot = slotIn(p, node);
    Inner& inner = m_inners[p];
    unsigned int after = inner.ways - slot - 1;
    moveItems(inner.firstEntry + slot + 2, inner.firstEntry + slot + 1, after);
    moveItems(inner.firstKey + slot + 2, inner.firstKey + slot + 1, after);
    moveItems(inner.child + slot + 2, inner.child + slot + 1, after);
    moveItems(inner.count + slot + 2, inner.count + slot + 1, after);
    moveItems(inner.sum + slot + 2, inner.sum + slot + 1, after);
    inner.child[slot + 1] = sibling;
    ++inner.ways;
    setParent(sibling, isLeaf, p);
    refreshSlot(p, slot, isLeaf);
    refreshSlot(p, slot + 1, isLeaf);
}

// Moves the rows from keep onward into a new leaf to the right, links it into the leaf chain and
// the key index, and then into the tree. With keep equal to the leaf's count, no rows move and the
// new leaf starts empty.
int TableRowIndex::splitLeaf(int leaf, unsigned int keep) {
    int right = newLeaf();
    Leaf& from = m_leaves[leaf];
    Leaf& to = m_leaves[right];
    unsigned int moved = from.count - keep;
    moveItems(to.entries, from.entries + keep, moved);
    moveItems(to.keys, from.keys + keep, moved);
    to.count = moved;
    from.count = keep;
    to.prev = leaf;
    to.next = from.next;
    if (from.next >= 0)
        m_leaves[from.next].prev = right;
    from.next = right;
    for (unsigned int i = 0; i < moved; ++i)
        keyMoved(m_leaves[right].keys[i], leaf, right);
    addSibling(leaf, right, true);
    return right;
}

// A position past the end is clamped to an append. An empty table gets a single leaf as its root,
// at height 0.
void TableRowIndex::insert(unsigned int row, RowEntry const& entry, unsigned int key) {
    if (row > m_count)
        row = m_count;
    if (m_root < 0) {
        m_root = m_firstLeaf = newLeaf();
        m_height = 0;
    }
    unsigned int at = row;
    int leaf = leafOf(&at, true);
    // For an append, the full leaf is kept whole and the row starts the empty right leaf at index
    // 0. Otherwise the leaf splits in halves, and a position past the kept half moves into the
    // right leaf. A position equal to the kept count stays on the left, which now has room.
    if (m_leaves[leaf].count == LEAF_ROWS) {
        // Rows appended one by one (a load's batches) leave full leaves
        // behind them, as a reload's fill would; others split in halves.
        bool append = row == m_count;
        int right = splitLeaf(leaf, append ? LEAF_ROWS : LEAF_ROWS / 2);
        unsigned int kept = m_leaves[leaf].count;
        if (append || at > kept) {
            at -= kept;
            leaf = right;
        }
    }
    Leaf& rows = m_leaves[leaf];
    moveItems(rows.entries + at + 1, rows.entries + at, rows.count - at);
    moveItems(rows.keys + at + 1, rows.keys + at, rows.count - at);
    rows.entries[at] = entry;
    rows.keys[at] = key;
    ++rows.count;
    // Counts and sums above the leaf must be raised before firstChanged and indexKey; indexKey may
    // rebuild the whole key index from the leaves, which already hold the row.
    adjustUp(leaf, 1, band(entry));
    if (at == 0)
        firstChanged(leaf, true);
    // Unindexed, the keys wait until first asked.
    if (keysIndexed())
        indexKey(key, leaf);
}

// Appends in runs. Whenever the last leaf is full or the table is empty, one row goes through
// insert, which starts a new leaf; the rows after it fill that leaf in one copy and with one
// adjustUp.
void TableRowIndex::append(RowEntry const* entries, unsigned int const* keys, unsigned int n) {
    for (unsigned int i = 0; i < n;) {
        unsigned int at = m_count;
        // With the position equal to m_count, the insert-mode descent stops in the last leaf, with
        // at equal to that leaf's count.
        int leaf = m_root < 0 ? -1 : leafOf(&at, true);
        if (leaf < 0 || m_leaves[leaf].count == LEAF_ROWS) {
            // A new leaf, or the first row of one.
            insert(m_count, entries[i], keys[i]);
            ++i;
            continue;
        }
        // The last leaf fills from the rows at once, with one pass up.
        Leaf& rows = m_leaves[leaf];
        unsigned int take = LEAF_ROWS - rows.count;
        if (take > n - i)
            take = n - i;
        long long sum = 0;
        for (unsigned int k = 0; k < take; ++k) {
            rows.entries[rows.count + k] = entries[i + k];
            rows.keys[rows.count + k] = keys[i + k];
            sum += band(entries[i + k]);
        }
        bool wasEmpty = rows.count == 0;
        rows.count += take;
        adjustUp(leaf, (int)take, sum);
        if (wasEmpty)
            firstChanged(leaf, true);
        if (keysIndexed())
            for (unsigned int k = 0; k < take; ++k)
                indexKey(keys[i + k], leaf);
        i += take;
    }
}

// Zero clears everything; otherwise rows are removed from the end one at a time, each removal
// rebalancing the tree as it goes.
void TableRowIndex::truncate(unsigned int count) {
    if (count == 0) {
        clear();
        return;
    }
    while (m_count > count)
        remove(m_count - 1);
}

// A position past the end does nothing. The row's heading, key and band are read before the shift
// overwrites them.
void TableRowIndex::remove(unsigned int row) {
    if (row >= m_count)
        return;
    unsigned int at = row;
    int leaf = leafOf(&at);
    Leaf& rows = m_leaves[leaf];
    unsigned char heading = rows.entries[at].headingHeight;
    unsigned int key = rows.keys[at];
    long long gone = band(rows.entries[at]);
    moveItems(rows.entries + at, rows.entries + at + 1, rows.count - at - 1);
    moveItems(rows.keys + at, rows.keys + at + 1, rows.count - at - 1);
    --rows.count;
    // This comes after the shift, so leafHasKey sees only the rows that remain in the leaf.
    unindexKey(key, leaf);
    adjustUp(leaf, -1, -gone);
    if (at == 0 && rows.count > 0)
        firstChanged(leaf, true);
    // This may merge the leaf into a neighbour or free it, so the rows reference is not used after
    // it.
    rebalance(leaf, true);
    // The row that now sits at the removed row's index takes over its heading, so a category's
    // heading is not lost with its first row; the caller's heading pass may then correct it.
    if (heading != 0 && row < m_count)
        setHeading(row, heading);
}

// Closes the gap left by one slot; freeing the child and fixing the caches of the neighbouring
// slots is up to the caller.
void TableRowIndex::removeSlot(int inner, unsigned int slot) {
    Inner& node = m_inners[inner];
    unsigned int after = node.ways - slot - 1;
    moveItems(node.firstEntry + slot, node.firstEntry + slot + 1, after);
    moveItems(node.firstKey + slot, node.firstKey + slot + 1, after);
    moveItems(node.child + slot, node.child + slot + 1, after);
    moveItems(node.count + slot, node.count + slot + 1, after);
    moveItems(node.sum + slot, node.sum + slot + 1, after);
    --node.ways;
}

// Repairs underfull nodes from the given node up to the root. At the root, an empty root leaf
// leaves an empty tree, and an inner root with one child gives way to that child, so the tree
// loses a level.
void TableRowIndex::rebalance(int node, bool isLeaf) {
    // Whether the children of an inner node are leaves.
    bool childLeaf = false;
    for (;;) {
        int p = parentOf(node, isLeaf);
        if (p < 0) {
            if (isLeaf && m_leaves[node].count == 0) {
                m_freeLeaves.push_back(node);
                m_root = m_firstLeaf = -1;
                m_height = 0;
            } else if (!isLeaf && m_inners[node].ways == 1) {
                // A root with one child gives way to it.
                m_freeInners.push_back(node);
                m_root = m_inners[node].child[0];
                --m_height;
                setParent(m_root, m_height == 0, -1);
            }
            return;
        }
        unsigned int capacity = isLeaf ? LEAF_ROWS : INNER_WAYS;
        // Nodes holding at least a quarter of their capacity are left as they are.
        if (sizeOf(node, isLeaf) >= capacity / 4)
            return;
        unsigned int slot = slotIn(p, node);
        Inner const& parent = m_inners[p];
        if (parent.ways < 2)
            return;
        // Pairs the node with its right neighbour, or, when it is the last slot, with its left
        // neighbour.
        unsigned int rightSlot = slot + 1 < parent.ways ? slot + 1 : slot;
        int left = parent.child[rightSlot - 1], right = parent.child[rightSlot];
        unsigned int total = sizeOf(left, isLeaf) + sizeOf(right, isLeaf);
        // When both fit in one node, all of right goes into left, right is freed, and the parent,
        // which now has one child fewer, is checked in turn. childLeaf then records that the
        // parent's children are of the kind just merged.
        if (total <= capacity) {
            shiftBetween(left, right, isLeaf, childLeaf, (int)sizeOf(right, isLeaf));
            if (isLeaf)
                unlinkLeaf(right);
            else
                m_freeInners.push_back(right);
            removeSlot(p, rightSlot);
            refreshSlot(p, rightSlot - 1, isLeaf);
            firstChanged(left, isLeaf);
            node = p;
            childLeaf = isLeaf;
            isLeaf = false;
            continue;
        }
        // Too many for one node: the two share them evenly.
        shiftBetween(left, right, isLeaf, childLeaf, (int)(total / 2) - (int)sizeOf(left, isLeaf));
        refreshSlot(p, rightSlot - 1, isLeaf);
        refreshSlot(p, rightSlot, isLeaf);
        firstChanged(left, isLeaf);
        return;
    }
}

// Rows for a leaf, children for an inner node; this is the size that rebalance compares with a
// quarter of capacity.
unsigned int TableRowIndex::sizeOf(int node, bool isLeaf) const {
    return isLeaf ? m_leaves[node].count : m_inners[node].ways;
}

// Takes the leaf out of the leaf chain, moving m_firstLeaf when the leaf was first, and frees it;
// its parent slot is removed by the caller.
void TableRowIndex::unlinkLeaf(int leaf) {
    Leaf& gone = m_leaves[leaf];
    if (gone.prev >= 0)
        m_leaves[gone.prev].next = gone.next;
    else
        m_firstLeaf = gone.next;
    if (gone.next >= 0)
        m_leaves[gone.next].prev = gone.prev;
    m_freeLeaves.push_back(leaf);
}

// A positive toLeft moves that many items from the front of right to the end of left; a negative
// one moves items from the end of left to the front of right. Key-index entries and the parent
// links of moved children follow, but the caller refreshes the parent's slot caches.
void TableRowIndex::shiftBetween(int left, int right, bool isLeaf, bool childLeaf, int toLeft) {
    if (isLeaf) {
        Leaf& l = m_leaves[left];
        Leaf& r = m_leaves[right];
        if (toLeft > 0) {
            unsigned int n = (unsigned int)toLeft;
            moveItems(l.entries + l.count, r.entries, n);
            moveItems(l.keys + l.count, r.keys, n);
            moveItems(r.entries, r.entries + n, r.count - n);
            moveItems(r.keys, r.keys + n, r.count - n);
            l.count += n;
            r.count -= n;
            for (unsigned int i = l.count - n; i < l.count; ++i)
                keyMoved(l.keys[i], right, left);
        } else if (toLeft < 0) {
            unsigned int n = (unsigned int)-toLeft;
            moveItems(r.entries + n, r.entries, r.count);
            moveItems(r.keys + n, r.keys, r.count);
            moveItems(r.entries, l.entries + l.count - n, n);
            moveItems(r.keys, l.keys + l.count - n, n);
            l.count -= n;
            r.count += n;
            for (unsigned int i = 0; i < n; ++i)
                keyMoved(r.keys[i], left, right);
        }
        return;
    }
    Inner& l = m_inners[left];
    Inner& r = m_inners[right];
    if (toLeft > 0) {
        unsigned int n = (unsigned int)toLeft;
        moveItems(l.firstEntry + l.ways, r.firstEntry, n);
        moveItems(l.firstKey + l.ways, r.firstKey, n);
        moveItems(l.child + l.ways, r.child, n);
        moveItems(l.count + l.ways, r.count, n);
        moveItems(l.sum + l.ways, r.sum, n);
        unsigned int rest = r.ways - n;
        moveItems(r.firstEntry, r.firstEntry + n, rest);
        moveItems(r.firstKey, r.firstKey + n, rest);
        moveItems(r.child, r.child + n, rest);
        moveItems(r.count, r.count + n, rest);
        moveItems(r.sum, r.sum + n, rest);
        r.ways = rest;
        l.ways += n;
        for (unsigned int i = l.ways - n; i < l.ways; ++i)
            setParent(l.child[i], childLeaf, left);
    } else if (toLeft < 0) {
        unsigned int n = (unsigned int)-toLeft;
        unsigned int from = l.ways - n;
        moveItems(r.firstEntry + n, r.firstEntry, r.ways);
        moveItems(r.firstKey + n, r.firstKey, r.ways);
        moveItems(r.child + n, r.child, r.ways);
        moveItems(r.count + n, r.count, r.ways);
        moveItems(r.sum + n, r.sum, r.ways);
        moveItems(r.firstEntry, l.firstEntry + from, n);
        moveItems(r.firstKey, l.firstKey + from, n);
        moveItems(r.child, l.child + from, n);
        moveItems(r.count, l.count + from, n);
        moveItems(r.sum, l.sum + from, n);
        l.ways -= n;
        r.ways += n;
        for (unsigned int i = 0; i < n; ++i)
            setParent(r.child[i], childLeaf, right);
    }
}

// The change in the row's band goes up the tree; edited descends again, so each change costs two
// descents.
void TableRowIndex::setHeight(unsigned int row, unsigned int height) {
    RowEntry* entry = entryAt(row);
    if (!entry)
        return;
    long long delta = (long long)height - entry->height;
    entry->height = height;
    edited(row, delta);
}

void TableRowIndex::setHeading(unsigned int row, unsigned char headingHeight) {
    RowEntry* entry = entryAt(row);
    if (!entry)
        return;
    long long delta = (long long)headingHeight - entry->headingHeight;
    entry->headingHeight = headingHeight;
    edited(row, delta);
}

// Bands do not change, but the first-row copies above may.
void TableRowIndex::setObject(unsigned int row, IObject* object) {
    RowEntry* entry = entryAt(row);
    if (!entry)
        return;
    entry->object = object;
    edited(row, 0);
}

// A row hung in a node drops its order-key flag, as stampOrderKey also does, so the node is not
// compared as an order key.
void TableRowIndex::setNode(unsigned int row, void* node) {
    RowEntry* entry = entryAt(row);
    if (!entry)
        return;
    entry->flag &= (unsigned char)~ROW_HAS_ORDER_KEY;
    entry->node = node;
    edited(row, 0);
}

// The pointer is valid only until the next insert, remove or rebalance moves rows between leaves.
RowEntry* TableRowIndex::entryAt(unsigned int row) {
    if (row >= m_count)
        return nullptr;
    int leaf = leafOf(&row);
    return &m_leaves[leaf].entries[row];
}

// leafOf turns row into the index inside its leaf, so the first-row copies are refreshed whenever
// the edited row is first in its leaf, not only for the table's first row.
void TableRowIndex::edited(unsigned int row, long long delta) {
    int leaf = leafOf(&row);
    if (delta != 0)
        adjustUp(leaf, 0, delta);
    if (row == 0)
        firstChanged(leaf, true);
}

// The key index is built lazily, on the first lookup after a fill, so bulk fills never pay for it.
void TableRowIndex::ensureKeyIndex() const {
    if (!keysIndexed() && m_count > 0)
        rebuildKeyIndex(m_count);
}

// Chooses a direct array over the key range when the keys are dense, and a hash otherwise. For
// example, 1000 rows with keys 5000 to 5999 span 1000, which is at most 2 × 1000, so the array is
// used, with room 141, base 4859 and 1282 slots; the same rows with keys spread over millions go
// to the hash.
void TableRowIndex::rebuildKeyIndex(unsigned int capacity) const {
    unsigned int low = 0xFFFFFFFFu, high = 0;
    forEachKey([&low, &high](unsigned int key, int) {
        low = key < low ? key : low;
        high = key > high ? key : high;
    });
    unsigned long long span = low <= high ? (unsigned long long)(high - low) + 1 : 0;
    if (span == 0 || span > 2ull * m_count || span > MOST_KEY_SPAN) {
        vector<int>().swap(m_leafByKey);
        hashRebuild(capacity);
        return;
    }
    vector<HashSlot>().swap(m_hash);
    // Room on both sides, so that keys added beyond the ends widen the
    // array only now and then (new objects mostly take the next ids).
    unsigned int room = (unsigned int)(span / 8) + 16;
    // The base stops at 0, so a low key smaller than the room cannot wrap below zero.
    m_keyBase = low > room ? low - room : 0;
    m_leafByKey.clear();
    m_leafByKey.resize((unsigned int)(span + 2ull * room), 0);
    // In row order, so that the first row of a key wins.
    forEachKey([this](unsigned int key, int leaf) {
        int& slot = m_leafByKey[key - m_keyBase];
        if (slot == 0)
            slot = leaf + 1;
    });
}

// For the array, a key below the base wraps in the unsigned subtraction to a large value, so one
// comparison catches keys off either end. The rebuild reads the leaves, which already hold the new
// key, so it covers that key.
void TableRowIndex::indexKey(unsigned int key, int leaf) {
    if (!m_leafByKey.empty()) {
        if (key - m_keyBase >= m_leafByKey.size()) {
            // Past the array's keys: a wider array, or the hash.
            rebuildKeyIndex(m_count * 2);
            return;
        }
        int& slot = m_leafByKey[key - m_keyBase];
        if (slot == 0)
            slot = leaf + 1;
        return;
    }
    // Keeps the hash at most half full. For example, a table of 16 slots with 8 rows rebuilds when
    // the 9th row comes (18 > 16), growing to at least 32 slots.
    if ((m_count + 1) * 2 > m_hash.size())
        rebuildKeyIndex(m_count * 2);
    else
        hashInsert(key, leaf);
}

// Returns a pointer into the index itself, so keyMoved and unindexKey can rewrite the entry in
// place; the result is null for a key without an entry.
int* TableRowIndex::keyLeaf(unsigned int key) const {
    if (m_leafByKey.empty()) {
        HashSlot* slot = hashSlot(key);
        return slot ? &slot->leaf : nullptr;
    }
    if (key - m_keyBase >= m_leafByKey.size())
        return nullptr;
    int* slot = &m_leafByKey[key - m_keyBase];
    return *slot != 0 ? slot : nullptr;
}

// The size is the smallest power of two from 16 up that is at least twice capacity; the masking in
// the probes needs a power of two.
void TableRowIndex::hashRebuild(unsigned int capacity) const {
    unsigned int size = 16;
    while (size < capacity * 2)
        size *= 2;
    HashSlot blank = {0, 0};
    m_hash.clear();
    m_hash.resize(size, blank);
    // In row order, so that the first row of a key wins.
    for (int n = m_root < 0 ? -1 : m_firstLeaf; n >= 0; n = m_leaves[n].next) {
        Leaf const& leaf = m_leaves[n];
        for (unsigned int i = 0; i < leaf.count; ++i)
            hashInsert(leaf.keys[i], n);
    }
}

// Linear probing, with leaf == 0 marking an empty slot. The loop ends only because the load limit
// leaves an empty slot.
void TableRowIndex::hashInsert(unsigned int key, int leaf) const {
    unsigned int mask = m_hash.size() - 1;
    for (unsigned int i = hashOf(key) & mask;; i = (i + 1) & mask) {
        HashSlot& slot = m_hash[i];
        if (slot.leaf == 0) {
            slot.key = key;
            slot.leaf = leaf + 1;
            return;
        }
        if (slot.key == key)
            return; // an earlier row keeps the key
    }
}

// Probes from the key's home slot; the first empty slot reached means the key is absent.
TableRowIndex::HashSlot* TableRowIndex::hashSlot(unsigned int key) const {
    if (m_hash.empty())
        return nullptr;
    unsigned int mask = m_hash.size() - 1;
    for (unsigned int i = hashOf(key) & mask;; i = (i + 1) & mask) {
        HashSlot& slot = m_hash[i];
        if (slot.leaf == 0)
            return nullptr;
        if (slot.key == key)
            return &slot;
    }
}

bool TableRowIndex::leafHasKey(int leaf, unsigned int key) const {
    Leaf const& rows = m_leaves[leaf];
    for (unsigned int i = 0; i < rows.count; ++i) {
        if (rows.keys[i] == key)
            return true;
    }
    return false;
}

// Called after rows moved between leaves, so that the index follows the key to the leaf it went
// to.
void TableRowIndex::keyMoved(unsigned int key, int from, int to) {
    int* slot = keyLeaf(key);
    // A row of the same key left behind keeps the key where it is.
    if (slot && *slot == from + 1 && !leafHasKey(from, key))
        *slot = to + 1;
}

// The entry is cleared only when it points at this leaf and the leaf holds no other row of the
// key.
void TableRowIndex::unindexKey(unsigned int key, int leaf) {
    int* slot = keyLeaf(key);
    if (!slot || *slot != leaf + 1 || leafHasKey(leaf, key))
        return; // another row holds the key
    if (m_leafByKey.empty())
        hashErase(hashSlot(key));
    else
        *slot = 0;
}

void TableRowIndex::hashErase(HashSlot* found) {
    unsigned int mask = m_hash.size() - 1;
    unsigned int i = (unsigned int)(found - &m_hash[0]);
    // Backward-shift deletion keeps every probe chain unbroken.
    m_hash[i].leaf = 0;
    for (unsigned int j = (i + 1) & mask; m_hash[j].leaf != 0; j = (j + 1) & mask) {
        unsigned int home = hashOf(m_hash[j].key) & mask;
        // Whether entry j's home lies cyclically in (i, j]: if so, a probe from its home reaches j
        // without crossing the hole at i, and the entry stays. Otherwise it moves into the hole.
        // For example, with mask 15, i = 14 and j = 1, an entry whose home is 14 moves, while one
        // whose home is 15 stays.
        bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (!between) {
            m_hash[i] = m_hash[j];
            m_hash[j].leaf = 0;
            i = j;
        }
    }
}
