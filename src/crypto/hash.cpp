// Buffering and padding shared by every Hash.
#include "crypto/hash.h"

#include <string.h>

#include "crypto/wipe.h"

// count_ is the number of bytes of the current message taken so far; 0 means no message has begun,
// which is what tells update and pad to call init.
Hash::Hash() : count_(0) {}

Hash::~Hash() {
    secureWipe(buffer_, sizeof buffer_);
}

// A partial block is first topped up from the caller's bytes. Whole blocks then go to
// transformBlocks without being copied, and any tail is buffered. For example, with 64-byte
// blocks, 6 bytes already held and n = 150: 58 bytes complete the buffer, 1 block goes straight
// through, and the last 28 bytes are kept.
void Hash::update(unsigned char const* bytes, unsigned int n) {
    // An empty update returns before init, so a message has not begun until its first byte.
    if (n == 0)
        return;
    if (count_ == 0)
        init();
    unsigned int const block = blockSize();
    unsigned int const used = static_cast<unsigned int>(count_ % block);
    count_ += n;
    if (used != 0) {
        unsigned int take = block - used;
        if (take > n)
            take = n;
        memcpy(buffer_ + used, bytes, take);
        bytes += take;
        n -= take;
        // The buffered block is still short, so nothing is transformed yet.
        if (used + take < block)
            return;
        transform();
    }
    unsigned int const blocks = n / block;
    if (blocks != 0)
        transformBlocks(bytes, blocks);
    unsigned int const rest = n - blocks * block;
    if (rest != 0)
        memcpy(buffer_, bytes + blocks * block, rest);
}

void Hash::transformBlocks(unsigned char const* blocks, unsigned int count) {
    unsigned int const block = blockSize();
    for (unsigned int i = 0; i < count; ++i) {
        memcpy(buffer_, blocks + i * block, block);
        transform();
    }
}

void Hash::update(vector<unsigned char> const& bytes) {
    if (!bytes.empty())
        update(bytes.data(), static_cast<unsigned int>(bytes.size()));
}

void Hash::update(string const& bytes) {
    update(reinterpret_cast<unsigned char const*>(bytes.c_str()),
           static_cast<unsigned int>(bytes.length()));
}

// The 0x80 marker follows the data. If the length field no longer fits behind it, the block is
// zero-filled and transformed, and a fresh zero block takes the bit count in its last eight bytes.
// For example, count_ 60 with 64-byte blocks puts the marker at 60, so i is 61, past 56, and a
// second block is needed.
void Hash::pad(bool littleEndianLength) {
    if (count_ == 0)
        init();
    unsigned int const block = blockSize();
    unsigned int const lengthField = lengthFieldSize();
    unsigned long long const bits = count_ * 8;
    unsigned int i = static_cast<unsigned int>(count_ % block);
    buffer_[i++] = 0x80;
    if (i > block - lengthField) {
        while (i < block)
            buffer_[i++] = 0;
        transform();
        i = 0;
    }
    while (i < block - 8)
        buffer_[i++] = 0;
    for (unsigned int k = 0; k < 8; ++k) {
        unsigned int shift = littleEndianLength ? 8 * k : 8 * (7 - k);
        buffer_[block - 8 + k] = static_cast<unsigned char>(bits >> shift);
    }
    transform();
    // Resetting count_ makes the next update start a new message with init.
    count_ = 0;
}

string Hash::digest() {
    // digestSize() must be at most 64, the size of this buffer.
    unsigned char out[64];
    unsigned int n = digestSize();
    final(out);
    string result(reinterpret_cast<char const*>(out), n);
    secureWipe(out, sizeof out);
    return result;
}
