// The portable SHA-256 block function (FIPS 180-4): the 64-word message
// schedule and 64 rounds over the standard constants.
#include "crypto/sha256_impl.h"
#include "crypto/wipe.h"

namespace {

inline unsigned int rotr(unsigned int x, int n) {
    return (x >> n) | (x << (32 - n));
}

inline unsigned int loadBigEndian(unsigned char const* p) {
    return (unsigned int)p[0] << 24 | (unsigned int)p[1] << 16 | (unsigned int)p[2] << 8 | p[3];
}

void compressBlock(unsigned int* state, unsigned char const* block, unsigned int* w) {
    for (int i = 0; i < 16; ++i)
        w[i] = loadBigEndian(block + 4 * i);
    for (int i = 16; i < 64; ++i) {
        unsigned int s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        unsigned int s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    unsigned int a = state[0], b = state[1], c = state[2], d = state[3];
    unsigned int e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        unsigned int t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) +
                          sha256RoundConstants[i] + w[i];
        unsigned int t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

} // namespace

void sha256CompressPortable(unsigned int* state, unsigned char const* blocks, unsigned int count) {
    unsigned int w[64];
    for (unsigned int i = 0; i < count; ++i)
        compressBlock(state, blocks + 64 * i, w);
    secureWipe(w, sizeof w);
}
