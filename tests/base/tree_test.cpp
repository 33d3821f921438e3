// The red-black tree: its invariants and contents checked against the
// standard containers under seeded random operations, the header's edge
// states, hinted inserts, copying, swapping and the typed maps.
#include "base/block_pool.h"
#include "base/string.h"
#include "base/tree.h"
#include "death_test_style.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Nodes are reached through tree_base's own node type, so these checks read its raw links and
// colour bits directly.
typedef tree_base::node node;

// The parent word packs the parent pointer with flag bits in its two low bits. Masking with ~3
// recovers the pointer, which needs nodes aligned to at least four bytes: a word of 0x1001 gives
// parent 0x1000.
node* parentOf(node const* n) {
    return reinterpret_cast<node*>(n->parentWord & ~uintptr_t(3));
}

// Bit 0 of the parent word marks red. A null child counts as black, so the walk below needs no
// special case for leaves.
bool isRed(node const* n) {
    return n && (n->parentWord & 1) != 0;
}

// Walks a subtree checking links and colours; returns its black height.
template <class K>
int checkSubtree(tree_base const& t, node const* n, node const* parent, std::vector<K>& keys) {
    // An empty subtree counts as one black level, so a lone black leaf returns 1 + 1 = 2.
    if (!n)
        return 1;
    // Every node must link back to the node the walk came from; for the root that is the header.
    EXPECT_EQ(parent, parentOf(n)) << "parent link";
    if (isRed(n)) {
        EXPECT_FALSE(isRed(n->left)) << "red node with a red child";
        EXPECT_FALSE(isRed(n->right)) << "red node with a red child";
    }
    // Left, key, right: the keys come out in in-order sequence, which the caller then checks for
    // order.
    int left = checkSubtree(t, n->left, n, keys);
    keys.push_back(*static_cast<K const*>(t.keyOf(n)));
    int right = checkSubtree(t, n->right, n, keys);
    // Both sides must hold the same number of black nodes on every path down; the left count is
    // then passed up, plus one if this node is black.
    EXPECT_EQ(left, right) << "black heights differ";
    return left + (isRed(n) ? 0 : 1);
}

// Checks every structural invariant and returns the keys in order.
template <class K> std::vector<K> checkTree(tree_base const& t) {
    std::vector<K> keys;
    node const* header = t.header();
    // The header must be red, while the root below must be black, so the two are told apart by
    // colour as well as by position.
    EXPECT_TRUE(isRed(header)) << "the header is red";
    node const* root = t.root();
    // On an empty tree the header stands in for the leftmost and rightmost nodes, so begin and end
    // meet on it.
    if (!root) {
        EXPECT_EQ(0u, t.size());
        EXPECT_EQ(header, t.leftmost());
        EXPECT_EQ(header, t.rightmost());
        EXPECT_TRUE(t.begin() == t.end());
        return keys;
    }
    EXPECT_FALSE(isRed(root)) << "the root is black";
    // The header is passed as the root's expected parent, so the root's parent word must point
    // back to it.
    checkSubtree(t, root, header, keys);
    EXPECT_EQ(keys.size(), t.size());
    node const* min = root;
    while (min->left)
        min = min->left;
    node const* max = root;
    while (max->right)
        max = max->right;
    EXPECT_EQ(min, t.leftmost());
    EXPECT_EQ(max, t.rightmost());
    // Only a strict decrease fails, so runs of equal keys from multimaps and insertEqual are
    // accepted.
    for (size_t i = 1; i < keys.size(); ++i)
        EXPECT_FALSE(keys[i] < keys[i - 1]) << "out of order at " << i;
    // Iteration both ways visits the same keys.
    std::vector<K> forward, backward;
    for (tree_base::iterator it = t.begin(); it != t.end(); ++it)
        forward.push_back(*static_cast<K const*>(t.keyOf(it.get())));
    // Stepping back size() times from end checks that decrementing end reaches the rightmost node
    // and then walks the whole tree.
    tree_base::iterator it = t.end();
    for (size_t i = 0; i < keys.size(); ++i) {
        --it;
        backward.push_back(*static_cast<K const*>(t.keyOf(it.get())));
    }
    EXPECT_EQ(keys, forward);
    EXPECT_EQ(keys, std::vector<K>(backward.rbegin(), backward.rend()));
    return keys;
}

