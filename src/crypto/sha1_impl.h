// The SHA-1 block function in its implementations: the portable one (sha1_sw),
// the ones with the message schedule in SSSE3 or AVX2 registers (sha1_ssse3,
// sha1_avx2) and the one on the processor's SHA extensions (sha1_ni), chosen
// by sha1_select. Each runs count 64-byte blocks into the five state words.
#pragma once

typedef void Sha1Compress(unsigned int* state, unsigned char const* blocks, unsigned int count);

Sha1Compress sha1CompressPortable;
#if defined(__i386__) || defined(__x86_64__)
Sha1Compress sha1CompressSsse3;
Sha1Compress sha1CompressAvx2;
Sha1Compress sha1CompressHardware;
#endif

// The block function new SHA-1 objects use.
Sha1Compress* selectSha1();
