// Picks the AES implementation for a new object: the processor is asked once
// (cpu_features); the portable-only switch is read every time, so tests can
// make objects of both kinds in one process.
#include "crypto/aes_impl.h"
#include "crypto/cpu_features.h"

AesImplementation const& selectAes() {
#ifdef CRYPTO_X86_PATHS
    if (!portableCryptoOnly() && cpuHasAesInstructions())
        return aesHardware;
#endif
    return aesPortable;
}
