// Modular reduction strategies for one modulus. Each keeps values in its own
// internal form: the FoldReducer (for 2^255 - 19, folding by 38) and the
// PlainReducer keep plain values, the MontgomeryReducer keeps x * R mod m.
#pragma once

#include "crypto/bigint.h"

class FieldElement;

class Reducer {
public:
    // The modulus is referred to, not owned; it must be above 1 and outlive
    // the reducer.
    explicit Reducer(BigInt const* modulus) : modulus_(modulus) {}

    // x becomes a value congruent to x modulo m in the internal form's range.
    virtual void reduce(BigInt& x) const = 0;
    virtual void multiply(BigInt& out, BigInt const& a, BigInt const& b) const;
    virtual void multiplyWord(BigInt& x, unsigned int w) const;
    virtual void square(BigInt& out, BigInt const& a) const;
    virtual ~Reducer() {}
    virtual void toInternal(FieldElement& out, BigInt const& x) const = 0;
    // The same as toInternal; used for constants such as 1.
    virtual void toInternalConstant(FieldElement& out, BigInt const& x) const;
    // The plain value of an internal value.
    virtual void fromInternal(BigInt& out, BigInt const& x) const = 0;

    BigInt const& modulus() const { return *modulus_; }

protected:
    BigInt const* modulus_;
};

// For p = 2^255 - 19: 2^256 = 38 (mod p), so the limbs above 256 bits are
// folded down times 38. A reduced value lies in [0, p + 37].
class FoldReducer : public Reducer {
public:
    explicit FoldReducer(BigInt const* modulus) : Reducer(modulus) {}
    void reduce(BigInt& x) const override;
    void multiplyWord(BigInt& x, unsigned int w) const override;
    // Inputs at or above p are reduced first, so the internal form stays
    // below 2^256 whatever the caller gives.
    void toInternal(FieldElement& out, BigInt const& x) const override;
    // Plain values leave canonical, in [0, p).
    void fromInternal(BigInt& out, BigInt const& x) const override;
};

// Montgomery reduction (REDC) for an odd modulus of k limbs, R = 2^(32k).
class MontgomeryReducer : public Reducer {
public:
    explicit MontgomeryReducer(BigInt const* modulus);
    void reduce(BigInt& x) const override;
    void toInternal(FieldElement& out, BigInt const& x) const override;
    void fromInternal(BigInt& out, BigInt const& x) const override;

    unsigned int inverseWord() const { return inverseWord_; }
    BigInt const& rModM() const { return rModM_; }

private:
    unsigned int inverseWord_; // -m^-1 mod 2^32
    BigInt rModM_;
};

// Does not reduce at all; values grow as they are multiplied.
class PlainReducer : public Reducer {
public:
    explicit PlainReducer(BigInt const* modulus) : Reducer(modulus) {}
    void reduce(BigInt&) const override {}
    void multiplyWord(BigInt& x, unsigned int w) const override { x.mulWord(w); }
    void toInternal(FieldElement& out, BigInt const& x) const override;
    void fromInternal(BigInt& out, BigInt const& x) const override { out = x; }
};

// x becomes its remainder modulo m, in [0, m).
void reduceCompletely(BigInt& x, BigInt const& m);
