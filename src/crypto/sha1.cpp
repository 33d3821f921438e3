// SHA-1 block transform and output order (big-endian state words).
#include "crypto/sha1.h"

#include "crypto/wipe.h"

namespace {
inline unsigned int rotl(unsigned int x, int n) {
    return (x << n) | (x >> (32 - n));
}
} // namespace

Sha1::Sha1() {
    init();
}

Sha1::~Sha1() {
    secureWipe(state_, sizeof state_);
}

void Sha1::init() {
    state_[0] = 0x67452301;
    state_[1] = 0xEFCDAB89;
    state_[2] = 0x98BADCFE;
    state_[3] = 0x10325476;
    state_[4] = 0xC3D2E1F0;
}

void Sha1::transform() {
    unsigned int w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = (unsigned int)buffer_[4 * i] << 24 | (unsigned int)buffer_[4 * i + 1] << 16 |
               (unsigned int)buffer_[4 * i + 2] << 8 | buffer_[4 * i + 3];
    for (int i = 16; i < 80; ++i)
        w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    unsigned int a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
    // Four rounds of twenty steps, each with its own function and constant.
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
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
    secureWipe(w, sizeof w);
}

void Sha1::final(unsigned char* out) {
    pad(false);
    for (int i = 0; i < 5; ++i) {
        out[4 * i] = static_cast<unsigned char>(state_[i] >> 24);
        out[4 * i + 1] = static_cast<unsigned char>(state_[i] >> 16);
        out[4 * i + 2] = static_cast<unsigned char>(state_[i] >> 8);
        out[4 * i + 3] = static_cast<unsigned char>(state_[i]);
    }
}
