// The SHA-256 block function in its implementations: the portable one
// (sha256_sw), the ones with the message schedule in SSSE3 or AVX2 registers
// (sha256_ssse3, sha256_avx2) and the one on the processor's SHA extensions
// (sha256_ni), chosen by sha256_select. Each runs count 64-byte blocks into
// the eight state words. All take the standard round constants from
// sha256_common.
#pragma once

typedef void Sha256Compress(unsigned int* state, unsigned char const* blocks, unsigned int count);

extern unsigned int const sha256RoundConstants[64];

Sha256Compress sha256CompressPortable;
#if defined(__i386__) || defined(__x86_64__)
Sha256Compress sha256CompressSsse3;
Sha256Compress sha256CompressAvx2;
Sha256Compress sha256CompressHardware;
#endif

// The block function new SHA-256 objects use.
Sha256Compress* selectSha256();
