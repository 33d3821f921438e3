// Curve arithmetic in Jacobian coordinates. The fold field leaves values in
// [p, p + 37] at times, so every test for zero or equality compares modulo p;
// without that, n G or P + (-P) could come out as a finite point.
#include "crypto/ec.h"

#include "base/heap.h"

namespace {

unsigned int const montgomeryA = 486662;

unsigned char const weierstrassA[32] = {
    0x2a, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa,
    0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0x98, 0x49, 0x14, 0xa1, 0x44};

unsigned char const groupOrder[32] = {
    0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x14, 0xde, 0xf9, 0xde, 0xa2, 0xf7, 0x9c, 0xd6, 0x58, 0x12, 0x63, 0x1a, 0x5c, 0xf5, 0xd3, 0xed};

} // namespace

EcCurve::EcCurve()
    : EcCurve(curvePrime(), BigInt::fromBytes(weierstrassA, 32), new FoldReducer(&curvePrime())) {
    FieldElement third;
    fieldInverse(third, constant(3));
    fieldMultiplyWord(shift_, third, montgomeryA);
}

EcCurve::EcCurve(BigInt const& p, BigInt const& a, Reducer* reducer)
    : modulus_(p), reducer_(reducer) {
    if (a.isZero()) {
        reducer_->toInternal(minusA_, BigInt());
    } else {
        BigInt negated(p);
        negated.subtract(a);
        reducer_->toInternal(minusA_, negated);
    }
    reducer_->toInternal(shift_, BigInt());
}

EcCurve::~EcCurve() {
    delete reducer_;
}

BigInt const& EcCurve::order() {
    static BigInt const n = BigInt::fromBytes(groupOrder, 32);
    return n;
}

FieldElement EcCurve::constant(unsigned int w) const {
    FieldElement e;
    reducer_->toInternalConstant(e, BigInt::fromWord(w));
    return e;
}

EcPoint EcCurve::infinity() const {
    EcPoint P;
    reducer_->toInternal(P.X, BigInt());
    reducer_->toInternal(P.Y, BigInt());
    reducer_->toInternal(P.Z, BigInt());
    return P;
}

EcPoint EcCurve::basePoint() const {
    return lift(BigInt::fromWord(9), 0);
}

bool EcCurve::isInfinity(EcPoint const& P) const {
    return fieldIsZero(P.Z);
}

void EcCurve::half(FieldElement& x) const {
    if (x.value.isOdd())
        x.value.add(modulus_);
    x.value.shiftRightOne();
}

void EcCurve::dbl(EcPoint& P) const {
    if (isInfinity(P))
        return;
    FieldElement m, t, s, y2, z4;
    // M = 3 X^2 + a Z^4
    fieldSquare(m, P.X);
    fieldMultiplyWord(m, m, 3);
    fieldSquare(z4, P.Z);
    fieldSquare(z4, z4);
    fieldMultiply(z4, z4, minusA_);
    fieldSubtract(m, m, z4);
    // Z' = 2 Y Z
    fieldMultiply(P.Z, P.Y, P.Z);
    fieldAdd(P.Z, P.Z, P.Z);
    // S = 4 X Y^2, T = 8 Y^4
    fieldSquare(y2, P.Y);
    fieldMultiply(s, P.X, y2);
    fieldMultiplyWord(s, s, 4);
    fieldSquare(t, y2);
    fieldMultiplyWord(t, t, 8);
    // X' = M^2 - 2S, Y' = M (S - X') - T
    fieldSquare(P.X, m);
    fieldSubtract(P.X, P.X, s);
    fieldSubtract(P.X, P.X, s);
    fieldSubtract(s, s, P.X);
    fieldMultiply(P.Y, m, s);
    fieldSubtract(P.Y, P.Y, t);
}

