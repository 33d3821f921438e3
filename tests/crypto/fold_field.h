// The curve field on the general big integers (FieldElement over a
// FoldReducer): the arithmetic the curve ran on before its fixed-limb field,
// kept as the reference the tests make the curve over, beside the limb
// layouts, until it is gone.
#pragma once

#include "crypto/field.h"
#include "crypto/field25519.h"
#include "crypto/reducer.h"

struct FoldField25519 {
    typedef FieldElement Element;

    static Reducer const& reducer() {
        static FoldReducer const fold(&curvePrime());
        return fold;
    }
    static void fromWord(Element& out, unsigned int w) {
        reducer().toInternalConstant(out, BigInt::fromWord(w));
    }
    static void fromInteger(Element& out, BigInt const& x) { reducer().toInternal(out, x); }
    static BigInt toInteger(Element const& a) { return fromField(a); }
    static void add(Element& out, Element const& a, Element const& b) { fieldAdd(out, a, b); }
    static void subtract(Element& out, Element const& a, Element const& b) {
        fieldSubtract(out, a, b);
    }
    static void multiply(Element& out, Element const& a, Element const& b) {
        fieldMultiply(out, a, b);
    }
    static void square(Element& out, Element const& a) { fieldSquare(out, a); }
    static void multiplyWord(Element& out, Element const& a, unsigned int w) {
        fieldMultiplyWord(out, a, w);
    }
    static void invert(Element& out, Element const& a) { fieldInverse(out, a); }
    static void sqrtPower(Element& out, Element const& a) {
        BigInt exponent(curvePrime());
        exponent.subtract(BigInt::fromWord(5));
        exponent.shiftRight(3);
        out = fieldPower(a, exponent, reducer());
    }
    // The old curve's half: p added to an odd value, then one bit down.
    static void half(Element& out, Element const& a) {
        out = a;
        if (out.value.isOdd())
            out.value.add(curvePrime());
        out.value.shiftRightOne();
    }
    static bool isZero(Element const& a) { return fieldIsZero(a); }
    static bool equals(Element const& a, Element const& b) { return fieldEquals(a, b); }
    static bool isOdd(Element const& a) { return fromField(a).isOdd(); }
    // Big integers wipe their own limbs.
    static void wipe(Element&) {}
};
