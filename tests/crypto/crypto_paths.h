// Runs a test suite once on the portable cipher and hash code and once on the
// processor's instructions (AES-NI, the SHA extensions), in the same test
// program. The second run is skipped on a processor that has neither.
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
