// Field arithmetic over any Reducer, the windowed exponentiation and the
// process-wide curve prime.
#include "crypto/field.h"

namespace {

Reducer const* placeholderField() {
    // A default element points at a plain reducer over modulus 2, so its field pointer is never
    // null. Elements get their real reducer when assigned or written by the operations below.
    static BigInt const two = BigInt::fromWord(2);
    static PlainReducer const field(&two);
    return &field;
}

} // namespace

BigInt const& curvePrime() {
    static unsigned char const bytes[32] = {0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                            0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                            0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                            0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xed};
    // Read big-endian once, on the first call.
    static BigInt const p = BigInt::fromBytes(bytes, 32);
    return p;
}

FieldElement::FieldElement() : field(placeholderField()) {}

FieldElement::FieldElement(BigInt const& internalValue, Reducer const* f)
    : value(internalValue), field(f) {}

void fieldAdd(FieldElement& out, FieldElement const& a, FieldElement const& b) {
    BigInt const& m = a.field->modulus();
    BigInt sum(a.value);
    sum.add(b.value);
    // Subtracts once when the sum exceeds m. A sum equal to m stays m, which fieldIsZero and
    // fieldEquals still see as 0 because they reduce fully.
    if (lessThan(m, sum))
        sum.subtract(m);
    out.value.swap(sum);
    out.field = a.field;
}

void fieldSubtract(FieldElement& out, FieldElement const& a, FieldElement const& b) {
    BigInt const& m = a.field->modulus();
    BigInt difference(a.value);
    // Values may rest above m (the fold leaves up to p + 37), so one addition
    // of m is not always enough to stay non-negative.
    while (lessThan(difference, b.value))
        difference.add(m);
    difference.subtract(b.value);
    out.value.swap(difference);
    out.field = a.field;
}

void fieldMultiply(FieldElement& out, FieldElement const& a, FieldElement const& b) {
    Reducer const* f = a.field;
    f->multiply(out.value, a.value, b.value);
    out.field = f;
}

void fieldMultiplyWord(FieldElement& out, FieldElement const& a, unsigned int w) {
    Reducer const* f = a.field;
    // The reducer's multiplyWord works in place, so a is copied first unless out already is a.
    if (&out != &a)
        out.value = a.value;
    f->multiplyWord(out.value, w);
    out.field = f;
}

void fieldSquare(FieldElement& out, FieldElement const& a) {
    Reducer const* f = a.field;
    f->square(out.value, a.value);
    out.field = f;
}

void fieldInverse(FieldElement& out, FieldElement const& a) {
    Reducer const* f = a.field;
    BigInt plain;
    f->fromInternal(plain, a.value);
    // The inverse is taken on the plain value with modInverse and converted back, so every reducer
    // shares this path.
    BigInt inverse = BigInt::modInverse(plain, f->modulus());
    f->toInternal(out, inverse);
}

bool fieldIsZero(FieldElement const& a) {
    // An exact zero is the fast path; otherwise a copy is fully reduced, so a value held as m also
    // counts as zero.
    if (a.value.isZero())
        return true;
    BigInt r(a.value);
    reduceCompletely(r, a.field->modulus());
    return r.isZero();
}

bool fieldEquals(FieldElement const& a, FieldElement const& b) {
    if (a.value == b.value)
        return true;
    BigInt x(a.value), y(b.value);
    reduceCompletely(x, a.field->modulus());
    reduceCompletely(y, a.field->modulus());
    return x == y;
}

FieldElement toField(Reducer const& field, BigInt const& plain) {
    FieldElement e;
    field.toInternal(e, plain);
    return e;
}

BigInt fromField(FieldElement const& a) {
    BigInt plain;
    a.field->fromInternal(plain, a.value);
    return plain;
}

unsigned int powerWindowBits(unsigned int bits) {
    // The window width grows with the exponent: a 254-bit exponent takes 5 bits and anything past
    // 671 bits takes 6, keeping table indices below 64.
    if (bits <= 23)
        return 1;
    if (bits <= 79)
        return 3;
    if (bits <= 239)
        return 4;
    if (bits <= 671)
        return 5;
    return 6;
}

FieldElement fieldPower(FieldElement const& base, BigInt const& exponent, Reducer const& field) {
    unsigned int const w = powerWindowBits(exponent.bitLength());
    unsigned int const half = 1u << (w - 1);
    // Entry 1 is the base; entries 2^(w-1) .. 2^w - 1 the powers a window can
    // select (a window always starts with a 1 bit).
    FieldElement table[64];
    table[1] = base;
    if (w > 1) {
        // base squared w - 1 times is base^half, and each next entry multiplies by base once more.
        // With w = 3 the filled entries are 1, 4, 5, 6 and 7.
        table[half] = base;
        for (unsigned int i = 1; i < w; ++i)
            fieldSquare(table[half], table[half]);
        for (unsigned int i = half + 1; i < 2 * half; ++i)
            fieldMultiply(table[i], table[i - 1], base);
    }
    FieldElement result;
    // The result starts at 1 in the reducer's internal form.
    field.toInternalConstant(result, BigInt::fromWord(1));
    bool inWindow = false;
    unsigned int windowValue = 0, windowBits = 0;
    for (unsigned int i = 32 * exponent.limbCount(); i-- > 0;) {
        unsigned int const bit = exponent.bit(i);
        if (inWindow) {
            windowValue = windowValue * 2 + bit;
            ++windowBits;
        } else if (bit) {
            inWindow = true;
            windowValue = 1;
            windowBits = 1;
        } else if (i < exponent.bitLength()) {
            fieldSquare(result, result);
        }
        // A full window selects a power from half to 2 half - 1, all filled. For exponent 5 with w
        // = 1 the result goes b, then b^2, then b^4 times b.
        if (inWindow && windowBits == w) {
            for (unsigned int s = 0; s < w; ++s)
                fieldSquare(result, result);
            fieldMultiply(result, result, table[windowValue]);
            inWindow = false;
        }
    }
    // A partial window at the end is applied bit by bit with base itself. A zero exponent runs no
    // step and returns 1.
    if (inWindow) {
        for (unsigned int b = windowBits; b-- > 0;) {
            fieldSquare(result, result);
            if ((windowValue >> b) & 1)
                fieldMultiply(result, result, base);
        }
    }
    return result;
}

BigInt modPow(BigInt const& base, BigInt const& exponent, BigInt const& m) {
    MontgomeryReducer reducer(&m);
    BigInt reducedBase(base);
    // The base is reduced below m before entering Montgomery form, and fromField converts the
    // result back.
    reduceCompletely(reducedBase, m);
    FieldElement b;
    reducer.toInternal(b, reducedBase);
    FieldElement r = fieldPower(b, exponent, reducer);
    return fromField(r);
}
