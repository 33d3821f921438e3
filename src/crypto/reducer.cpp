// The three reducers: folding by 38 for the curve prime, Montgomery's REDC for
// general odd moduli, and the plain one that does not reduce.
#include "crypto/reducer.h"

#include "crypto/field.h"

typedef unsigned long long u64;

void reduceCompletely(BigInt& x, BigInt const& m) {
    // A few subtractions for values just above m (what the fold leaves),
    // a division for anything larger.
    if (x.bitLength() > m.bitLength() + 2) {
        BigInt r;
        BigInt::divide(x, m, 0, &r);
        x.swap(r);
        return;
    }
    while (!lessThan(x, m))
        x.subtract(m);
}

// --- shared defaults ------------------------------------------------------

void Reducer::multiply(BigInt& out, BigInt const& a, BigInt const& b) const {
    // The product is formed at full width; each reducer's reduce then brings it back into range.
    BigInt::product(out, a, b);
    reduce(out);
}

void Reducer::square(BigInt& out, BigInt const& a) const {
    BigInt::square(out, a);
    reduce(out);
}

void Reducer::multiplyWord(BigInt& x, unsigned int w) const {
    x.mulWord(w);
    // Reduces only when the product exceeds the modulus, so small results skip reduceCompletely.
    if (lessThan(*modulus_, x))
        reduceCompletely(x, *modulus_);
}

void Reducer::toInternalConstant(FieldElement& out, BigInt const& x) const {
    toInternal(out, x);
}

// --- fold -----------------------------------------------------------------

void FoldReducer::reduce(BigInt& x) const {
    unsigned int const k = 8;
    while (x.limbCount() > k) {
        unsigned int const limbs = x.limbCount();
        // The split point s is half the limbs, rounded up, but never below 8. For 16 limbs, s = 8
        // and 38 times high is added at limb 0. For 20 limbs, s = 10 and 38 times high is added at
        // limb 2. Each pass roughly halves the length until 8 limbs remain.
        unsigned int s = (limbs + 1) / 2;
        if (s < k)
            s = k;
        // x = low + high * 2^(32s) = low + 38 * high * 2^(32(s - k)) (mod p)
        BigInt high(x.limbs() + s, limbs - s);
        x.truncateBits(32 * s);
        x.setLimbCount(s);
        unsigned int* r = x.limbs();
        u64 carry = 0;
        unsigned int i = 0;
        for (; i < high.limbCount(); ++i) {
            carry += (u64)high.limb(i) * 38 + r[s - k + i];
            r[s - k + i] = static_cast<unsigned int>(carry);
            carry >>= 32;
        }
        // The carry keeps running through the low part; if it passes the top limb, the value grows
        // by one limb.
        for (unsigned int j = s - k + i; carry && j < s; ++j) {
            carry += r[j];
            r[j] = static_cast<unsigned int>(carry);
            carry >>= 32;
        }
        if (carry) {
            x.setLimbCount(s + 1);
            x.limbs()[s] = static_cast<unsigned int>(carry);
        }
        x.normalise();
    }
    // Only one conditional subtraction is made here; fromInternal calls reduceCompletely to give
    // the canonical value.
    if (lessThan(*modulus_, x))
        x.subtract(*modulus_);
}

void FoldReducer::multiplyWord(BigInt& x, unsigned int w) const {
    x.mulWord(w);
    reduce(x);
}

void FoldReducer::toInternal(FieldElement& out, BigInt const& x) const {
    // Fold values are kept in ordinary form; only an input at or above the modulus is reduced on
    // entry.
    out.value = x;
    if (!lessThan(out.value, *modulus_))
        reduceCompletely(out.value, *modulus_);
    out.field = this;
}

void FoldReducer::fromInternal(BigInt& out, BigInt const& x) const {
    out = x;
    reduceCompletely(out, *modulus_);
}

// --- Montgomery -----------------------------------------------------------

MontgomeryReducer::MontgomeryReducer(BigInt const* modulus) : Reducer(modulus) {
    // -m^-1 mod 2^32 by Newton's iteration from a 4-bit start.
    unsigned int const m0 = modulus->limb(0);
    unsigned int i = (((m0 + 2) * 2) & 8) + m0;
    // Each Newton step doubles the correct low bits, from 4 to 8 to 16 to 32. The last line, (m0*i
    // - 2)*i, equals -(i*(2 - m0*i)), so it takes the final step and negates in one.
    i = i * (2 - m0 * i);
    i = i * (2 - m0 * i);
    inverseWord_ = (m0 * i - 2) * i;
    // R mod m by doubling from 2^(b - 1) up to 2^(32k).
    unsigned int const b = modulus->bitLength();
    // Starts from 2^(b-1), which is below m, and doubles with a conditional subtraction until
    // 2^(32k). For a 255-bit modulus in 8 limbs, that is two doublings.
    rModM_ = BigInt::fromWord(1).shiftedLeft(b - 1);
    for (unsigned int e = b - 1; e < 32 * modulus->limbCount(); ++e) {
        rModM_.shiftLeft(1);
        if (!lessThan(rModM_, *modulus))
            rModM_.subtract(*modulus);
    }
}

void MontgomeryReducer::reduce(BigInt& x) const {
    BigInt const& m = *modulus_;
    unsigned int const k = m.limbCount();
    // Padding to 2k + 1 limbs gives the carries of the k rounds somewhere to go.
    if (x.limbCount() < 2 * k + 1)
        x.setLimbCount(2 * k + 1);
    unsigned int const size = x.limbCount();
    unsigned int* r = x.limbs();
    for (unsigned int i = 0; i < k; ++i) {
        // u is chosen so that adding u times m clears limb i. After k rounds the low k limbs are
        // zero, and dropping them divides by R = 2^(32k).
        unsigned int const u = r[i] * inverseWord_;
        u64 carry = 0;
        for (unsigned int j = 0; j < k; ++j) {
            carry += (u64)u * m.limb(j) + r[i + j];
            r[i + j] = static_cast<unsigned int>(carry);
            carry >>= 32;
        }
        for (unsigned int j = i + k; carry && j < size; ++j) {
            carry += r[j];
            r[j] = static_cast<unsigned int>(carry);
            carry >>= 32;
        }
    }
    x.normalise();
    x.dropLimbs(k);
    // For x below m times R, REDC leaves a value below 2m, so one subtraction reaches the range 0
    // to m - 1.
    if (!lessThan(x, m))
        x.subtract(m);
}

void MontgomeryReducer::toInternal(FieldElement& out, BigInt const& x) const {
    out.field = this;
    // The internal form is x times R mod m. Zero and one are shortcuts that avoid the division;
    // one maps straight to rModM_.
    if (x.isZero()) {
        out.value = BigInt();
    } else if (x.isOne()) {
        out.value = rModM_;
    } else {
        BigInt t(x);
        t.multiply(rModM_);
        BigInt::divide(t, *modulus_, 0, &out.value);
    }
}

void MontgomeryReducer::fromInternal(BigInt& out, BigInt const& x) const {
    // REDC of x times R mod m divides by R, which gives back x.
    out = x;
    reduce(out);
}

// --- plain ----------------------------------------------------------------

void PlainReducer::toInternal(FieldElement& out, BigInt const& x) const {
    // The plain reducer stores the value exactly as given, with no reduction.
    out.value = x;
    out.field = this;
}
