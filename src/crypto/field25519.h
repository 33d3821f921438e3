// Arithmetic modulo p = 2^255 - 19 on fixed limbs: no allocation, no
// division, reduction by folding (2^255 = 19 mod p). Two limb layouts, one
// interface: five 51-bit limbs in 64-bit words where the compiler has a
// 128-bit product, ten limbs of 26 and 25 bits in 32-bit words elsewhere (the
// i686 program). Field25519 is the one the curve uses on this build; tests run
// both layouts against the general big integers.
//
// Each field is a set of static operations on its Element. Results may alias
// their operands. Elements are kept partly reduced (limbs a little above
// their width, values below 2^256); comparisons, the parity and the
// conversion to a BigInt work on the canonical value in [0, p). Nothing here
// is constant-time beyond what the straight-line arithmetic gives. Values may
// be secrets: what the operations leave on the stack is wiped, and callers
// wipe their elements with wipe().
#pragma once

#include "crypto/bigint.h"

#define FIELD25519_OPERATIONS                                                                      \
    static void fromWord(Element& out, unsigned int w);                                            \
    /* Any size; congruent, not necessarily canonical (reduced first above 2^256). */              \
    static void fromInteger(Element& out, BigInt const& x);                                        \
    /* The canonical value. */                                                                     \
    static BigInt toInteger(Element const& a);                                                     \
    static void add(Element& out, Element const& a, Element const& b);                             \
    static void subtract(Element& out, Element const& a, Element const& b);                        \
    static void multiply(Element& out, Element const& a, Element const& b);                        \
    static void square(Element& out, Element const& a);                                            \
    static void multiplyWord(Element& out, Element const& a, unsigned int w);                      \
    /* a^(p - 2): the inverse, and 0 for 0. */                                                     \
    static void invert(Element& out, Element const& a);                                            \
    /* a^((p - 5) / 8), the power of the square root for p = 5 mod 8. */                           \
    static void sqrtPower(Element& out, Element const& a);                                         \
    static void half(Element& out, Element const& a);                                              \
    static bool isZero(Element const& a);                                                          \
    static bool equals(Element const& a, Element const& b);                                        \
    /* The lowest bit of the canonical value. */                                                   \
    static bool isOdd(Element const& a);                                                           \
    /* Clears an element that may hold a secret. */                                                \
    static void wipe(Element& a);

#if defined(__SIZEOF_INT128__)
struct Field25519x51 {
    struct Element {
        unsigned long long limb[5];
    };
    FIELD25519_OPERATIONS
};
#endif

struct Field25519x26 {
    struct Element {
        unsigned int limb[10];
    };
    FIELD25519_OPERATIONS
};

#undef FIELD25519_OPERATIONS

#if defined(__SIZEOF_INT128__)
typedef Field25519x51 Field25519;
#else
typedef Field25519x26 Field25519;
#endif

// Wipes several elements of field F.
template <class F> void wipeElements() {}
template <class F, class... Rest> void wipeElements(typename F::Element& first, Rest&... rest) {
    F::wipe(first);
    wipeElements<F>(rest...);
}
