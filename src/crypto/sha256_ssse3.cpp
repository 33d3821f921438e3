// The SHA-256 block function with its message schedule made four words at a
// time in SSSE3 registers, for processors without the SHA instructions. The
// rounds stay scalar; each four of them read words already added to their
// constant from memory, while the vector unit makes the words of four rounds
// later.
//
// W[t] = s1(W[t-2]) + W[t-7] + s0(W[t-15]) + W[t-16]: the first two words of
// a group take s1 of the group before, the last two s1 of the first two, so
// each group is made in two halves. SSE has no rotation; each is two shifts.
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

SSSE3 SHA_STEPS_INLINE __m128i smallSigma1(__m128i x) {
    return _mm_xor_si128(_mm_xor_si128(rotrWords(x, 17), rotrWords(x, 19)), _mm_srli_epi32(x, 10));
}

// Words t..t+3 from the four groups before them (the oldest first).
SSSE3 SHA_STEPS_INLINE __m128i nextWords(__m128i x16, __m128i x12, __m128i x8, __m128i x4) {
    __m128i const t = _mm_add_epi32(_mm_add_epi32(x16, smallSigma0(_mm_alignr_epi8(x12, x16, 4))),
                                    _mm_alignr_epi8(x4, x8, 4));
    // W[t-2] and W[t-1] in the two low lanes.
    __m128i const low = _mm_add_epi32(t, _mm_move_epi64(smallSigma1(_mm_shuffle_epi32(x4, 0xFE))));
    // W[t] and W[t+1], just made, for the two high lanes.
    return _mm_add_epi32(low, _mm_slli_si128(smallSigma1(_mm_move_epi64(low)), 8));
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
