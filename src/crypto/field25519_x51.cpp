// The curve field on five 51-bit limbs in 64-bit words, for compilers with a
// 128-bit product: a product is 25 word multiplications summed in 128 bits,
// the limbs above 2^255 folded down times 19. After every operation each limb
// is below 2^51 but the two lowest, which may exceed it by a few thousand.
#include "crypto/field25519.h"

#if defined(__SIZEOF_INT128__)

#include "crypto/field25519_common.h"
#include "crypto/wipe.h"

typedef Field25519x51 F;
typedef F::Element E;
typedef unsigned long long u64;
typedef unsigned __int128 u128;

namespace {

u64 const mask = (1ull << 51) - 1;

// 4p limb by limb, added before a subtraction so no limb goes negative.
u64 const fourP0 = 4 * ((1ull << 51) - 19);
u64 const fourP = 4 * mask;

inline void carry(E& out, u64 r0, u64 r1, u64 r2, u64 r3, u64 r4) {
    r1 += r0 >> 51;
    r2 += r1 >> 51;
    r3 += r2 >> 51;
    r4 += r3 >> 51;
    out.limb[0] = (r0 & mask) + 19 * (r4 >> 51);
    out.limb[1] = r1 & mask;
    out.limb[2] = r2 & mask;
    out.limb[3] = r3 & mask;
    out.limb[4] = r4 & mask;
}

// The same for sums of products: the top carry can reach 2^60, so 19 times
// it is formed in 128 bits.
inline void carryWide(E& out, u128 r0, u128 r1, u128 r2, u128 r3, u128 r4) {
    r1 += (u64)(r0 >> 51);
    r2 += (u64)(r1 >> 51);
    r3 += (u64)(r2 >> 51);
    r4 += (u64)(r3 >> 51);
    u128 const low = ((u64)r0 & mask) + (u128)(u64)(r4 >> 51) * 19;
    out.limb[0] = (u64)low & mask;
    out.limb[1] = ((u64)r1 & mask) + (u64)(low >> 51);
    out.limb[2] = (u64)r2 & mask;
    out.limb[3] = (u64)r3 & mask;
    out.limb[4] = (u64)r4 & mask;
}

// The canonical value in [0, p) as four 64-bit words.
void canonicalWords(u64* words, E const& a) {
    E t;
    carry(t, a.limb[0], a.limb[1], a.limb[2], a.limb[3], a.limb[4]);
    // q = 1 exactly when the value is at least p, that is when adding 19
    // carries out of bit 255.
    u64 q = (t.limb[0] + 19) >> 51;
    for (int i = 1; i < 5; ++i)
        q = (t.limb[i] + q) >> 51;
    u64 l[5];
    l[0] = t.limb[0] + 19 * q;
    for (int i = 1; i < 5; ++i) {
        l[i] = t.limb[i] + (l[i - 1] >> 51);
        l[i - 1] &= mask;
    }
    l[4] &= mask;
    words[0] = l[0] | l[1] << 51;
    words[1] = l[1] >> 13 | l[2] << 38;
    words[2] = l[2] >> 26 | l[3] << 25;
    words[3] = l[3] >> 39 | l[4] << 12;
    secureWipe(l, sizeof l);
    secureWipe(&t, sizeof t);
}

} // namespace

void F::fromWord(E& out, unsigned int w) {
    out.limb[0] = w;
    out.limb[1] = out.limb[2] = out.limb[3] = out.limb[4] = 0;
}

void F::fromInteger(E& out, BigInt const& x) {
    u64 w[4];
    wordsOfInteger(w, x);
    // Bit 255 is worth 19.
    out.limb[0] = (w[0] & mask) + 19 * (w[3] >> 63);
    out.limb[1] = (w[0] >> 51 | w[1] << 13) & mask;
    out.limb[2] = (w[1] >> 38 | w[2] << 26) & mask;
    out.limb[3] = (w[2] >> 25 | w[3] << 39) & mask;
    out.limb[4] = (w[3] >> 12) & mask;
    secureWipe(w, sizeof w);
}

BigInt F::toInteger(E const& a) {
    u64 w[4];
    canonicalWords(w, a);
    BigInt const x = integerOfWords(w);
    secureWipe(w, sizeof w);
    return x;
}