void EcCurve::add(EcPoint& P, EcPoint const& Q) const {
    if (isInfinity(Q))
        return;
    if (isInfinity(P)) {
        P = Q;
        return;
    }
    FieldElement u0, s0, u1, s1, zz, w, r, t, m;
    fieldSquare(zz, Q.Z);
    fieldMultiply(u0, P.X, zz);
    fieldMultiply(zz, zz, Q.Z);
    fieldMultiply(s0, P.Y, zz);
    fieldSquare(zz, P.Z);
    fieldMultiply(u1, Q.X, zz);
    fieldMultiply(zz, zz, P.Z);
    fieldMultiply(s1, Q.Y, zz);
    fieldSubtract(w, u0, u1);
    fieldSubtract(r, s0, s1);
    if (fieldIsZero(w) && fieldIsZero(r)) {
        dbl(P);
        return;
    }
    fieldAdd(t, u0, u1);
    fieldAdd(m, s0, s1);
    // Z' = Zp Zq W
    fieldMultiply(P.Z, P.Z, Q.Z);
    fieldMultiply(P.Z, P.Z, w);
    // X' = R^2 - T W^2
    FieldElement w2, tw2;
    fieldSquare(w2, w);
    fieldMultiply(tw2, t, w2);
    fieldSquare(P.X, r);
    fieldSubtract(P.X, P.X, tw2);
    // V = T W^2 - 2 X'; Y' = (V R - M W^3) / 2
    FieldElement v;
    fieldSubtract(v, tw2, P.X);
    fieldSubtract(v, v, P.X);
    fieldMultiply(v, v, r);
    fieldMultiply(w2, w2, w);
    fieldMultiply(w2, w2, m);
    fieldSubtract(P.Y, v, w2);
    half(P.Y);
}

EcPoint EcCurve::negate(EcPoint const& P) const {
    if (isInfinity(P))
        return P;
    EcPoint Q = fieldEquals(P.Z, constant(1)) ? P : fromAffine(toAffine(P));
    FieldElement zero = constant(0);
    fieldSubtract(Q.Y, zero, Q.Y);
    return Q;
}

EcAffinePoint EcCurve::toAffine(EcPoint const& P) const {
    FieldElement z, z2, x, y;
    fieldInverse(z, P.Z);
    fieldSquare(z2, z);
    fieldMultiply(x, P.X, z2);
    fieldMultiply(z2, z2, z);
    fieldMultiply(y, P.Y, z2);
    EcAffinePoint a;
    a.x = fromField(x);
    a.y = fromField(y);
    return a;
}

EcPoint EcCurve::fromAffine(EcAffinePoint const& a) const {
    EcPoint P;
    reducer_->toInternal(P.X, a.x);
    reducer_->toInternal(P.Y, a.y);
    reducer_->toInternalConstant(P.Z, BigInt::fromWord(1));
    return P;
}

BigInt EcCurve::toU(EcPoint const& P, unsigned int* parity) const {
    FieldElement z, z2, x;
    fieldInverse(z, P.Z);
    fieldSquare(z2, z);
    fieldMultiply(x, P.X, z2);
    fieldSubtract(x, x, shift_);
    if (parity) {
        FieldElement y;
        fieldMultiply(y, P.Y, z2);
        fieldMultiply(y, y, z);
        *parity = fromField(y).isOdd() ? 1 : 0;
    }
    return fromField(x);
}

vector<unsigned char> EcCurve::uBytes(EcPoint const& P) const {
    return toU(P, 0).toBytes();
}

bool EcCurve::sqrtY(FieldElement const& u, unsigned int parity, BigInt& y) const {
    // r = (u^2 + A u + 1) u
    FieldElement r, au;
    fieldSquare(r, u);
    fieldMultiplyWord(au, u, montgomeryA);
    fieldAdd(r, r, au);
    fieldAdd(r, r, constant(1));
    fieldMultiply(r, r, u);
    if (fieldIsZero(r))
        return false;
    // Atkin's square root for p = 5 (mod 8): v = (2r)^((p-5)/8),
    // i = 2 r v^2, y = r v (i - 1).
    BigInt exponent(modulus_);
    exponent.subtract(BigInt::fromWord(5));
    exponent.shiftRight(3);
    FieldElement twoR, v, i, root;
    fieldAdd(twoR, r, r);
    v = fieldPower(twoR, exponent, *reducer_);
    fieldSquare(i, v);
    fieldMultiply(i, i, twoR);
    fieldSubtract(i, i, constant(1));
    fieldMultiply(root, r, v);
    fieldMultiply(root, root, i);
    FieldElement check;
    fieldSquare(check, root);
    if (!fieldEquals(check, r))
        return false;
    y = fromField(root);
    if ((y.isOdd() ? 1u : 0u) != parity) {
        BigInt negated(modulus_);
        negated.subtract(y);
        y.swap(negated);
    }
    return true;
}

