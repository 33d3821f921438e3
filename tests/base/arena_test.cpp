// The arena of parsed message bodies: aligned pieces inside its blocks, the
// chain of blocks when one runs out, strings and vectors lent its memory,
// and the reuse of a destroyed arena's blocks.
#include "base/arena.h"
#include "base/string.h"
#include "base/vector.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

namespace {

class ArenaTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (Arena* a : made)
            a->destroy();
    }
    Arena* make(unsigned int bytes) {
        made.push_back(Arena::create(bytes));
        return made.back();
    }
    std::vector<Arena*> made;
};

TEST_F(ArenaTest, PiecesAreAlignedApartAndInside) {
    Arena* arena = make(100);
    unsigned int const sizes[] = {1, 7, 8, 13, 0, 24};
    unsigned char* lastEnd = nullptr;
    for (unsigned int n : sizes) {
        unsigned char* p = static_cast<unsigned char*>(arena->allocate(n));
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 8) << n;
        EXPECT_TRUE(arena->holds(p)) << n;
        memset(p, 0xAB, n); // the sanitizers see a write past the block
        EXPECT_GE(p, lastEnd) << "pieces do not overlap";
        lastEnd = p + n;
    }
    EXPECT_EQ(8u + 8 + 8 + 16 + 0 + 24, arena->used());
    int local = 0;
    std::vector<int> heap(4);
    EXPECT_FALSE(arena->holds(&local));
    EXPECT_FALSE(arena->holds(heap.data()));
    EXPECT_FALSE(arena->holds(nullptr));
}

TEST_F(ArenaTest, AFullBlockChainsAnotherThatHoldsWhatNoLongerFits) {
    Arena* arena = make(64);
    unsigned int first = arena->reserved();
    void* a = arena->allocate(48);
    void* b = arena->allocate(first); // cannot fit the rest of the first block
    memset(b, 1, first);
    EXPECT_TRUE(arena->holds(a));
    EXPECT_TRUE(arena->holds(b));
    EXPECT_GT(arena->reserved(), first);
    // A piece larger than any block gets a block of its own.
    void* big = arena->allocate(200000);
    memset(big, 2, 200000);
    EXPECT_TRUE(arena->holds(static_cast<char*>(big) + 199999));
    EXPECT_GE(arena->reserved(), 200000u + first);
}

TEST_F(ArenaTest, FirstBlocksStayBelowTheHeapsLargeBlockSize) {
    Arena* arena = make(1000000);
    EXPECT_LE(arena->reserved(), 0x10000u + 64);
    // What does not fit chains more blocks; each piece still lands inside.
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(arena->holds(arena->allocate(10000)));
}

TEST_F(ArenaTest, LentContainersReadTheirArenaCopyAndForgetWithoutFreeing) {
    Arena* arena = make(256);
    char source[] = "ether1";
    string s;
    arena->lend(s, source, 6);
    source[0] = 'X'; // the string holds a copy
    EXPECT_EQ(string("ether1"), s);
    EXPECT_EQ('\0', s.c_str()[6]);
    EXPECT_TRUE(arena->holds(s.data()));
    string copy(s); // copies from a lent string go to the heap
    EXPECT_FALSE(arena->holds(copy.data()));

    vector<unsigned int> v;
    unsigned int* items = static_cast<unsigned int*>(arena->lend(v, 3 * sizeof(unsigned int)));
    items[0] = 1, items[1] = 2, items[2] = 3;
    EXPECT_EQ(3u, v.size());
    EXPECT_EQ(2u, v[1]);
    arena->lend(v, items, 2 * sizeof(unsigned int));
    EXPECT_EQ(2u, v.size());

    // Forgotten containers are empty and their destructors free nothing:
    // the sanitizers would see a free of memory inside the arena.
    Arena::forget(s);
    Arena::forget(v);
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(v.empty());
    string none;
    arena->lend(none, source, 0);
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(arena->holds(none.data()));
    EXPECT_EQ(nullptr, arena->lend(v, 0));
}

TEST_F(ArenaTest, TheNextArenaOfASimilarSizeReusesTheLastBlock) {
    Arena* a = Arena::create(500);
    void* firstPiece = a->allocate(16);
    a->destroy();
    Arena* b = make(400);
    EXPECT_EQ(firstPiece, b->allocate(16));
    // A much smaller arena takes a block of its own size.
    Arena* c = Arena::create(600);
    void* cPiece = c->allocate(16);
    c->destroy();
    Arena* d = make(8);
    EXPECT_NE(cPiece, d->allocate(16));
}

} // namespace
