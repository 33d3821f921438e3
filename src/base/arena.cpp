// The arena of a parsed message body: chained heap blocks handed out by a
// moving cursor, and the lending of its memory to strings and vectors.
#include "base/arena.h"

#include "base/heap.h"
#include "base/string.h"
#include "base/vector.h"

#include <atomic>
#include <new>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

char const kArenaFailed[] = "Arena::allocate out of memory";

unsigned int const ALIGNMENT = 8;
// No block is larger than this unless one request needs more: heaps hand
// out larger blocks as fresh pages of their own (mapped, faulted in and
// unmapped again for every message), smaller ones from their free lists.
unsigned int const LARGEST_BLOCK = 0x10000;
// Each request is rounded up to the alignment; a larger request than this
// cannot be rounded within 32 bits.
unsigned int const MAX_REQUEST = 0xFFFFFFFFu - 2 * ALIGNMENT;

unsigned int aligned(unsigned int n) {
    return (n + ALIGNMENT - 1) & ~(ALIGNMENT - 1);
}

// The first block of the arena destroyed last, kept for the next arena: a
// reader that parses record after record (an object batch) then takes no
// block from the heap at all. A block more than this many times larger than
// the next arena needs is freed instead, so that a small message does not
// keep a large block alive.
std::atomic<void*> g_spare{nullptr};
unsigned int const MOST_SPARE_WASTE = 4;

} // namespace

Arena::Block* Arena::newBlock(unsigned int bytes) {
    unsigned int header = aligned(sizeof(Block));
    if (bytes > MAX_REQUEST - header)
        fatalStop(kArenaFailed);
    Block* block = static_cast<Block*>(malloc(header + bytes));
    if (!block)
        fatalStop(kArenaFailed);
    block->next = nullptr;
    block->end = reinterpret_cast<char*>(block) + header + bytes;
    return block;
}

Arena::Block* Arena::firstBlock(unsigned int bytes) {
    Block* spare = static_cast<Block*>(g_spare.exchange(nullptr));
    if (spare) {
        unsigned int size = static_cast<unsigned int>(spare->end - reinterpret_cast<char*>(spare)) -
                            aligned(sizeof(Block));
        if (size >= bytes && size / MOST_SPARE_WASTE <= bytes) {
            spare->next = nullptr;
            return spare;
        }
        free(spare);
    }
    return newBlock(bytes);
}

Arena* Arena::create(unsigned int bytes) {
    unsigned int self = aligned(sizeof(Arena));
    if (bytes > MAX_REQUEST - self)
        fatalStop(kArenaFailed);
    unsigned int room = aligned(bytes) < LARGEST_BLOCK ? aligned(bytes) : LARGEST_BLOCK;
    Block* block = firstBlock(self + room);
    char* start = reinterpret_cast<char*>(block) + aligned(sizeof(Block));
    Arena* arena = new (start) Arena();
    arena->m_blocks = block;
    arena->m_cursor = start + self;
    arena->m_limit = block->end;
    arena->m_used = 0;
    arena->m_reserved = static_cast<unsigned int>(block->end - start);
    return arena;
}

void Arena::destroy() {
    // The first block holds this arena: it goes last, to the spare slot.
    Block* first = m_blocks;
    while (first->next) {
        Block* later = first->next;
        first->next = later->next;
        free(later);
    }
    free(g_spare.exchange(first));
}

void* Arena::allocate(unsigned int bytes) {
    if (bytes > MAX_REQUEST)
        fatalStop(kArenaFailed);
    unsigned int n = aligned(bytes);
    if (n > static_cast<unsigned int>(m_limit - m_cursor))
        return allocateInNewBlock(n);
    void* p = m_cursor;
    m_cursor += n;
    m_used += n;
    return p;
}

void* Arena::allocateInNewBlock(unsigned int n) {
    // Growing by what is held keeps the chain short: a parse that needed
    // twice the first guess takes two blocks, not dozens.
    unsigned int size = m_reserved < LARGEST_BLOCK ? m_reserved : LARGEST_BLOCK;
    if (n > size)
        size = n;
    Block* block = newBlock(size);
    // The new block goes second: the first one holds this arena.
    block->next = m_blocks->next;
    m_blocks->next = block;
    char* start = reinterpret_cast<char*>(block) + aligned(sizeof(Block));
    m_cursor = start + n;
    m_limit = block->end;
    m_used += n;
    m_reserved = m_reserved > 0xFFFFFFFFu - size ? 0xFFFFFFFFu : m_reserved + size;
    return start;
}

bool Arena::holds(void const* p) const {
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    for (Block const* b = m_blocks; b; b = b->next)
        if (at >= reinterpret_cast<uintptr_t>(b) && at < reinterpret_cast<uintptr_t>(b->end))
            return true;
    return false;
}

void Arena::lend(string& s, char const* chars, unsigned int n) {
    s.m_block = string::emptyBlock();
    if (n == 0)
        return;
    unsigned int* block = static_cast<unsigned int*>(allocate(sizeof(unsigned int) + n + 1));
    block[0] = n;
    char* text = reinterpret_cast<char*>(block + 1);
    memcpy(text, chars, n);
    text[n] = '\0';
    s.m_block = block;
}

void* Arena::lend(vector_base& v, unsigned int bytes) {
    void* block = bytes ? allocate(bytes) : nullptr;
    lend(v, block, bytes);
    return block;
}

void Arena::lend(vector_base& v, void* items, unsigned int bytes) {
    v.m_begin = bytes ? static_cast<unsigned char*>(items) : nullptr;
    v.m_end = v.m_begin ? v.m_begin + bytes : nullptr;
}

void Arena::forget(string& s) {
    s.m_block = string::emptyBlock();
}

void Arena::forget(vector_base& v) {
    v.m_begin = v.m_end = nullptr;
}