EcPoint EcCurve::lift(BigInt const& u, unsigned int parity) const {
    FieldElement ue;
    reducer_->toInternal(ue, u);
    BigInt y;
    if (!sqrtY(ue, parity, y))
        return infinity();
    EcPoint P;
    fieldAdd(P.X, ue, shift_);
    reducer_->toInternal(P.Y, y);
    reducer_->toInternalConstant(P.Z, BigInt::fromWord(1));
    return P;
}

EcPoint EcCurve::decode(vector<unsigned char> const& bytes) const {
    if (bytes.size() != 33)
        return infinity();
    return lift(BigInt::fromBytes(bytes.data(), 32), bytes[32]);
}

vector<unsigned char> EcCurve::encode(EcPoint const& P) const {
    unsigned int parity = 0;
    BigInt u = toU(P, &parity);
    vector<unsigned char> out(33);
    u.toBytes(&out[0], 32);
    out[32] = static_cast<unsigned char>(parity);
    return out;
}

bool EcCurve::isValid(EcPoint const& P) const {
    if (isInfinity(P))
        return false;
    EcPoint eight = P;
    dbl(eight);
    dbl(eight);
    dbl(eight);
    return !isInfinity(eight);
}

EcPoint EcCurve::mul(BigInt const& k, EcPoint const& P) const {
    // T[j] = (8 + j) P: the values of a 4-bit window that starts with a 1 bit.
    EcPoint table[8];
    table[0] = P;
    dbl(table[0]);
    dbl(table[0]);
    dbl(table[0]);
    for (int j = 1; j < 8; ++j) {
        table[j] = table[j - 1];
        add(table[j], P);
    }
    EcPoint result = infinity();
    bool started = false, inWindow = false;
    unsigned int windowValue = 0, windowBits = 0;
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
    return result;
}

EcPoint EcCurve::mul2(BigInt const& k, EcPoint const& P, BigInt const& l, EcPoint const& Q) const {
    // table[4i + j] = i P + j Q
    EcPoint table[16];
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
    bits += bits % 2;
    EcPoint result = infinity();
    for (unsigned int i = bits; i > 0; i -= 2) {
        dbl(result);
        dbl(result);
        unsigned int const di = k.bit(i - 1) * 2 + k.bit(i - 2);
        unsigned int const dj = l.bit(i - 1) * 2 + l.bit(i - 2);
        add(result, table[4 * di + dj]);
    }
    return result;
}

vector<unsigned char> withoutParity(vector<unsigned char> const& encoded) {
    if (encoded.empty())
        return encoded;
    return vector<unsigned char>(encoded.data(), encoded.data() + encoded.size() - 1);
}

EcAffinePoint parseUncompressed(vector<unsigned char> const& bytes) {
    EcAffinePoint a;
    if (bytes.empty() || bytes[0] != 4)
        return a;
    unsigned int const n = (static_cast<unsigned int>(bytes.size()) - 1) / 2;
    a.x = BigInt::fromBytes(bytes.data() + 1, n);
    a.y = BigInt::fromBytes(bytes.data() + 1 + n, static_cast<unsigned int>(bytes.size()) - 1 - n);
    return a;
}

vector<unsigned char> serializeUncompressed(EcAffinePoint const& point, unsigned int length) {
    vector<unsigned char> out(2 * length + 1);
    out[0] = 4;
    vector<unsigned char> tmp = point.x.toBytes(length);
    if (tmp.size() != length)
        assertFailed("tmp.size() == len", "ec", 28);
    for (unsigned int i = 0; i < length; ++i)
        out[1 + i] = tmp[i];
    tmp = point.y.toBytes(length);
    if (tmp.size() != length)
        assertFailed("tmp.size() == len", "ec", 32);
    for (unsigned int i = 0; i < length; ++i)
        out[1 + length + i] = tmp[i];
    return out;
}
