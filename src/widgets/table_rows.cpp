// The visible-row index as a treap ordered by position (the implicit key is
// the count of rows before a node). Each node keeps its subtree's row count
// and band sum; parent links let a node find its own position and top by
// walking up, which is what the key hash needs.
#include "widgets/table_rows.h"

namespace {

unsigned int hashOf(unsigned int key) {
    key ^= key >> 16;
    key *= 0x45d9f3bu;
    key ^= key >> 16;
    return key;
}

} // namespace

TableRowIndex::TableRowIndex() : m_root(-1), m_count(0), m_seed(0x9E3779B9u), m_filled(0) {}

unsigned int TableRowIndex::nextPriority() {
    m_seed ^= m_seed << 13;
    m_seed ^= m_seed >> 17;
    m_seed ^= m_seed << 5;
    return m_seed;
}

void TableRowIndex::refresh(int n) {
    Node& node = m_nodes[n];
    node.count = 1;
    node.sum = band(n);
    if (node.left >= 0) {
        node.count += m_nodes[node.left].count;
        node.sum += m_nodes[node.left].sum;
    }
    if (node.right >= 0) {
        node.count += m_nodes[node.right].count;
        node.sum += m_nodes[node.right].sum;
    }
}

void TableRowIndex::refreshUp(int n) {
    for (; n >= 0; n = m_nodes[n].parent)
        refresh(n);
}

int TableRowIndex::nodeAt(unsigned int row) const {
    int n = m_root;
    while (n >= 0) {
        Node const& node = m_nodes[n];
        unsigned int leftCount = node.left >= 0 ? m_nodes[node.left].count : 0;
        if (row < leftCount) {
            n = node.left;
        } else if (row == leftCount) {
            return n;
        } else {
            row -= leftCount + 1;
            n = node.right;
        }
    }
    return -1;
}

unsigned int TableRowIndex::rowOfNode(int n) const {
    int left = m_nodes[n].left;
    unsigned int row = left >= 0 ? m_nodes[left].count : 0;
    for (int p = m_nodes[n].parent; p >= 0; n = p, p = m_nodes[p].parent) {
        if (m_nodes[p].right == n) {
            int pl = m_nodes[p].left;
            row += 1 + (pl >= 0 ? m_nodes[pl].count : 0);
        }
    }
    return row;
}

int TableRowIndex::successor(int n) const {
    if (m_nodes[n].right >= 0) {
        n = m_nodes[n].right;
        while (m_nodes[n].left >= 0)
            n = m_nodes[n].left;
        return n;
    }
    int p = m_nodes[n].parent;
    while (p >= 0 && m_nodes[p].right == n) {
        n = p;
        p = m_nodes[p].parent;
    }
    return p;
}

int TableRowIndex::rowOfKey(unsigned int key) const {
    hashEnsure();
    int n = hashFind(key);
    return n < 0 ? -1 : (int)rowOfNode(n);
}

int TableRowIndex::topOf(unsigned int row) const {
    long long y = 0;
    int n = m_root;
    while (n >= 0) {
        Node const& node = m_nodes[n];
        unsigned int leftCount = node.left >= 0 ? m_nodes[node.left].count : 0;
        long long leftSum = node.left >= 0 ? m_nodes[node.left].sum : 0;
        if (row <= leftCount) {
            if (row == leftCount)
                return clampToInt(y + leftSum);
            n = node.left;
        } else {
            row -= leftCount + 1;
            y += leftSum + band(n);
            n = node.right;
        }
    }
    return clampToInt(y);
}

int TableRowIndex::rowAt(int at, bool* inHeading) const {
    if (inHeading)
        *inHeading = false;
    long long y = at;
    if (y < 0 || m_root < 0 || y >= m_nodes[m_root].sum)
        return -1;
    unsigned int row = 0;
    int n = m_root;
    while (n >= 0) {
        Node const& node = m_nodes[n];
        unsigned int leftCount = node.left >= 0 ? m_nodes[node.left].count : 0;
        long long leftSum = node.left >= 0 ? m_nodes[node.left].sum : 0;
        if (y < leftSum) {
            n = node.left;
            continue;
        }
        y -= leftSum;
        if (y < band(n)) {
            if (inHeading)
                *inHeading = y < node.entry.headingHeight;
            return (int)(row + leftCount);
        }
        y -= band(n);
        row += leftCount + 1;
        n = node.right;
    }
    return -1;
}

