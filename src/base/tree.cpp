// The red-black tree core: linking with the insert fix-up, erasing with the
// double-black fix-up, hinted inserts, searches, copying and swapping.
#include "base/tree.h"

namespace {

typedef tree_base::node node;

// The colour is bit 0 of parentWord (set means red), and the two low bits are masked off the
// pointer, so nodes must be aligned to at least 4 bytes.
uintptr_t const kRed = 1;
uintptr_t const kFlagBits = 3;

node* parentOf(node const* n) {
    return reinterpret_cast<node*>(n->parentWord & ~kFlagBits);
}

// Rewrites the parent pointer, keeping the flag bits.
void setParent(node* n, node* parent) {
    n->parentWord = reinterpret_cast<uintptr_t>(parent) | (n->parentWord & kFlagBits);
}

// A null child counts as black, as red-black leaves do; the fix-ups test absent nephews this way.
bool isRed(node const* n) {
    return n && (n->parentWord & kRed) != 0;
}

bool isBlack(node const* n) {
    return !isRed(n);
}

void setRed(node* n) {
    n->parentWord |= kRed;
}

void setBlack(node* n) {
    n->parentWord &= ~kRed;
}

void swapColours(node* a, node* b) {
    uintptr_t colourA = a->parentWord & kRed;
    a->parentWord = (a->parentWord & ~kRed) | (b->parentWord & kRed);
    b->parentWord = (b->parentWord & ~kRed) | colourA;
}

node* minimum(node* n) {
    while (n->left)
        n = n->left;
    return n;
}

node* maximum(node* n) {
    while (n->right)
        n = n->right;
    return n;
}

// The header is the one red node whose parent's parent is itself, or whose
// parent is null (an empty tree).
bool isHeader(node const* n) {
    if (!isRed(n))
        return false;
    node* parent = parentOf(n);
    return !parent || parentOf(parent) == n;
}

// Past the largest node the climb reaches the header and returns it, so ++ from the last element
// gives end().
node* successor(node* x) {
    if (x->right)
        return minimum(x->right);
    node* y = parentOf(x);
    while (x == y->right) {
        x = y;
        y = parentOf(y);
    }
    // When x was the rightmost node and the root, y is the header and x its parent.
    if (x->right != y)
        x = y;
    return x;
}

node* predecessor(node* x) {
    // The header's right is the rightmost node, so -- from end() gives the last element.
    if (isHeader(x))
        return x->right;
    if (x->left)
        return maximum(x->left);
    node* y = parentOf(x);
    while (x == y->left) {
        x = y;
        y = parentOf(y);
    }
    return y;
}

} // namespace

// --- iterator ---

tree_base::iterator& tree_base::iterator::operator++() {
    m_node = successor(m_node);
    return *this;
}

tree_base::iterator& tree_base::iterator::operator--() {
    m_node = predecessor(m_node);
    return *this;
}

// --- construction and structure ---

tree_base::tree_base(LessFunction less, unsigned int keyOffset, KeyFinder findKey)
    : m_count(0), m_less(less), m_keyOffset(keyOffset), m_findKey(findKey) {
    // Red marks the header apart from the always-black root. Its parent is the root, and left and
    // right are the leftmost and rightmost nodes, pointing at the header itself when empty so that
    // begin() equals end().
    m_header.parentWord = kRed;
    m_header.left = &m_header;
    m_header.right = &m_header;
}

tree_base::node* tree_base::root() const {
    return parentOf(&m_header);
}

void tree_base::setRoot(node* n) {
    setParent(&m_header, n);
}

bool tree_base::less(void const* a, void const* b) const {
    return m_less(a, b);
}

// Valid only below the root: the root's parent is the header, whose left is the leftmost node, not
// a child link.
tree_base::Side tree_base::sideOf(node const* n) {
    return n == parentOf(n)->left ? LEFT : RIGHT;
}

void tree_base::replaceChild(node* old, node* replacement) {
    if (old == root())
        setRoot(replacement);
    else
        child(parentOf(old), sideOf(old)) = replacement;
}

// x goes down on side down and its child y from the other side takes its place, y's inner subtree
// moving across to x; in-order sequence and colours are unchanged.
void tree_base::rotate(node* x, Side down) {
    Side up = opposite(down);
    node* y = child(x, up);
    child(x, up) = child(y, down);
    if (child(y, down))
        setParent(child(y, down), x);
    setParent(y, parentOf(x));
    replaceChild(x, y);
    child(y, down) = x;
    setParent(x, y);
}

