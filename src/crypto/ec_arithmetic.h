// The curve's arithmetic over any field F with the operations of
// field25519.h, included where a curve is made: ec.cpp for the program's
// field, the tests for the others. Every test for zero or equality compares
// modulo p, since the fields keep values only partly reduced; without that,
// n G or P + (-P) could come out as a finite point. Points and values derived
// from secret scalars are wiped before their storage is left.
#pragma once

#include "crypto/ec.h"
#include "crypto/field.h"

// The published constants, as big integers made once.
BigInt const& ecWeierstrassA();
BigInt const& ecGroupOrder();

namespace ec_detail {

// The A of the Montgomery form, used both for the shift A/3 and for the right side u^3 + A u^2 + u
// in sqrtY.
unsigned int const montgomeryA = 486662;

// -a and A/3 in the field, made once per field.
template <class F> struct CurveConstants {
    typename F::Element minusA, shift;
    // The field takes only non-negative integers, so -a is stored as p - a; dbl then subtracts
    // (-a) Z^4 instead of adding a Z^4.
    CurveConstants() {
        BigInt negated(curvePrime());
        negated.subtract(ecWeierstrassA());
        F::fromInteger(minusA, negated);
        typename F::Element three, third;
        // 486662 is not a multiple of 3, so A/3 is taken as A times the field inverse of 3.
        F::fromWord(three, 3);
        F::invert(third, three);
        F::multiplyWord(shift, third, montgomeryA);
    }
};

} // namespace ec_detail

template <class F> EcCurveOver<F>::EcCurveOver() {
    // A function-local static, so the constants are computed once per field type and each curve
    // object only copies them.
    static ec_detail::CurveConstants<F> const constants;
    minusA_ = constants.minusA;
    shift_ = constants.shift;
}

template <class F> BigInt const& EcCurveOver<F>::order() {
    return ecGroupOrder();
}

template <class F> BigInt const& EcCurveOver<F>::modulus() const {
    return curvePrime();
}

template <class F> typename F::Element EcCurveOver<F>::constant(unsigned int w) const {
    Element e;
    F::fromWord(e, w);
    return e;
}

template <class F> typename F::Element EcCurveOver<F>::element(BigInt const& x) const {
    Element e;
    F::fromInteger(e, x);
    return e;
}

template <class F> EcPointOver<F> EcCurveOver<F>::infinity() const {
    Point P;
    P.X = constant(0);
    P.Y = constant(0);
    P.Z = constant(0);
    return P;
}

template <class F> EcPointOver<F> EcCurveOver<F>::basePoint() const {
    // Lifted from u = 9 with parity 0 on the first call only, then copied out.
    static Point const G = lift(BigInt::fromWord(9), 0);
    return G;
}

template <class F> bool EcCurveOver<F>::isInfinity(Point const& P) const {
    // Z is tested modulo p, so a Z held as p rather than 0 also counts as infinity.
    return F::isZero(P.Z);
}

template <class F> void EcCurveOver<F>::dbl(Point& P) const {
    // Doubling infinity leaves it unchanged. A point with Y = 0 (order 2) gets Z' = 2 Y Z = 0 and
    // so becomes infinity without a special case.
    if (isInfinity(P))
        return;
    Element m, t, s, y2, z4;
    // M = 3 X^2 + a Z^4
    F::square(m, P.X);
    F::multiplyWord(m, m, 3);
    F::square(z4, P.Z);
    F::square(z4, z4);
    F::multiply(z4, z4, minusA_);
    F::subtract(m, m, z4);
    // Z' = 2 Y Z
    F::multiply(P.Z, P.Y, P.Z);
    F::add(P.Z, P.Z, P.Z);
    // S = 4 X Y^2, T = 8 Y^4
    F::square(y2, P.Y);
    F::multiply(s, P.X, y2);
    F::multiplyWord(s, s, 4);
    F::square(t, y2);
    F::multiplyWord(t, t, 8);
    // X' = M^2 - 2S, Y' = M (S - X') - T
    F::square(P.X, m);
    F::subtract(P.X, P.X, s);
    F::subtract(P.X, P.X, s);
    F::subtract(s, s, P.X);
    F::multiply(P.Y, m, s);
    F::subtract(P.Y, P.Y, t);
    wipeElements<F>(m, t, s, y2, z4);
}

