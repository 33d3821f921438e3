// MD5 (RFC 1321) as a plain context for the legacy challenge login. It is not a
// Hash: it keeps its own bit count and buffer and has no virtual operations.
#pragma once

#include "base/string.h"

class Md5 {
public:
    Md5();
    ~Md5();
    void init();
    void update(unsigned char const* bytes, unsigned int n);
    // Pads, runs the last transform and returns the 16-byte digest; call init()
    // before the next message.
    string finish();
    void transform();

private:
    unsigned long long bitCount_;
    unsigned int state_[4];
    unsigned char buffer_[64];
};
