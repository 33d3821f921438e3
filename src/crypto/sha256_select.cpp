// Picks the SHA-256 block function for a new object: the processor is asked
// once (cpu_features); the portable-only switch and the limit on the kind are
// read every time.
#include "crypto/cpu_features.h"
#include "crypto/sha256_impl.h"

Sha256Compress* selectSha256() {
#ifdef CRYPTO_X86_PATHS
    switch (shaKindInUse()) {
    case shaInstructions:
        return sha256CompressHardware;
    case shaAvx2:
        return sha256CompressAvx2;
    case shaSsse3:
        return sha256CompressSsse3;
    case shaPortable:
        break;
    }
#endif
    return sha256CompressPortable;
}
