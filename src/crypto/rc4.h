// RC4 keystream cipher; the object carries its state from call to call, so one
// object enciphers one continuous stream.
#pragma once

class Rc4 {
public:
    Rc4();
    ~Rc4();
    // The key schedule; afterwards i = 1 and j = 0. A key length of 0 is taken
    // as the one-byte key 0.
    void init(unsigned char const* key, unsigned int length);
    unsigned char nextByte();
    // out[k] = in[k] XOR the next keystream byte; in and out may be the same.
    void xorStream(unsigned char const* in, unsigned char* out, unsigned int n);
    void discard(unsigned int n);

private:
    unsigned char s_[256];
    unsigned int i_;
    unsigned int j_;
};
