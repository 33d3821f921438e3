// The switch between the platform's data protection and a test's (see
// user_protect.h).
#include "link/user_protect.h"

#include "link/password_seal.h"

namespace {

ProtectFunction g_protect = nullptr;
UnprotectFunction g_unprotect = nullptr;

} // namespace

bool protectForUser(string const& secret, vector<unsigned char>& sealed) {
    return g_protect ? g_protect(secret, sealed) : platformProtect(secret, sealed);
}

bool unprotectForUser(vector<unsigned char> const& sealed, string& secret) {
    return g_unprotect ? g_unprotect(sealed, secret) : platformUnprotect(sealed, secret);
}

void setUserProtection(ProtectFunction protect, UnprotectFunction unprotect) {
    g_protect = protect;
    g_unprotect = unprotect;
    // Keys sealed or opened by the service before are not this one's.
    forgetSealingKeys();
}
