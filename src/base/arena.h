// The arena of a parsed message body: one heap block that the reader carves
// the body, its tables, its list nodes and the blocks of its strings and
// vectors out of, so that a whole message costs one allocation and one free.
// Pieces are never freed one by one; the arena frees them all at once. When
// a block runs out the arena chains another, as large as all it holds so
// far; no block passes 64 KiB unless one piece needs more. The blocks of a
// destroyed arena are kept (a few) for the next arenas, so a reader parsing
// record after record reuses its blocks instead of going to the heap.
//
// Strings and vectors lent a block of the arena are read-only: nothing may
// write to them, grow them, ask their capacity or destroy them while they
// hold it. Their owner either forgets them (they become empty without
// freeing anything) or replaces them by heap copies before a write.
#pragma once

class string;
class vector_base;

class Arena {
public:
    // A new arena with room for at least bytes in its first block, which also
    // holds the arena itself.
    static Arena* create(unsigned int bytes);
    // Frees every block, this arena's own included.
    void destroy();

    // bytes of memory aligned to 8, valid until destroy.
    void* allocate(unsigned int bytes);
    // True when p points into one of the arena's blocks.
    bool holds(void const* p) const;
    // The bytes handed out so far, and the bytes of all the arena's blocks.
    unsigned int used() const { return m_used; }
    unsigned int reserved() const { return m_reserved; }

    // Points s at a copy of n characters in the arena (s must hold nothing of
    // its own: empty, forgotten or lent). No copy is made for n = 0.
    void lend(string& s, char const* chars, unsigned int n);
    // Points v at bytes bytes of the arena and returns them for the caller to
    // fill with elements (v must hold nothing of its own). Null for 0 bytes.
    void* lend(vector_base& v, unsigned int bytes);
    // Points v at bytes bytes of this arena, from items on, that the caller
    // has filled with elements.
    void lend(vector_base& v, void* items, unsigned int bytes);
    // Lets a lent (or empty) container go: it becomes empty and frees nothing.
    static void forget(string& s);
    static void forget(vector_base& v);

private:
    struct Block {
        Block* next;
        char* end;
    };

    Arena() = default;
    Arena(Arena const&) = delete;
    Arena& operator=(Arena const&) = delete;
    // A block with room for bytes: a spare block of a destroyed arena when
    // one fits, else a new one from the heap.
    static Block* newBlock(unsigned int bytes);
    // Keeps the block for a later arena, or frees it.
    static void freeBlock(Block* block);
    void* allocateInNewBlock(unsigned int bytes);

    Block* m_blocks;
    char* m_cursor;
    char* m_limit;
    unsigned int m_used;
    unsigned int m_reserved;
};
