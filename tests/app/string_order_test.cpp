// The byte-wise comparisons behind the saved-device and session lookups.
#include "app/string_order.h"

#include <gtest/gtest.h>

namespace {

TEST(StringOrder, SameMeansSameBytesAndLength) {
    EXPECT_TRUE(sameString("router", "router"));
    EXPECT_FALSE(sameString("router", "router1")); // a longer string that begins with it
    EXPECT_FALSE(sameString("Router", "router"));  // letter case counts
    EXPECT_TRUE(sameString(string("a\0b", 3), string("a\0b", 3)));
    EXPECT_FALSE(sameString(string("a\0b", 3), string("a\0c", 3)));
}

TEST(StringOrder, LessIsAStrictOrder) {
    EXPECT_TRUE(lessString("abc", "abd"));
    EXPECT_TRUE(lessString("ab", "abc"));
    EXPECT_FALSE(lessString("abc", "abc"));
    EXPECT_FALSE(lessString("b", "a"));
    EXPECT_EQ(lessString("B", "a"), compareStrings(nullptr, "B", "a"));
    vector<string> v;
    v.push_back("x");
    clearStringVector(v);
    EXPECT_TRUE(v.empty());
}

} // namespace
