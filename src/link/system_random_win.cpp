// The system's random source on Windows: CryptGenRandom under a verify-only
// context (no key container, no user interface). The context is acquired on
// first use and released at exit: acquiring one loads the
// provider's libraries, which costs far more than the bytes of a frame's IV,
// and every sent frame needs one.
#include "link/system_random.h"

#include <windows.h>
#include <wincrypt.h>

#include <stdlib.h>

namespace {

HCRYPTPROV g_provider = 0;

void releaseProvider() {
    CryptReleaseContext(g_provider, 0);
    g_provider = 0;
}

// The kept context, or 0 until one could be acquired (a failure is retried
// at the next call).
HCRYPTPROV keptProvider() {
    if (g_provider)
        return g_provider;
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL,
                              CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return 0;
    g_provider = provider;
    atexit(releaseProvider);
    return g_provider;
}

} // namespace

bool platformRandom(unsigned char* out, unsigned int n) {
    HCRYPTPROV provider = keptProvider();
    return provider && CryptGenRandom(provider, n, out) != FALSE;
}
