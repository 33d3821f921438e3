// The curve field on ten limbs of alternately 26 and 25 bits in 32-bit words
// (limb i starts at bit ceil(25.5 i)), for compilers without a 128-bit
// product, the i686 program's. A product is 100 multiplications of 32 by 32
// bits summed in 64 bits. Where two odd limbs meet, their offsets add up to
// one bit above the result limb's, so the product counts twice; where the
// offsets pass 255 it wraps to the bottom times 19. After every operation
// each limb is below its width but the two lowest, which may exceed it by a
// few thousand.
#include "crypto/field25519.h"
#include "crypto/field25519_common.h"
#include "crypto/wipe.h"

typedef Field25519x26 F;
typedef F::Element E;
typedef unsigned long long u64;

namespace {

int const limbs = 10;

inline unsigned int width(int i) {
    return (i & 1) ? 25 : 26;
}

inline unsigned int offset(int i) {
    return 51 * (i / 2) + 26 * (i & 1);
}

inline u64 mask(int i) {
    return (1ull << width(i)) - 1;
}

// 4p limb by limb, added before a subtraction so no limb goes negative.
inline u64 fourP(int i) {
    return i == 0 ? 4 * (mask(0) - 18) : 4 * mask(i);
}

void carry(E& out, u64* r) {
    for (int i = 0; i < limbs - 1; ++i) {
        r[i + 1] += r[i] >> width(i);
        r[i] &= mask(i);
    }
    r[0] += 19 * (r[limbs - 1] >> 25);
    r[limbs - 1] &= mask(limbs - 1);
    r[1] += r[0] >> 26;
    r[0] &= mask(0);
    for (int i = 0; i < limbs; ++i)
        out.limb[i] = static_cast<unsigned int>(r[i]);
}

// The canonical value in [0, p) as four 64-bit words.
void canonicalWords(u64* words, E const& a) {
    u64 r[limbs];
    for (int i = 0; i < limbs; ++i)
        r[i] = a.limb[i];
    E t;
    carry(t, r);
    // q = 1 exactly when the value is at least p, that is when adding 19
    // carries out of bit 255.
    u64 q = (t.limb[0] + 19ull) >> 26;
    for (int i = 1; i < limbs; ++i)
        q = (t.limb[i] + q) >> width(i);
    u64 l = t.limb[0] + 19 * q;
    words[0] = words[1] = words[2] = words[3] = 0;
    for (int i = 0; i < limbs; ++i) {
        u64 const next = i + 1 < limbs ? t.limb[i + 1] + (l >> width(i)) : 0;
        l &= mask(i);
        unsigned int const at = offset(i);
        words[at / 64] |= l << (at % 64);
        if (at % 64 + width(i) > 64)
            words[at / 64 + 1] |= l >> (64 - at % 64);
        l = next;
    }
    secureWipe(r, sizeof r);
    secureWipe(&t, sizeof t);
}

} // namespace

void F::fromWord(E& out, unsigned int w) {
    for (int i = 0; i < limbs; ++i)
        out.limb[i] = 0;
    out.limb[0] = w & static_cast<unsigned int>(mask(0));
    out.limb[1] = w >> 26;
}

void F::fromInteger(E& out, BigInt const& x) {
    u64 w[4];
    wordsOfInteger(w, x);
    for (int i = 0; i < limbs; ++i)
        out.limb[i] = bitsOfWords(w, offset(i), width(i));
    // Bit 255 is worth 19.
    out.limb[0] += 19 * static_cast<unsigned int>(w[3] >> 63);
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
    u64 r[limbs];
    for (int i = 0; i < limbs; ++i)
        r[i] = (u64)a.limb[i] + b.limb[i];
    carry(out, r);
}

void F::subtract(E& out, E const& a, E const& b) {
    u64 r[limbs];
    for (int i = 0; i < limbs; ++i)
        r[i] = a.limb[i] + fourP(i) - b.limb[i];
    carry(out, r);
}

void F::multiply(E& out, E const& a, E const& b) {
    u64 r[limbs] = {0};
    unsigned int b19[limbs];
    for (int j = 0; j < limbs; ++j)
        b19[j] = 19 * b.limb[j];
    for (int i = 0; i < limbs; ++i) {
        u64 const ai = a.limb[i];
        u64 const aiOdd = (i & 1) ? 2 * ai : ai; // for odd j
        for (int j = 0; j < limbs - i; ++j)
            r[i + j] += ((j & 1) ? aiOdd : ai) * b.limb[j];
        for (int j = limbs - i; j < limbs; ++j)
            r[i + j - limbs] += ((j & 1) ? aiOdd : ai) * b19[j];
    }
    carry(out, r);
}

void F::square(E& out, E const& a) {
    multiply(out, a, a);
}

void F::multiplyWord(E& out, E const& a, unsigned int w) {
    u64 r[limbs];
    for (int i = 0; i < limbs; ++i)
        r[i] = (u64)a.limb[i] * w;
    carry(out, r);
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
