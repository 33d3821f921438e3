// A stand-in for the platform's per-user data protection where the build
// has none (natively): reversible and plainly not the secret's own bytes, so
// that tests, benchmarks and fuzz targets see sealed passwords written and
// read as on Windows. Sealed bytes that do not begin with 0xA5 do not open,
// as another user's would not.
#pragma once

#include "link/user_protect.h"

namespace standin {

unsigned char const SEALED_MARK = 0xA5;
unsigned char const SEALED_MASK = 0x5A;

inline bool protect(string const& secret, vector<unsigned char>& sealed) {
    sealed = vector<unsigned char>(1, SEALED_MARK);
    for (unsigned int i = 0; i < secret.length(); ++i)
        sealed.push_back(static_cast<unsigned char>(secret[i] ^ SEALED_MASK));
    return true;
}

inline bool unprotect(vector<unsigned char> const& sealed, string& secret) {
    if (sealed.empty() || sealed[0] != SEALED_MARK)
        return false;
    secret = string();
    for (unsigned int i = 1; i < sealed.size(); ++i)
        secret += static_cast<char>(sealed[i] ^ SEALED_MASK);
    return true;
}

// Until setUserProtection(nullptr, nullptr).
inline void useStandInProtection() {
    setUserProtection(protect, unprotect);
}

} // namespace standin
