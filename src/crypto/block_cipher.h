// The interface shared by the block ciphers (AES, DES).
#pragma once

class BlockCipher {
public:
    virtual ~BlockCipher() {}
    virtual unsigned int blockLength() const = 0;
    // One block; in and out may be the same buffer.
    virtual void encryptBlock(unsigned char const* in, unsigned char* out) = 0;
    virtual void decryptBlock(unsigned char const* in, unsigned char* out) = 0;
};
