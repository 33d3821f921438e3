// MD4 (RFC 1320) over the shared Hash interface; used for the NT password hash.
#pragma once

#include "crypto/hash.h"

class Md4 : public Hash {
public:
    Md4();
    ~Md4() override;
    unsigned int digestSize() const override { return 16; }
    void final(unsigned char* out) override;

protected:
    void init() override;
    void transform() override;

private:
    unsigned int state_[4];
};
