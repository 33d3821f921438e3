// The SHA-1 block function with the message schedules of two blocks made at
// once in AVX2 registers, one block in each 128-bit half, for processors
// without the SHA instructions. The schedule is the one of sha1_ssse3 (the
// byte shifts and alignments of AVX2 work within each half); the steps stay
// scalar: the first block's run while the vector unit makes both schedules,
// the second block's then run from memory alone. A last odd block, or a
// single one, goes to the SSSE3 function, which has no second half to waste.
#include "crypto/cpu_features.h"

#ifdef CRYPTO_X86_PATHS

#include "crypto/sha1_impl.h"
#include "crypto/sha1_steps.h"
#include "crypto/sha_words_avx2.h"
#include "crypto/wipe.h"

namespace {

// Words t..t+3 for t from 16 to 28; word t+3 lacks W[t] until the end.
AVX2 SHA_STEPS_INLINE __m256i earlyWords(__m256i x16, __m256i x12, __m256i x8, __m256i x4) {
    __m256i const t = _mm256_xor_si256(_mm256_xor_si256(x16, _mm256_alignr_epi8(x12, x16, 8)),
                                       _mm256_xor_si256(x8, _mm256_srli_si256(x4, 4)));
    __m256i const r = rotlWords(t, 1);
    return _mm256_xor_si256(r, rotlWords(_mm256_slli_si256(r, 12), 1));
}

// Words t..t+3 for t from 32 on.
AVX2 SHA_STEPS_INLINE __m256i lateWords(__m256i x32, __m256i x28, __m256i x16, __m256i x8,
                                        __m256i x4) {
    __m256i const t = _mm256_xor_si256(_mm256_xor_si256(x32, x28),
                                       _mm256_xor_si256(x16, _mm256_alignr_epi8(x4, x8, 8)));
    return rotlWords(t, 2);
}

// Group g of both schedules (the first four are the message), stored added
// to its constant, the first block's to wk1 and the second's to wk2.
AVX2 SHA_STEPS_INLINE void makeGroup(__m256i* x, unsigned int* wk1, unsigned int* wk2, int g) {
    if (g >= 8)
        x[g] = lateWords(x[g - 8], x[g - 7], x[g - 4], x[g - 2], x[g - 1]);
    else if (g >= 4)
        x[g] = earlyWords(x[g - 4], x[g - 3], x[g - 2], x[g - 1]);
    __m256i const k = _mm256_set1_epi32(static_cast<int>(sha1RoundConstants[g / 5]));
    __m256i const words = _mm256_add_epi32(x[g], k);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(wk1 + 4 * g), _mm256_castsi256_si128(words));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(wk2 + 4 * g), _mm256_extracti128_si256(words, 1));
    readScheduleFromMemory();
}

AVX2 SHA_STEPS_INLINE void eightySteps(unsigned int* state, unsigned int const* wk) {
    Sha1Working v = sha1Working(state);
#pragma GCC unroll 20
    for (int g = 0; g < 20; ++g)
        sha1StepsOfGroup(v, wk, g);
    sha1AddWorking(state, v);
}

} // namespace

AVX2_ENTRY void sha1CompressAvx2(unsigned int* state, unsigned char const* blocks,
                                 unsigned int count) {
    unsigned int wk1[80], wk2[80];
    __m256i x[20];
    for (unsigned int pairs = count / 2; pairs > 0; --pairs, blocks += 128) {
        unsigned char const* second = blocks + 64;
#pragma GCC unroll 4
        for (int g = 0; g < 4; ++g) {
            x[g] = loadWords(blocks + 16 * g, second + 16 * g);
            makeGroup(x, wk1, wk2, g);
        }
        Sha1Working v = sha1Working(state);
#pragma GCC unroll 20
        for (int g = 0; g < 20; ++g) {
            if (g + 4 < 20)
                makeGroup(x, wk1, wk2, g + 4);
            sha1StepsOfGroup(v, wk1, g);
        }
        sha1AddWorking(state, v);
        eightySteps(state, wk2);
    }
    secureWipe(wk1, sizeof wk1);
    secureWipe(wk2, sizeof wk2);
    if (count % 2 != 0)
        sha1CompressSsse3(state, blocks, 1);
}

#endif
