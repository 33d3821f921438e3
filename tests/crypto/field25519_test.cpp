// The fixed-limb curve fields (both limb layouts, whichever this build uses)
// against the general big integers they replace: the same operations on the
// same random and edge values, and long random chains that would let limbs
// outgrow their words if a bound were wrong.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "crypto/field25519.h"
#include "crypto_test_util.h"
#include "curve_fields.h"

namespace {

// Reference field on the general big integers; every result of the limb layouts below is checked
// against it.
typedef FoldField25519 Old;

BigInt fromHex(std::string const& text) {
    std::vector<unsigned char> b = unhex(text);
    return BigInt::fromBytes(b.data(), static_cast<unsigned int>(b.size()));
}

BigInt plus(BigInt a, unsigned int w) {
    a.addWord(w);
    return a;
}

// Two draws in three give 32 bytes, the rest 1 to 33 bytes, so some values are short and some
// reach past 2^256; one draw in five overwrites the bytes with four-byte runs alternating 0x00 and
// 0xff (bytes 0-3 zero, 4-7 all ones, and so on), giving whole limbs of zeros or ones.
BigInt randomValue(std::mt19937& engine) {
    unsigned char bytes[33];
    unsigned int const n = engine() % 3 == 0 ? 1 + engine() % 33 : 32;
    for (unsigned int i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(engine());
    // Runs of all-one and all-zero limbs stress the carries.
    if (engine() % 5 == 0)
        for (unsigned int i = 0; i < n; ++i)
            bytes[i] = (i / 4) % 2 ? 0xff : 0x00;
    return BigInt::fromBytes(bytes, n);
}

// Edges of the ranges that matter: zero, small words, a full 32-bit word, the prime and its
// neighbours, the top bit of 256 bits, and 2^256 itself, which needs 33 bytes.
std::vector<BigInt> edgeValues() {
    BigInt const& p = curvePrime();
    return {BigInt(),
            BigInt::fromWord(1),
            BigInt::fromWord(19),
            plus(BigInt(), 0xffffffffu),
            fromHex("7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffec"), // p - 1
            p,
            plus(p, 1),
            plus(p, 37),
            fromHex(std::string(64, 'f')),        // 2^256 - 1
            fromHex("01" + std::string(64, '0')), // 2^256
            fromHex("8000000000000000000000000000000000000000000000000000000000000000")};
}

// Goes through the type's own fromInteger, so the reduction of inputs at or above p is part of
// what is compared.
template <class F> typename F::Element made(BigInt const& x) {
    typename F::Element e;
    F::fromInteger(e, x);
    return e;
}

template <class F> class CurveField : public testing::Test {};

#if defined(__SIZEOF_INT128__)
typedef testing::Types<Field25519x51, Field25519x26> LimbLayouts;
#else
typedef testing::Types<Field25519x26> LimbLayouts;
#endif
TYPED_TEST_SUITE(CurveField, LimbLayouts, CurveFieldNames);

// The 11 edge values and 60 random ones give 71 values, each compared for every operation.
TYPED_TEST(CurveField, EveryOperationAgreesWithTheBigIntegers) {
    typedef TypeParam F;
    std::mt19937 engine(11);
    std::vector<BigInt> values = edgeValues();
    for (int i = 0; i < 60; ++i)
        values.push_back(randomValue(engine));
    unsigned int const words[] = {0, 1, 3, 486662, 0xffffffffu};
    for (size_t i = 0; i < values.size(); ++i) {
        BigInt const& x = values[i];
        // The partner index (7i + 3) mod 71 uses every value once as y, since 7 and 71 share no
        // factor; value 0 pairs with value 3, value 10 with value 2.
        BigInt const& y = values[(i * 7 + 3) % values.size()];
        typename F::Element const a = made<F>(x), b = made<F>(y);
        Old::Element const oa = made<Old>(x), ob = made<Old>(y);
        typename F::Element r;
        Old::Element o;
        std::string const at = std::string(x.toHex().c_str()) + " " + y.toHex().c_str();

        EXPECT_EQ(F::toInteger(a), Old::toInteger(oa)) << at;
        F::add(r, a, b);
        Old::add(o, oa, ob);
        EXPECT_EQ(F::toInteger(r), Old::toInteger(o)) << "add " << at;
        F::subtract(r, a, b);
        Old::subtract(o, oa, ob);
        EXPECT_EQ(F::toInteger(r), Old::toInteger(o)) << "subtract " << at;
        F::multiply(r, a, b);
        Old::multiply(o, oa, ob);
        EXPECT_EQ(F::toInteger(r), Old::toInteger(o)) << "multiply " << at;
        F::square(r, a);
        Old::square(o, oa);
        EXPECT_EQ(F::toInteger(r), Old::toInteger(o)) << "square " << at;
        // Cycles through zero, one, small and mid-sized words and the largest 32-bit word.
        unsigned int const w = words[i % 5];
        F::multiplyWord(r, a, w);
        Old::multiplyWord(o, oa, w);
        EXPECT_EQ(F::toInteger(r), Old::toInteger(o)) << "multiplyWord " << w << " " << at;
        // Zero is among the inputs, so both fields must agree on what inverting zero gives.
        F::invert(r, a);
        Old::invert(o, oa);
        EXPECT_EQ(F::toInteger(r), Old::toInteger(o)) << "invert " << at;
        // The reference raises to the power (p - 5) / 8.
        F::sqrtPower(r, a);
        Old::sqrtPower(o, oa);
        EXPECT_EQ(F::toInteger(r), Old::toInteger(o)) << "sqrtPower " << at;
        // The reference adds p to an odd value before shifting, so the result doubles back to the
        // input modulo p.
        F::half(r, a);
        Old::half(o, oa);
        EXPECT_EQ(F::toInteger(r), Old::toInteger(o)) << "half " << at;
        EXPECT_EQ(F::isZero(a), Old::isZero(oa)) << at;
        EXPECT_EQ(F::isOdd(a), Old::isOdd(oa)) << at;
        EXPECT_EQ(F::equals(a, b), Old::equals(oa, ob)) << at;
    }
}

// Inputs at or above p must act as their remainder modulo p in every test, output and parity.
TYPED_TEST(CurveField, ValuesAtOrAboveThePrimeCompareByTheirClass) {
    typedef TypeParam F;
    BigInt const& p = curvePrime();
    typename F::Element five, one;
    F::fromWord(five, 5);
    F::fromWord(one, 1);
    EXPECT_TRUE(F::isZero(made<F>(p)));
    EXPECT_TRUE(F::toInteger(made<F>(p)).isZero());
    EXPECT_TRUE(F::equals(made<F>(plus(p, 5)), five));
    // p + 1 is even as a number but stands for 1, which is odd.
    EXPECT_TRUE(F::isOdd(made<F>(plus(p, 1))));
    EXPECT_FALSE(F::isOdd(made<F>(plus(p, 2))));
    // 2^255 - 1 = p + 18 and 2^256 - 1 = 2p + 37.
    EXPECT_EQ(F::toInteger(made<F>(fromHex("7f" + std::string(62, 'f')))), BigInt::fromWord(18));
    EXPECT_EQ(F::toInteger(made<F>(fromHex(std::string(64, 'f')))), BigInt::fromWord(37));
    typename F::Element r;
    // (p + 1) * 5 must reduce to 5 even though the factor came in unreduced.
    F::multiply(r, made<F>(plus(p, 1)), five);
    EXPECT_EQ(F::toInteger(r), BigInt::fromWord(5));
}

// Long mixed chains feed results back as inputs without fresh conversions, so limbs that grow past
// a wrong bound would show up here.
TYPED_TEST(CurveField, LongRandomChainsStayInStepWithTheBigIntegers) {
    typedef TypeParam F;
    std::mt19937 engine(12);
    int const slots = 4;
    typename F::Element a[slots];
    Old::Element o[slots];
    for (int i = 0; i < slots; ++i) {
        BigInt const v = randomValue(engine);
        a[i] = made<F>(v);
        o[i] = made<Old>(v);
    }
    for (int step = 0; step < 3000; ++step) {
        // The output slot may equal either input, so in-place calls such as add(a[0], a[0], a[0])
        // are exercised.
        int const out = engine() % slots, x = engine() % slots, y = engine() % slots;
        unsigned int const op = engine() % 6;
        switch (op) {
        case 0:
            F::add(a[out], a[x], a[y]);
            Old::add(o[out], o[x], o[y]);
            break;
        case 1:
            F::subtract(a[out], a[x], a[y]);
            Old::subtract(o[out], o[x], o[y]);
            break;
        case 2:
            F::multiply(a[out], a[x], a[y]);
            Old::multiply(o[out], o[x], o[y]);
            break;
        case 3:
            F::square(a[out], a[x]);
            Old::square(o[out], o[x]);
            break;
        case 4: {
            // A full random 32-bit word, larger than any fixed word in the first test.
            unsigned int const w = engine();
            F::multiplyWord(a[out], a[x], w);
            Old::multiplyWord(o[out], o[x], w);
            break;
        }
        default:
            F::half(a[out], a[x]);
            Old::half(o[out], o[x]);
            break;
        }
        // Stops at the first mismatch, since later steps would inherit the wrong slot; the step
        // and operation locate it.
        ASSERT_EQ(F::toInteger(a[out]), Old::toInteger(o[out])) << "step " << step << " op " << op;
    }
}

} // namespace