// Returns the n-th position, or end once n runs past the last node, so n == size() yields end,
// which is valid as a hint and as an erase bound.
template <class Tree> typename Tree::iterator nth(Tree const& t, unsigned int n) {
    typename Tree::iterator it = t.begin();
    while (n-- > 0 && it != t.end())
        ++it;
    return it;
}

// Each random test runs once per seed, and every step is replayed against a standard container.
class TreeRandomTest : public ::testing::TestWithParam<unsigned int> {};

TEST_P(TreeRandomTest, SetMatchesStdSet) {
    std::mt19937 random(GetParam());
    tree<unsigned int> t;
    std::set<unsigned int> expected;
    for (int step = 0; step < 3000; ++step) {
        // Keys drawn from only 150 values, so inserts often meet a present key and erases often
        // find one.
        unsigned int key = random() % 150;
        // Of every 8 draws, 3 are plain inserts, 1 is a hinted insert, 2 erase by key, 1 erases by
        // position and 1 is a lookup.
        switch (random() % 8) {
        case 0:
        case 1:
        case 2: {
            auto r = t.insertUnique(key);
            bool inserted = expected.insert(key).second;
            ASSERT_EQ(inserted, r.inserted);
            ASSERT_EQ(key, *r.position);
            break;
        }
        case 3: {
            // The hint may be any position from begin to end inclusive, usually far from where the
            // key belongs.
            auto hint = nth(t, random() % (t.size() + 1));
            auto r = t.insertUnique(hint, key);
            ASSERT_EQ(expected.insert(key).second, r.inserted);
            ASSERT_EQ(key, *r.position);
            break;
        }
        case 4:
        case 5:
            ASSERT_EQ(expected.erase(key), t.erase(key));
            break;
        case 6:
            if (!expected.empty()) {
                // The index is below size(), and the same index picks the element in both
                // containers, so both remove the same key.
                unsigned int index = random() % t.size();
                auto at = nth(t, index);
                expected.erase(*std::next(expected.begin(), index));
                t.erase(at);
            }
            break;
        case 7:
            ASSERT_EQ(expected.count(key), t.count(key));
            ASSERT_EQ(expected.count(key) != 0, t.find(key) != t.end());
            // About one lookup in 200 also empties both containers, so later steps rebuild from an
            // empty header.
            if (random() % 200 == 0) {
                t.clear();
                expected.clear();
            }
            break;
        }
        // The full invariant check runs after every step, so a failure names the first step that
        // broke the tree.
        std::vector<unsigned int> keys = checkTree<unsigned int>(t.core());
        ASSERT_EQ(std::vector<unsigned int>(expected.begin(), expected.end()), keys)
            << "step " << step;
    }
}

