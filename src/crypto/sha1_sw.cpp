// The portable SHA-1 block function (FIPS 180-4): the 80-word message
// schedule and four rounds of twenty steps, each with its own function and
// constant.
#include "crypto/sha1_impl.h"
#include "crypto/wipe.h"

namespace {

inline unsigned int rotl(unsigned int x, int n) {
    return (x << n) | (x >> (32 - n));
}

inline unsigned int loadBigEndian(unsigned char const* p) {
    return (unsigned int)p[0] << 24 | (unsigned int)p[1] << 16 | (unsigned int)p[2] << 8 | p[3];
}

void compressBlock(unsigned int* state, unsigned char const* block, unsigned int* w) {
    for (int i = 0; i < 16; ++i)
        w[i] = loadBigEndian(block + 4 * i);
    for (int i = 16; i < 80; ++i)
        w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    unsigned int a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
#define SHA1_STEP(f, k)                                                                            \
    {                                                                                              \
        unsigned int t = rotl(a, 5) + (f) + e + (k) + w[i];                                        \
        e = d;                                                                                     \
        d = c;                                                                                     \
        c = rotl(b, 30);                                                                           \
        b = a;                                                                                     \
        a = t;                                                                                     \
    }
    int i = 0;
    for (; i < 20; ++i)
        SHA1_STEP((b & c) | (~b & d), 0x5A827999)
    for (; i < 40; ++i)
        SHA1_STEP(b ^ c ^ d, 0x6ED9EBA1)
    for (; i < 60; ++i)
        SHA1_STEP((b & c) | (b & d) | (c & d), 0x8F1BBCDC)
    for (; i < 80; ++i)
        SHA1_STEP(b ^ c ^ d, 0xCA62C1D6)
#undef SHA1_STEP
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

} // namespace

void sha1CompressPortable(unsigned int* state, unsigned char const* blocks, unsigned int count) {
    unsigned int w[80];
    for (unsigned int i = 0; i < count; ++i)
        compressBlock(state, blocks + 64 * i, w);
    secureWipe(w, sizeof w);
}
