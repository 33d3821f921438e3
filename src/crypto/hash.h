// The streaming digest interface shared by SHA-1, SHA-256 and MD4. The base
// class does the buffering and the padding once; an implementation supplies
// its initial values, its block transform and its output order. A digest
// starts lazily at its first byte, so one object serves message after message.
// Whole blocks of the caller's bytes go to the transform where they lie; only
// a partial block is gathered in the buffer.
#pragma once

#include "base/string.h"
#include "base/vector.h"

class Hash {
public:
    virtual unsigned int lengthFieldSize() const { return 8; }
    virtual ~Hash();
    virtual void update(unsigned char const* bytes, unsigned int n);
    virtual unsigned int blockSize() const { return 64; }
    virtual unsigned int digestSize() const = 0;
    // Writes digestSize() bytes to out; the object is then ready for a new digest.
    virtual void final(unsigned char* out) = 0;

    // The chaining words after whole blocks, for a caller that starts many
    // messages with the same blocks (HMAC's keyed blocks): how many there
    // are, 0 where a hash does not hand them out (the caller then feeds the
    // blocks each time).
    virtual unsigned int chainingWords() const { return 0; }
    // Copies them out; only right after whole blocks.
    virtual void saveChaining(unsigned int* /*words*/) const {}
    // Starts a new message from saved words, as if the blocks behind them
    // had been fed again.
    virtual void resumeChaining(unsigned int const* /*words*/, unsigned int /*blocks*/) {}

    void update(vector<unsigned char> const& bytes);
    void update(string const& bytes);
    // A string of digestSize() bytes filled by final.
    string digest();

protected:
    Hash();
    virtual void init() = 0;
    virtual void transform() = 0;
    // count whole blocks straight from the caller's bytes; by default each is
    // copied into the buffer for transform().
    virtual void transformBlocks(unsigned char const* blocks, unsigned int count);
    // The padding of the MD4/SHA family; the flag chooses a little-endian
    // bit count (MD4) over a big-endian one (SHA-1, SHA-256).
    void pad(bool littleEndianLength);

    unsigned long long count_;
    unsigned char buffer_[128];
};

// One-shot digests: a fresh hash object on the stack, one update, the digest.
template <class H> string digestOf(unsigned char const* bytes, unsigned int n) {
    H h;
    h.update(bytes, n);
    return h.digest();
}
template <class H> string digestOf(vector<unsigned char> const& bytes) {
    H h;
    h.update(bytes);
    return h.digest();
}
template <class H> string digestOf(string const& bytes) {
    H h;
    h.update(bytes);
    return h.digest();
}
