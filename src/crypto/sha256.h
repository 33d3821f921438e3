// SHA-256 (FIPS 180-4) over the shared Hash interface. The block function is
// the processor's SHA extensions when it has them, the portable one otherwise,
// chosen when the object is made (sha256_select).
#pragma once

#include "crypto/hash.h"
#include "crypto/sha256_impl.h"

class Sha256 : public Hash {
public:
    Sha256();
    ~Sha256() override;
    unsigned int digestSize() const override { return 32; }
    void final(unsigned char* out) override;
    unsigned int chainingWords() const override { return 8; }
    void saveChaining(unsigned int* words) const override;
    void resumeChaining(unsigned int const* words, unsigned int blocks) override;

protected:
    void init() override;
    void transform() override;
    void transformBlocks(unsigned char const* blocks, unsigned int count) override;

private:
    Sha256Compress* compress_;
    unsigned int state_[8];
};
