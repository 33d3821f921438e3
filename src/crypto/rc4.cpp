// RC4. The stored i is the index used for the next keystream byte, so the
// schedule leaves i = 1 and the stream equals the published one.
#include "crypto/rc4.h"

#include "crypto/wipe.h"

Rc4::Rc4() : i_(1), j_(0) {
    for (unsigned int k = 0; k < 256; ++k)
        s_[k] = static_cast<unsigned char>(k);
}

Rc4::~Rc4() {
    secureWipe(s_, sizeof s_);
    i_ = j_ = 0;
}

void Rc4::init(unsigned char const* key, unsigned int length) {
    unsigned char const zero = 0;
    if (length == 0) {
        key = &zero;
        length = 1;
    }
    for (unsigned int k = 0; k < 256; ++k)
        s_[k] = static_cast<unsigned char>(k);
    unsigned int j = 0;
    for (unsigned int k = 0; k < 256; ++k) {
        j = (j + s_[k] + key[k % length]) & 0xff;
        unsigned char t = s_[k];
        s_[k] = s_[j];
        s_[j] = t;
    }
    i_ = 1;
    j_ = 0;
}

unsigned char Rc4::nextByte() {
    unsigned char a = s_[i_];
    j_ = (j_ + a) & 0xff;
    unsigned char b = s_[j_];
    s_[i_] = b;
    s_[j_] = a;
    i_ = (i_ + 1) & 0xff;
    return s_[(a + b) & 0xff];
}

void Rc4::xorStream(unsigned char const* in, unsigned char* out, unsigned int n) {
    for (unsigned int k = 0; k < n; ++k)
        out[k] = static_cast<unsigned char>(in[k] ^ nextByte());
}

void Rc4::discard(unsigned int n) {
    while (n--)
        nextByte();
}