int TableRowIndex::newNode(RowEntry const& entry, unsigned int key) {
    Node node;
    node.entry = entry;
    node.key = key;
    node.left = node.right = node.parent = -1;
    node.priority = nextPriority();
    node.count = 1;
    node.sum = 0;
    int n;
    if (!m_free.empty()) {
        n = m_free.back();
        m_free.pop_back();
        m_nodes[n] = node;
    } else {
        n = (int)m_nodes.size();
        m_nodes.push_back(node);
    }
    refresh(n);
    return n;
}

void TableRowIndex::freeNode(int n) {
    m_free.push_back(n);
}

void TableRowIndex::clear() {
    m_nodes.clear();
    m_free.clear();
    m_hash.clear();
    m_root = -1;
    m_count = 0;
}

void TableRowIndex::assign(vector<RowEntry> const& entries, vector<unsigned int> const& keys) {
    startFill();
    for (unsigned int i = 0; i < entries.size(); ++i)
        fillRow(entries[i], keys[i]);
    endFill();
}

void TableRowIndex::startFill() {
    clear();
    m_filled = 0;
}

void TableRowIndex::fillRow(RowEntry const& entry, unsigned int key) {
    // Grown by doubling and filled in place: the vector's push_back asks the
    // heap for its capacity, a call per row. Growing within the block the
    // rows before left costs no allocation.
    if (m_filled == m_nodes.size()) {
        Node blank = {};
        m_nodes.resize(m_filled < 16 ? 16 : m_filled * 2, blank);
    }
    Node& node = m_nodes[m_filled++];
    node.entry = entry;
    node.key = key;
    node.left = node.right = node.parent = -1;
    node.priority = nextPriority();
}

void TableRowIndex::endFill() {
    unsigned int n = m_filled;
    Node blank = {};
    m_nodes.resize(n, blank);
    if (n == 0)
        return;
    // A Cartesian tree over the priorities, in one pass with a stack of the
    // right spine. A node leaves the spine with its subtree complete, so
    // its count and sum are taken then.
    vector<int> spine;
    spine.resize(n, -1);
    unsigned int depth = 0;
    for (unsigned int i = 0; i < n; ++i) {
        Node& node = m_nodes[i];
        int last = -1;
        while (depth > 0 && m_nodes[spine[depth - 1]].priority < node.priority) {
            last = spine[--depth];
            refresh(last);
        }
        node.left = last;
        if (last >= 0)
            m_nodes[last].parent = (int)i;
        if (depth > 0) {
            m_nodes[spine[depth - 1]].right = (int)i;
            node.parent = spine[depth - 1];
        }
        spine[depth++] = (int)i;
    }
    while (depth > 0)
        refresh(spine[--depth]);
    m_root = spine[0];
    m_count = n;
    // The key hash follows on the first key lookup.
}

void TableRowIndex::split(int t, unsigned int leftCount, int* l, int* r) {
    // Iterative split keeping parent links: the first leftCount rows go left.
    int lRoot = -1, rRoot = -1;
    int lTail = -1, rTail = -1; // attach points: lTail's right, rTail's left
    while (t >= 0) {
        Node& node = m_nodes[t];
        unsigned int lc = node.left >= 0 ? m_nodes[node.left].count : 0;
        int next;
        if (leftCount > lc) {
            // t and its left subtree go left.
            if (lTail < 0)
                lRoot = t;
            else
                m_nodes[lTail].right = t;
            node.parent = lTail;
            lTail = t;
            leftCount -= lc + 1;
            next = node.right;
            node.right = -1;
        } else {
            if (rTail < 0)
                rRoot = t;
            else
                m_nodes[rTail].left = t;
            node.parent = rTail;
            rTail = t;
            next = node.left;
            node.left = -1;
        }
        t = next;
    }
    if (lTail >= 0)
        refreshUp(lTail);
    if (rTail >= 0)
        refreshUp(rTail);
    if (lRoot >= 0)
        m_nodes[lRoot].parent = -1;
    if (rRoot >= 0)
        m_nodes[rRoot].parent = -1;
    *l = lRoot;
    *r = rRoot;
}

int TableRowIndex::merge(int l, int r) {
    if (l < 0)
        return r;
    if (r < 0)
        return l;
    // Walk down the right spine of l and the left spine of r, linking by
    // priority; then refresh the touched path bottom-up.
    int root = -1, tail = -1;
    bool tailTookLeft = false; // tail came from l: attach at its right
    while (l >= 0 && r >= 0) {
        int pick;
        bool fromLeft = m_nodes[l].priority > m_nodes[r].priority;
        pick = fromLeft ? l : r;
        if (tail < 0)
            root = pick;
        else if (tailTookLeft)
            m_nodes[tail].right = pick;
        else
            m_nodes[tail].left = pick;
        m_nodes[pick].parent = tail;
        tail = pick;
        tailTookLeft = fromLeft;
        if (fromLeft)
            l = m_nodes[l].right;
        else
            r = m_nodes[r].left;
    }
    int rest = l >= 0 ? l : r;
    if (tailTookLeft)
        m_nodes[tail].right = rest;
    else
        m_nodes[tail].left = rest;
    if (rest >= 0)
        m_nodes[rest].parent = tail;
    refreshUp(tail);
    m_nodes[root].parent = -1;
    return root;
}

