// The linked list: hooking, walking past the end, splicing, reversing and
// the typed layer's ownership of its elements.
#include "base/list.h"
#include "base/string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> contents(list<int> const& l) {
    std::vector<int> out;
    for (int v : l)
        out.push_back(v);
    return out;
}

// The ring is consistent both ways when prev undoes next everywhere.
void expectLinked(list_base const& l) {
    // The walk starts and ends at the sentinel, so the do-while checks every node, the sentinel
    // included, exactly once.
    list_base::node* at = l.sentinel();
    do {
        // A failing ASSERT returns only from this helper, so the calling test records the failure
        // but runs on.
        ASSERT_EQ(at, at->next->prev);
        at = at->next;
    } while (at != l.sentinel());
}

TEST(List, EmptySentinelPointsAtItself) {
    list<int> l;
    EXPECT_TRUE(l.empty());
    EXPECT_EQ(l.sentinel(), l.sentinel()->next);
    EXPECT_EQ(l.sentinel(), l.sentinel()->prev);
    EXPECT_EQ(0u, l.size());
    // The list object itself is a single pointer wide.
    EXPECT_EQ(sizeof(void*), sizeof(list<int>));
}

TEST(List, AdvanceStopsAtTheSentinelWithTheMissingSteps) {
    list<int> l{10, 20, 30};
    // advance counts from the first element and lowers steps by each step taken: one step from 10
    // lands on 20 with 0 left.
    unsigned int steps = 1;
    EXPECT_EQ(20, *list<int>::iterator(l.advance(steps)));
    EXPECT_EQ(0u, steps);
    // Five steps from 10 pass 20 and 30 and reach the sentinel after three, where advance stops
    // with 2 unused.
    steps = 5;
    EXPECT_EQ(l.sentinel(), l.advance(steps));
    EXPECT_EQ(2u, steps);
    EXPECT_EQ(l.end(), l.at(3));
    EXPECT_EQ(30, *l.at(2));
}

TEST(List, InsertEraseAndRemove) {
    list<int> l{1, 2, 3};
    l.push_front(0);
    // at(2) in 0,1,2,3 is the 2, and insert puts 9 before it.
    l.insert(l.at(2), 9);
    EXPECT_EQ((std::vector<int>{0, 1, 9, 2, 3}), contents(l));
    // erase returns the element that followed the removed one.
    auto next = l.erase(l.at(2));
    EXPECT_EQ(2, *next);
    l.push_back(2);
    // remove deletes every match and returns how many it deleted: the original 2 and the one just
    // appended.
    EXPECT_EQ(2u, l.remove(2));
    // This leaves 0,1,3, and popping both ends leaves only 1.
    l.pop_front();
    l.pop_back();
    EXPECT_EQ((std::vector<int>{1}), contents(l));
    expectLinked(l);
}

TEST(List, SpliceMovesRunsBetweenAndWithinLists) {
    list<int> a{1, 2, 3}, b{7, 8, 9};
    // The run from b's second element to its end, 8 and 9, moves before a's 2, and b keeps only 7.
    a.splice(a.at(1), b.at(1), b.end());
    EXPECT_EQ((std::vector<int>{1, 8, 9, 2, 3}), contents(a));
    EXPECT_EQ((std::vector<int>{7}), contents(b));
    // Moving the first two elements, 1 and 8, to the end rotates the list.
    a.splice(a.end(), a.begin(), a.at(2)); // rotate the first two to the back
    EXPECT_EQ((std::vector<int>{9, 2, 3, 1, 8}), contents(a));
    // Splicing a run to just before its own first element or to just after its last leaves the
    // order as it was.
    a.splice(a.at(2), a.at(2), a.at(4)); // position equals first: unchanged
    a.splice(a.at(4), a.at(2), a.at(4)); // position equals last: unchanged
    EXPECT_EQ((std::vector<int>{9, 2, 3, 1, 8}), contents(a));
    // The whole-list form moves all of b to the front and empties b.
    a.splice(a.begin(), b);
    EXPECT_EQ((std::vector<int>{7, 9, 2, 3, 1, 8}), contents(a));
    EXPECT_TRUE(b.empty());
    expectLinked(a);
    expectLinked(b);
}

TEST(List, ReverseFlipsEveryLinkIncludingTheSentinel) {
    list<int> l{1, 2, 3, 4};
    l.reverse();
    EXPECT_EQ((std::vector<int>{4, 3, 2, 1}), contents(l));
    expectLinked(l);
    list<int> empty;
    // Reversing an empty list must leave its sentinel pointing at itself.
    empty.reverse();
    EXPECT_TRUE(empty.empty());
}

TEST(List, OwnsItsStrings) {
    list<string> names;
    names.push_back(string("first name that is long"));
    names.push_back(string("second"));
    list<string> copy(names);
    // The copy is deep: changing its first string leaves the original untouched.
    copy.front()[0] = 'F';
    EXPECT_STREQ("first name that is long", names.front().c_str());
    list<string> moved(static_cast<list<string>&&>(copy));
    // A move leaves the source list empty.
    EXPECT_TRUE(copy.empty());
    EXPECT_STREQ("First name that is long", moved.front().c_str());
    // Copy assignment replaces the elements of names with those of moved, including the capital F.
    names = moved;
    EXPECT_STREQ("First name that is long", names.front().c_str());
    names.clear();
    EXPECT_TRUE(names.empty());
}

} // namespace
