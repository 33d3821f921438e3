// The SHA-256 rounds over a message schedule that already holds each word
// added to its round constant. The block functions whose schedule runs in
// vector registers (sha256_ssse3, sha256_avx2) keep the rounds scalar and
// read the schedule from memory, four rounds at a time so that they can make
// the next four words in between.
#pragma once

#include "crypto/sha_vector_schedule.h"

SHA_STEPS_INLINE unsigned int sha256Rotr(unsigned int x, int n) {
    return (x >> n) | (x << (32 - n));
}

struct Sha256Working {
    unsigned int a, b, c, d, e, f, g, h;
};

SHA_STEPS_INLINE unsigned int sha256BigSigma0(unsigned int a) {
    return sha256Rotr(a, 2) ^ sha256Rotr(a, 13) ^ sha256Rotr(a, 22);
}

SHA_STEPS_INLINE unsigned int sha256BigSigma1(unsigned int e) {
    return sha256Rotr(e, 6) ^ sha256Rotr(e, 11) ^ sha256Rotr(e, 25);
}

// Keeps the compiler from reordering a sum through x: the rounds add what is
// known early first, so that each waits only on the latest value.
#define SHA256_SUM_SO_FAR(x) __asm__("" : "+r"(x))

// One round: d and h take the new values; the caller renames. The new e
// waits on the choice and on sigma1 of e alone (d + h + w is ready early),
// and the new a on a's majority halves and sigma0 of a.
#define SHA256_SCHEDULED_ROUND(a, b, c, d, e, f, g, h, wk)                                         \
    {                                                                                              \
        unsigned int const hw = h + (wk);                                                          \
        unsigned int dhw = d + hw;                                                                 \
        SHA256_SUM_SO_FAR(dhw);                                                                    \
        unsigned int const ch = g ^ (e & (f ^ g));                                                 \
        unsigned int const s1 = sha256BigSigma1(e);                                                \
        unsigned int t1 = hw + ch;                                                                 \
        SHA256_SUM_SO_FAR(t1);                                                                     \
        t1 += s1;                                                                                  \
        d = dhw + ch;                                                                              \
        SHA256_SUM_SO_FAR(d);                                                                      \
        d += s1;                                                                                   \
        h = t1 + (a & b);                                                                          \
        SHA256_SUM_SO_FAR(h);                                                                      \
        h += c & (a ^ b);                                                                          \
        SHA256_SUM_SO_FAR(h);                                                                      \
        h += sha256BigSigma0(a);                                                                   \
    }

// Four rounds over words-plus-constants wk[0..3]. The renaming is done by
// the assignments at the end, which cost nothing once inlined.
SHA_STEPS_INLINE void sha256FourRounds(Sha256Working& v, unsigned int const* wk) {
    unsigned int a = v.a, b = v.b, c = v.c, d = v.d, e = v.e, f = v.f, g = v.g, h = v.h;
    SHA256_SCHEDULED_ROUND(a, b, c, d, e, f, g, h, wk[0])
    SHA256_SCHEDULED_ROUND(h, a, b, c, d, e, f, g, wk[1])
    SHA256_SCHEDULED_ROUND(g, h, a, b, c, d, e, f, wk[2])
    SHA256_SCHEDULED_ROUND(f, g, h, a, b, c, d, e, wk[3])
    Sha256Working const next = {e, f, g, h, a, b, c, d};
    v = next;
}

SHA_STEPS_INLINE Sha256Working sha256Working(unsigned int const* state) {
    Sha256Working const v = {state[0], state[1], state[2], state[3],
                             state[4], state[5], state[6], state[7]};
    return v;
}

SHA_STEPS_INLINE void sha256AddWorking(unsigned int* state, Sha256Working const& v) {
    state[0] += v.a;
    state[1] += v.b;
    state[2] += v.c;
    state[3] += v.d;
    state[4] += v.e;
    state[5] += v.f;
    state[6] += v.g;
    state[7] += v.h;
}
