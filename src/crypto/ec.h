// The key-exchange curve: Curve25519 (v^2 = u^3 + A u^2 + u, A = 486662, over
// p = 2^255 - 19) computed in its short Weierstrass form y^2 = x^3 + a x + b
// through x = u + A/3, y = v. Points travel as the Montgomery u-coordinate and
// the parity of y; inside they are Jacobian points.
//
// The arithmetic is written once over a field F (field25519.h gives the
// operations it needs) and made for the fixed-limb field of this build in
// ec.cpp: EcCurve and EcPoint. The tests make it over the other limb layout
// and over the general big integers as well, so every curve test checks all
// three. Nothing here runs in constant time.
#pragma once

#include "base/vector.h"
#include "crypto/bigint.h"
#include "crypto/field25519.h"

// Jacobian (X/Z^2, Y/Z^3); Z = 0 (modulo p) is the point at infinity.
template <class F> struct EcPointOver { typename F::Element X, Y, Z; };

template <class F> void wipePoint(EcPointOver<F>& P) {
    wipeElements<F>(P.X, P.Y, P.Z);
}

// Plain Weierstrass coordinates.
struct EcAffinePoint {
    BigInt x, y;
};

template <class F> class EcCurveOver {
public:
    typedef typename F::Element Element;
    typedef EcPointOver<F> Point;

    EcCurveOver();

    // P = 2P and P = P + Q, in place.
    void dbl(Point& P) const;
    void add(Point& P, Point const& Q) const;
    Point negate(Point const& P) const;
    EcAffinePoint toAffine(Point const& P) const;
    Point fromAffine(EcAffinePoint const& a) const;

    // The u-coordinate as a plain value below p; the parity of y when asked.
    BigInt toU(Point const& P, unsigned int* parity) const;
    // The u-coordinate as minimal big-endian bytes (no leading zero bytes).
    vector<unsigned char> uBytes(Point const& P) const;
    // y with v^2 = u^3 + A u^2 + u and the wanted parity; false when there is
    // none or when the right side is 0 (the point of order 2).
    bool sqrtY(Element const& u, unsigned int parity, BigInt& y) const;
    // The point with that u and parity, or the point at infinity.
    Point lift(BigInt const& u, unsigned int parity) const;

    // The 33-byte encoding: u as 32 bytes big-endian, then the parity of y.
    Point decode(vector<unsigned char> const& bytes) const;
    vector<unsigned char> encode(Point const& P) const;

    bool isInfinity(Point const& P) const;
    // Not the point at infinity and not of small order (8P is not infinity).
    bool isValid(Point const& P) const;
    Point mul(BigInt const& k, Point const& P) const;
    // k P + l Q
    Point mul2(BigInt const& k, Point const& P, BigInt const& l, Point const& Q) const;

    Point infinity() const;
    // The point with u = 9 and even y.
    Point basePoint() const;
    // The order n of the base point.
    static BigInt const& order();
    // p as a big integer.
    BigInt const& modulus() const;

private:
    EcCurveOver(EcCurveOver const&) = delete;
    EcCurveOver& operator=(EcCurveOver const&) = delete;
    Element constant(unsigned int w) const;
    Element element(BigInt const& x) const;

    Element minusA_;
    Element shift_;
};

// Made once, in ec.cpp.
extern template class EcCurveOver<Field25519>;
typedef EcCurveOver<Field25519> EcCurve;
typedef EcPointOver<Field25519> EcPoint;

// The 33-byte encoding without its parity byte; empty stays empty.
vector<unsigned char> withoutParity(vector<unsigned char> const& encoded);

// 0x04, then x and y as big-endian numbers of equal length.
EcAffinePoint parseUncompressed(vector<unsigned char> const& bytes);
vector<unsigned char> serializeUncompressed(EcAffinePoint const& point, unsigned int length);
