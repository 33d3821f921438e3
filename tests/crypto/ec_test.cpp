// Curve arithmetic: the standard constants, encodings, validity, and the group
// laws that a field's non-canonical values could break. Every test runs on the
// curve over each field: both fixed-limb layouts and the general big integers.
#include <gtest/gtest.h>

#include "crypto_test_util.h"
#include "curve_fields.h"

namespace {

BigInt fromHex(std::string const& text) {
    std::vector<unsigned char> b = unhex(text);
    return BigInt::fromBytes(b.data(), static_cast<unsigned int>(b.size()));
}

template <class Curve, class Point>
bool samePoint(Curve const& curve, Point const& a, Point const& b) {
    if (curve.isInfinity(a) || curve.isInfinity(b))
        return curve.isInfinity(a) && curve.isInfinity(b);
    return curve.encode(a) == curve.encode(b);
}

template <class Field> class Curve : public testing::Test {};
TYPED_TEST_SUITE(Curve, CurveFields, CurveFieldNames);

TYPED_TEST(Curve, StandardConstantsAndBasePointEncoding) {
    typedef EcCurveOver<TypeParam> EcCurve;
    typedef EcPointOver<TypeParam> EcPoint;
    EcCurve curve;
    // a = (3 - A^2) / 3 (mod p), as the curve stores it.
    BigInt const& p = curve.modulus();
    BigInt threeInverse = BigInt::modInverse(BigInt::fromWord(3), p);
    BigInt a = p;
    a.addWord(3);
    BigInt aSquared = BigInt::fromWord(486662);
    aSquared.multiply(BigInt::fromWord(486662));
    BigInt::divide(aSquared, p, nullptr, &aSquared);
    a.subtract(aSquared);
    a.multiply(threeInverse);
    BigInt::divide(a, p, nullptr, &a);
    EXPECT_EQ(hexOf(a.toBytes()),
              "2aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa984914a144");

    EcPoint const G = curve.basePoint();
    EXPECT_EQ(hexOf(curve.encode(G)), std::string(62, '0') + "09" + "00");
    EXPECT_TRUE(curve.isValid(G));
    EXPECT_FALSE(curve.isValid(curve.infinity()));
}

TYPED_TEST(Curve, DecodeRefusesWhatIsNoPoint) {
    typedef EcCurveOver<TypeParam> EcCurve;
    typedef EcPointOver<TypeParam> EcPoint;
    EcCurve curve;
    vector<unsigned char> const g = curve.encode(curve.basePoint());
    vector<unsigned char> shorter(g.data(), g.data() + 32), longer = g;
    longer.push_back(0);
    EXPECT_TRUE(curve.isInfinity(curve.decode(shorter)));
    EXPECT_TRUE(curve.isInfinity(curve.decode(longer)));
    EXPECT_TRUE(curve.isInfinity(curve.decode(vector<unsigned char>(33)))); // u = 0
    EXPECT_TRUE(curve.isInfinity(curve.decode(bytesFromHex(std::string(62, '0') + "0200"))));
    // u = 1 lies on the curve but has order 4: refused as of small order.
    EcPoint small = curve.decode(bytesFromHex(std::string(62, '0') + "0100"));
    EXPECT_FALSE(curve.isInfinity(small));
    EXPECT_FALSE(curve.isValid(small));
    // A parity byte other than 0 and 1 picks the odd root.
    vector<unsigned char> odd = g;
    odd[32] = 1;
    vector<unsigned char> other = g;
    other[32] = 7;
    EXPECT_EQ(curve.encode(curve.decode(other)), odd);
}

TYPED_TEST(Curve, GroupLaws) {
    typedef EcCurveOver<TypeParam> EcCurve;
    typedef EcPointOver<TypeParam> EcPoint;
    EcCurve curve;
    EcPoint const G = curve.basePoint();
    BigInt const& n = EcCurve::order();
    EXPECT_TRUE(curve.isInfinity(curve.mul(n, G)));
    BigInt n1 = n;
    n1.addWord(1);
    EXPECT_TRUE(samePoint(curve, curve.mul(n1, G), G));
    EXPECT_TRUE(curve.isValid(curve.mul(BigInt::fromWord(8), G)));

    // Scalars that end inside a window, fill one window, or only half a one.
    EcPoint byAdding = curve.infinity();
    for (unsigned int k = 0; k <= 40; ++k) {
        EXPECT_TRUE(samePoint(curve, curve.mul(BigInt::fromWord(k), G), byAdding)) << k;
        curve.add(byAdding, G);
    }

    EcPoint const P = curve.mul(fromHex("1234567890abcdef1234567890abcdef"), G);
    EcPoint sum = P;
    curve.add(sum, curve.negate(P));
    EXPECT_TRUE(curve.isInfinity(sum));
    EcPoint twice = P, doubled = P;
    curve.add(twice, P);
    curve.dbl(doubled);
    EXPECT_TRUE(samePoint(curve, twice, doubled));
    EcPoint withInfinity = P;
    curve.add(withInfinity, curve.infinity());
    EXPECT_TRUE(samePoint(curve, withInfinity, P));
    EcPoint fromInfinity = curve.infinity();
    curve.add(fromInfinity, P);
    EXPECT_TRUE(samePoint(curve, fromInfinity, P));
    EXPECT_TRUE(curve.isInfinity(curve.negate(curve.infinity())));

    // k P + l Q against two single multiplications.
    BigInt k = fromHex("0fedcba987654321"), l = fromHex("0123456789abcdef01");
    EcPoint expected = curve.mul(k, G);
    curve.add(expected, curve.mul(l, P));
    EXPECT_TRUE(samePoint(curve, curve.mul2(k, G, l, P), expected));
}

TYPED_TEST(Curve, EveryScalarAroundTheOrderStaysConsistent) {
    typedef EcCurveOver<TypeParam> EcCurve;
    typedef EcPointOver<TypeParam> EcPoint;
    // n - k and k give opposite points; their sum must be infinity every time,
    // which needs the zero tests to work modulo p.
    EcCurve curve;
    EcPoint const G = curve.basePoint();
    for (unsigned int k = 1; k <= 24; ++k) {
        BigInt rest = EcCurve::order();
        rest.subtract(BigInt::fromWord(k));
        EcPoint s = curve.mul(rest, G);
        curve.add(s, curve.mul(BigInt::fromWord(k), G));
        EXPECT_TRUE(curve.isInfinity(s)) << k;
    }
}

TYPED_TEST(Curve, CoordinatesThatRestAtTheModulusCountAsZero) {
    typedef EcCurveOver<TypeParam> EcCurve;
    typedef EcPointOver<TypeParam> EcPoint;
    // The fields leave p itself unreduced (and sums may equal p): a point whose
    // Z holds the value p is the point at infinity, and a Z of p + 1 is one.
    EcCurve curve;
    EcPoint const G = curve.basePoint();
    BigInt pPlusOne = curve.modulus();
    pPlusOne.addWord(1);
    EcPoint atModulus = G, shifted = G;
    atModulus.Z = unreduced<TypeParam>(curve.modulus());
    shifted.Z = unreduced<TypeParam>(pPlusOne);

    EXPECT_TRUE(curve.isInfinity(atModulus));
    EXPECT_FALSE(curve.isValid(atModulus));
    EcPoint sum = G;
    curve.add(sum, atModulus);
    EXPECT_TRUE(samePoint(curve, sum, G));
    EXPECT_TRUE(curve.isInfinity(curve.mul(BigInt::fromWord(5), atModulus)));

    EXPECT_TRUE(samePoint(curve, shifted, G));
    EcPoint cancel = shifted;
    curve.add(cancel, curve.negate(G));
    EXPECT_TRUE(curve.isInfinity(cancel));
    EcPoint twice = shifted;
    curve.add(twice, G);
    EXPECT_TRUE(samePoint(curve, twice, curve.mul(BigInt::fromWord(2), G)));
}

TYPED_TEST(Curve, ShortUCoordinatesAndUncompressedForm) {
    typedef EcCurveOver<TypeParam> EcCurve;
    typedef EcPointOver<TypeParam> EcPoint;
    EcCurve curve;
    EcPoint const G = curve.basePoint();
    // Find a multiple of G whose u begins with a zero byte.
    EcPoint P = G;
    unsigned int k = 1;
    while (curve.uBytes(P).size() == 32) {
        curve.add(P, G);
        ++k;
    }
    EXPECT_LT(curve.uBytes(P).size(), 32u) << k;
    vector<unsigned char> const encoded = curve.encode(P);
    EXPECT_EQ(encoded.size(), 33u);
    EXPECT_EQ(encoded[0], 0);
    EXPECT_TRUE(samePoint(curve, curve.decode(encoded), P));
    EXPECT_EQ(withoutParity(encoded).size(), 32u);
    EXPECT_TRUE(withoutParity(vector<unsigned char>()).empty());

    EcAffinePoint const a = curve.toAffine(curve.mul(BigInt::fromWord(12345), G));
    vector<unsigned char> const raw = serializeUncompressed(a, 32);
    ASSERT_EQ(raw.size(), 65u);
    EXPECT_EQ(raw[0], 4);
    EcAffinePoint const back = parseUncompressed(raw);
    EXPECT_EQ(back.x, a.x);
    EXPECT_EQ(back.y, a.y);
    EXPECT_TRUE(parseUncompressed(bytesFromHex("05aabb")).x.isZero());
}

} // namespace