TEST_P(TreeRandomTest, MultimapMatchesStdMultimap) {
    std::mt19937 random(GetParam());
    multimap<unsigned int, unsigned int> t;
    std::multimap<unsigned int, unsigned int> expected;
    for (unsigned int step = 0; step < 3000; ++step) {
        // With 60 keys over 3000 steps, most keys get many duplicates.
        unsigned int key = random() % 60;
        switch (random() % 5) {
        case 0:
        case 1:
            // The step number is stored as the value. Because std::multimap appends equal keys at
            // the end of their range, comparing the values also checks that equal keys keep
            // insertion order.
            t.insert(key, step);
            expected.insert({key, step});
            break;
        case 2: {
            // Erase by key removes the first of the equal keys only.
            auto at = expected.lower_bound(key);
            // The expected count is 1 if the key is present and 0 otherwise, matching an erase
            // that removes one entry.
            unsigned int had = at != expected.end() && at->first == key ? 1 : 0;
            if (had)
                expected.erase(at);
            ASSERT_EQ(had, t.erase(key));
            break;
        }
        case 3: {
            auto lower = t.lower_bound(key), upper = t.upper_bound(key);
            auto elower = expected.lower_bound(key), eupper = expected.upper_bound(key);
            ASSERT_EQ(std::distance(elower, eupper), static_cast<long>(t.count(key)));
            ASSERT_EQ(elower == expected.end(), lower == t.end());
            if (elower != expected.end()) {
                // The first of an equal run carries the earliest step, so this checks that
                // lower_bound lands on the oldest entry.
                ASSERT_EQ(elower->second, lower->second);
            }
            ASSERT_EQ(eupper == expected.end(), upper == t.end());
            break;
        }
        case 4:
            if (!expected.empty()) {
                unsigned int first = random() % t.size();
                // Erases zero to three entries, with the end clipped to size(); when first == last
                // the range is empty.
                unsigned int last = first + random() % 4;
                if (last > t.size())
                    last = t.size();
                t.erase(nth(t, first), nth(t, last));
                expected.erase(std::next(expected.begin(), first),
                               std::next(expected.begin(), last));
            }
            break;
        }
        checkTree<unsigned int>(t.core());
        std::vector<std::pair<unsigned int, unsigned int>> got,
            want(expected.begin(), expected.end());
        for (auto const& entry : t)
            got.emplace_back(entry.first, entry.second);
        ASSERT_EQ(want, got) << "step " << step;
    }
}

TEST_P(TreeRandomTest, HintedEqualInsertsStayOrderedWhereverTheHintPoints) {
    std::mt19937 random(GetParam());
    tree<unsigned int> t;
    std::multiset<unsigned int> expected;
    for (int step = 0; step < 2000; ++step) {
        unsigned int key = random() % 40;
        // Equal keys are inserted with a hint taken from anywhere, including end, and must still
        // land in order.
        auto hint = nth(t, random() % (t.size() + 1));
        ASSERT_EQ(key, *t.insertEqual(hint, key));
        expected.insert(key);
        std::vector<unsigned int> keys = checkTree<unsigned int>(t.core());
        ASSERT_EQ(std::vector<unsigned int>(expected.begin(), expected.end()), keys);
    }
}

// Four seeds give four independent random runs of each test above.
INSTANTIATE_TEST_SUITE_P(Seeds, TreeRandomTest, ::testing::Values(1u, 7u, 2024u, 99991u));

// A bare core over unsigned keys, with makers that count their calls.
struct Core {
    // Counts calls to make; the constructor resets both counters so each test starts from zero.
    static int made;
    static int destroyed;
    // The link comes first, so a node pointer is also the Item's address, which destroy's
    // reinterpret_cast relies on.
    struct Item {
        node link;
        unsigned int key;
    };
    // The tree passes pointers to keys, not to nodes, and this reads both as unsigned.
    static bool less(void const* a, void const* b) {
        return *static_cast<unsigned int const*>(a) < *static_cast<unsigned int const*>(b);
    }
    // Copies the key into a new Item and hands back its link. The tree calls this only when it
    // needs a new node.
    static node* make(void const* value) {
        ++made;
        return &(new Item{{}, *static_cast<unsigned int const*>(value)})->link;
    }
    static void destroy(node* n) {
        ++destroyed;
        delete reinterpret_cast<Item*>(n);
    }
    // The tree gets the comparator and the offset of the key from the start of the node.
    Core() : tree(less, offsetof(Item, key)) { made = destroyed = 0; }
    // Every node left in the tree is freed through destroy.
    ~Core() { tree.clear(destroy); }
    unsigned int keyAt(node const* n) const {
        return *static_cast<unsigned int const*>(tree.keyOf(n));
    }
    tree_base tree;
};
int Core::made = 0;
int Core::destroyed = 0;

