// The processor's AES and SHA paths against the portable ones on random keys,
// lengths and splits, and the choice among them. Each comparison is
// skipped on a processor without the instructions it needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "crypto/aes.h"
#include "crypto/cbc.h"
#include "crypto/cpu_features.h"
#include "crypto/hmac.h"
#include "crypto/sha1.h"
#include "crypto/sha256.h"
#include "crypto_paths.h"
#include "crypto_test_util.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// Each byte is the low eight bits of one engine draw.
Bytes randomBytes(std::mt19937& engine, size_t n) {
    Bytes b(n);
    for (auto& c : b)
        c = static_cast<unsigned char>(engine());
    return b;
}

// Makes an object while the portable-only switch is as asked.
template <class T, class... Args> std::unique_ptr<T> madeOn(bool portable, Args... args) {
    // The switch is set only while the object is built and is always put back to false afterwards,
    // so the comparisons rely on the object keeping the path it chose when made.
    setPortableCryptoOnly(portable);
    std::unique_ptr<T> object(new T(args...));
    setPortableCryptoOnly(false);
    return object;
}

// 16-byte keys make AES-128, 24-byte keys AES-192, and any other size AES-256, which reads 32
// bytes.
std::unique_ptr<BlockCipher> aesOn(bool portable, Bytes const& key) {
    setPortableCryptoOnly(portable);
    std::unique_ptr<BlockCipher> aes;
    if (key.size() == 16)
        aes.reset(new Aes128(key.data()));
    else if (key.size() == 24)
        aes.reset(new Aes192(key.data()));
    else
        aes.reset(new Aes256(key.data()));
    setPortableCryptoOnly(false);
    return aes;
}

#ifdef CRYPTO_X86_PATHS
TEST(ProcessorPaths, ChosenFromTheProcessorWithinTheLimitUnlessThePortableSwitchIsOn) {
    EXPECT_EQ(&selectAes(), cpuHasAesInstructions() ? &aesHardware : &aesPortable);
    // The rows follow the ShaKind order, so a kind's value indexes its own row.
    struct Case {
        ShaKind kind;
        Sha1Compress* sha1;
        Sha256Compress* sha256;
    } const cases[] = {
        {shaPortable, sha1CompressPortable, sha256CompressPortable},
        {shaSsse3, sha1CompressSsse3, sha256CompressSsse3},
        {shaAvx2, sha1CompressAvx2, sha256CompressAvx2},
        {shaInstructions, sha1CompressHardware, sha256CompressHardware},
    };
    for (Case const& c : cases) {
        limitShaKind(c.kind);
        // The limit never picks a kind the processor lacks.
        Case const& expected = cases[std::min(c.kind, fastestShaKind())];
        EXPECT_EQ(selectSha1(), expected.sha1) << c.kind;
        EXPECT_EQ(selectSha256(), expected.sha256) << c.kind;
    }
    // The portable switch overrides both the processor and the SHA limit, for AES and both SHA
    // functions.
    setPortableCryptoOnly(true);
    EXPECT_EQ(&selectAes(), &aesPortable);
    EXPECT_EQ(selectSha1(), sha1CompressPortable);
    EXPECT_EQ(selectSha256(), sha256CompressPortable);
    setPortableCryptoOnly(false);
}
#endif

TEST(ProcessorPaths, AesAgreesWithThePortableCodeOnRandomKeysAndRuns) {
    if (!cpuHasAesInstructions())
        GTEST_SKIP() << "no AES instructions";
    std::mt19937 engine(21);
    for (int i = 0; i < 150; ++i) {
        // Key sizes cycle through 16, 24 and 32 bytes.
        Bytes const key = randomBytes(engine, 16 + 8 * (i % 3));
        std::unique_ptr<BlockCipher> hardware = aesOn(false, key), portable = aesOn(true, key);
        // Runs below, at and past the eight blocks decrypted side by side.
        unsigned int const blocks = i < 20 ? i : engine() % 41;
        Bytes const data = randomBytes(engine, 16 * blocks), iv = randomBytes(engine, 16);

        // Each output buffer has one spare byte past the data, so a write past the last block on
        // only one side changes its hex.
        Bytes chainH = iv, chainP = iv, outH(data.size() + 1), outP(data.size() + 1);
        hardware->encryptCbc(chainH.data(), data.data(), outH.data(), blocks);
        portable->encryptCbc(chainP.data(), data.data(), outP.data(), blocks);
        ASSERT_EQ(hexOf(outH), hexOf(outP)) << i;
        // The chain each call leaves behind must match as well, not only the output.
        ASSERT_EQ(hexOf(chainH), hexOf(chainP)) << i;

        // Decryption in place on one side, into another buffer on the other.
        Bytes inPlace = outH, back(data.size() + 1);
        chainH = iv;
        chainP = iv;
        hardware->decryptCbc(chainH.data(), inPlace.data(), inPlace.data(), blocks);
        portable->decryptCbc(chainP.data(), outP.data(), back.data(), blocks);
        ASSERT_EQ(hexOf(inPlace), hexOf(back)) << i;
        ASSERT_EQ(hexOf(chainH), hexOf(chainP)) << i;
        EXPECT_EQ(hexOf(inPlace.data(), data.size()), hexOf(data)) << i;

        unsigned char blockH[16], blockP[16];
        hardware->encryptBlock(iv.data(), blockH);
        portable->encryptBlock(iv.data(), blockP);
        EXPECT_EQ(hexOf(blockH, 16), hexOf(blockP, 16)) << i;
        hardware->decryptBlock(iv.data(), blockH);
        portable->decryptBlock(iv.data(), blockP);
        EXPECT_EQ(hexOf(blockH, 16), hexOf(blockP, 16)) << i;
    }
}

