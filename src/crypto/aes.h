// AES (FIPS-197) with 128-, 192- and 256-bit keys behind BlockCipher. Each
// object runs on the processor's AES instructions when it has them and on the
// portable tables otherwise, chosen when the object is made (aes_select).
#pragma once

#include "crypto/aes_impl.h"
#include "crypto/block_cipher.h"

class Aes : public BlockCipher {
public:
    ~Aes() override;
    unsigned int blockLength() const override { return 16; }
    void encryptBlock(unsigned char const* in, unsigned char* out) override;
    void decryptBlock(unsigned char const* in, unsigned char* out) override;
    void encryptCbc(unsigned char* chain, unsigned char const* in, unsigned char* out,
                    unsigned int blocks) override;
    void decryptCbc(unsigned char* chain, unsigned char const* in, unsigned char* out,
                    unsigned int blocks) override;

protected:
    // keyWords is 4, 6 or 8.
    Aes(unsigned char const* key, unsigned int keyWords);

private:
    Aes(Aes const&) = delete;
    Aes& operator=(Aes const&) = delete;

    AesImplementation const* implementation_;
    AesKeySchedule keys_;
};

class Aes128 : public Aes {
public:
    explicit Aes128(unsigned char const* key) : Aes(key, 4) {}
    ~Aes128() override;
};

class Aes192 : public Aes {
public:
    explicit Aes192(unsigned char const* key) : Aes(key, 6) {}
    ~Aes192() override;
};

class Aes256 : public Aes {
public:
    explicit Aes256(unsigned char const* key) : Aes(key, 8) {}
    ~Aes256() override;
};