TEST(TreeEdges, EmptyAndSingleNodeHeader) {
    // A node is three words: the parent word with its colour and flag bits, then left and right.
    EXPECT_EQ(3 * sizeof(void*), sizeof(node)) << "parent word, left, right";
    // A typed tree puts its key directly after the node's links.
    EXPECT_EQ(sizeof(node), tree<unsigned int>().core().keyOffset()) << "the key follows";
    Core c;
    EXPECT_EQ(0u, c.tree.size());
    EXPECT_EQ(c.tree.header(), c.tree.begin().get());
    EXPECT_EQ(c.tree.header(), c.tree.end().get());
    // On an empty tree count answers 0 for whatever key pointer is passed.
    EXPECT_EQ(0u, c.tree.count(&Core::made));
    tree_base::iterator end = c.tree.end();
    // Decrementing end of an empty tree stays on the header.
    EXPECT_EQ(c.tree.header(), (--end).get()) << "stepping back from an empty tree's end";

    unsigned int five = 5;
    node* only = c.tree.insertUnique(&five, Core::make).position;
    tree_base::iterator last = c.tree.end();
    // With one node, stepping back from end reaches it, and stepping forward returns to end.
    EXPECT_EQ(only, (--last).get());
    EXPECT_EQ(c.tree.end(), ++last);

    auto again = c.tree.insertUnique(&five, Core::make);
    EXPECT_FALSE(again.inserted);
    EXPECT_EQ(only, again.position);
    EXPECT_EQ(1, Core::made) << "no node is made for a present key";

    unsigned int missing = 6;
    EXPECT_EQ(0u, c.tree.count(&missing));
    // Erasing an absent key removes nothing; the destroyed count checked below stays at the one
    // real erase.
    EXPECT_EQ(0u, c.tree.erase(&missing, Core::destroy));
    EXPECT_EQ(1u, c.tree.erase(&five, Core::destroy));
    EXPECT_EQ(1, Core::destroyed);
    checkTree<unsigned int>(c.tree);
}

TEST(TreeEdges, EqualKeysKeepInsertionOrderAndEraseOneAtATime) {
    multimap<unsigned int, char> m;
    m.insert(3, 'x');
    m.insert(2, 'a');
    m.insert(2, 'b');
    m.insert(2, 'c');
    std::string order;
    for (auto const& e : m)
        order += e.second;
    // Equal keys are kept in insertion order.
    EXPECT_EQ("abcx", order);
    EXPECT_EQ(3u, m.count(2));
    // Erase by key removes only the first of the three, 'a', so find then returns 'b'.
    EXPECT_EQ(1u, m.erase(2));
    EXPECT_EQ(2u, m.count(2));
    EXPECT_EQ('b', m.find(2)->second);
}

// The inserts build 50 at the root, 20 and 80 below it, and 10 and 30 under 20. Erasing 10 must
// move leftmost to 20, and erasing 80 must move rightmost to 50.
TEST(TreeEdges, ErasingTheEndsMovesLeftmostAndRightmost) {
    tree<unsigned int> t;
    for (unsigned int k : {50u, 20u, 80u, 10u, 30u})
        t.insertUnique(k);
    t.erase(t.begin());
    EXPECT_EQ(20u, *static_cast<unsigned int const*>(t.core().keyOf(t.core().leftmost())));
    t.erase(80u);
    EXPECT_EQ(50u, *static_cast<unsigned int const*>(t.core().keyOf(t.core().rightmost())));
    checkTree<unsigned int>(t.core());
    for (unsigned int k : {20u, 30u, 50u})
        EXPECT_EQ(1u, t.erase(k));
    EXPECT_EQ(nullptr, t.core().root());
    EXPECT_EQ(t.core().header(), t.core().leftmost());
    EXPECT_EQ(t.core().header(), t.core().rightmost());
    EXPECT_TRUE(t.begin() == t.end());
}

