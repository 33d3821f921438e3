// The SHA-256 block function with the message schedules of two blocks made
// at once in AVX2 registers, one block in each 128-bit half, for processors
// without the SHA instructions. The schedule is the one of sha256_ssse3 (the
// shuffles and alignments of AVX2 work within each half); the rounds stay
// scalar: the first block's run while the vector unit makes both schedules,
// the second block's then run from memory alone. A last odd block, or a
// single one, goes to the SSSE3 function, which has no second half to waste.
#include "crypto/cpu_features.h"

#ifdef CRYPTO_X86_PATHS

#include "crypto/sha256_impl.h"
#include "crypto/sha256_rounds.h"
#include "crypto/sha_words_avx2.h"
#include "crypto/wipe.h"

namespace {

AVX2 SHA_STEPS_INLINE __m256i smallSigma0(__m256i x) {
    return _mm256_xor_si256(_mm256_xor_si256(rotrWords(x, 7), rotrWords(x, 18)),
                            _mm256_srli_epi32(x, 3));
}

// sigma1 of two words each doubled in a 64-bit lane (w:w), where a 64-bit
// shift right is a 32-bit rotation of the low half: the results lie in the
// low halves, the high halves are left over.
AVX2 SHA_STEPS_INLINE __m256i smallSigma1OfDoubled(__m256i doubled) {
    return _mm256_xor_si256(
        _mm256_xor_si256(_mm256_srli_epi64(doubled, 17), _mm256_srli_epi64(doubled, 19)),
        _mm256_srli_epi32(doubled, 10));
}

// Words t..t+3 from the four groups before them (the oldest first).
AVX2 SHA_STEPS_INLINE __m256i nextWords(__m256i x16, __m256i x12, __m256i x8, __m256i x4) {
    // The low halves of the two 64-bit lanes of each 128-bit half, to lanes
    // 0 and 1 or to lanes 2 and 3, the other lanes zero.
    __m256i const toLow = _mm256_set_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 11, 10, 9, 8, 3, 2, 1, 0,
                                          -1, -1, -1, -1, -1, -1, -1, -1, 11, 10, 9, 8, 3, 2, 1, 0);
    __m256i const toHigh =
        _mm256_set_epi8(11, 10, 9, 8, 3, 2, 1, 0, -1, -1, -1, -1, -1, -1, -1, -1, 11, 10, 9, 8, 3,
                        2, 1, 0, -1, -1, -1, -1, -1, -1, -1, -1);
    __m256i const t =
        _mm256_add_epi32(_mm256_add_epi32(x16, smallSigma0(_mm256_alignr_epi8(x12, x16, 4))),
                         _mm256_alignr_epi8(x4, x8, 4));
    // W[t-2] and W[t-1] (lanes 2 and 3 of x4) doubled.
    __m256i const low = _mm256_add_epi32(
        t, _mm256_shuffle_epi8(smallSigma1OfDoubled(_mm256_shuffle_epi32(x4, 0xFA)), toLow));
    // W[t] and W[t+1], just made in lanes 0 and 1, doubled.
    return _mm256_add_epi32(
        low, _mm256_shuffle_epi8(smallSigma1OfDoubled(_mm256_shuffle_epi32(low, 0x50)), toHigh));
}

// count groups of both schedules from group first, stored added to their
// constants, the first block's to wk1 and the second's to wk2.
AVX2 SHA_STEPS_INLINE void makeGroups(__m256i* x, unsigned int* wk1, unsigned int* wk2, int first,
                                      int count) {
#pragma GCC unroll 4
    for (int g = first; g < first + count; ++g) {
        if (g >= 4)
            x[g] = nextWords(x[g - 4], x[g - 3], x[g - 2], x[g - 1]);
        __m256i const k = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<__m128i const*>(sha256RoundConstants + 4 * g)));
        __m256i const words = _mm256_add_epi32(x[g], k);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(wk1 + 4 * g), _mm256_castsi256_si128(words));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(wk2 + 4 * g),
                         _mm256_extracti128_si256(words, 1));
    }
    readScheduleFromMemory();
}

AVX2 SHA_STEPS_INLINE void sixtyFourRounds(unsigned int* state, unsigned int const* wk) {
    Sha256Working v = sha256Working(state);
    for (int i = 0; i < 64; i += 4)
        sha256FourRounds(v, wk + i);
    sha256AddWorking(state, v);
}

} // namespace

AVX2_ENTRY void sha256CompressAvx2(unsigned int* state, unsigned char const* blocks,
                                   unsigned int count) {
    unsigned int wk1[64], wk2[64];
    __m256i x[16];
    for (unsigned int pairs = count / 2; pairs > 0; --pairs, blocks += 128) {
        unsigned char const* second = blocks + 64;
#pragma GCC unroll 4
        for (int g = 0; g < 4; ++g)
            x[g] = loadWords(blocks + 16 * g, second + 16 * g);
        makeGroups(x, wk1, wk2, 0, 4);
        Sha256Working v = sha256Working(state);
#pragma GCC unroll 12
        for (int g = 4; g < 16; ++g) {
            makeGroups(x, wk1, wk2, g, 1);
            sha256FourRounds(v, wk1 + 4 * (g - 4));
        }
#pragma GCC unroll 4
        for (int i = 48; i < 64; i += 4)
            sha256FourRounds(v, wk1 + i);
        sha256AddWorking(state, v);
        sixtyFourRounds(state, wk2);
    }
    secureWipe(wk1, sizeof wk1);
    secureWipe(wk2, sizeof wk2);
    if (count % 2 != 0)
        sha256CompressSsse3(state, blocks, 1);
}

#endif
