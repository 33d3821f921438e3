// The parser's arena: aligned records, and tokens that outgrow their block.
#include "gen/jsarena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(JSArena, RecordsAreAlignedAndBlocksChainWhenFull) {
    JSArena arena;
    EXPECT_EQ(arena.blockCount(), 1u);
    char* previous = nullptr;
    for (unsigned size : {1u, 3u, 4u, 5u, 20u}) {
        char* bytes = static_cast<char*>(arena.alloc(size));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % JSArena::ALIGN, 0u);
        if (previous) {
            EXPECT_GE(bytes - previous, 1);
        }
        previous = bytes;
    }
    // A record larger than a block gets a block of its own size.
    char* big = static_cast<char*>(arena.alloc(10000));
    big[9999] = 1;
    EXPECT_EQ(arena.blockCount(), 2u);
}

// A token collected one byte at a time keeps its bytes when it moves to a new
// block, and a long one does not leave a block behind for every move.
TEST(JSArena, GrowingTokenMovesWhole) {
    JSArena arena;
    arena.alloc(4000); // little room left in the first block
    arena.startToken();
    std::string expected;
    for (unsigned i = 0; i < 200000; ++i) {
        char c = static_cast<char>('a' + i % 26);
        arena.append(c);
        expected += c;
    }
    EXPECT_LT(arena.blockCount(), 20u);
    ASSERT_EQ(arena.tokenLength(), expected.size());
    char* text = arena.finishText();
    EXPECT_EQ(std::string(text), expected);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(text) % JSArena::ALIGN, 0u);

    // A dropped token gives its bytes back to the next record.
    arena.startToken();
    arena.append("12345", 5);
    char* token = arena.token();
    arena.dropToken();
    EXPECT_EQ(arena.alloc(8), token);
}

} // namespace
