// The session's frame protection: a block cipher in CBC mode over the
// plaintext, its MAC and a padding (MAC, then pad, then encrypt), plus the CFB
// helpers over 16-byte block ciphers.
#pragma once

#include "crypto/block_cipher.h"
#include "crypto/hash.h"

class CbcCipher {
public:
    // Takes ownership of both; the chaining block is set by setIV before use.
    CbcCipher(BlockCipher* cipher, Hash* mac);
    virtual ~CbcCipher();
    // The smallest multiple of the block length strictly above n + the MAC size.
    virtual unsigned int outputLength(unsigned int n) const;
    // The first block-length bytes given; missing bytes are 0.
    virtual void setIV(unsigned char const* bytes, unsigned int n);
    // Writes outputLength(n) bytes; in and out may be the same buffer when it
    // has room for them.
    virtual void encrypt(unsigned char const* in, unsigned int n, unsigned char* out);
    // Decrypts n bytes into out (room for n bytes; may be in) and returns the
    // plaintext length, or -1 for any malformed or forged input.
    virtual int decrypt(unsigned char const* in, unsigned int n, unsigned char* out);

private:
    CbcCipher(CbcCipher const&) = delete;
    CbcCipher& operator=(CbcCipher const&) = delete;

    BlockCipher* cipher_;
    Hash* mac_;
    unsigned char chain_[16];
};

// CFB with full-block feedback; the cipher's block length must be 16. chain is
// the 16-byte feedback block and ends as the last full ciphertext block.
void cfbEncrypt(BlockCipher& cipher, unsigned char* chain, unsigned char const* in, unsigned int n,
                unsigned char* out);
void cfbDecrypt(BlockCipher& cipher, unsigned char* chain, unsigned char const* in, unsigned int n,
                unsigned char* out);