void tree_base::rotateLeft(node* x) {
    rotate(x, LEFT);
}

void tree_base::rotateRight(node* x) {
    rotate(x, RIGHT);
}

// --- inserting ---

tree_base::node* tree_base::insertRebalance(bool insertLeft, node* y, node* z) {
    if (!y || !z)
        assertFailed("y && z", "tree", 156);
    // The bare pointer clears the colour bits; z is made red once linked.
    z->parentWord = reinterpret_cast<uintptr_t>(y);
    z->left = nullptr;
    z->right = nullptr;
    if (y == &m_header) {
        setRoot(z);
        m_header.left = z;
        m_header.right = z;
    } else if (insertLeft || less(keyOf(z), keyOf(y))) {
        y->left = z;
        if (y == m_header.left)
            m_header.left = z;
    } else {
        y->right = z;
        if (y == m_header.right)
            m_header.right = z;
    }
    setRed(z);
    insertFixup(z);
    ++m_count;
    return z;
}

void tree_base::insertFixup(node* z) {
    // A red parent is never the root, so grand is a real node. A red uncle means recolouring and
    // moving up two levels; a black uncle needs one or two rotations, the first turning an inner
    // grandchild into an outer one.
    while (z != root() && isRed(parentOf(z))) {
        node* parent = parentOf(z);
        node* grand = parentOf(parent);
        Side side = sideOf(parent);
        node* uncle = child(grand, opposite(side));
        if (isRed(uncle)) {
            setBlack(parent);
            setBlack(uncle);
            setRed(grand);
            z = grand;
        } else {
            if (z == child(parent, opposite(side))) {
                z = parent;
                rotate(z, side);
            }
            setBlack(parentOf(z));
            setRed(grand);
            rotate(grand, opposite(side));
        }
    }
    setBlack(root());
}

// An equal key descends right, so a duplicate goes after those already present.
tree_base::node* tree_base::insertEqual(void const* value, Maker make) {
    void const* key = keyOfValue(value);
    node* y = &m_header;
    node* x = root();
    while (x) {
        y = x;
        x = less(key, keyOf(x)) ? x->left : x->right;
    }
    bool left = y == &m_header || less(key, keyOf(y));
    return insertRebalance(left, y, make(value));
}

// Only the in-order predecessor of the leaf slot can hold an equal key: y when the descent last
// went right, else predecessor(y). If that key is less the key is new; otherwise that node is
// returned with false.
tree_base::insertResult tree_base::insertUnique(void const* value, Maker make) {
    void const* key = keyOfValue(value);
    node* y = &m_header;
    node* x = root();
    bool wentLeft = true;
    while (x) {
        y = x;
        wentLeft = less(key, keyOf(x));
        x = wentLeft ? x->left : x->right;
    }
    node* before = y;
    if (wentLeft) {
        // Nothing precedes the leftmost slot; an empty tree comes here too, its header's left
        // being itself.
        if (y == m_header.left)
            return {insertRebalance(true, y, make(value)), true};
        before = predecessor(y);
    }
    if (less(keyOf(before), key))
        return {insertRebalance(wentLeft, y, make(value)), true};
    return {before, false};
}

// The hint is the node to insert just before; it is used only when the key fits between its
// neighbours, otherwise the full descent runs.
tree_base::node* tree_base::insertEqual(iterator hint, void const* value, Maker make) {
    void const* key = keyOfValue(value);
    node* at = hint.get();
    if (at == m_header.left && m_count > 0) {
        if (!less(keyOf(at), key))
            return insertRebalance(true, at, make(value));
    } else if (at == &m_header) {
        if (m_count > 0 && !less(key, keyOf(m_header.right)))
            return insertRebalance(false, m_header.right, make(value));
    } else {
        node* before = predecessor(at);
        if (!less(key, keyOf(before)) && !less(keyOf(at), key)) {
            // If before has a right subtree, at is its minimum and so has no left child: one slot
            // is always free.
            if (!before->right)
                return insertRebalance(false, before, make(value));
            return insertRebalance(true, at, make(value));
        }
    }
    return insertEqual(value, make);
}

