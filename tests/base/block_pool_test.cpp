// The pool of small blocks: aligned blocks that never overlap, reuse within a
// size and only there, chunks that grow to 1 MiB, and several threads at once.
#include "base/block_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdint.h>
#include <string.h>
#include <thread>
#include <vector>

namespace {

struct Taken {
    unsigned char* at;
    size_t size;
};

// A block's size: bytes rounded up to the grain (4 or 8, a pointer's size).
size_t grains(size_t bytes) {
    return (bytes + BlockPool::GRAIN - 1) / BlockPool::GRAIN * BlockPool::GRAIN;
}

TEST(BlockPool, BlocksAreAlignedAndApartWhateverTheirSize) {
    BlockPool pool;
    std::vector<Taken> taken;
    // Sizes of 4 mod 8 between the others: on a 32-bit build a 20- or 28-byte
    // block takes just that, and the next 8-byte multiple still starts on a
    // multiple of 8.
    size_t const sizes[] = {1, 8, 9, 20, 24, 28, 40, 3, 56, 12, 255, 256};
    for (int round = 0; round < 50; ++round) {
        for (size_t n : sizes) {
            unsigned char* p = static_cast<unsigned char*>(pool.take(n));
            size_t size = grains(n); // the whole size class is the block's
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % (size % 8 == 0 ? 8 : 4)) << n;
            memset(p, round, size);
            taken.push_back({p, size});
        }
    }
    std::sort(taken.begin(), taken.end(),
              [](Taken const& a, Taken const& b) { return a.at < b.at; });
    for (size_t i = 1; i < taken.size(); ++i)
        EXPECT_LE(taken[i - 1].at + taken[i - 1].size, taken[i].at) << "blocks overlap";
    for (Taken const& t : taken)
        pool.give(t.at, t.size);
}

TEST(BlockPool, ObjectsAndNodesTakenInTurnPackWithoutGaps) {
    // A table's objects and id nodes in turn: on a 32-bit build 24 and 20
    // bytes, where an 8-aligned object after each node had cost 4 bytes.
    size_t const object = 6 * BlockPool::GRAIN, node = 5 * BlockPool::GRAIN;
    BlockPool pool;
    std::vector<char*> objects, nodes;
    for (int i = 0; i < 32; ++i) {
        objects.push_back(static_cast<char*>(pool.take(object)));
        nodes.push_back(static_cast<char*>(pool.take(node)));
    }
    for (int i = 1; i < 32; ++i) {
        EXPECT_EQ(objects[i - 1] + object, objects[i]) << i;
        EXPECT_EQ(nodes[i - 1] + node, nodes[i]) << i;
    }
    for (int i = 0; i < 32; ++i) {
        pool.give(objects[i], object);
        pool.give(nodes[i], node);
    }
}

TEST(BlockPool, AGivenBlockReturnsForItsSizeOnly) {
    BlockPool pool;
    size_t const grain = BlockPool::GRAIN;
    void* a = pool.take(40);
    void* b = pool.take(41 - grain); // the same class as 40
    pool.give(a, 40);
    void* other = pool.take(40 - grain);
    EXPECT_NE(a, other) << "another size class";
    EXPECT_EQ(a, pool.take(39)) << "the same size class";
    pool.give(a, 39);
    pool.give(b, 41 - grain);
    pool.give(other, 40 - grain);
    pool.give(nullptr, 8); // nothing
}

TEST(BlockPool, ChunksGrowToOneMebibyte) {
    BlockPool pool;
    std::vector<void*> blocks;
    for (int i = 0; i < 100000; ++i) // 25.6 MB of 256-byte blocks
        blocks.push_back(pool.take(256));
    EXPECT_GE(pool.reserved(), 25600000u);
    // 64 KiB doubling to 1 MiB, then 1 MiB chunks: little waste at the end.
    EXPECT_LE(pool.reserved(), 25600000u + 0x100000);
    for (void* p : blocks)
        pool.give(p, 256);
    size_t before = pool.reserved();
    for (int i = 0; i < 100000; ++i)
        blocks[i] = pool.take(256);
    EXPECT_EQ(before, pool.reserved()) << "given blocks are used again";
    for (void* p : blocks)
        pool.give(p, 256);
}

TEST(BlockPool, ThreadsTakeAndGiveWithoutSharingABlock) {
    BlockPool pool;
    std::vector<std::vector<void*>> held(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool, &held, t] {
            for (int i = 0; i < 20000; ++i) {
                void* p = pool.take(24);
                *static_cast<int*>(p) = t;
                if (i % 2)
                    pool.give(p, 24);
                else
                    held[t].push_back(p);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    std::set<void*> distinct;
    for (int t = 0; t < 4; ++t) {
        for (void* p : held[t]) {
            EXPECT_EQ(t, *static_cast<int*>(p));
            distinct.insert(p);
        }
    }
    EXPECT_EQ(40000u, distinct.size());
    for (auto& list : held)
        for (void* p : list)
            pool.give(p, 24);
}

} // namespace
