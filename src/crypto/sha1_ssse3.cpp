// The SHA-1 block function with its message schedule made four words at a
// time in SSSE3 registers, for processors without the SHA instructions. The
// steps stay scalar; each four of them read words already added to their
// constant from memory, while the vector unit makes the words of four steps
// later.
//
// From word 16 to 31 the fourth word of a group depends on the first, which
// is put in afterwards. From word 32 on, the schedule also equals
// W[t] = rotl2(W[t-6] ^ W[t-16] ^ W[t-28] ^ W[t-32]) (the recurrence applied
// to itself), whose nearest term lies six words back, so four words come
// out at once.
#include "crypto/cpu_features.h"

#ifdef CRYPTO_X86_PATHS

#include "crypto/sha1_impl.h"
#include "crypto/sha1_steps.h"
#include "crypto/sha_words_ssse3.h"
#include "crypto/wipe.h"

namespace {

// Words t..t+3 for t from 16 to 28, from the four groups before them (the
// oldest first).
SSSE3 SHA_STEPS_INLINE __m128i earlyWords(__m128i x16, __m128i x12, __m128i x8, __m128i x4) {
    __m128i const t = _mm_xor_si128(_mm_xor_si128(x16, _mm_alignr_epi8(x12, x16, 8)),
                                    _mm_xor_si128(x8, _mm_srli_si128(x4, 4)));
    __m128i const r = rotlWords(t, 1);
    // Word t+3 lacked W[t], which is r's first word.
    return _mm_xor_si128(r, rotlWords(_mm_slli_si128(r, 12), 1));
}

// Words t..t+3 for t from 32 on.
SSSE3 SHA_STEPS_INLINE __m128i lateWords(__m128i x32, __m128i x28, __m128i x16, __m128i x8,
                                         __m128i x4) {
    __m128i const t =
        _mm_xor_si128(_mm_xor_si128(x32, x28), _mm_xor_si128(x16, _mm_alignr_epi8(x4, x8, 8)));
    return rotlWords(t, 2);
}

// Group g of the schedule (the first four are the message), stored added to
// its constant.
SSSE3 SHA_STEPS_INLINE void makeGroup(__m128i* x, unsigned int* wk, int g) {
    if (g >= 8)
        x[g] = lateWords(x[g - 8], x[g - 7], x[g - 4], x[g - 2], x[g - 1]);
    else if (g >= 4)
        x[g] = earlyWords(x[g - 4], x[g - 3], x[g - 2], x[g - 1]);
    __m128i const k = _mm_set1_epi32(static_cast<int>(sha1RoundConstants[g / 5]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(wk + 4 * g), _mm_add_epi32(x[g], k));
    readScheduleFromMemory();
}

} // namespace

SSSE3_ENTRY void sha1CompressSsse3(unsigned int* state, unsigned char const* blocks,
                                   unsigned int count) {
    unsigned int wk[80];
    __m128i x[20];
    for (unsigned int block = 0; block < count; ++block, blocks += 64) {
#pragma GCC unroll 4
        for (int g = 0; g < 4; ++g) {
            x[g] = loadWords(blocks + 16 * g);
            makeGroup(x, wk, g);
        }
        Sha1Working v = sha1Working(state);
#pragma GCC unroll 20
        for (int g = 0; g < 20; ++g) {
            if (g + 4 < 20)
                makeGroup(x, wk, g + 4);
            sha1StepsOfGroup(v, wk, g);
        }
        sha1AddWorking(state, v);
    }
    secureWipe(wk, sizeof wk);
}

#endif
