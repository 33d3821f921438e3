// Unsigned multi-precision integers: 32-bit limbs, least significant first.
// After every public operation there is at least one limb and no zero top limb
// unless it is the only one, so each value has exactly one representation.
//
// The limbs live in the object itself up to 20 limbs (every value of the curve
// field, its products and their reductions fit), and on the heap above that;
// limbs are wiped whenever storage is released, since numbers carry secrets.
#pragma once

#include "base/string.h"
#include "base/vector.h"

class BigInt {
public:
    BigInt();
    // From words, least significant first (small constants such as 9).
    BigInt(unsigned int const* words, unsigned int count);
    BigInt(BigInt const& other);
    BigInt(BigInt&& other);
    BigInt& operator=(BigInt const& other);
    BigInt& operator=(BigInt&& other);
    ~BigInt();

    static BigInt fromWord(unsigned int word);
    // Unsigned big-endian bytes; no bytes give zero.
    static BigInt fromBytes(unsigned char const* bytes, unsigned int n);
    static BigInt fromBytes(vector<unsigned char> const& bytes);
    static BigInt fromBytes(string const& bytes);

    // Minimal big-endian bytes: zero gives none.
    vector<unsigned char> toBytes() const;
    // Left-padded to length bytes; empty when the value needs more.
    vector<unsigned char> toBytes(unsigned int length) const;
    // The same into a caller's buffer; false (and nothing written) when the
    // value needs more than length bytes.
    bool toBytes(unsigned char* out, unsigned int length) const;
    // Limbs from the most significant as "%.8x", separated by ".".
    string toHex() const;

    unsigned int limbCount() const { return size_; }
    unsigned int limb(unsigned int i) const { return i < size_ ? limbs_[i] : 0; }
    unsigned int const* limbs() const { return limbs_; }
    unsigned int* limbs() { return limbs_; }
    bool isZero() const { return size_ == 1 && limbs_[0] == 0; }
    bool isOne() const { return size_ == 1 && limbs_[0] == 1; }
    bool isOdd() const { return limbs_[0] & 1; }
    unsigned int bitLength() const;
    unsigned int trailingZeroBits() const;
    bool bit(unsigned int i) const;

    BigInt& add(BigInt const& b);
    BigInt& addWord(unsigned int w);
    // += w * 2^(32 * position)
    BigInt& addWordAt(unsigned int w, unsigned int position);
    // Requires *this >= b.
    BigInt& subtract(BigInt const& b);
    BigInt& mulWord(unsigned int w);
    BigInt& multiply(BigInt const& b);
    BigInt& shiftLeft(unsigned int bits);
    BigInt& shiftRight(unsigned int bits);
    BigInt& shiftRightOne();
    // * 2^(32n)
    BigInt& insertLimbs(unsigned int n);
    // / 2^(32n), zero when n >= limbCount()
    BigInt& dropLimbs(unsigned int n);
    // mod 2^bits
    BigInt& truncateBits(unsigned int bits);
    BigInt& normalise();
    // Sets the limb count to n, keeping the low limbs and zero-filling new
    // ones. Leaves the number unnormalised: for routines that work on limbs.
    void setLimbCount(unsigned int n);

    static void product(BigInt& out, BigInt const& a, BigInt const& b);
    static void square(BigInt& out, BigInt const& a);
    BigInt shiftedLeft(unsigned int bits) const;
    // b must not be zero; either result may be null.
    static void divide(BigInt const& a, BigInt const& b, BigInt* quotient, BigInt* remainder);
    static BigInt gcd(BigInt const& a, BigInt const& b);
    static BigInt lcm(BigInt const& a, BigInt const& b);
    // The inverse of a modulo m when gcd(a, m) = 1; 0 for a = 0 (mod m).
    static BigInt modInverse(BigInt const& a, BigInt const& m);

    void swap(BigInt& other);

private:
    static unsigned int const inlineLimbs = 20;
    void reserve(unsigned int n);
    void release();

    unsigned int* limbs_;
    unsigned int size_;
    unsigned int capacity_;
    unsigned int inline_[inlineLimbs];
};

// By limb count first, then limb by limb from the top; equal gives false.
bool lessThan(BigInt const& a, BigInt const& b);
inline bool operator<(BigInt const& a, BigInt const& b) {
    return lessThan(a, b);
}
bool operator==(BigInt const& a, BigInt const& b);
inline bool operator!=(BigInt const& a, BigInt const& b) {
    return !(a == b);
}