void F::add(E& out, E const& a, E const& b) {
    carry(out, a.limb[0] + b.limb[0], a.limb[1] + b.limb[1], a.limb[2] + b.limb[2],
          a.limb[3] + b.limb[3], a.limb[4] + b.limb[4]);
}

void F::subtract(E& out, E const& a, E const& b) {
    carry(out, a.limb[0] + fourP0 - b.limb[0], a.limb[1] + fourP - b.limb[1],
          a.limb[2] + fourP - b.limb[2], a.limb[3] + fourP - b.limb[3],
          a.limb[4] + fourP - b.limb[4]);
}

void F::multiply(E& out, E const& a, E const& b) {
    u64 const a0 = a.limb[0], a1 = a.limb[1], a2 = a.limb[2], a3 = a.limb[3], a4 = a.limb[4];
    u64 const b0 = b.limb[0], b1 = b.limb[1], b2 = b.limb[2], b3 = b.limb[3], b4 = b.limb[4];
    u64 const c1 = 19 * b1, c2 = 19 * b2, c3 = 19 * b3, c4 = 19 * b4;
    u128 const r0 = (u128)a0 * b0 + (u128)a1 * c4 + (u128)a2 * c3 + (u128)a3 * c2 + (u128)a4 * c1;
    u128 const r1 = (u128)a0 * b1 + (u128)a1 * b0 + (u128)a2 * c4 + (u128)a3 * c3 + (u128)a4 * c2;
    u128 const r2 = (u128)a0 * b2 + (u128)a1 * b1 + (u128)a2 * b0 + (u128)a3 * c4 + (u128)a4 * c3;
    u128 const r3 = (u128)a0 * b3 + (u128)a1 * b2 + (u128)a2 * b1 + (u128)a3 * b0 + (u128)a4 * c4;
    u128 const r4 = (u128)a0 * b4 + (u128)a1 * b3 + (u128)a2 * b2 + (u128)a3 * b1 + (u128)a4 * b0;
    carryWide(out, r0, r1, r2, r3, r4);
}

void F::square(E& out, E const& a) {
    u64 const a0 = a.limb[0], a1 = a.limb[1], a2 = a.limb[2], a3 = a.limb[3], a4 = a.limb[4];
    u64 const d0 = 2 * a0, d1 = 2 * a1, d2 = 2 * a2, d3 = 2 * a3;
    u64 const c3 = 19 * a3, c4 = 19 * a4;
    u128 const r0 = (u128)a0 * a0 + (u128)d1 * c4 + (u128)d2 * c3;
    u128 const r1 = (u128)d0 * a1 + (u128)d2 * c4 + (u128)a3 * c3;
    u128 const r2 = (u128)d0 * a2 + (u128)a1 * a1 + (u128)d3 * c4;
    u128 const r3 = (u128)d0 * a3 + (u128)d1 * a2 + (u128)a4 * c4;
    u128 const r4 = (u128)d0 * a4 + (u128)d1 * a3 + (u128)a2 * a2;
    carryWide(out, r0, r1, r2, r3, r4);
}

void F::multiplyWord(E& out, E const& a, unsigned int w) {
    carryWide(out, (u128)a.limb[0] * w, (u128)a.limb[1] * w, (u128)a.limb[2] * w,
              (u128)a.limb[3] * w, (u128)a.limb[4] * w);
}

void F::invert(E& out, E const& a) {
    invertByPower<F>(out, a);
}

void F::sqrtPower(E& out, E const& a) {
    sqrtPowerByChain<F>(out, a);
}

void F::half(E& out, E const& a) {
    multiply(out, a, inverseOfTwo<F>());
}

bool F::isZero(E const& a) {
    u64 w[4];
    canonicalWords(w, a);
    bool const zero = (w[0] | w[1] | w[2] | w[3]) == 0;
    secureWipe(w, sizeof w);
    return zero;
}

bool F::equals(E const& a, E const& b) {
    E d;
    subtract(d, a, b);
    bool const same = isZero(d);
    wipe(d);
    return same;
}

void F::wipe(E& a) {
    secureWipe(&a, sizeof a);
}

bool F::isOdd(E const& a) {
    u64 w[4];
    canonicalWords(w, a);
    bool const odd = w[0] & 1;
    secureWipe(w, sizeof w);
    return odd;
}

#endif
