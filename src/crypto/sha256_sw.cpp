// The portable SHA-256 block function (FIPS 180-4). The message schedule
// lives in a ring of sixteen words, and instead of moving the eight working
// values along after every round, the rounds rename them: eight rounds bring
// every value back to its own variable.
#include "crypto/sha256_impl.h"
#include "crypto/wipe.h"

namespace {

inline unsigned int rotr(unsigned int x, int n) {
    return (x >> n) | (x << (32 - n));
}

inline unsigned int loadBigEndian(unsigned char const* p) {
    return (unsigned int)p[0] << 24 | (unsigned int)p[1] << 16 | (unsigned int)p[2] << 8 | p[3];
}

// Word i of the schedule, made in place of word i - 16 from i = 16 on.
inline unsigned int word(unsigned int* w, int i) {
    if (i < 16)
        return w[i];
    unsigned int const w15 = w[(i + 1) & 15], w2 = w[(i + 14) & 15];
    unsigned int const s0 = rotr(w15, 7) ^ rotr(w15, 18) ^ (w15 >> 3);
    unsigned int const s1 = rotr(w2, 17) ^ rotr(w2, 19) ^ (w2 >> 10);
    w[i & 15] += s0 + w[(i + 9) & 15] + s1;
    return w[i & 15];
}

} // namespace

// One round: d and h take the new values; the caller renames.
#define SHA256_ROUND(a, b, c, d, e, f, g, h, i)                                                    \
    {                                                                                              \
        unsigned int const t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) +                     \
                                (g ^ (e & (f ^ g))) + sha256RoundConstants[i] + word(w, i);        \
        unsigned int const t2 =                                                                    \
            (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) | (c & (a | b)));                  \
        d += t1;                                                                                   \
        h = t1 + t2;                                                                               \
    }

void sha256CompressPortable(unsigned int* state, unsigned char const* blocks, unsigned int count) {
    unsigned int w[16];
    for (unsigned int block = 0; block < count; ++block, blocks += 64) {
        for (int i = 0; i < 16; ++i)
            w[i] = loadBigEndian(blocks + 4 * i);
        unsigned int a = state[0], b = state[1], c = state[2], d = state[3];
        unsigned int e = state[4], f = state[5], g = state[6], h = state[7];
        for (int i = 0; i < 64; i += 8) {
            SHA256_ROUND(a, b, c, d, e, f, g, h, i)
            SHA256_ROUND(h, a, b, c, d, e, f, g, i + 1)
            SHA256_ROUND(g, h, a, b, c, d, e, f, i + 2)
            SHA256_ROUND(f, g, h, a, b, c, d, e, i + 3)
            SHA256_ROUND(e, f, g, h, a, b, c, d, i + 4)
            SHA256_ROUND(d, e, f, g, h, a, b, c, i + 5)
            SHA256_ROUND(c, d, e, f, g, h, a, b, i + 6)
            SHA256_ROUND(b, c, d, e, f, g, h, a, i + 7)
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
    secureWipe(w, sizeof w);
}
