// What both limb layouts of the curve field share: the way to and from a
// BigInt (through four 64-bit words, least significant first), and the two
// fixed powers, the inverse a^(p - 2) and the square-root power
// a^((p - 5) / 8). Both exponents are 2^250 - 1 shifted and topped up, so they
// share the chain to a^(2^250 - 1): 254 squarings and 11 products for the
// inverse.
#pragma once

#include "crypto/bigint.h"
#include "crypto/field.h"
#include "crypto/reducer.h"
#include "crypto/wipe.h"

typedef unsigned long long Field25519Word;

// The value as four 64-bit words; values of more than 256 bits are first
// reduced modulo p (the only division, for inputs no curve value needs).
inline void wordsOfInteger(Field25519Word* words, BigInt const& x) {
    BigInt reduced;
    BigInt const* v = &x;
    if (x.bitLength() > 256) {
        reduced = x;
        reduceCompletely(reduced, curvePrime());
        v = &reduced;
    }
    for (unsigned int i = 0; i < 4; ++i)
        words[i] = (Field25519Word)v->limb(2 * i + 1) << 32 | v->limb(2 * i);
}

inline BigInt integerOfWords(Field25519Word const* words) {
    unsigned int limbs[8];
    for (unsigned int i = 0; i < 4; ++i) {
        limbs[2 * i] = static_cast<unsigned int>(words[i]);
        limbs[2 * i + 1] = static_cast<unsigned int>(words[i] >> 32);
    }
    BigInt const x(limbs, 8);
    secureWipe(limbs, sizeof limbs);
    return x;
}

// n bits (at most 32) from bit offset of the four words.
inline unsigned int bitsOfWords(Field25519Word const* words, unsigned int offset, unsigned int n) {
    unsigned int const index = offset / 64, shift = offset % 64;
    Field25519Word v = words[index] >> shift;
    if (shift + n > 64 && index + 1 < 4)
        v |= words[index + 1] << (64 - shift);
    return static_cast<unsigned int>(v & ((1ull << n) - 1));
}

template <class F> void squareTimes(typename F::Element& out, typename F::Element const& a, int n) {
    F::square(out, a);
    for (int i = 1; i < n; ++i)
        F::square(out, out);
}

// power250 = a^(2^250 - 1), power11 = a^11.
template <class F>
void powerChain250(typename F::Element& power250, typename F::Element& power11,
                   typename F::Element const& a) {
    typename F::Element p2, p9, p31, t10, t20, t50, t100, t;
    F::square(p2, a);
    squareTimes<F>(t, p2, 2);
    F::multiply(p9, t, a);
    F::multiply(power11, p9, p2);
    F::square(t, power11);
    F::multiply(p31, t, p9); // 2^5 - 1
    squareTimes<F>(t, p31, 5);
    F::multiply(t10, t, p31); // 2^10 - 1
    squareTimes<F>(t, t10, 10);
    F::multiply(t20, t, t10); // 2^20 - 1
    squareTimes<F>(t, t20, 20);
    F::multiply(t, t, t20); // 2^40 - 1
    squareTimes<F>(t, t, 10);
    F::multiply(t50, t, t10); // 2^50 - 1
    squareTimes<F>(t, t50, 50);
    F::multiply(t100, t, t50); // 2^100 - 1
    squareTimes<F>(t, t100, 100);
    F::multiply(t, t, t100); // 2^200 - 1
    squareTimes<F>(t, t, 50);
    F::multiply(power250, t, t50); // 2^250 - 1
    wipeElements<F>(p2, p9, p31, t10, t20, t50, t100, t);
}

// p - 2 = 2^255 - 21 = (2^250 - 1) * 2^5 + 11
template <class F> void invertByPower(typename F::Element& out, typename F::Element const& a) {
    typename F::Element t, p11;
    powerChain250<F>(t, p11, a);
    squareTimes<F>(t, t, 5);
    F::multiply(out, t, p11);
    wipeElements<F>(t, p11);
}

// (p - 5) / 8 = 2^252 - 3 = (2^250 - 1) * 4 + 1
template <class F> void sqrtPowerByChain(typename F::Element& out, typename F::Element const& a) {
    typename F::Element t, p11;
    powerChain250<F>(t, p11, a);
    squareTimes<F>(t, t, 2);
    F::multiply(out, t, a);
    wipeElements<F>(t, p11);
}

// 1/2 = (p + 1) / 2, made once per process.
template <class F> typename F::Element const& inverseOfTwo() {
    struct Made {
        typename F::Element value;
        Made() {
            typename F::Element two;
            F::fromWord(two, 2);
            F::invert(value, two);
        }
    };
    static Made const made;
    return made.value;
}
