// SHA-1 initial values, the block function chosen at construction, and the
// output order (big-endian state words).
#include "crypto/sha1.h"

#include <string.h>

#include "crypto/wipe.h"

// The block function is picked here by selectSha256 and kept in compress_; init then loads the
// standard initial values, so the object can hash at once.
Sha1::Sha1() : compress_(selectSha1()) {
    init();
}

Sha1::~Sha1() {
    // The state is cleared before the object's memory is released, so it does not carry the hash
    // state onward.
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
    compress_(state_, buffer_, 1);
}

// Whole 64-byte blocks go straight to the block function, skipping buffer_; count zero runs no
// block.
void Sha1::transformBlocks(unsigned char const* blocks, unsigned int count) {
    compress_(state_, blocks, count);
}

// After padding, each of the five words is written most significant byte first, so 0x11223344
// gives bytes 11 22 33 44 and the digest is 20 bytes.
void Sha1::final(unsigned char* out) {
    pad(false);
    for (int i = 0; i < 5; ++i) {
        out[4 * i] = static_cast<unsigned char>(state_[i] >> 24);
        out[4 * i + 1] = static_cast<unsigned char>(state_[i] >> 16);
        out[4 * i + 2] = static_cast<unsigned char>(state_[i] >> 8);
        out[4 * i + 3] = static_cast<unsigned char>(state_[i]);
    }
}

void Sha1::saveChaining(unsigned int* words) const {
    memcpy(words, state_, sizeof state_);
}

// count_ becomes 64 bytes per block already absorbed, e.g. 3 blocks give 192, so the padding's
// length covers the skipped prefix; resume only at a block boundary.
void Sha1::resumeChaining(unsigned int const* words, unsigned int blocks) {
    memcpy(state_, words, sizeof state_);
    count_ = 64ull * blocks;
}
