// A stand-in for the platform's per-user data protection where the build
// has none (natively): reversible and plainly not the secret's own bytes, so
// that tests, benchmarks and fuzz targets see sealed passwords written and
// read as on Windows, larger than the password as there. Sealed bytes that
// do not begin with 0xA5 do not open, as another user's would not.
#pragma once

#include "link/user_protect.h"

namespace standin {

unsigned char const SEALED_MARK = 0xA5;
unsigned char const SEALED_MASK = 0x5A;
// Sealed bytes carry a header, as the platform's do: the mark, then zeros.
unsigned int const SEALED_HEADER = 16;

inline bool protect(string const& secret, vector<unsigned char>& sealed) {
    sealed = vector<unsigned char>(SEALED_HEADER, 0);
    sealed[0] = SEALED_MARK;
    for (unsigned int i = 0; i < secret.length(); ++i)
        sealed.push_back(static_cast<unsigned char>(secret[i] ^ SEALED_MASK));
    return true;
}

inline bool unprotect(vector<unsigned char> const& sealed, string& secret) {
    if (sealed.size() < SEALED_HEADER || sealed[0] != SEALED_MARK)
        return false;
    secret = string();
    for (unsigned int i = SEALED_HEADER; i < sealed.size(); ++i)
        secret += static_cast<char>(sealed[i] ^ SEALED_MASK);
    return true;
}

// Until setUserProtection(nullptr, nullptr).
inline void useStandInProtection() {
    setUserProtection(protect, unprotect);
}

} // namespace standin
