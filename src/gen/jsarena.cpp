// Block chain of the descriptor parser's memory.
#include "gen/jsarena.h"

#include "base/heap.h"

#include <stdlib.h>
#include <string.h>

namespace {

// The mask works only when to is a power of two: roundUp(5, 8) is 12 & ~7 = 8, and roundUp(8, 8)
// stays 8.
unsigned int roundUp(unsigned int n, unsigned int to) {
    return (n + to - 1) & ~(to - 1);
}

} // namespace

JSArena::JSArena() : first_(nullptr), current_(nullptr) {
    // current_ is still null here, so this block links to nothing and becomes the chain's head.
    first_ = chain(BLOCK_PAYLOAD);
    tokenStart_ = cursor_;
}

JSArena::~JSArena() {
    Block* block = first_;
    while (block) {
        Block* link = block->link;
        free(block);
        block = link;
    }
}

// Small requests get a full block: chain(10) makes 4092 bytes on the 32-bit program and 4096 where
// ALIGN is 8. The new block becomes current, and whatever was free in the old one goes unused.
JSArena::Block* JSArena::chain(unsigned int payload) {
    if (payload < BLOCK_PAYLOAD)
        payload = BLOCK_PAYLOAD;
    if (payload > 0x7FFFFFF0u)
        fatalStop("JSArena out of memory");
    payload = roundUp(payload, ALIGN);
    Block* block = static_cast<Block*>(malloc(sizeof(Block) + payload));
    if (!block)
        fatalStop("JSArena out of memory");
    block->link = nullptr;
    if (current_)
        current_->link = block;
    current_ = block;
    cursor_ = block->payload();
    end_ = cursor_ + payload;
    return block;
}

void* JSArena::alloc(unsigned int size) {
    size = roundUp(size, ALIGN);
    if (static_cast<unsigned int>(end_ - cursor_) < size)
        chain(size);
    void* bytes = cursor_;
    cursor_ += size;
    // An allocation abandons any token in progress, so a text must be finished before the next
    // record is taken.
    tokenStart_ = cursor_;
    return bytes;
}

void JSArena::moveToken(unsigned int extra) {
    unsigned int kept = tokenLength();
    // A token that outgrows a block keeps growing: ask for twice its size so
    // that a long text fed in small chunks is copied O(length) times, not
    // once per chunk.
    unsigned int need = kept + extra + 4;
    // For example, kept 3000 and extra 10 give need 3014 and ask 6014. Kept 100 asks 114, which
    // chain raises to a full block.
    unsigned int ask = kept > BLOCK_PAYLOAD / 2 ? need + kept : need;
    if (ask < need || need < kept)
        fatalStop("JSArena out of memory");
    // The old block stays in the chain, so its copy of the token is left there until the arena
    // dies.
    char* old = tokenStart_;
    chain(ask);
    memcpy(cursor_, old, kept);
    tokenStart_ = cursor_;
    cursor_ += kept;
}

void JSArena::append(char const* bytes, unsigned int count) {
    if (static_cast<unsigned int>(end_ - cursor_) < count)
        moveToken(count);
    memcpy(cursor_, bytes, count);
    cursor_ += count;
}

char* JSArena::finishText() {
    unsigned int length = tokenLength();
    // Length 5 is padded with 3 NULs to 8. Length 8 is padded with a whole 4 to 12, so a
    // terminator is always written.
    unsigned int padded = (length & ~3u) + 4;
    unsigned int pad = padded - length;
    if (static_cast<unsigned int>(end_ - cursor_) < pad)
        moveToken(pad);
    memset(cursor_, 0, pad);
    cursor_ += pad;
    char* text = tokenStart_;
    // Keep the next record aligned where pointers are wider than 4 bytes.
    unsigned int misaligned = static_cast<unsigned int>(cursor_ - text) % ALIGN;
    // With ALIGN 8, a 12-byte text from an aligned start is misaligned by 4 and skips 4 more
    // bytes. If the block has less room than that, the cursor jumps to the end so the next
    // allocation chains a block.
    if (misaligned) {
        unsigned int fill = ALIGN - misaligned;
        if (static_cast<unsigned int>(end_ - cursor_) >= fill)
            cursor_ += fill;
        else
            cursor_ = end_;
    }
    tokenStart_ = cursor_;
    return text;
}

unsigned int JSArena::blockCount() const {
    unsigned int count = 0;
    for (Block* b = first_; b; b = b->link)
        ++count;
    return count;
}
