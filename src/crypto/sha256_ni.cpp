// The SHA-256 block function on the processor's SHA extensions. The eight
// state words live in two registers in the order the instructions want them,
// (A, B, E, F) and (C, D, G, H); each instruction runs two rounds, and the
// message schedule is extended four words at a time.
#include "crypto/cpu_features.h"

#ifdef CRYPTO_X86_PATHS

#include <immintrin.h>

#include "crypto/sha256_impl.h"

#define SHA_NI CRYPTO_TARGET("sha,ssse3,sse4.1")
#define SHA_NI_ENTRY CRYPTO_TARGET_ENTRY("sha,ssse3,sse4.1")

namespace {

// Four big-endian message words as numbers, the first in the lowest lane.
SHA_NI inline __m128i loadWords(unsigned char const* p) {
    __m128i const swap = _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const*>(p)), swap);
}

// Rounds 4g to 4g + 3. Two rounds turn (A, B, E, F) into the next one and
// make the old one the next (C, D, G, H), so the registers swap roles twice.
SHA_NI inline void fourRounds(__m128i& abef, __m128i& cdgh, __m128i words, int g) {
    __m128i const k =
        _mm_loadu_si128(reinterpret_cast<__m128i const*>(sha256RoundConstants + 4 * g));
    __m128i const wk = _mm_add_epi32(words, k);
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(wk, 0x0E));
}

// The next four schedule words from the four groups before them (oldest first).
SHA_NI inline __m128i nextWords(__m128i w16, __m128i w12, __m128i w8, __m128i w4) {
    __m128i x = _mm_sha256msg1_epu32(w16, w12);
    x = _mm_add_epi32(x, _mm_alignr_epi8(w4, w8, 4));
    return _mm_sha256msg2_epu32(x, w4);
}

} // namespace

SHA_NI_ENTRY void sha256CompressHardware(unsigned int* state, unsigned char const* blocks,
                                         unsigned int count) {
    // (a, b, c, d) and (e, f, g, h) into (A, B, E, F) and (C, D, G, H), the
    // first word of each in the highest lane.
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<__m128i*>(state)), 0xB1);
    __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<__m128i*>(state + 4)), 0x1B);
    __m128i abef = _mm_alignr_epi8(abcd, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, abcd, 0xF0);

    for (unsigned int b = 0; b < count; ++b, blocks += 64) {
        __m128i const abefBefore = abef, cdghBefore = cdgh;
        __m128i m0 = loadWords(blocks), m1 = loadWords(blocks + 16);
        __m128i m2 = loadWords(blocks + 32), m3 = loadWords(blocks + 48);
        fourRounds(abef, cdgh, m0, 0);
        fourRounds(abef, cdgh, m1, 1);
        fourRounds(abef, cdgh, m2, 2);
        fourRounds(abef, cdgh, m3, 3);
        for (int g = 4; g < 16; g += 4) {
            m0 = nextWords(m0, m1, m2, m3);
            fourRounds(abef, cdgh, m0, g);
            m1 = nextWords(m1, m2, m3, m0);
            fourRounds(abef, cdgh, m1, g + 1);
            m2 = nextWords(m2, m3, m0, m1);
            fourRounds(abef, cdgh, m2, g + 2);
            m3 = nextWords(m3, m0, m1, m2);
            fourRounds(abef, cdgh, m3, g + 3);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }

    __m128i const feba = _mm_shuffle_epi32(abef, 0x1B);
    __m128i const dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

#endif
