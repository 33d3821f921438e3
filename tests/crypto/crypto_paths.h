// Runs a test suite once on the portable cipher and hash code and once on the
// processor's instructions (AES-NI, the SHA extensions), in the same test
// program; the second run is skipped on a processor that has neither. Hash
// suites can run instead on every kind of SHA block function.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "crypto/cpu_features.h"

enum class CryptoPath { portable, processor };

inline bool processorHasCryptoInstructions() {
    return cpuHasAesInstructions() || cpuHasShaInstructions();
}

class OnEachCryptoPath : public testing::TestWithParam<CryptoPath> {
protected:
    void SetUp() override {
        if (GetParam() == CryptoPath::processor && !processorHasCryptoInstructions())
            GTEST_SKIP() << "this processor has neither AES nor SHA instructions";
        setPortableCryptoOnly(GetParam() == CryptoPath::portable);
    }
    void TearDown() override { setPortableCryptoOnly(false); }
};

inline std::string cryptoPathName(testing::TestParamInfo<CryptoPath> const& info) {
    return info.param == CryptoPath::portable ? "portable" : "processor";
}

#define RUN_ON_EACH_CRYPTO_PATH(suite)                                                             \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        , suite, testing::Values(CryptoPath::portable, CryptoPath::processor), cryptoPathName)

// Runs a test suite once on each kind of SHA block function, up to the
// fastest this processor runs; each kind it cannot run is skipped with a line
// saying so.
class OnEachShaKind : public testing::TestWithParam<ShaKind> {
protected:
    void SetUp() override {
        if (GetParam() > fastestShaKind())
            GTEST_SKIP() << "this processor cannot run the SHA block functions of kind "
                         << shaKindName(GetParam());
        limitShaKind(GetParam());
    }
    void TearDown() override { limitShaKind(shaInstructions); }

public:
    static char const* shaKindName(ShaKind kind) {
        static char const* const names[] = {"portable", "ssse3", "avx2", "instructions"};
        return names[kind];
    }
};

inline std::string shaKindTestName(testing::TestParamInfo<ShaKind> const& info) {
    return OnEachShaKind::shaKindName(info.param);
}

#define RUN_ON_EACH_SHA_KIND(suite)                                                                \
    INSTANTIATE_TEST_SUITE_P(, suite,                                                              \
                             testing::Values(shaPortable, shaSsse3, shaAvx2, shaInstructions),     \
                             shaKindTestName)
