// The SHA-256 block function with its message schedule made four words at a
// time in SSSE3 registers, for processors without the SHA instructions. The
// rounds stay scalar; each four of them read words already added to their
// constant from memory, while the vector unit makes the words of four rounds
// later.
//
// W[t] = s1(W[t-2]) + W[t-7] + s0(W[t-15]) + W[t-16]: the first two words of
// a group take s1 of the group before, the last two s1 of the first two, so
// each group is made in two halves. SSE has no 32-bit rotation: s0's are two
// shifts each, s1's a 64-bit shift of a doubled word.
#include "crypto/cpu_features.h"

#ifdef CRYPTO_X86_PATHS

#include "crypto/sha256_impl.h"
#include "crypto/sha256_rounds.h"
#include "crypto/sha_words_ssse3.h"
#include "crypto/wipe.h"

namespace {

SSSE3 SHA_STEPS_INLINE __m128i smallSigma0(__m128i x) {
    return _mm_xor_si128(_mm_xor_si128(rotrWords(x, 7), rotrWords(x, 18)), _mm_srli_epi32(x, 3));
}

// sigma1 of two words each doubled in a 64-bit lane (w:w), where a 64-bit
// shift right is a 32-bit rotation of the low half: the results lie in the
// low halves, the high halves are left over.
SSSE3 SHA_STEPS_INLINE __m128i smallSigma1OfDoubled(__m128i doubled) {
    return _mm_xor_si128(_mm_xor_si128(_mm_srli_epi64(doubled, 17), _mm_srli_epi64(doubled, 19)),
                         _mm_srli_epi32(doubled, 10));
}

// Words t..t+3 from the four groups before them (the oldest first).
SSSE3 SHA_STEPS_INLINE __m128i nextWords(__m128i x16, __m128i x12, __m128i x8, __m128i x4) {
    // The low halves of the two 64-bit lanes, to lanes 0 and 1 or to lanes 2
    // and 3, the other lanes zero.
    __m128i const toLow = _mm_set_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 11, 10, 9, 8, 3, 2, 1, 0);
    __m128i const toHigh = _mm_set_epi8(11, 10, 9, 8, 3, 2, 1, 0, -1, -1, -1, -1, -1, -1, -1, -1);
    __m128i const t = _mm_add_epi32(_mm_add_epi32(x16, smallSigma0(_mm_alignr_epi8(x12, x16, 4))),
                                    _mm_alignr_epi8(x4, x8, 4));
    // W[t-2] and W[t-1] (lanes 2 and 3 of x4) doubled.
    __m128i const low = _mm_add_epi32(
        t, _mm_shuffle_epi8(smallSigma1OfDoubled(_mm_shuffle_epi32(x4, 0xFA)), toLow));
    // W[t] and W[t+1], just made in lanes 0 and 1, doubled.
    return _mm_add_epi32(
        low, _mm_shuffle_epi8(smallSigma1OfDoubled(_mm_shuffle_epi32(low, 0x50)), toHigh));
}

// count groups of the schedule from group first (the first four are the
// message), stored added to their constants.
SSSE3 SHA_STEPS_INLINE void makeGroups(__m128i* x, unsigned int* wk, int first, int count) {
#pragma GCC unroll 4
    for (int g = first; g < first + count; ++g) {
        if (g >= 4)
            x[g] = nextWords(x[g - 4], x[g - 3], x[g - 2], x[g - 1]);
        __m128i const k =
            _mm_loadu_si128(reinterpret_cast<__m128i const*>(sha256RoundConstants + 4 * g));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(wk + 4 * g), _mm_add_epi32(x[g], k));
    }
    readScheduleFromMemory();
}

} // namespace

SSSE3_ENTRY void sha256CompressSsse3(unsigned int* state, unsigned char const* blocks,
                                     unsigned int count) {
    unsigned int wk[64];
    __m128i x[16];
    for (unsigned int block = 0; block < count; ++block, blocks += 64) {
#pragma GCC unroll 4
        for (int g = 0; g < 4; ++g)
            x[g] = loadWords(blocks + 16 * g);
        makeGroups(x, wk, 0, 4);
        Sha256Working v = sha256Working(state);
#pragma GCC unroll 12
        for (int g = 4; g < 16; ++g) {
            makeGroups(x, wk, g, 1);
            sha256FourRounds(v, wk + 4 * (g - 4));
        }
#pragma GCC unroll 4
        for (int i = 48; i < 64; i += 4)
            sha256FourRounds(v, wk + i);
        sha256AddWorking(state, v);
    }
    secureWipe(wk, sizeof wk);
}

#endif
