// The fields the curve tests run the curve over: both fixed-limb layouts (the
// one this build's program uses and the other where the compiler has it) and
// the general big integers it used before. Including this header makes the
// curve over each of them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "crypto/ec_arithmetic.h"
#include "fold_field.h"

#if defined(__SIZEOF_INT128__)
typedef testing::Types<Field25519x51, Field25519x26, FoldField25519> CurveFields;
#else
typedef testing::Types<Field25519x26, FoldField25519> CurveFields;
#endif

struct CurveFieldNames {
    template <class F> static std::string GetName(int) {
        if (std::is_same<F, Field25519x26>::value)
            return "limbs26";
        if (std::is_same<F, FoldField25519>::value)
            return "bigint";
        return "limbs51";
    }
};

// An element that holds x as it is, at or above p if x is: the fixed-limb
// fields keep any value below 2^255 unreduced, the big-integer field needs
// its value set directly.
template <class F> typename F::Element unreduced(BigInt const& x) {
    typename F::Element e;
    F::fromInteger(e, x);
    return e;
}
template <> inline FieldElement unreduced<FoldField25519>(BigInt const& x) {
    return FieldElement(x, &FoldField25519::reducer());
}
