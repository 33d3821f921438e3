// The SHA-1 block function in its two implementations: the portable one
// (sha1_sw) and the one on the processor's SHA extensions (sha1_ni), chosen by
// sha1_select. Each runs count 64-byte blocks into the five state words.
#pragma once

typedef void Sha1Compress(unsigned int* state, unsigned char const* blocks, unsigned int count);

Sha1Compress sha1CompressPortable;
#if defined(__i386__) || defined(__x86_64__)
Sha1Compress sha1CompressHardware;
#endif

// The block function new SHA-1 objects use.
Sha1Compress* selectSha1();
