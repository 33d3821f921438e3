// The SHA-1 step functions, and the eighty steps over a message schedule that
// already holds each word added to its constant. The block functions whose
// schedule runs in vector registers (sha1_ssse3, sha1_avx2) keep the steps
// scalar and read the schedule from memory, four steps at a time so that
// they can make the next four words in between.
#pragma once

#include "crypto/sha_vector_schedule.h"

SHA_STEPS_INLINE unsigned int sha1Rotl(unsigned int x, int n) {
    return (x << n) | (x >> (32 - n));
}

SHA_STEPS_INLINE unsigned int sha1Choose(unsigned int b, unsigned int c, unsigned int d) {
    return d ^ (b & (c ^ d));
}
SHA_STEPS_INLINE unsigned int sha1Parity(unsigned int b, unsigned int c, unsigned int d) {
    return b ^ c ^ d;
}
SHA_STEPS_INLINE unsigned int sha1Majority(unsigned int b, unsigned int c, unsigned int d) {
    return (b & c) | (d & (b | c));
}

// The four round constants, one for each twenty steps.
extern unsigned int const sha1RoundConstants[4];

struct Sha1Working {
    unsigned int a, b, c, d, e;
};

// One step: e takes the new value, b its rotation; the caller renames.
#define SHA1_SCHEDULED_STEP(f, a, b, c, d, e, wk)                                                  \
    e += sha1Rotl(a, 5) + f(b, c, d) + (wk);                                                       \
    b = sha1Rotl(b, 30);

// Four steps with function F over words-plus-constants wk[0..3]. The
// renaming is done by the assignment at the end, which costs nothing once
// inlined.
template <unsigned int F(unsigned int, unsigned int, unsigned int)>
SHA_STEPS_INLINE void sha1FourSteps(Sha1Working& v, unsigned int const* wk) {
    unsigned int a = v.a, b = v.b, c = v.c, d = v.d, e = v.e;
    SHA1_SCHEDULED_STEP(F, a, b, c, d, e, wk[0])
    SHA1_SCHEDULED_STEP(F, e, a, b, c, d, wk[1])
    SHA1_SCHEDULED_STEP(F, d, e, a, b, c, wk[2])
    SHA1_SCHEDULED_STEP(F, c, d, e, a, b, wk[3])
    Sha1Working const next = {b, c, d, e, a};
    v = next;
}

// The four steps of group g (of twenty) with the function of its twenty.
SHA_STEPS_INLINE void sha1StepsOfGroup(Sha1Working& v, unsigned int const* wk, int g) {
    if (g < 5)
        sha1FourSteps<sha1Choose>(v, wk + 4 * g);
    else if (g < 10 || g >= 15)
        sha1FourSteps<sha1Parity>(v, wk + 4 * g);
    else
        sha1FourSteps<sha1Majority>(v, wk + 4 * g);
}

SHA_STEPS_INLINE Sha1Working sha1Working(unsigned int const* state) {
    Sha1Working const v = {state[0], state[1], state[2], state[3], state[4]};
    return v;
}

SHA_STEPS_INLINE void sha1AddWorking(unsigned int* state, Sha1Working const& v) {
    state[0] += v.a;
    state[1] += v.b;
    state[2] += v.c;
    state[3] += v.d;
    state[4] += v.e;
}
