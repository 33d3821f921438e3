// Field elements: a value in its field's internal form and the reducer of the
// field. Operations dispatch to the reducer of their first operand. Values of
// the fold field may rest in [p, p + 37], so tests for zero and equality go
// through fieldIsZero and fieldEquals, which compare modulo the field.
#pragma once

#include "crypto/bigint.h"
#include "crypto/reducer.h"

class FieldElement {
public:
    // A zero on a shared placeholder field that is never used for arithmetic.
    FieldElement();
    FieldElement(BigInt const& internalValue, Reducer const* field);

    BigInt value;
    Reducer const* field;
};

// The prime 2^255 - 19, made once for the process.
BigInt const& curvePrime();

void fieldAdd(FieldElement& out, FieldElement const& a, FieldElement const& b);
void fieldSubtract(FieldElement& out, FieldElement const& a, FieldElement const& b);
void fieldMultiply(FieldElement& out, FieldElement const& a, FieldElement const& b);
void fieldMultiplyWord(FieldElement& out, FieldElement const& a, unsigned int w);
void fieldSquare(FieldElement& out, FieldElement const& a);
void fieldInverse(FieldElement& out, FieldElement const& a);
bool fieldIsZero(FieldElement const& a);
bool fieldEquals(FieldElement const& a, FieldElement const& b);
// The internal form of a plain value, and back.
FieldElement toField(Reducer const& field, BigInt const& plain);
BigInt fromField(FieldElement const& a);

// base^exponent with a sliding window whose width follows the exponent's size.
FieldElement fieldPower(FieldElement const& base, BigInt const& exponent, Reducer const& field);
// The window width fieldPower uses for an exponent of so many bits.
unsigned int powerWindowBits(unsigned int exponentBits);
// base^exponent mod m for an odd m, through a MontgomeryReducer.
BigInt modPow(BigInt const& base, BigInt const& exponent, BigInt const& m);
