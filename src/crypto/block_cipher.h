// The interface shared by the block ciphers (AES, DES). Besides single blocks
// it chains whole runs of blocks in CBC mode, so that a cipher with a faster
// way through many blocks (the processor's AES instructions decrypt several at
// once) can offer it; the defaults go block by block.
#pragma once

class BlockCipher {
public:
    virtual ~BlockCipher() {}
    virtual unsigned int blockLength() const = 0;
    // One block; in and out may be the same buffer.
    virtual void encryptBlock(unsigned char const* in, unsigned char* out) = 0;
    virtual void decryptBlock(unsigned char const* in, unsigned char* out) = 0;
    // blocks whole blocks in CBC mode. chain holds blockLength() bytes: the
    // block before the first, and afterwards the last ciphertext block. in and
    // out may be the same buffer.
    virtual void encryptCbc(unsigned char* chain, unsigned char const* in, unsigned char* out,
                            unsigned int blocks);
    virtual void decryptCbc(unsigned char* chain, unsigned char const* in, unsigned char* out,
                            unsigned int blocks);
};