TEST(TreeEdges, SwapRepairsBothHeaders) {
    tree<unsigned int> full, empty;
    // Since 7 and 50 share no factor, k * 7 % 50 visits every key from 0 to 49 once, out of order.
    for (unsigned int k = 0; k < 50; ++k)
        full.insertUnique(k * 7 % 50);
    // After a swap each root's parent word must point at its new owner's header, and checkTree
    // checks that link.
    full.swap(empty);
    EXPECT_EQ(0u, full.size());
    EXPECT_EQ(50u, empty.size());
    EXPECT_TRUE(checkTree<unsigned int>(full.core()).empty());
    EXPECT_EQ(50u, checkTree<unsigned int>(empty.core()).size());
    // Both keep working after the swap.
    full.insertUnique(3);
    empty.erase(3u);
    EXPECT_EQ(1u, checkTree<unsigned int>(full.core()).size());
    EXPECT_EQ(49u, checkTree<unsigned int>(empty.core()).size());

    // Swapping two non-empty trees of different sizes.
    tree<unsigned int> a, b;
    a.insertUnique(1);
    b.insertUnique(2);
    b.insertUnique(3);
    a.swap(b);
    EXPECT_EQ((std::vector<unsigned int>{2, 3}), checkTree<unsigned int>(a.core()));
    EXPECT_EQ((std::vector<unsigned int>{1}), checkTree<unsigned int>(b.core()));
}

TEST(TreeEdges, CopiesKeepShapeAndColours) {
    map<unsigned int, string> original;
    // Since 101 is prime, k * 37 % 101 gives 100 distinct keys in scrambled order.
    for (unsigned int k = 0; k < 100; ++k)
        original[k * 37 % 101] = toString(k);
    map<unsigned int, string> copy(original);
    checkTree<unsigned int>(copy.core());
    // Same shape: the same path of colours along the in-order walk.
    auto a = original.begin(), b = copy.begin();
    for (; a != original.end(); ++a, ++b) {
        EXPECT_EQ(a->first, b->first);
        EXPECT_EQ(std::string(a->second.c_str()), b->second.c_str());
        // The same colour at each in-order position shows the copy reproduces the original's shape
        // node for node.
        EXPECT_EQ(isRed(a.base().get()), isRed(b.base().get()));
        // The copy's values are distinct objects, not shared with the original.
        EXPECT_NE(&a->second, &b->second);
    }
    map<unsigned int, string> assigned;
    assigned[5] = string("old");
    assigned = original;
    EXPECT_EQ(original.size(), assigned.size());
    map<unsigned int, string>& same = assigned;
    // Assigning a map to itself through a reference leaves its contents intact.
    assigned = same;
    EXPECT_EQ(original.size(), checkTree<unsigned int>(assigned.core()).size());
    map<unsigned int, string> moved(static_cast<map<unsigned int, string>&&>(assigned));
    EXPECT_EQ(0u, assigned.size());
    EXPECT_EQ(original.size(), checkTree<unsigned int>(moved.core()).size());
}

TEST(TypedMaps, SubscriptInsertsDefaultsOnce) {
    map<string, string> names;
    names[string("b")] = string("bee");
    names[string("a")] = string("ay");
    // Subscripting a missing key inserts an empty value; reading a present key afterwards adds
    // nothing.
    EXPECT_STREQ("", names[string("c")].c_str());
    EXPECT_EQ(3u, names.size());
    EXPECT_STREQ("bee", names[string("b")].c_str());
    EXPECT_EQ(3u, names.size());
    std::string order;
    for (auto const& e : names)
        order += e.first.c_str();
    EXPECT_EQ("abc", order);

    map<string, unsigned int> counts;
    for (char const* word : {"x", "y", "x", "z", "x"})
        ++counts[string(word)];
    EXPECT_EQ(3u, counts[string("x")]);
    EXPECT_EQ(0u, counts[string("w")]);
    // Inserting a present key reports that nothing was inserted.
    EXPECT_FALSE(counts.insert(string("x"), 9).inserted);
    EXPECT_TRUE(counts.contains(string("z")));
    checkTree<string>(counts.core());
}

