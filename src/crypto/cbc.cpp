// CBC frames with MAC and padding. Only the last partial block, the MAC and
// the padding are assembled in scratch space; full blocks go straight from the
// caller's buffer, so a frame costs one pass of the cipher and one of the MAC,
// each streaming over the bytes where they lie. The cipher gets whole runs of
// blocks, which lets a hardware AES decrypt several at once.
#include "crypto/cbc.h"

#include <assert.h>
#include <string.h>

#include "crypto/wipe.h"

namespace {
unsigned int const maxBlock = 16;
unsigned int const maxDigest = 64;
// The bytes of two SHA blocks, which the AVX2 SHA code takes at once, and a
// whole number of cipher blocks.
unsigned int const stitchBytes = 128;

void xorInto(unsigned char* dst, unsigned char const* a, unsigned char const* b, unsigned int n) {
    for (unsigned int i = 0; i < n; ++i)
        dst[i] = static_cast<unsigned char>(a[i] ^ b[i]);
}
} // namespace

CbcCipher::CbcCipher(BlockCipher* cipher, Hash* mac) : cipher_(cipher), mac_(mac) {
    memset(chain_, 0, sizeof chain_);
}

CbcCipher::~CbcCipher() {
    delete cipher_;
    delete mac_;
    secureWipe(chain_, sizeof chain_);
}

unsigned int CbcCipher::outputLength(unsigned int n) const {
    unsigned int const block = cipher_->blockLength();
    return (n + mac_->digestSize()) / block * block + block;
}

void CbcCipher::setIV(unsigned char const* bytes, unsigned int n) {
    unsigned int const block = cipher_->blockLength();
    memset(chain_, 0, sizeof chain_);
    memcpy(chain_, bytes, n < block ? n : block);
}

void CbcCipher::encrypt(unsigned char const* in, unsigned int n, unsigned char* out) {
    unsigned int const block = cipher_->blockLength();
    unsigned int const macSize = mac_->digestSize();
    unsigned char mac[maxDigest];
    unsigned int const fullBlocks = n / block;
    unsigned int const fullBytes = fullBlocks * block;
    // The MAC and the cipher take turns two MAC blocks at a time: each waits on
    // its own chain of results, and side by side the processor runs one
    // while the other waits, where one whole pass after the other left it
    // idle half the time. Each MAC step reads its bytes before the cipher
    // writes over them when out is in. A cipher whose block does not divide
    // two MAC blocks takes one whole pass.
    unsigned int done = 0;
    bool const stitched = stitchBytes % block == 0;
    for (; stitched && done + stitchBytes <= fullBytes; done += stitchBytes) {
        mac_->update(in + done, stitchBytes);
        cipher_->encryptCbc(chain_, in + done, out + done, stitchBytes / block);
    }
    mac_->update(in + done, n - done);
    mac_->final(mac);
    cipher_->encryptCbc(chain_, in + done, out + done, (fullBytes - done) / block);

    // The tail: the last partial plaintext block, the MAC and the padding.
    unsigned int const rest = n - fullBlocks * block;
    unsigned int const total = outputLength(n);
    unsigned int const tailLength = total - fullBlocks * block;
    unsigned char tail[maxBlock + maxDigest + maxBlock];
    if (rest != 0)
        memcpy(tail, in + fullBlocks * block, rest);
    memcpy(tail + rest, mac, macSize);
    unsigned int const padding = tailLength - rest - macSize;
    memset(tail + rest + macSize, static_cast<int>(padding - 1), padding);
    cipher_->encryptCbc(chain_, tail, out + fullBlocks * block, tailLength / block);
    secureWipe(tail, sizeof tail);
    secureWipe(mac, sizeof mac);
}

int CbcCipher::decrypt(unsigned char const* in, unsigned int n, unsigned char* out) {
    unsigned int const block = cipher_->blockLength();
    unsigned int const macSize = mac_->digestSize();
    if (n == 0 || n % block != 0)
        return -1;
    cipher_->decryptCbc(chain_, in, out, n / block);
    unsigned int const last = out[n - 1];
    unsigned int const padding = last + 1;
    if (n < macSize + padding)
        return -1;
    unsigned int const length = n - macSize - padding;
    unsigned char mac[maxDigest];
    mac_->update(out, length);
    mac_->final(mac);
    // Compare without an early exit, so the time does not tell where it differs.
    unsigned char difference = 0;
    for (unsigned int i = 0; i < macSize; ++i)
        difference |= static_cast<unsigned char>(mac[i] ^ out[length + i]);
    secureWipe(mac, sizeof mac);
    if (difference != 0)
        return -1;
    for (unsigned int i = n - padding; i < n; ++i)
        if (out[i] != last)
            return -1;
    return static_cast<int>(length);
}

void cfbEncrypt(BlockCipher& cipher, unsigned char* chain, unsigned char const* in, unsigned int n,
                unsigned char* out) {
    assert(cipher.blockLength() == 16);
    unsigned char keystream[16];
    unsigned int offset = 0;
    for (; offset + 16 <= n; offset += 16) {
        cipher.encryptBlock(chain, keystream);
        xorInto(out + offset, in + offset, keystream, 16);
        memcpy(chain, out + offset, 16);
    }
    if (offset < n) {
        cipher.encryptBlock(chain, keystream);
        xorInto(out + offset, in + offset, keystream, n - offset);
    }
    secureWipe(keystream, sizeof keystream);
}

void cfbDecrypt(BlockCipher& cipher, unsigned char* chain, unsigned char const* in, unsigned int n,
                unsigned char* out) {
    assert(cipher.blockLength() == 16);
    unsigned char keystream[16];
    unsigned int offset = 0;
    for (; offset + 16 <= n; offset += 16) {
        cipher.encryptBlock(chain, keystream);
        memcpy(chain, in + offset, 16);
        xorInto(out + offset, in + offset, keystream, 16);
    }
    if (offset < n) {
        cipher.encryptBlock(chain, keystream);
        xorInto(out + offset, in + offset, keystream, n - offset);
    }
    secureWipe(keystream, sizeof keystream);
}