void TableRowIndex::insert(unsigned int row, RowEntry const& entry, unsigned int key) {
    if (row > m_count)
        row = m_count;
    int n = newNode(entry, key);
    int l, r;
    split(m_root, row, &l, &r);
    m_root = merge(merge(l, n), r);
    ++m_count;
    if (m_hash.empty())
        return; // built when first asked
    if ((m_count + 1) * 2 > m_hash.size())
        hashRebuild(m_count * 2);
    else
        hashInsert(n);
}

void TableRowIndex::remove(unsigned int row) {
    if (row >= m_count)
        return;
    unsigned char heading = at(row).headingHeight;
    int l, mid, r;
    split(m_root, row, &l, &r);
    split(r, 1, &mid, &r);
    hashErase(mid);
    freeNode(mid);
    m_root = merge(l, r);
    --m_count;
    if (heading != 0 && row < m_count)
        setHeading(row, heading);
}

void TableRowIndex::setHeight(unsigned int row, unsigned int height) {
    int n = nodeAt(row);
    if (n < 0)
        return;
    m_nodes[n].entry.height = height;
    refreshUp(n);
}

void TableRowIndex::setHeading(unsigned int row, unsigned char headingHeight) {
    int n = nodeAt(row);
    if (n < 0)
        return;
    m_nodes[n].entry.headingHeight = headingHeight;
    refreshUp(n);
}

void TableRowIndex::setObject(unsigned int row, IObject* object) {
    int n = nodeAt(row);
    if (n >= 0)
        m_nodes[n].entry.object = object;
}

void TableRowIndex::setNode(unsigned int row, void* node) {
    int n = nodeAt(row);
    if (n >= 0)
        m_nodes[n].entry.node = node;
}

void TableRowIndex::hashEnsure() const {
    if (m_hash.empty() && m_count > 0)
        hashRebuild(m_count);
}

void TableRowIndex::hashRebuild(unsigned int capacity) const {
    unsigned int size = 16;
    while (size < capacity * 2)
        size *= 2;
    m_hash.clear();
    m_hash.insert(m_hash.end(), size, 0);
    // In row order, so that the first row of a key wins.
    if (m_root < 0)
        return;
    int n = m_root;
    while (m_nodes[n].left >= 0)
        n = m_nodes[n].left;
    for (; n >= 0; n = successor(n))
        hashInsert(n);
}

void TableRowIndex::hashInsert(int n) const {
    unsigned int mask = m_hash.size() - 1;
    for (unsigned int i = hashOf(m_nodes[n].key) & mask;; i = (i + 1) & mask) {
        int slot = m_hash[i];
        if (slot == 0) {
            m_hash[i] = n + 1;
            return;
        }
        if (m_nodes[slot - 1].key == m_nodes[n].key)
            return; // an earlier row keeps the key
    }
}

int TableRowIndex::hashFind(unsigned int key) const {
    if (m_hash.empty())
        return -1;
    unsigned int mask = m_hash.size() - 1;
    for (unsigned int i = hashOf(key) & mask;; i = (i + 1) & mask) {
        int slot = m_hash[i];
        if (slot == 0)
            return -1;
        if (m_nodes[slot - 1].key == key)
            return slot - 1;
    }
}

void TableRowIndex::hashErase(int n) {
    if (m_hash.empty())
        return;
    unsigned int mask = m_hash.size() - 1;
    unsigned int i = hashOf(m_nodes[n].key) & mask;
    while (m_hash[i] != 0 && m_hash[i] != n + 1) {
        if (m_nodes[m_hash[i] - 1].key == m_nodes[n].key)
            return; // another row holds the key
        i = (i + 1) & mask;
    }
    if (m_hash[i] == 0)
        return;
    // Backward-shift deletion keeps every probe chain unbroken.
    m_hash[i] = 0;
    for (unsigned int j = (i + 1) & mask; m_hash[j] != 0; j = (j + 1) & mask) {
        int moved = m_hash[j];
        unsigned int home = hashOf(m_nodes[moved - 1].key) & mask;
        bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (!between) {
            m_hash[i] = moved;
            m_hash[j] = 0;
            i = j;
        }
    }
}
