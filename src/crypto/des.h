// DES (FIPS 46-3) behind BlockCipher; the login's NT response needs it.
#pragma once

#include "crypto/block_cipher.h"

class Des : public BlockCipher {
public:
    // The standard 8-byte key; the parity bits are ignored.
    explicit Des(unsigned char const* key);
    ~Des() override;
    unsigned int blockLength() const override { return 8; }
    void encryptBlock(unsigned char const* in, unsigned char* out) override;
    void decryptBlock(unsigned char const* in, unsigned char* out) override;

private:
    void crypt(unsigned char const* in, unsigned char* out, bool decrypt) const;

    // 16 round keys of 48 bits, each as two 24-bit halves.
    unsigned int roundKeys_[16][2];
};
