// The pool of small blocks: free lists and runs per size over chunks that
// grow to 1 MiB, behind a spin lock (the pool is almost never contended).
#include "base/block_pool.h"

#include "base/heap.h"

#include <new>
#include <stdint.h>
#include <stdlib.h>

#if defined(__SANITIZE_ADDRESS__)
#define POOL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POOL_SANITIZED 1
#endif
#endif

#if POOL_SANITIZED
#include <sanitizer/asan_interface.h>
// Blocks in the free lists and the uncarved rest of a chunk are poisoned,
// so the sanitizers still see a use after give.
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

char const kPoolFailed[] = "BlockPool::take out of memory";

// The first chunk is small, so that a program with few objects keeps little;
// chunks double up to the largest, which both heaps map as a block of its own.
// Each leaves room for the heap's own header in its span, so that block and
// header fill whole pages instead of committing one page more per chunk.
size_t const FIRST_SPAN = 0x10000;
size_t const LARGEST_SPAN = 0x100000;
size_t const HEAP_HEADER_ROOM = 128;
size_t const CHUNK_HEADER = 16;
// Blocks of one size carved at a time: at most 8 KiB (of the largest size),
// so the end of a chunk and the run each size has begun waste little.
unsigned int const RUN_BLOCKS = 32;

unsigned int sizeClass(size_t bytes) {
    return static_cast<unsigned int>((bytes + BlockPool::GRAIN - 1) / BlockPool::GRAIN - 1);
}

unsigned int classSize(unsigned int cls) {
    return (cls + 1) * BlockPool::GRAIN;
}

} // namespace

BlockPool::~BlockPool() {
    while (m_chunks) {
        Chunk* next = m_chunks->next;
        POOL_UNPOISON(m_chunks, CHUNK_HEADER);
        free(m_chunks);
        m_chunks = next;
    }
}

void BlockPool::lock() {
    while (m_busy.test_and_set(std::memory_order_acquire)) {
    }
}

void BlockPool::unlock() {
    m_busy.clear(std::memory_order_release);
}

void* BlockPool::carve(unsigned int cls) {
    unsigned int size = classSize(cls);
    if (static_cast<size_t>(m_runLimit[cls] - m_runCursor[cls]) < size) {
        // The rest of the full run is left unused: less than one block.
        m_runCursor[cls] = carveRun(size * RUN_BLOCKS);
        m_runLimit[cls] = m_runCursor[cls] + size * RUN_BLOCKS;
    }
    void* block = m_runCursor[cls];
    m_runCursor[cls] += size;
    return block;
}

char* BlockPool::carveRun(size_t bytes) {
    // A run is 32 blocks of a multiple of 4 bytes, so a multiple of 8, and
    // chunks start on one: every run starts on a multiple of 8, and so does
    // each block of a run whose size is a multiple of 8.
    if (static_cast<size_t>(m_limit - m_cursor) < bytes) {
        // The rest of the full chunk is left unused: less than one run.
        // The next span doubles what the chunks so far take.
        size_t span = FIRST_SPAN;
        while (span < LARGEST_SPAN && span <= m_reserved)
            span *= 2;
        size_t chunkBytes = span - HEAP_HEADER_ROOM;
        Chunk* chunk = static_cast<Chunk*>(malloc(chunkBytes));
        if (!chunk)
            fatalStop(kPoolFailed);
        chunk->next = m_chunks;
        m_chunks = chunk;
        m_reserved += chunkBytes;
        m_cursor = reinterpret_cast<char*>(chunk) + CHUNK_HEADER;
        m_limit = reinterpret_cast<char*>(chunk) + chunkBytes;
        POOL_POISON(m_cursor, m_limit - m_cursor);
    }
    char* run = m_cursor;
    m_cursor += bytes;
    return run;
}

void* BlockPool::take(size_t bytes) {
    unsigned int cls = sizeClass(bytes ? bytes : 1);
    unsigned int size = classSize(cls);
    lock();
    void* block;
    if (FreeBlock* f = m_free[cls]) {
        POOL_UNPOISON(f, size);
        m_free[cls] = f->next;
        block = f;
    } else {
        block = carve(cls);
        POOL_UNPOISON(block, size);
    }
    unlock();
    return block;
}

void BlockPool::give(void* block, size_t bytes) {
    if (!block)
        return;
    unsigned int cls = sizeClass(bytes ? bytes : 1);
    FreeBlock* f = static_cast<FreeBlock*>(block);
    lock();
    f->next = m_free[cls];
    m_free[cls] = f;
    POOL_POISON(f, classSize(cls));
    unlock();
}

void* PooledNodes::take(size_t bytes) {
    return bytes > BlockPool::LARGEST ? malloc(bytes) : sharedBlockPool().take(bytes);
}

void PooledNodes::give(void* node, size_t bytes) {
    if (bytes > BlockPool::LARGEST)
        free(node);
    else
        sharedBlockPool().give(node, bytes);
}

BlockPool& sharedBlockPool() {
    // Never destroyed: blocks may be given back while the process ends.
    static BlockPool* pool = new BlockPool();
    return *pool;
}
