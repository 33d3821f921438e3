// The SHA-1 round constants of FIPS 180-4, shared by the block functions.
#include "crypto/sha1_steps.h"

unsigned int const sha1RoundConstants[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