template <class F> void EcCurveOver<F>::add(Point& P, Point const& Q) const {
    if (isInfinity(Q))
        return;
    if (isInfinity(P)) {
        P = Q;
        return;
    }
    Element u0, s0, u1, s1, zz, w, r, t, m;
    // U0 = Xp Zq^2, S0 = Yp Zq^3, U1 = Xq Zp^2 and S1 = Yq Zp^3 put both points over a common
    // denominator, so W = U0 - U1 and R = S0 - S1 are zero together only for the same point.
    F::square(zz, Q.Z);
    F::multiply(u0, P.X, zz);
    F::multiply(zz, zz, Q.Z);
    F::multiply(s0, P.Y, zz);
    F::square(zz, P.Z);
    F::multiply(u1, Q.X, zz);
    F::multiply(zz, zz, P.Z);
    F::multiply(s1, Q.Y, zz);
    F::subtract(w, u0, u1);
    F::subtract(r, s0, s1);
    // Equal points would turn every term into 0, so they go to dbl. If only W is 0 the points are
    // opposite, and Z' = Zp Zq W below becomes 0, the point at infinity.
    if (F::isZero(w) && F::isZero(r)) {
        wipeElements<F>(u0, s0, u1, s1, zz, w, r);
        dbl(P);
        return;
    }
    F::add(t, u0, u1);
    F::add(m, s0, s1);
    // Z' = Zp Zq W
    F::multiply(P.Z, P.Z, Q.Z);
    F::multiply(P.Z, P.Z, w);
    // X' = R^2 - T W^2
    Element w2, tw2;
    F::square(w2, w);
    F::multiply(tw2, t, w2);
    F::square(P.X, r);
    F::subtract(P.X, P.X, tw2);
    // V = T W^2 - 2 X'; Y' = (V R - M W^3) / 2
    Element v;
    F::subtract(v, tw2, P.X);
    F::subtract(v, v, P.X);
    F::multiply(v, v, r);
    F::multiply(w2, w2, w);
    F::multiply(w2, w2, m);
    F::subtract(P.Y, v, w2);
    F::half(P.Y, P.Y);
    wipeElements<F>(u0, s0, u1, s1, zz, w, r, t, m);
    wipeElements<F>(w2, tw2, v);
}

template <class F> EcPointOver<F> EcCurveOver<F>::negate(Point const& P) const {
    if (isInfinity(P))
        return P;
    // A point whose Z is already 1 modulo p is negated directly. Any other point is first
    // rewritten with Z = 1 through toAffine and fromAffine, which costs an inversion.
    Point Q = F::equals(P.Z, constant(1)) ? P : fromAffine(toAffine(P));
    F::subtract(Q.Y, constant(0), Q.Y);
    return Q;
}

template <class F> EcAffinePoint EcCurveOver<F>::toAffine(Point const& P) const {
    Element z, z2, x, y;
    // One inversion gives 1/Z; x = X (1/Z)^2 and y = Y (1/Z)^3 reuse its square.
    F::invert(z, P.Z);
    F::square(z2, z);
    F::multiply(x, P.X, z2);
    F::multiply(z2, z2, z);
    F::multiply(y, P.Y, z2);
    EcAffinePoint a;
    a.x = F::toInteger(x);
    a.y = F::toInteger(y);
    wipeElements<F>(z, z2, x, y);
    return a;
}

template <class F> EcPointOver<F> EcCurveOver<F>::fromAffine(EcAffinePoint const& a) const {
    Point P;
    P.X = element(a.x);
    P.Y = element(a.y);
    P.Z = constant(1);
    return P;
}

