// SHA-256 (FIPS 180-4) over the shared Hash interface.
#pragma once

#include "crypto/hash.h"

class Sha256 : public Hash {
public:
    Sha256();
    ~Sha256() override;
    unsigned int digestSize() const override { return 32; }
    void final(unsigned char* out) override;

protected:
    void init() override;
    void transform() override;

private:
    unsigned int state_[8];
};
