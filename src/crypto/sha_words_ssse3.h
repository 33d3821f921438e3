// The SSSE3 pieces the SHA-1 and SHA-256 message schedules share: the target
// the functions carry, the load of four big-endian words and the rotations,
// which SSE lacks and makes of two shifts.
#pragma once

#include "crypto/cpu_features.h"

#ifdef CRYPTO_X86_PATHS

#include <immintrin.h>

#include "crypto/sha_vector_schedule.h"

#define SSSE3 CRYPTO_TARGET("ssse3")
#define SSSE3_ENTRY CRYPTO_TARGET_ENTRY("ssse3")

// Four big-endian message words as numbers, the first in the lowest lane.
SSSE3 SHA_STEPS_INLINE __m128i loadWords(unsigned char const* p) {
    __m128i const swap = _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const*>(p)), swap);
}

SSSE3 SHA_STEPS_INLINE __m128i rotlWords(__m128i x, int n) {
    return _mm_or_si128(_mm_slli_epi32(x, n), _mm_srli_epi32(x, 32 - n));
}

SSSE3 SHA_STEPS_INLINE __m128i rotrWords(__m128i x, int n) {
    return rotlWords(x, 32 - n);
}

#endif
