// AES on the processor's AES-NI instructions, which run in constant time by
// nature. The round keys come from the shared schedule (big-endian words read
// as numbers) and are byte-swapped into registers at the start of each call.
// CBC encryption is a chain, one block after the other; CBC decryption has no
// such dependency, so eight blocks go through the rounds side by side.
#include "crypto/cpu_features.h"

#ifdef CRYPTO_X86_PATHS

#include <immintrin.h>

#include "crypto/aes_impl.h"
#include "crypto/wipe.h"

#define AES_NI CRYPTO_TARGET("aes,ssse3")
#define AES_NI_ENTRY CRYPTO_TARGET_ENTRY("aes,ssse3")

namespace {

unsigned int const lanes = 8;

struct RoundKeys {
    __m128i k[15];
    unsigned int rounds;
};

AES_NI inline void loadKeys(RoundKeys& keys, unsigned int const* words, unsigned int rounds) {
    __m128i const swap = _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
    for (unsigned int r = 0; r <= rounds; ++r)
        keys.k[r] = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<__m128i const*>(words + 4 * r)), swap);
    keys.rounds = rounds;
}

AES_NI inline __m128i load(unsigned char const* p) {
    return _mm_loadu_si128(reinterpret_cast<__m128i const*>(p));
}

AES_NI inline void store(unsigned char* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

AES_NI inline __m128i encrypt(RoundKeys const& keys, __m128i x) {
    x = _mm_xor_si128(x, keys.k[0]);
    for (unsigned int r = 1; r < keys.rounds; ++r)
        x = _mm_aesenc_si128(x, keys.k[r]);
    return _mm_aesenclast_si128(x, keys.k[keys.rounds]);
}

AES_NI inline __m128i decrypt(RoundKeys const& keys, __m128i x) {
    x = _mm_xor_si128(x, keys.k[0]);
    for (unsigned int r = 1; r < keys.rounds; ++r)
        x = _mm_aesdec_si128(x, keys.k[r]);
    return _mm_aesdeclast_si128(x, keys.k[keys.rounds]);
}

AES_NI_ENTRY void encryptBlock(AesKeySchedule const& schedule, unsigned char const* in,
                               unsigned char* out) {
    RoundKeys keys;
    loadKeys(keys, schedule.encrypt, schedule.rounds);
    store(out, encrypt(keys, load(in)));
    secureWipe(&keys, sizeof keys);
}

AES_NI_ENTRY void decryptBlock(AesKeySchedule const& schedule, unsigned char const* in,
                               unsigned char* out) {
    RoundKeys keys;
    loadKeys(keys, schedule.decrypt, schedule.rounds);
    store(out, decrypt(keys, load(in)));
    secureWipe(&keys, sizeof keys);
}

AES_NI_ENTRY void encryptCbc(AesKeySchedule const& schedule, unsigned char* chain,
                             unsigned char const* in, unsigned char* out, unsigned int blocks) {
    RoundKeys keys;
    loadKeys(keys, schedule.encrypt, schedule.rounds);
    __m128i c = load(chain);
    for (unsigned int b = 0; b < blocks; ++b, in += 16, out += 16) {
        c = encrypt(keys, _mm_xor_si128(c, load(in)));
        store(out, c);
    }
    store(chain, c);
    secureWipe(&keys, sizeof keys);
}

// Eight blocks at a time: all are read before any is written, so in and out
// may be the same buffer.
AES_NI inline void decryptLanes(RoundKeys const& keys, __m128i& previous, unsigned char const* in,
                                unsigned char* out) {
    __m128i c[lanes], x[lanes];
    for (unsigned int i = 0; i < lanes; ++i) {
        c[i] = load(in + 16 * i);
        x[i] = _mm_xor_si128(c[i], keys.k[0]);
    }
    for (unsigned int r = 1; r < keys.rounds; ++r) {
        __m128i const k = keys.k[r];
        for (unsigned int i = 0; i < lanes; ++i)
            x[i] = _mm_aesdec_si128(x[i], k);
    }
    __m128i const last = keys.k[keys.rounds];
    for (unsigned int i = 0; i < lanes; ++i)
        x[i] = _mm_aesdeclast_si128(x[i], last);
    store(out, _mm_xor_si128(x[0], previous));
    for (unsigned int i = 1; i < lanes; ++i)
        store(out + 16 * i, _mm_xor_si128(x[i], c[i - 1]));
    previous = c[lanes - 1];
}

AES_NI_ENTRY void decryptCbc(AesKeySchedule const& schedule, unsigned char* chain,
                             unsigned char const* in, unsigned char* out, unsigned int blocks) {
    RoundKeys keys;
    loadKeys(keys, schedule.decrypt, schedule.rounds);
    __m128i previous = load(chain);
    for (; blocks >= lanes; blocks -= lanes, in += 16 * lanes, out += 16 * lanes)
        decryptLanes(keys, previous, in, out);
    for (; blocks > 0; --blocks, in += 16, out += 16) {
        __m128i const c = load(in);
        store(out, _mm_xor_si128(decrypt(keys, c), previous));
        previous = c;
    }
    store(chain, previous);
    secureWipe(&keys, sizeof keys);
}

} // namespace

AesImplementation const aesHardware = {encryptBlock, decryptBlock, encryptCbc, decryptCbc};

#endif