// Strict comparisons send a key equal to a neighbour to the full insertUnique, which returns the
// existing node.
tree_base::insertResult tree_base::insertUnique(iterator hint, void const* value, Maker make) {
    void const* key = keyOfValue(value);
    node* at = hint.get();
    if (at == m_header.left && m_count > 0) {
        if (less(key, keyOf(at)))
            return {insertRebalance(true, at, make(value)), true};
    } else if (at == &m_header) {
        if (m_count > 0 && less(keyOf(m_header.right), key))
            return {insertRebalance(false, m_header.right, make(value)), true};
    } else {
        node* before = predecessor(at);
        if (less(keyOf(before), key) && less(key, keyOf(at))) {
            if (!before->right)
                return {insertRebalance(false, before, make(value)), true};
            return {insertRebalance(true, at, make(value)), true};
        }
    }
    return insertUnique(value, make);
}

// --- erasing ---

// Unlinks z, restoring the red-black properties; returns z.
tree_base::node* tree_base::unlinkForErase(node* z) {
    // y is the node whose position is unlinked: z with at most one child, else its successor,
    // which has no left child. x, possibly null, moves into that position, so its parent is kept
    // in xParent.
    node* y = z;
    node* x = nullptr;
    node* xParent = nullptr;
    if (!y->left) {
        x = y->right;
    } else if (!y->right) {
        x = y->left;
    } else {
        y = minimum(y->right);
        x = y->right;
    }
    if (y != z) {
        // z has two children: its successor y takes z's place in the structure.
        setParent(z->left, y);
        y->left = z->left;
        // A deeper y leaves its right child x in its place and adopts z's right subtree; when y is
        // z's right child, x stays under y.
        if (y != z->right) {
            xParent = parentOf(y);
            if (x)
                setParent(x, xParent);
            xParent->left = x;
            y->right = z->right;
            setParent(z->right, y);
        } else {
            xParent = y;
        }
        replaceChild(z, y);
        setParent(y, parentOf(z));
        // y takes z's colour, so the black counts above hold; z now carries the colour that left
        // the structure, tested below. A two-child z was neither leftmost nor rightmost.
        swapColours(y, z);
        y = z;
    } else {
        xParent = parentOf(y);
        if (x)
            setParent(x, xParent);
        replaceChild(z, x);
        // Erasing the only node leaves the header as leftmost and rightmost, the empty state.
        if (m_header.left == z)
            m_header.left = z->right ? minimum(x) : parentOf(z);
        if (m_header.right == z)
            m_header.right = z->left ? maximum(x) : parentOf(z);
    }
    // Removing a red node changes no black height.
    if (isRed(y))
        return z;
    // A black node left: push the missing black up until it can be absorbed.
    while (x != root() && isBlack(x)) {
        // x may be null, so its side is read from its parent.
        Side side = x == xParent->left ? LEFT : RIGHT;
        Side far = opposite(side);
        node* w = child(xParent, far);
        // A red sibling is rotated over to give x a black one.
        if (isRed(w)) {
            setBlack(w);
            setRed(xParent);
            rotate(xParent, side);
            w = child(xParent, far);
        }
        // With both nephews black, w turns red and the missing black moves up to xParent.
        if (isBlack(w->left) && isBlack(w->right)) {
            setRed(w);
            x = xParent;
            xParent = parentOf(xParent);
        } else {
            // A black far nephew is made red by rotating w; then w takes xParent's colour, xParent
            // and the far nephew turn black, and one rotation ends the loop.
            if (isBlack(child(w, far))) {
                setBlack(child(w, side));
                setRed(w);
                rotate(w, far);
                w = child(xParent, far);
            }
            swapColours(w, xParent);
            setBlack(xParent);
            if (child(w, far))
                setBlack(child(w, far));
            rotate(xParent, side);
            break;
        }
    }
    // A red x, or the root, absorbs the extra black.
    if (x)
        setBlack(x);
    return z;
}

void tree_base::erase(node* n, Destroyer destroy) {
    destroy(unlinkForErase(n));
    --m_count;
}

unsigned int tree_base::erase(void const* key, Destroyer destroy) {
    node* found = find(key);
    if (found == &m_header)
        return 0;
    erase(found, destroy);
    return 1;
}

