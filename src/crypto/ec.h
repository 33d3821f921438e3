// The key-exchange curve: Curve25519 (v^2 = u^3 + A u^2 + u, A = 486662, over
// p = 2^255 - 19) computed in its short Weierstrass form y^2 = x^3 + a x + b
// through x = u + A/3, y = v. Points travel as the Montgomery u-coordinate and
// the parity of y; inside they are Jacobian points over the fold field.
// Nothing here runs in constant time.
#pragma once

#include "base/vector.h"
#include "crypto/bigint.h"
#include "crypto/field.h"

// Jacobian (X/Z^2, Y/Z^3); Z = 0 (modulo p) is the point at infinity.
struct EcPoint {
    FieldElement X, Y, Z;
};

// Plain Weierstrass coordinates.
struct EcAffinePoint {
    BigInt x, y;
};

class EcCurve {
public:
    // The standard curve over a FoldReducer of the process-wide p.
    EcCurve();
    // A short Weierstrass curve y^2 = x^3 + a x + b over p; takes the reducer.
    EcCurve(BigInt const& p, BigInt const& a, Reducer* reducer);
    ~EcCurve();

    // P = 2P and P = P + Q, in place.
    void dbl(EcPoint& P) const;
    void add(EcPoint& P, EcPoint const& Q) const;
    EcPoint negate(EcPoint const& P) const;
    EcAffinePoint toAffine(EcPoint const& P) const;
    EcPoint fromAffine(EcAffinePoint const& a) const;

    // The u-coordinate as a plain value below p; the parity of y when asked.
    BigInt toU(EcPoint const& P, unsigned int* parity) const;
    // The u-coordinate as minimal big-endian bytes (no leading zero bytes).
    vector<unsigned char> uBytes(EcPoint const& P) const;
    // y with v^2 = u^3 + A u^2 + u and the wanted parity; false when there is
    // none or when the right side is 0 (the point of order 2).
    bool sqrtY(FieldElement const& u, unsigned int parity, BigInt& y) const;
    // The point with that u and parity, or the point at infinity.
    EcPoint lift(BigInt const& u, unsigned int parity) const;

    // The 33-byte encoding: u as 32 bytes big-endian, then the parity of y.
    EcPoint decode(vector<unsigned char> const& bytes) const;
    vector<unsigned char> encode(EcPoint const& P) const;

    bool isInfinity(EcPoint const& P) const;
    // Not the point at infinity and not of small order (8P is not infinity).
    bool isValid(EcPoint const& P) const;
    EcPoint mul(BigInt const& k, EcPoint const& P) const;
    // k P + l Q
    EcPoint mul2(BigInt const& k, EcPoint const& P, BigInt const& l, EcPoint const& Q) const;

    EcPoint infinity() const;
    // The point with u = 9 and even y.
    EcPoint basePoint() const;
    // The order n of the base point.
    static BigInt const& order();
    Reducer const& field() const { return *reducer_; }
    BigInt const& modulus() const { return modulus_; }

private:
    EcCurve(EcCurve const&) = delete;
    EcCurve& operator=(EcCurve const&) = delete;
    void half(FieldElement& x) const;
    FieldElement constant(unsigned int w) const;

    BigInt modulus_;
    Reducer* reducer_;
    FieldElement minusA_;
    FieldElement shift_;
};

// The 33-byte encoding without its parity byte; empty stays empty.
vector<unsigned char> withoutParity(vector<unsigned char> const& encoded);

// 0x04, then x and y as big-endian numbers of equal length.
EcAffinePoint parseUncompressed(vector<unsigned char> const& bytes);
vector<unsigned char> serializeUncompressed(EcAffinePoint const& point, unsigned int length);
