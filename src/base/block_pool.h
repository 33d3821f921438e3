// A pool of small blocks for what a large table holds one of per row: its
// objects and the nodes of its id tree. Blocks of up to 256 bytes are carved
// from large chunks and recycled through one free list per size (a multiple
// of 8), with no header of their own. A heap block carries a header and, on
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

    // A block of at least bytes (1 to LARGEST) aligned to 8.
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
    void* carve(unsigned int size);
    void lock();
    void unlock();

    FreeBlock* m_free[LARGEST / 8] = {};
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
