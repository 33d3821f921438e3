// The portable SHA-1 block function (FIPS 180-4). The message schedule lives
// in a ring of sixteen words, and instead of moving the five working values
// along after every step, the steps rename them: five steps bring every
// value back to its own variable.
#include "crypto/sha1_impl.h"
#include "crypto/sha1_steps.h"
#include "crypto/wipe.h"

namespace {

inline unsigned int loadBigEndian(unsigned char const* p) {
    return (unsigned int)p[0] << 24 | (unsigned int)p[1] << 16 | (unsigned int)p[2] << 8 | p[3];
}

// Word i of the schedule, made in place of word i - 16 from i = 16 on.
inline unsigned int word(unsigned int* w, int i) {
    if (i < 16)
        return w[i];
    unsigned int const v =
        sha1Rotl(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
    w[i & 15] = v;
    return v;
}

} // namespace

// One step: e takes the new value, b its rotation; the caller renames.
#define SHA1_STEP(f, k, a, b, c, d, e, i)                                                          \
    e += sha1Rotl(a, 5) + f(b, c, d) + (k) + word(w, i);                                           \
    b = sha1Rotl(b, 30);

// Twenty steps of one function and constant, five at a time.
#define SHA1_TWENTY(f, k, first)                                                                   \
    for (int i = first; i < first + 20; i += 5) {                                                  \
        SHA1_STEP(f, k, a, b, c, d, e, i)                                                          \
        SHA1_STEP(f, k, e, a, b, c, d, i + 1)                                                      \
        SHA1_STEP(f, k, d, e, a, b, c, i + 2)                                                      \
        SHA1_STEP(f, k, c, d, e, a, b, i + 3)                                                      \
        SHA1_STEP(f, k, b, c, d, e, a, i + 4)                                                      \
    }

void sha1CompressPortable(unsigned int* state, unsigned char const* blocks, unsigned int count) {
    unsigned int w[16];
    for (unsigned int block = 0; block < count; ++block, blocks += 64) {
        for (int i = 0; i < 16; ++i)
            w[i] = loadBigEndian(blocks + 4 * i);
        unsigned int a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        SHA1_TWENTY(sha1Choose, sha1RoundConstants[0], 0)
        SHA1_TWENTY(sha1Parity, sha1RoundConstants[1], 20)
        SHA1_TWENTY(sha1Majority, sha1RoundConstants[2], 40)
        SHA1_TWENTY(sha1Parity, sha1RoundConstants[3], 60)
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
    secureWipe(w, sizeof w);
}
