// The legacy layer's stream cipher (see legacy_cipher.h).
#include "crypto/legacy_cipher.h"

#include "crypto/wipe.h"

namespace {

inline void swapBytes(unsigned char& a, unsigned char& b) {
    unsigned char t = a;
    a = b;
    b = t;
}

} // namespace

// The state starts as the identity permutation; init must be called to key it.
LegacyCipher::LegacyCipher() : i_(0), j_(0), feedback_(0) {
    for (unsigned int x = 0; x < 256; ++x)
        s_[x] = static_cast<unsigned char>(x);
}

LegacyCipher::~LegacyCipher() {
    secureWipe(s_, sizeof s_);
    i_ = j_ = feedback_ = 0;
}

void LegacyCipher::init(unsigned char const* key, unsigned char const* keyEnd,
                        unsigned int discard) {
    unsigned char const zero = 0;
    unsigned int length = static_cast<unsigned int>(keyEnd - key);
    // An empty key becomes one zero byte, so key[x % length] never divides by zero.
    if (length == 0) {
        key = &zero;
        length = 1;
    }
    for (unsigned int x = 0; x < 256; ++x)
        s_[x] = static_cast<unsigned char>(x);
    j_ = 0;
    feedback_ = 0;
    // This is the RC4 schedule. j_ keeps its final value, and i_ is reset to 0, so the first
    // discard or data step works on index 1.
    for (unsigned int x = 0; x < 256; ++x) {
        j_ = static_cast<unsigned char>(j_ + s_[x] + key[x % length]);
        swapBytes(s_[x], s_[j_]);
    }
    i_ = 0;
    // Discarded steps are plain RC4 steps: they add no feedback and produce no output.
    for (unsigned int n = 0; n < discard; ++n) {
        ++i_;
        j_ = static_cast<unsigned char>(j_ + s_[i_]);
        swapBytes(s_[i_], s_[j_]);
    }
}

void LegacyCipher::crypt(unsigned char* data, unsigned int length, bool enciphering) {
    for (unsigned int n = 0; n < length; ++n) {
        ++i_;
        // feedback_ is the previous plaintext byte. When deciphering, data[n] after the XOR is
        // plaintext, so both directions add the same byte and the two sides stay in step.
        j_ = static_cast<unsigned char>(j_ + s_[i_] + feedback_);
        swapBytes(s_[i_], s_[j_]);
        unsigned char k = s_[static_cast<unsigned char>(s_[i_] + s_[j_])];
        unsigned char in = data[n];
        data[n] = in ^ k;
        feedback_ = enciphering ? in : data[n];
    }
    // After the data, the whole S array is stirred with the last feedback byte. With length 0, the
    // feedback byte left by the previous call is used.
    j_ = static_cast<unsigned char>(j_ + feedback_);
    for (unsigned int x = 0; x < 256; ++x) {
        j_ = static_cast<unsigned char>(j_ + s_[x]);
        swapBytes(s_[x], s_[j_]);
    }
}

// Ten plain RC4 steps without feedback; their output bytes are the check value.
void LegacyCipher::checkValue(unsigned char* tag) {
    for (unsigned int n = 0; n < TAG_LENGTH; ++n) {
        ++i_;
        j_ = static_cast<unsigned char>(j_ + s_[i_]);
        swapBytes(s_[i_], s_[j_]);
        tag[n] = s_[static_cast<unsigned char>(s_[i_] + s_[j_])];
    }
}

void LegacyCipher::encrypt(unsigned char* data, unsigned int length, unsigned char* tag) {
    crypt(data, length, true);
    checkValue(tag);
}

bool LegacyCipher::decrypt(unsigned char const* tag, unsigned char* data, unsigned int length) {
    crypt(data, length, false);
    unsigned char expected[TAG_LENGTH];
    checkValue(expected);
    // The check value is always computed before comparing, so the state advances the same way on a
    // match and on a mismatch; the OR of XORs runs over all ten bytes.
    unsigned char difference = 0;
    for (unsigned int n = 0; n < TAG_LENGTH; ++n)
        difference |= expected[n] ^ tag[n];
    return difference == 0;
}

vector<unsigned char> LegacyCipher::copyState() const {
    // The layout is 256 S bytes, then i, j and feedback, 259 bytes in all; loadState reads them
    // back in the same order.
    vector<unsigned char> state(s_, s_ + 256);
    state.push_back(i_);
    state.push_back(j_);
    state.push_back(feedback_);
    return state;
}

bool LegacyCipher::loadState(vector<unsigned char> const& state) {
    if (state.size() != STATE_LENGTH)
        return false;
    for (unsigned int x = 0; x < 256; ++x)
        s_[x] = state[x];
    i_ = state[256];
    j_ = state[257];
    feedback_ = state[258];
    return true;
}
