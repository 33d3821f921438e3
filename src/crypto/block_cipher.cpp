// CBC over any block cipher, one block at a time through its virtual block
// operations. Block lengths are at most 16 bytes.
#include "crypto/block_cipher.h"

#include <string.h>

namespace {
unsigned int const maxBlock = 16;
} // namespace

void BlockCipher::encryptCbc(unsigned char* chain, unsigned char const* in, unsigned char* out,
                             unsigned int blocks) {
    unsigned int const n = blockLength();
    for (unsigned int b = 0; b < blocks; ++b, in += n, out += n) {
        for (unsigned int i = 0; i < n; ++i)
            out[i] = static_cast<unsigned char>(in[i] ^ chain[i]);
        encryptBlock(out, out);
        memcpy(chain, out, n);
    }
}

void BlockCipher::decryptCbc(unsigned char* chain, unsigned char const* in, unsigned char* out,
                             unsigned int blocks) {
    unsigned int const n = blockLength();
    unsigned char saved[maxBlock];
    for (unsigned int b = 0; b < blocks; ++b, in += n, out += n) {
        memcpy(saved, in, n);
        decryptBlock(in, out);
        for (unsigned int i = 0; i < n; ++i)
            out[i] = static_cast<unsigned char>(out[i] ^ chain[i]);
        memcpy(chain, saved, n);
    }
}
