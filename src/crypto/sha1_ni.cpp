// The SHA-1 block function on the processor's SHA extensions. A, B, C and D
// live in one register (A in the highest lane), E travels added to the first
// message word of each group of four rounds, and the message schedule is
// extended four words at a time.
#include "crypto/cpu_features.h"

#ifdef CRYPTO_X86_PATHS

#include <immintrin.h>

#include "crypto/sha1_impl.h"

#define SHA_NI CRYPTO_TARGET("sha,ssse3,sse4.1")
#define SHA_NI_ENTRY CRYPTO_TARGET_ENTRY("sha,ssse3,sse4.1")

namespace {

// Four big-endian message words as numbers, the first in the highest lane.
SHA_NI inline __m128i loadWords(unsigned char const* p) {
    __m128i const reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const*>(p)), reverse);
}

// The next four schedule words from the four groups before them (oldest first).
SHA_NI inline __m128i nextWords(__m128i w16, __m128i w12, __m128i w8, __m128i w4) {
    return _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(w16, w12), w8), w4);
}

} // namespace

// Four rounds with function f: E comes from A as it was four rounds earlier.
#define SHA1_FOUR_ROUNDS(words, f)                                                                 \
    e = _mm_sha1nexte_epu32(before, words);                                                        \
    before = abcd;                                                                                 \
    abcd = _mm_sha1rnds4_epu32(abcd, e, f);

SHA_NI_ENTRY void sha1CompressHardware(unsigned int* state, unsigned char const* blocks,
                                       unsigned int count) {
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<__m128i*>(state)), 0x1B);
    __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);

    for (unsigned int b = 0; b < count; ++b, blocks += 64) {
        __m128i const abcdBefore = abcd, eBefore = e0;
        __m128i m0 = loadWords(blocks), m1 = loadWords(blocks + 16);
        __m128i m2 = loadWords(blocks + 32), m3 = loadWords(blocks + 48);
        __m128i e = _mm_add_epi32(e0, m0);
        __m128i before = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, e, 0);
        SHA1_FOUR_ROUNDS(m1, 0)
        SHA1_FOUR_ROUNDS(m2, 0)
        SHA1_FOUR_ROUNDS(m3, 0)
        m0 = nextWords(m0, m1, m2, m3);
        SHA1_FOUR_ROUNDS(m0, 0)
        m1 = nextWords(m1, m2, m3, m0);
        SHA1_FOUR_ROUNDS(m1, 1)
        m2 = nextWords(m2, m3, m0, m1);
        SHA1_FOUR_ROUNDS(m2, 1)
        m3 = nextWords(m3, m0, m1, m2);
        SHA1_FOUR_ROUNDS(m3, 1)
        m0 = nextWords(m0, m1, m2, m3);
        SHA1_FOUR_ROUNDS(m0, 1)
        m1 = nextWords(m1, m2, m3, m0);
        SHA1_FOUR_ROUNDS(m1, 1)
        m2 = nextWords(m2, m3, m0, m1);
        SHA1_FOUR_ROUNDS(m2, 2)
        m3 = nextWords(m3, m0, m1, m2);
        SHA1_FOUR_ROUNDS(m3, 2)
        m0 = nextWords(m0, m1, m2, m3);
        SHA1_FOUR_ROUNDS(m0, 2)
        m1 = nextWords(m1, m2, m3, m0);
        SHA1_FOUR_ROUNDS(m1, 2)
        m2 = nextWords(m2, m3, m0, m1);
        SHA1_FOUR_ROUNDS(m2, 2)
        m3 = nextWords(m3, m0, m1, m2);
        SHA1_FOUR_ROUNDS(m3, 3)
        m0 = nextWords(m0, m1, m2, m3);
        SHA1_FOUR_ROUNDS(m0, 3)
        m1 = nextWords(m1, m2, m3, m0);
        SHA1_FOUR_ROUNDS(m1, 3)
        m2 = nextWords(m2, m3, m0, m1);
        SHA1_FOUR_ROUNDS(m2, 3)
        m3 = nextWords(m3, m0, m1, m2);
        SHA1_FOUR_ROUNDS(m3, 3)
        // E after the last round is A of four rounds before, rotated.
        e0 = _mm_sha1nexte_epu32(before, eBefore);
        abcd = _mm_add_epi32(abcd, abcdBefore);
    }

    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = static_cast<unsigned int>(_mm_extract_epi32(e0, 3));
}

#endif