template <class F> BigInt EcCurveOver<F>::toU(Point const& P, unsigned int* parity) const {
    Element z, z2, x;
    F::invert(z, P.Z);
    F::square(z2, z);
    F::multiply(x, P.X, z2);
    // Subtracting A/3 undoes x = u + A/3.
    F::subtract(x, x, shift_);
    if (parity) {
        Element y;
        // y = Y / Z^3 is computed only when a parity is asked for; uBytes passes 0 and skips it.
        F::multiply(y, P.Y, z2);
        F::multiply(y, y, z);
        *parity = F::isOdd(y) ? 1 : 0;
        F::wipe(y);
    }
    BigInt const u = F::toInteger(x);
    wipeElements<F>(z, z2, x);
    return u;
}

template <class F> vector<unsigned char> EcCurveOver<F>::uBytes(Point const& P) const {
    return toU(P, 0).toBytes();
}

template <class F>
bool EcCurveOver<F>::sqrtY(Element const& u, unsigned int parity, BigInt& y) const {
    // r = (u^2 + A u + 1) u
    Element r, au;
    F::square(r, u);
    F::multiplyWord(au, u, ec_detail::montgomeryA);
    F::add(r, r, au);
    F::add(r, r, constant(1));
    F::multiply(r, r, u);
    // r is v^2, so r = 0 means y = 0, the point of order 2, which is refused.
    if (F::isZero(r))
        return false;
    // Atkin's square root for p = 5 (mod 8): v = (2r)^((p-5)/8),
    // i = 2 r v^2, y = r v (i - 1).
    Element twoR, v, i, root;
    F::add(twoR, r, r);
    F::sqrtPower(v, twoR);
    F::square(i, v);
    F::multiply(i, i, twoR);
    F::subtract(i, i, constant(1));
    F::multiply(root, r, v);
    F::multiply(root, root, i);
    Element check;
    F::square(check, root);
    // Atkin's formula yields a true root only when r is a square. Squaring the candidate and
    // comparing it with r modulo p catches a u that lies on no point.
    bool const found = F::equals(check, r);
    if (found)
        y = F::toInteger(root);
    wipeElements<F>(r, au, twoR, v, i, root, check);
    if (!found)
        return false;
    // Both y and p - y are roots. Since p is odd, an odd y has an even p - y, so a root of the
    // wrong parity is swapped for p - y.
    if ((y.isOdd() ? 1u : 0u) != parity) {
        BigInt negated(modulus());
        negated.subtract(y);
        y.swap(negated);
    }
    return true;
}

template <class F> EcPointOver<F> EcCurveOver<F>::lift(BigInt const& u, unsigned int parity) const {
    Element const ue = element(u);
    BigInt y;
    // A u with no point yields the point at infinity, which callers detect with isInfinity or
    // isValid.
    if (!sqrtY(ue, parity, y))
        return infinity();
    Point P;
    F::add(P.X, ue, shift_);
    P.Y = element(y);
    P.Z = constant(1);
    return P;
}

template <class F> EcPointOver<F> EcCurveOver<F>::decode(vector<unsigned char> const& bytes) const {
    // Any length other than 33 also decodes to infinity; the last byte is passed on as the parity.
    if (bytes.size() != 33)
        return infinity();
    return lift(BigInt::fromBytes(bytes.data(), 32), bytes[32]);
}

template <class F> vector<unsigned char> EcCurveOver<F>::encode(Point const& P) const {
    unsigned int parity = 0;
    BigInt u = toU(P, &parity);
    vector<unsigned char> out(33);
    u.toBytes(&out[0], 32);
    out[32] = static_cast<unsigned char>(parity);
    return out;
}

