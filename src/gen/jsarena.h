// The memory of a descriptor parser: a chain of heap blocks from which nodes
// and texts are taken and which is freed only as a whole.
#pragma once

class JSArena {
public:
    // Payload of the first block and the least payload of any further block.
    static const unsigned int BLOCK_PAYLOAD = 4092;
    // Every allocation and every finished text starts at this alignment: 4 on
    // the 32-bit program, the pointer size where pointers are wider.
    static const unsigned int ALIGN = sizeof(void*) > 4 ? sizeof(void*) : 4;

    JSArena();
    ~JSArena();
    JSArena(JSArena const&) = delete;
    JSArena& operator=(JSArena const&) = delete;

    // Bytes for one record, rounded up to the alignment. Never null: an
    // exhausted heap stops the process.
    void* alloc(unsigned int size);

    // Text is collected in place at the cursor as the token under
    // construction. A token never spans two blocks: when appending would pass
    // the block's end, a new block is chained and the token moves to its start.
    void startToken() { tokenStart_ = cursor_; }
    void append(char const* bytes, unsigned int count);
    void append(char c) {
        if (cursor_ == end_)
            moveToken(1);
        *cursor_++ = c;
    }
    char* token() const { return tokenStart_; }
    unsigned int tokenLength() const { return static_cast<unsigned int>(cursor_ - tokenStart_); }
    // Ends the token with 1 to 4 NULs up to a multiple of 4 bytes, aligns the
    // cursor and returns the text, which stays until the arena dies.
    char* finishText();
    // Gives the token's bytes back (cursor = token start).
    void dropToken() { cursor_ = tokenStart_; }

    // The number of blocks in the chain (for tests of the block rules).
    unsigned int blockCount() const;

private:
    struct Block {
        Block* link;
        char* payload() { return reinterpret_cast<char*>(this + 1); }
    };

    Block* chain(unsigned int payload);
    void moveToken(unsigned int extra);

    Block* first_;
    Block* current_;
    char* cursor_;
    char* end_;
    char* tokenStart_;
};