// A map whose nodes come from the block pool behaves as one on the heap; the
// sanitizers check that every node goes back to where it came from.
TEST(TypedMaps, PooledNodesHoldTheSameMap) {
    // The fourth parameter takes the nodes from the block pool instead of the heap.
    map<unsigned int, string, keyLess<unsigned int>, PooledNodes> pooled;
    std::map<unsigned int, std::string> expected;
    std::mt19937 random(5);
    for (int i = 0; i < 3000; ++i) {
        unsigned int key = random() % 1000;
        if (random() % 3 == 0) {
            pooled.erase(key);
            expected.erase(key);
        } else {
            pooled[key] = toString(key);
            expected[key] = std::to_string(key);
        }
    }
    // The copy is made before the original is cleared, so it must hold nodes of its own.
    map<unsigned int, string, keyLess<unsigned int>, PooledNodes> copy(pooled);
    pooled.clear();
    ASSERT_EQ(expected.size(), copy.size());
    auto e = expected.begin();
    for (auto const& entry : copy) {
        EXPECT_EQ(e->first, entry.first);
        EXPECT_EQ(e->second, entry.second.c_str());
        ++e;
    }
    checkTree<unsigned int>(copy.core());
}

// Records that carry their own key, held by pointer as an id table holds its
// objects.
struct KeyedRecord {
    unsigned int key;
};
struct KeyOfRecord {
    // Extracts the key through the stored pointer, so the set holds only pointers and compares the
    // records' keys.
    static unsigned int const& key(KeyedRecord* const& record) { return record->key; }
};

TEST(TypedMaps, KeyedSetReadsKeysThroughItsValues) {
    keyed_set<KeyedRecord*, unsigned int, KeyOfRecord, keyLess<unsigned int>, PooledNodes> keyed;
    std::vector<KeyedRecord> records(1000);
    std::set<unsigned int> expected;
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        unsigned int key = random() % 1000;
        // The key is written before insertion because the set reads it through the record. The
        // vector never grows, so the stored pointers stay valid.
        records[key].key = key;
        if (random() % 3 == 0) {
            EXPECT_EQ(expected.erase(key), keyed.erase(key));
        } else {
            bool fresh = expected.insert(key).second;
            auto taken = keyed.insertUnique(&records[key]);
            EXPECT_EQ(fresh, taken.inserted);
            EXPECT_EQ(&records[key], *taken.position);
        }
        // Probes reach 1000, one past the largest key, so upper_bound may return end.
        unsigned int probe = random() % 1001;
        auto above = expected.upper_bound(probe);
        auto found = keyed.upper_bound(probe);
        ASSERT_EQ(above == expected.end(), found == keyed.end());
        if (found != keyed.end()) {
            EXPECT_EQ(*above, (*found)->key);
        }
        EXPECT_EQ(expected.count(probe) != 0, keyed.contains(probe));
    }
    std::vector<unsigned int> keys = checkTree<unsigned int>(keyed.core());
    EXPECT_EQ(std::vector<unsigned int>(expected.begin(), expected.end()), keys);
}

TEST(TreeDeathTest, LinkingWithoutParentOrNodeFailsItsAssertion) {
    useRerunDeathTests();
    // A null parent is rejected by the linking assertion.
    EXPECT_DEATH(
        {
            Core c;
            unsigned int key = 1;
            c.tree.insertRebalance(false, nullptr, Core::make(&key));
        },
        "y && z");
    // A null node is rejected by the same assertion.
    EXPECT_DEATH(
        {
            Core c;
            c.tree.insertRebalance(true, c.tree.header(), nullptr);
        },
        "y && z");
}

} // namespace
