// The stream cipher of the legacy secure layer: keyed like RC4 (the schedule
// leaves j where it ends), a run of discarded steps, then each data byte
// enciphered with a keystream whose index update also adds the previous
// plaintext byte. After each call's data the state is stirred once more with
// the last feedback byte, and ten plain RC4 steps give the call's check value.
// The whole state (S, i, j, feedback) is 259 bytes, which a successor process
// takes over.
#pragma once

#include "base/vector.h"

class LegacyCipher {
public:
    static unsigned int const STATE_LENGTH = 259;
    static unsigned int const TAG_LENGTH = 10;

    LegacyCipher();
    ~LegacyCipher();

    // The key is the bytes from key up to keyEnd (an empty key counts as one
    // zero byte); then discard steps without output.
    void init(unsigned char const* key, unsigned char const* keyEnd, unsigned int discard);
    // Enciphers in place and writes the check value.
    void encrypt(unsigned char* data, unsigned int length, unsigned char* tag);
    // Deciphers in place; true when the check value matches. The state moves
    // on the same way either way.
    bool decrypt(unsigned char const* tag, unsigned char* data, unsigned int length);

    vector<unsigned char> copyState() const;
    // False, and the state unchanged, unless there are exactly 259 bytes.
    bool loadState(vector<unsigned char> const& state);

private:
    void crypt(unsigned char* data, unsigned int length, bool enciphering);
    void checkValue(unsigned char* tag);

    unsigned char s_[256];
    unsigned char i_;
    unsigned char j_;
    unsigned char feedback_;
};