void tree_base::erase(iterator first, iterator last, Destroyer destroy) {
    // The whole range goes by clear, without rebalancing.
    if (first == begin() && last == end()) {
        clear(destroy);
        return;
    }
    while (first != last) {
        node* n = first.get();
        // first is advanced before its node is erased and unlinked.
        ++first;
        erase(n, destroy);
    }
}

void tree_base::destroySubtree(node* n, Destroyer destroy) {
    // Recurses right and loops left, reading left before destroy gets n.
    while (n) {
        destroySubtree(n->right, destroy);
        node* left = n->left;
        destroy(n);
        n = left;
    }
}

void tree_base::clear(Destroyer destroy) {
    if (m_count == 0)
        return;
    destroySubtree(root(), destroy);
    // Back to the constructor's empty state; setParent keeps the header red.
    setRoot(nullptr);
    m_header.left = &m_header;
    m_header.right = &m_header;
    m_count = 0;
}

// --- searching ---

tree_base::node* tree_base::lower_bound(void const* key) const {
    node* result = const_cast<node*>(&m_header);
    // A key past the largest, as every key of a table loaded in ascending
    // order is, needs one comparison instead of a walk down the tree.
    if (m_count > 0 && less(keyOf(m_header.right), key))
        return result;
    // With keys 10, 20, 30: 20 gives 20, 25 gives 30, 35 gives the header through the check above.
    node* x = root();
    while (x) {
        if (!less(keyOf(x), key)) {
            result = x;
            x = x->left;
        } else {
            x = x->right;
        }
    }
    return result;
}

tree_base::node* tree_base::upper_bound(void const* key) const {
    node* result = const_cast<node*>(&m_header);
    node* x = root();
    while (x) {
        if (less(key, keyOf(x))) {
            result = x;
            x = x->left;
        } else {
            x = x->right;
        }
    }
    return result;
}

tree_base::node* tree_base::find(void const* key) const {
    node* found = lower_bound(key);
    // The found node is not less than key; if key is not less than it either, they are equal.
    if (found == &m_header || less(key, keyOf(found)))
        return const_cast<node*>(&m_header);
    return found;
}

unsigned int tree_base::count(void const* key) const {
    iterator at(lower_bound(key));
    iterator last(upper_bound(key));
    unsigned int n = 0;
    for (; at != last; ++at)
        ++n;
    return n;
}

// --- copying and swapping ---

void tree_base::swap(tree_base& other) {
    unsigned int count = m_count;
    m_count = other.m_count;
    other.m_count = count;
    // The copied headers still leave the root's parent and an empty header's self-links naming the
    // old header; the loop repairs them.
    node header = m_header;
    m_header = other.m_header;
    other.m_header = header;
    // Repair what pointed at the other tree's header.
    for (tree_base* tree : {this, &other}) {
        node* h = &tree->m_header;
        if (tree->root()) {
            setParent(tree->root(), h);
        } else {
            h->left = h;
            h->right = h;
        }
    }
}

// Copies take their source's flag bits, so colours are kept; recursion follows right children
// only, the left spine being looped.
tree_base::node* tree_base::copySubtree(node const* source, node* parent, Cloner clone) {
    node* top = clone(source);
    top->parentWord = reinterpret_cast<uintptr_t>(parent) | (source->parentWord & kFlagBits);
    top->left = nullptr;
    top->right = nullptr;
    if (source->right)
        top->right = copySubtree(source->right, top, clone);
    parent = top;
    for (source = source->left; source; source = source->left) {
        node* copy = clone(source);
        copy->parentWord = reinterpret_cast<uintptr_t>(parent) | (source->parentWord & kFlagBits);
        copy->left = nullptr;
        copy->right = nullptr;
        parent->left = copy;
        if (source->right)
            copy->right = copySubtree(source->right, copy, clone);
        parent = copy;
    }
    return top;
}

// Nodes this tree held are not freed here; assign clears first.
void tree_base::copyFrom(tree_base const& other, Cloner clone) {
    node* otherRoot = other.root();
    if (!otherRoot)
        return;
    node* copy = copySubtree(otherRoot, &m_header, clone);
    setRoot(copy);
    m_header.left = minimum(copy);
    m_header.right = maximum(copy);
    m_count = other.m_count;
}

void tree_base::assign(tree_base const& other, Cloner clone, Destroyer destroy) {
    // Clearing would otherwise destroy the source.
    if (this == &other)
        return;
    clear(destroy);
    copyFrom(other, clone);
}
