// MD4 block transform and little-endian output.
#include "crypto/md4.h"

#include "crypto/wipe.h"

namespace {
inline unsigned int rotl(unsigned int x, int n) {
    // Valid only for n from 1 to 31; every shift used here lies between 3 and 19, so x >> 32 never
    // occurs.
    return (x << n) | (x >> (32 - n));
}
inline unsigned int f(unsigned int x, unsigned int y, unsigned int z) {
    return (x & y) | (~x & z);
}
inline unsigned int g(unsigned int x, unsigned int y, unsigned int z) {
    return (x & y) | (x & z) | (y & z);
}
inline unsigned int h(unsigned int x, unsigned int y, unsigned int z) {
    return x ^ y ^ z;
}
} // namespace

Md4::Md4() {
    init();
}

Md4::~Md4() {
    secureWipe(state_, sizeof state_);
}

void Md4::init() {
    state_[0] = 0x67452301;
    state_[1] = 0xefcdab89;
    state_[2] = 0x98badcfe;
    state_[3] = 0x10325476;
}

void Md4::transform() {
    unsigned int x[16];
    // Loads the 64-byte block as sixteen little-endian 32-bit words.
    for (int i = 0; i < 16; ++i)
        x[i] = buffer_[4 * i] | (unsigned int)buffer_[4 * i + 1] << 8 |
               (unsigned int)buffer_[4 * i + 2] << 16 | (unsigned int)buffer_[4 * i + 3] << 24;
    unsigned int s[4] = {state_[0], state_[1], state_[2], state_[3]};
    // Each round walks the four words in the order a, d, c, b.
    static int const shifts1[4] = {3, 7, 11, 19};
    static int const shifts2[4] = {3, 5, 9, 13};
    static int const shifts3[4] = {3, 9, 11, 15};
    // Round 2 reads the message words column by column, and round 3 reads them in bit-reversed
    // index order.
    static int const order2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    static int const order3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    for (int i = 0; i < 16; ++i) {
        // a runs 0, 3, 2, 1, which is a, d, c, b. For i = 1, a = 3 and the function gets s[0],
        // s[1] and s[2].
        int a = (4 - i % 4) % 4;
        s[a] =
            rotl(s[a] + f(s[(a + 1) % 4], s[(a + 2) % 4], s[(a + 3) % 4]) + x[i], shifts1[i % 4]);
    }
    for (int i = 0; i < 16; ++i) {
        int a = (4 - i % 4) % 4;
        s[a] = rotl(s[a] + g(s[(a + 1) % 4], s[(a + 2) % 4], s[(a + 3) % 4]) + x[order2[i]] +
                        0x5A827999,
                    shifts2[i % 4]);
    }
    for (int i = 0; i < 16; ++i) {
        int a = (4 - i % 4) % 4;
        s[a] = rotl(s[a] + h(s[(a + 1) % 4], s[(a + 2) % 4], s[(a + 3) % 4]) + x[order3[i]] +
                        0x6ED9EBA1,
                    shifts3[i % 4]);
    }
    // Adds the block's result into the chaining state.
    for (int i = 0; i < 4; ++i)
        state_[i] += s[i];
    // x holds the message words, so it is wiped before returning.
    secureWipe(x, sizeof x);
}

void Md4::final(unsigned char* out) {
    pad(true);
    // The digest is the four state words written least significant byte first, 16 bytes.
    for (int i = 0; i < 4; ++i) {
        out[4 * i] = static_cast<unsigned char>(state_[i]);
        out[4 * i + 1] = static_cast<unsigned char>(state_[i] >> 8);
        out[4 * i + 2] = static_cast<unsigned char>(state_[i] >> 16);
        out[4 * i + 3] = static_cast<unsigned char>(state_[i] >> 24);
    }
}
