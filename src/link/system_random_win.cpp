// The system's random source on Windows: CryptGenRandom under a verify-only
// context (no key container, no user interface).
#include "link/system_random.h"

#include <windows.h>
#include <wincrypt.h>

bool platformRandom(unsigned char* out, unsigned int n) {
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL,
                              CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return false;
    BOOL ok = CryptGenRandom(provider, n, out);
    CryptReleaseContext(provider, 0);
    return ok != FALSE;
}
