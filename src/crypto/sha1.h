// SHA-1 (FIPS 180-4) over the shared Hash interface.
#pragma once

#include "crypto/hash.h"

class Sha1 : public Hash {
public:
    Sha1();
    ~Sha1() override;
    unsigned int digestSize() const override { return 20; }
    void final(unsigned char* out) override;

protected:
    void init() override;
    void transform() override;

private:
    unsigned int state_[5];
};