// Splits the input into pieces of 0 to 299 bytes drawn from engine, so empty updates and pieces
// across block edges both occur; out fits the larger 32-byte digest and is cut to digestSize.
template <class H> Bytes digestInPieces(H& hash, Bytes const& data, std::mt19937& engine) {
    size_t at = 0;
    while (at < data.size()) {
        size_t const piece = std::min(data.size() - at, size_t(engine() % 300));
        hash.update(data.data() + at, static_cast<unsigned int>(piece));
        at += piece;
    }
    unsigned char out[32];
    hash.final(out);
    return Bytes(out, out + hash.digestSize());
}

class ShaKinds : public OnEachShaKind {};
RUN_ON_EACH_SHA_KIND(ShaKinds);

// Lengths around the two blocks the AVX2 kind takes at once come early.
TEST_P(ShaKinds, DigestsAgreeWithThePortableCodeOnRandomLengthsAndSplits) {
    std::mt19937 engine(22);
    // Each hasher is built once and reused in every iteration, so final must leave it ready for
    // the next message.
    std::unique_ptr<Sha1> sha1H = madeOn<Sha1>(false), sha1P = madeOn<Sha1>(true);
    std::unique_ptr<Sha256> sha256H = madeOn<Sha256>(false), sha256P = madeOn<Sha256>(true);
    for (int i = 0; i < 200; ++i) {
        // Lengths 0 to 129 come first, covering one and two 64-byte blocks with their padding,
        // then random lengths below 5000.
        Bytes const data = randomBytes(engine, i < 130 ? i : engine() % 5000);
        unsigned int const seed = engine();
        // The two sides get different split seeds, so equal digests show the result does not
        // depend on how the input was split.
        std::mt19937 splitsH(seed), splitsP(seed + 1);
        EXPECT_EQ(hexOf(digestInPieces(*sha1H, data, splitsH)),
                  hexOf(digestInPieces(*sha1P, data, splitsP)))
            << data.size();
        EXPECT_EQ(hexOf(digestInPieces(*sha256H, data, splitsH)),
                  hexOf(digestInPieces(*sha256P, data, splitsP)))
            << data.size();
    }
}

TEST(ProcessorPaths, SessionFramesAgreeWithThePortableCodeOnRandomKeysAndLengths) {
    if (!cpuHasAesInstructions() && !cpuHasShaInstructions())
        GTEST_SKIP() << "neither AES nor SHA instructions";
    std::mt19937 engine(23);
    for (int i = 0; i < 100; ++i) {
        Bytes const aesKey = randomBytes(engine, 16), macKey = randomBytes(engine, 20);
        Bytes const iv = randomBytes(engine, 16);
        Bytes const plain = randomBytes(engine, engine() % 2000);
        unsigned int const n = static_cast<unsigned int>(plain.size());
        setPortableCryptoOnly(false);
        // Each cipher picks its paths while the switch is as set just before it; the switch ends
        // at false.
        CbcCipher hardware(new Aes128(aesKey.data()), new HmacSha1(macKey.data(), 20));
        setPortableCryptoOnly(true);
        CbcCipher portable(new Aes128(aesKey.data()), new HmacSha1(macKey.data(), 20));
        setPortableCryptoOnly(false);

        Bytes frameH(hardware.outputLength(n)), frameP(portable.outputLength(n));
        hardware.setIV(iv.data(), 16);
        hardware.encrypt(plain.data(), n, frameH.data());
        portable.setIV(iv.data(), 16);
        portable.encrypt(plain.data(), n, frameP.data());
        ASSERT_EQ(hexOf(frameH), hexOf(frameP)) << n;

        // Each decrypts the other's frame, in place.
        hardware.setIV(iv.data(), 16);
        portable.setIV(iv.data(), 16);
        // The frames were shown equal, so one length fits both.
        unsigned int const length = static_cast<unsigned int>(frameP.size());
        ASSERT_EQ(hardware.decrypt(frameP.data(), length, frameP.data()), int(n));
        ASSERT_EQ(portable.decrypt(frameH.data(), length, frameH.data()), int(n));
        EXPECT_EQ(hexOf(frameP.data(), n), hexOf(plain));
        EXPECT_EQ(hexOf(frameH.data(), n), hexOf(plain));
    }
}

} // namespace