template <class F> bool EcCurveOver<F>::isValid(Point const& P) const {
    if (isInfinity(P))
        return false;
    // Three doublings give 8P, which is infinity for points of order 1, 2, 4 or 8, so those points
    // are refused.
    Point eight = P;
    dbl(eight);
    dbl(eight);
    dbl(eight);
    return !isInfinity(eight);
}

template <class F> EcPointOver<F> EcCurveOver<F>::mul(BigInt const& k, Point const& P) const {
    // T[j] = (8 + j) P: the values of a 4-bit window that starts with a 1 bit.
    Point table[8];
    // Three doublings make 8P, then one addition of P per entry gives 9P through 15P.
    table[0] = P;
    dbl(table[0]);
    dbl(table[0]);
    dbl(table[0]);
    for (int j = 1; j < 8; ++j) {
        table[j] = table[j - 1];
        add(table[j], P);
    }
    Point result = infinity();
    bool started = false, inWindow = false;
    unsigned int windowValue = 0, windowBits = 0;
    // Bits are scanned from the top of the highest limb, 32 per limb. Zero bits before the first 1
    // are skipped instead of doubling infinity.
    for (unsigned int i = 32 * k.limbCount(); i-- > 0;) {
        unsigned int const bit = k.bit(i);
        if (inWindow) {
            windowValue = windowValue * 2 + bit;
            ++windowBits;
        } else if (bit) {
            inWindow = true;
            windowValue = 1;
            windowBits = 1;
        } else if (started) {
            dbl(result);
        }
        // A full window holds 8 to 15, so table[windowValue - 8] is its multiple. For k = 13
        // (1101) the window fills at the last bit and result is table[5] = 13P.
        if (inWindow && windowBits == 4) {
            if (!started) {
                result = table[windowValue - 8];
                started = true;
            } else {
                for (int d = 0; d < 4; ++d)
                    dbl(result);
                add(result, table[windowValue - 8]);
            }
            inWindow = false;
        }
    }
    // A window cut short by the end of k is finished bit by bit, and its first bit is always 1.
    // For k = 5 (101) this gives P, then 2P, then 4P + P; k = 0 stays infinity.
    if (inWindow) {
        for (unsigned int b = windowBits; b-- > 0;) {
            bool const one = (windowValue >> b) & 1;
            if (!started) {
                result = P;
                started = true;
            } else {
                dbl(result);
                if (one)
                    add(result, P);
            }
        }
    }
    for (Point& t : table)
        wipeElements<F>(t.X, t.Y, t.Z);
    return result;
}

template <class F>
EcPointOver<F> EcCurveOver<F>::mul2(BigInt const& k, Point const& P, BigInt const& l,
                                    Point const& Q) const {
    // table[4i + j] = i P + j Q
    Point table[16];
    // table[0] is infinity, so a digit pair of 0 and 0 adds nothing, since add returns early.
    table[0] = infinity();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            table[4 * i] = table[4 * (i - 1)];
            add(table[4 * i], P);
        }
        for (int j = 1; j < 4; ++j) {
            table[4 * i + j] = table[4 * i + j - 1];
            add(table[4 * i + j], Q);
        }
    }
    unsigned int bits = k.bitLength() > l.bitLength() ? k.bitLength() : l.bitLength();
    // Rounding the bit count up to even lines up the 2-bit digits of both scalars: 5 bits become
    // 6.
    bits += bits % 2;
    Point result = infinity();
    // Each step doubles twice and adds the entry for the next two bits of k and l. For k = 3 and l
    // = 1 there is one step with di = 3 and dj = 1, giving table[13] = 3P + Q.
    for (unsigned int i = bits; i > 0; i -= 2) {
        dbl(result);
        dbl(result);
        unsigned int const di = k.bit(i - 1) * 2 + k.bit(i - 2);
        unsigned int const dj = l.bit(i - 1) * 2 + l.bit(i - 2);
        add(result, table[4 * di + dj]);
    }
    for (Point& t : table)
        wipeElements<F>(t.X, t.Y, t.Z);
    return result;
}
