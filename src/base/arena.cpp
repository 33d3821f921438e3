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

// The blocks of destroyed arenas, kept for the next ones: a reader that
// parses record after record (an object batch), or batch after batch, then
// takes no block from the heap, and a heap that would give the memory back
// to the system and fault it in again for the next message never sees it.
// A block more than MOST_SPARE_WASTE times larger than a request is not
// taken for it, so a small message does not keep a large block alive; when
// the cache is full, the oldest block in it goes back to the heap.
class SpareBlocks {
public:
    // A block with room for bytes (after its header), or null.
    void* take(unsigned int bytes, unsigned int header) {
        lock();
        void* found = nullptr;
        // The latest kept first: its memory is the likeliest still cached.
        for (unsigned int i = m_count; i-- > 0;) {
            unsigned int room = m_sizes[i] - header;
            if (room >= bytes && room / MOST_SPARE_WASTE <= bytes) {
                found = m_blocks[i];
                m_blocks[i] = m_blocks[--m_count];
                m_sizes[i] = m_sizes[m_count];
                break;
            }
        }
        unlock();
        return found;
    }
    // Keeps a block of size bytes; when the cache is full, the oldest block
    // kept is returned for the caller to free instead.
    void* keep(void* block, unsigned int size) {
        lock();
        void* oldest = nullptr;
        if (m_count == MOST_SPARES) {
            oldest = m_blocks[0];
            for (unsigned int i = 1; i < m_count; ++i) {
                m_blocks[i - 1] = m_blocks[i];
                m_sizes[i - 1] = m_sizes[i];
            }
            --m_count;
        }
        m_blocks[m_count] = block;
        m_sizes[m_count++] = size;
        unlock();
        return oldest;
    }

private:
    static unsigned int const MOST_SPARES = 8;
    static unsigned int const MOST_SPARE_WASTE = 4;
    void lock() {
        while (m_busy.test_and_set(std::memory_order_acquire)) {
        }
    }
    void unlock() { m_busy.clear(std::memory_order_release); }

    void* m_blocks[MOST_SPARES] = {};
    unsigned int m_sizes[MOST_SPARES] = {};
    unsigned int m_count = 0;
    std::atomic_flag m_busy = ATOMIC_FLAG_INIT;
};

SpareBlocks g_spares;

} // namespace

Arena::Block* Arena::newBlock(unsigned int bytes) {
    unsigned int header = aligned(sizeof(Block));
    if (bytes > MAX_REQUEST - header)
        fatalStop(kArenaFailed);
    Block* block = static_cast<Block*>(g_spares.take(bytes, header));
    if (!block) {
        block = static_cast<Block*>(malloc(header + bytes));
        if (!block)
            fatalStop(kArenaFailed);
        block->end = reinterpret_cast<char*>(block) + header + bytes;
    }
    block->next = nullptr;
    return block;
}

void Arena::freeBlock(Block* block) {
    unsigned int size = static_cast<unsigned int>(block->end - reinterpret_cast<char*>(block));
    // A block made for one large piece is not worth keeping.
    if (size > aligned(sizeof(Block)) + aligned(sizeof(Arena)) + LARGEST_BLOCK)
        free(block);
    else
        free(g_spares.keep(block, size));
}

Arena* Arena::create(unsigned int bytes) {
    unsigned int self = aligned(sizeof(Arena));
    if (bytes > MAX_REQUEST - self)
        fatalStop(kArenaFailed);
    unsigned int room = aligned(bytes) < LARGEST_BLOCK ? aligned(bytes) : LARGEST_BLOCK;
    Block* block = newBlock(self + room);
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
    // The first block holds this arena: it goes last.
    Block* first = m_blocks;
    while (first->next) {
        Block* later = first->next;
        first->next = later->next;
        freeBlock(later);
    }
    freeBlock(first);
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
