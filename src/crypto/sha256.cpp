// SHA-256 initial values, the block function chosen at construction, and the
// big-endian output.
#include "crypto/sha256.h"

#include <string.h>

#include "crypto/wipe.h"

// The block function is picked here by selectSha256 and kept in compress_; init then loads the
// standard initial values, so the object can hash at once.
Sha256::Sha256() : compress_(selectSha256()) {
    init();
}

Sha256::~Sha256() {
    // The state is cleared before the object's memory is released, so it does not carry the hash
    // state onward.
    secureWipe(state_, sizeof state_);
}

void Sha256::init() {
    state_[0] = 0x6a09e667;
    state_[1] = 0xbb67ae85;
    state_[2] = 0x3c6ef372;
    state_[3] = 0xa54ff53a;
    state_[4] = 0x510e527f;
    state_[5] = 0x9b05688c;
    state_[6] = 0x1f83d9ab;
    state_[7] = 0x5be0cd19;
}

void Sha256::transform() {
    // transform runs the one block collected in buffer_, through the same function chosen at
    // construction.
    compress_(state_, buffer_, 1);
}

// Whole 64-byte blocks go straight to the block function, skipping buffer_; count zero runs no
// block.
void Sha256::transformBlocks(unsigned char const* blocks, unsigned int count) {
    compress_(state_, blocks, count);
}

// After padding, each of the eight words is written most significant byte first, so 0x11223344
// gives bytes 11 22 33 44 and the digest is 32 bytes.
void Sha256::final(unsigned char* out) {
    pad(false);
    for (int i = 0; i < 8; ++i) {
        out[4 * i] = static_cast<unsigned char>(state_[i] >> 24);
        out[4 * i + 1] = static_cast<unsigned char>(state_[i] >> 16);
        out[4 * i + 2] = static_cast<unsigned char>(state_[i] >> 8);
        out[4 * i + 3] = static_cast<unsigned char>(state_[i]);
    }
}

void Sha256::saveChaining(unsigned int* words) const {
    memcpy(words, state_, sizeof state_);
}

// count_ becomes 64 bytes per block already absorbed, e.g. 2 blocks give 128, so the padding's
// length covers the skipped prefix; resume only at a block boundary.
void Sha256::resumeChaining(unsigned int const* words, unsigned int blocks) {
    memcpy(state_, words, sizeof state_);
    count_ = 64ull * blocks;
}
