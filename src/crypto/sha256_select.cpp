// Picks the SHA-256 block function for a new object: the processor is asked
// once (cpu_features); the portable-only switch is read every time.
#include "crypto/cpu_features.h"
#include "crypto/sha256_impl.h"

Sha256Compress* selectSha256() {
#ifdef CRYPTO_X86_PATHS
    if (!portableCryptoOnly() && cpuHasShaInstructions())
        return sha256CompressHardware;
#endif
    return sha256CompressPortable;
}
