// The AVX2 pieces the SHA-1 and SHA-256 message schedules of two blocks at
// once share: the target the functions carry (with BMI1 and BMI2 for the
// scalar steps), the load of four big-endian words of each block, one block
// in each 128-bit half, and the rotations, made of two shifts.
#pragma once

#include "crypto/cpu_features.h"

#ifdef CRYPTO_X86_PATHS

#include <immintrin.h>

#include "crypto/sha_vector_schedule.h"

#define AVX2 CRYPTO_TARGET("avx2,bmi,bmi2")
#define AVX2_ENTRY CRYPTO_TARGET_ENTRY("avx2,bmi,bmi2")

// Four big-endian message words of each block as numbers, the first in the
// lowest lane of each half.
AVX2 SHA_STEPS_INLINE __m256i loadWords(unsigned char const* first, unsigned char const* second) {
    __m256i const swap = _mm256_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3, 12,
                                         13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
    __m128i const low = _mm_loadu_si128(reinterpret_cast<__m128i const*>(first));
    __m128i const high = _mm_loadu_si128(reinterpret_cast<__m128i const*>(second));
    return _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), swap);
}

AVX2 SHA_STEPS_INLINE __m256i rotlWords(__m256i x, int n) {
    return _mm256_or_si256(_mm256_slli_epi32(x, n), _mm256_srli_epi32(x, 32 - n));
}

AVX2 SHA_STEPS_INLINE __m256i rotrWords(__m256i x, int n) {
    return rotlWords(x, 32 - n);
}

#endif
