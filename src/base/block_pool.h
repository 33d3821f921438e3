// A pool of small blocks for what a large table holds one of per row: its
// objects and the nodes of its id tree. Blocks of up to 256 bytes are carved
// from large chunks and recycled through one free list per size (a multiple
// of the grain, the size of a pointer: a free block holds the link to the
// next), with no header of their own. A block is aligned to 8 when its size
// is a multiple of 8, else to 4 (a type's size is a multiple of its
// alignment). So on a 32-bit build an object of 28 bytes takes 28, not 32.
// Each size is carved from runs of its own (32 blocks, starting on a
// multiple of 8): a table's objects and id nodes, taken in turn, then never
// leave a 4-byte gap before an 8-aligned block. A heap block carries a
// header and, on
// the Windows heap, comes from memory the heap commits 64 KiB at a time (a
// system call each, costly under Wine); a chunk of 1 MiB is mapped in one
// go. Chunks are never returned: freed blocks wait for the next block of
// their size. Safe to use from several threads.
#pragma once

#include <atomic>
#include <stddef.h>

class BlockPool {
public:
    // The largest block the pool hands out; larger requests go to the heap.
    static unsigned int const LARGEST = 256;

    BlockPool() = default;
    // Chunks go back to the heap; every block must have been given back.
    ~BlockPool();
    BlockPool(BlockPool const&) = delete;
    BlockPool& operator=(BlockPool const&) = delete;

    // Sizes are multiples of this: 4 on a 32-bit build, 8 on a 64-bit one.
    static unsigned int const GRAIN = sizeof(void*);

    // A block of at least bytes (1 to LARGEST): bytes rounded up to a
    // multiple of GRAIN, aligned to 8 when that is a multiple of 8, else to 4.
    void* take(size_t bytes);
    // Gives back a block of take(bytes), with the same bytes.
    void give(void* block, size_t bytes);
    // The bytes of all chunks (tests).
    size_t reserved() const { return m_reserved; }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Chunk {
        Chunk* next;
    };
    void* carve(unsigned int cls);
    char* carveRun(size_t bytes);
    void lock();
    void unlock();

    FreeBlock* m_free[LARGEST / GRAIN] = {};
    // The uncarved rest of each size's current run.
    char* m_runCursor[LARGEST / GRAIN] = {};
    char* m_runLimit[LARGEST / GRAIN] = {};
    Chunk* m_chunks = nullptr;
    char* m_cursor = nullptr;
    char* m_limit = nullptr;
    size_t m_reserved = 0;
    std::atomic_flag m_busy = ATOMIC_FLAG_INIT;
};

// The process's pool, made on first use and never destroyed.
BlockPool& sharedBlockPool();

// A node source for the typed trees (base/tree.h) that takes the shared
// pool's blocks, and the heap's for nodes larger than the pool's.
struct PooledNodes {
    static void* take(size_t bytes);
    static void give(void* node, size_t bytes);
};
