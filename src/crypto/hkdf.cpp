// HKDF: PRK = HMAC(salt, IKM); T(i) = HMAC(PRK, T(i-1) | info | i), cut to L.
#include "crypto/hkdf.h"

#include <string.h>

#include "crypto/hmac.h"
#include "crypto/wipe.h"

// Expand reads PRK at digestLength bytes from the 64-byte buffers, so the hash's digest must be at
// most 64 bytes.
void hkdf(unsigned char* out, Hash& hash, unsigned char const* salt, unsigned int saltLength,
          unsigned char const* info, unsigned int infoLength, unsigned char const* inputKey,
          unsigned int inputKeyLength, unsigned int length) {
    unsigned int const digestLength = hash.digestSize();
    unsigned char prk[64];
    unsigned char block[64];
    {
        // The extract Hmac is closed in its own scope, which wipes its key before expand rekeys
        // the same borrowed hash.
        Hmac extract(hash, salt, saltLength);
        extract.update(inputKey, inputKeyLength);
        extract.final(prk);
    }
    Hmac expand(hash, prk, digestLength);
    // The block count rounds up. With length 42 and a 32-byte digest there are 2 blocks, and the
    // second supplies 10 bytes.
    unsigned int const blocks = (length + digestLength - 1) / digestLength;
    // The one-byte counter stops at 255 blocks.
    for (unsigned int i = 1; i <= blocks && i <= 255; ++i) {
        // T(0) is empty, so only blocks after the first are prefixed with the previous block.
        if (i > 1)
            expand.update(block, digestLength);
        expand.update(info, infoLength);
        unsigned char counter = static_cast<unsigned char>(i);
        expand.update(&counter, 1);
        expand.final(block);
        unsigned int offset = (i - 1) * digestLength;
        unsigned int take = length - offset < digestLength ? length - offset : digestLength;
        memcpy(out + offset, block, take);
    }
    secureWipe(prk, sizeof prk);
    secureWipe(block, sizeof block);
}

void hkdf(vector<unsigned char>& out, Hash& hash, vector<unsigned char> const& salt,
          vector<unsigned char> const& info, vector<unsigned char> const& inputKey,
          unsigned int length) {
    // Empty vectors are passed as null pointers with length 0.
    out.resize(length, 0);
    if (length == 0)
        return;
    hkdf(&out[0], hash, salt.empty() ? 0 : salt.data(), static_cast<unsigned int>(salt.size()),
         info.empty() ? 0 : info.data(), static_cast<unsigned int>(info.size()),
         inputKey.empty() ? 0 : inputKey.data(), static_cast<unsigned int>(inputKey.size()),
         length);
}
