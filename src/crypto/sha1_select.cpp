// Picks the SHA-1 block function for a new object: the processor is asked
// once (cpu_features); the portable-only switch is read every time.
#include "crypto/cpu_features.h"
#include "crypto/sha1_impl.h"

Sha1Compress* selectSha1() {
#ifdef CRYPTO_X86_PATHS
    if (!portableCryptoOnly() && cpuHasShaInstructions())
        return sha1CompressHardware;
#endif
    return sha1CompressPortable;
}
