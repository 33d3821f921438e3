// Picks the SHA-1 block function for a new object: the processor is asked
// once (cpu_features); the portable-only switch and the limit on the kind are
// read every time.
#include "crypto/cpu_features.h"
#include "crypto/sha1_impl.h"

Sha1Compress* selectSha1() {
#ifdef CRYPTO_X86_PATHS
    switch (shaKindInUse()) {
    case shaInstructions:
        return sha1CompressHardware;
    case shaAvx2:
        return sha1CompressAvx2;
    case shaSsse3:
        return sha1CompressSsse3;
    case shaPortable:
        break;
    }
#endif
    return sha1CompressPortable;
}
