// BigInt conversions and arithmetic edges, the reducers and the windowed
// exponentiation. Random agreement with an independent implementation lives in
// the OpenSSL differential tests.
#include <gtest/gtest.h>

#include "crypto/bigint.h"
#include "crypto/field.h"
#include "crypto/reducer.h"
#include "crypto_test_util.h"

namespace {

// Parses hex through unhex, which skips non-hex characters, and reads the bytes big-endian. The
// test at 30 shows this: the first of 33 bytes lands in the top limb.
BigInt fromHex(std::string const& text) {
    std::vector<unsigned char> b = unhex(text);
    return BigInt::fromBytes(b.data(), static_cast<unsigned int>(b.size()));
}

// toBytes with no length gives the shortest big-endian form. For zero that form is empty, so zero
// prints as "".
std::string hexOfValue(BigInt const& v) {
    return hexOf(v.toBytes());
}

// Returns a reference to the shared curve prime, so tests can copy it before changing it. The test
// at 52 fixes its width at 255 bits.
BigInt const& p() {
    return curvePrime();
}

TEST(BigInt, ByteAndTextConversions) {
    // 33 bytes with a leading 1 give 2^256. With 32-bit limbs, eight limbs hold only 256 bits, so
    // this needs a ninth limb, index 8.
    std::vector<unsigned char> b33(33, 0);
    b33[0] = 1;
    BigInt big = BigInt::fromBytes(b33.data(), 33);
    EXPECT_EQ(big.limbCount(), 9u);
    EXPECT_EQ(big.limb(8), 1u);
    // A null pointer with length zero is accepted and yields zero.
    EXPECT_TRUE(BigInt::fromBytes(nullptr, 0).isZero());
    // Leading zero bytes never create top zero limbs.
    EXPECT_EQ(fromHex("00000000000001").limbCount(), 1u);

    EXPECT_EQ(BigInt().toBytes().size(), 0u);
    EXPECT_EQ(hexOfValue(BigInt::fromWord(1)), "01");
    // 2^32 spills into the second limb, and toBytes writes five bytes with no leading zero.
    BigInt two32 = BigInt::fromWord(1).shiftedLeft(32);
    EXPECT_EQ(hexOfValue(two32), "0100000000");
    std::vector<unsigned char> b31(31, 0xab);
    // Asking for 32 bytes left-pads the 31-byte value with exactly one zero byte.
    EXPECT_EQ(hexOf(BigInt::fromBytes(b31.data(), 31).toBytes(32)), "00" + hexOf(b31));
    // A value too wide for the requested length gives an empty result, not a cut-down one.
    EXPECT_EQ(two32.toBytes(4).size(), 0u);

    BigInt t = two32;
    t.addWord(5);
    // toHex prints limbs from the most significant down, eight digits each, joined by dots. Zero
    // still prints one limb.
    EXPECT_EQ(std::string(t.toHex().c_str()), "00000001.00000005");
    EXPECT_EQ(std::string(BigInt().toHex().c_str()), "00000000");

    EXPECT_EQ(BigInt().bitLength(), 0u);
    EXPECT_EQ(BigInt::fromWord(1).bitLength(), 1u);
    EXPECT_EQ(p().bitLength(), 255u);
}

TEST(BigInt, ArithmeticEdges) {
    BigInt q, r;
    // When the dividend is below the divisor, the quotient is zero and the remainder is the
    // dividend.
    BigInt::divide(BigInt::fromWord(5), BigInt::fromWord(7), &q, &r);
    EXPECT_TRUE(q.isZero());
    EXPECT_EQ(r, BigInt::fromWord(5));

    // (2^32 - 1)(2^32 + 1) = 2^64 - 1, so 2^64 divides to 2^32 + 1 with remainder 1.
    BigInt::divide(BigInt::fromWord(1).shiftedLeft(64), BigInt::fromWord(0xffffffff), &q, &r);
    EXPECT_EQ(hexOfValue(q), "0100000001");
    EXPECT_TRUE(r.isOne());

    // A divisor whose quotient estimate needs the add-back step.
    BigInt a = fromHex("7fffffff800000010000000000000000");
    BigInt b = fromHex("800000000000000000000003");
    // The result is checked by the identity q*b + r = a with r < b, not by a fixed answer.
    BigInt::divide(a, b, &q, &r);
    BigInt check = q;
    check.multiply(b);
    check.add(r);
    EXPECT_EQ(check, a);
    EXPECT_TRUE(r < b);

    // 64 hex digits are 2^256 - 1. A shift of 300 is past the top, so the result is zero, held in
    // one limb.
    BigInt wide = fromHex("ff" + std::string(62, 'f'));
    wide.shiftRight(300);
    EXPECT_TRUE(wide.isZero());
    EXPECT_EQ(wide.limbCount(), 1u);

    // Subtraction normalises; adding a value to itself doubles it.
    BigInt x = BigInt::fromWord(1).shiftedLeft(64);
    x.subtract(BigInt::fromWord(1));
    EXPECT_EQ(x.limbCount(), 2u);
    // The operand here is the same object as the target; 2(2^64 - 1) = 2^65 - 2.
    x.add(x);
    EXPECT_EQ(hexOfValue(x), "01fffffffffffffffe");

    EXPECT_EQ(BigInt::gcd(BigInt::fromWord(12), BigInt::fromWord(18)), BigInt::fromWord(6));
    EXPECT_EQ(BigInt::lcm(BigInt::fromWord(4), BigInt::fromWord(6)), BigInt::fromWord(12));
}

TEST(BigInt, ModularInverse) {
    // A zero input gives zero back, which is the value the test at 102 also expects for a multiple
    // of the modulus.
    EXPECT_TRUE(BigInt::modInverse(BigInt(), p()).isZero());
    EXPECT_TRUE(BigInt::modInverse(BigInt::fromWord(1), p()).isOne());
    // (p + 1)/2 is the inverse of 2, since 2 * (p + 1)/2 = p + 1, which is 1 mod p. The halving is
    // exact because p is odd.
    BigInt half = p();
    half.addWord(1);
    half.shiftRightOne();
    // Also the inverse of 3 mod 16 is 11, because 33 = 2*16 + 1.
    EXPECT_EQ(BigInt::modInverse(BigInt::fromWord(2), p()), half);
    // An even modulus works too.
    EXPECT_EQ(BigInt::modInverse(BigInt::fromWord(3), BigInt::fromWord(16)), BigInt::fromWord(11));
    // A value of the modulus's class reduces to 0.
    EXPECT_TRUE(BigInt::modInverse(p(), p()).isZero());
}

TEST(Reducers, FoldLeavesValuesJustAboveTheModulusAsSpecified) {
    FoldReducer fold(&p());
    BigInt pm1 = p();
    pm1.subtract(BigInt::fromWord(1));
    BigInt x;
    // (p - 1)^2 = p^2 - 2p + 1, which is 1 mod p. Here the square comes back as exactly 1.
    fold.square(x, pm1);
    EXPECT_TRUE(x.isOne());

    BigInt same = p();
    // reduce does not take a value of p down to 0; the test at 119 shows 2p also ends at p.
    fold.reduce(same);
    EXPECT_EQ(same, p());

    BigInt twoP = p();
    twoP.add(p());
    fold.reduce(twoP);
    EXPECT_EQ(twoP, p());

    // 2^256 - 1 reduces only to p + 37, which is still above p.
    BigInt all = fromHex(std::string(64, 'f'));
    fold.reduce(all);
    BigInt p37 = p();
    p37.addWord(37);
    EXPECT_EQ(all, p37);

    // Such values still compare equal to their class and leave canonical.
    FieldElement e(p37, &fold), thirtySeven;
    fold.toInternal(thirtySeven, BigInt::fromWord(37));
    EXPECT_TRUE(fieldEquals(e, thirtySeven));
    EXPECT_TRUE(fieldIsZero(FieldElement(p(), &fold)));
    EXPECT_EQ(fromField(e), BigInt::fromWord(37));
    // Subtracting p + 37 from a small value stays non-negative.
    FieldElement small, d;
    fold.toInternal(small, BigInt::fromWord(1));
    // 1 - (p + 37) = -36, which is p - 36 once made non-negative.
    fieldSubtract(d, small, e);
    BigInt expected = p();
    expected.subtract(BigInt::fromWord(36));
    EXPECT_EQ(fromField(d), expected);
}

TEST(Reducers, MontgomeryFormOfOne) {
    // The modulus ends in 1, so it is odd, as Montgomery reduction needs.
    BigInt m = fromHex("f123456789abcdef0123456789abcdef1");
    MontgomeryReducer mont(&m);
    // The low limb times inverseWord is -1 mod 2^32. The cast keeps only those 32 bits.
    EXPECT_EQ(static_cast<unsigned int>(m.limb(0) * mont.inverseWord()), 0xffffffffu);
    FieldElement one;
    mont.toInternal(one, BigInt::fromWord(1));
    // In Montgomery form, 1 is R mod m, and fromInternal must map that back to 1.
    EXPECT_EQ(one.value, mont.rModM());
    BigInt back;
    mont.fromInternal(back, mont.rModM());
    EXPECT_TRUE(back.isOne());
}

TEST(FieldPower, WindowWidthsAndResults) {
    // The window width grows with the exponent's bit length. 23 bits gives 1, 24 gives 3, 255
    // gives 5 and 672 gives 6.
    EXPECT_EQ(powerWindowBits(23), 1u);
    EXPECT_EQ(powerWindowBits(24), 3u);
    EXPECT_EQ(powerWindowBits(255), 5u);
    EXPECT_EQ(powerWindowBits(672), 6u);

    FoldReducer fold(&p());
    FieldElement three = toField(fold, BigInt::fromWord(3));
    // An empty exponent, that is zero, gives 1.
    EXPECT_TRUE(fromField(fieldPower(three, BigInt(), fold)).isOne());
    // 3^(2^23 - 1), 3^(2^24 - 1), 3^(p - 1) = 1 (Fermat), each by repeated squaring too.
    for (unsigned int bits : {23u, 24u}) {
        // The exponent is 2^bits - 1, the sum of 2^i for i below bits. 23 and 24 lie on either
        // side of the width change.
        BigInt e = BigInt::fromWord(1).shiftedLeft(bits);
        e.subtract(BigInt::fromWord(1));
        FieldElement slow = three, acc = three;
        // acc walks through 3^(2^i), and slow collects their product. After bits - 1 rounds, slow
        // is 3^(2^bits - 1).
        for (unsigned int i = 1; i < bits; ++i) {
            fieldSquare(acc, acc);
            fieldMultiply(slow, acc, slow);
        }
        EXPECT_TRUE(fieldEquals(fieldPower(three, e, fold), slow)) << bits;
    }
    BigInt pm1 = p();
    pm1.subtract(BigInt::fromWord(1));
    EXPECT_TRUE(fromField(fieldPower(three, pm1, fold)).isOne());
    // 3^5 = 243 = 34*7 + 5.
    EXPECT_EQ(modPow(BigInt::fromWord(3), BigInt::fromWord(5), BigInt::fromWord(7)),
              BigInt::fromWord(5));
}

} // namespace
