// Known answers for AES, DES and RC4, and the CBC frame layout: its lengths,
// its padding and the rejection of anything forged or malformed. The AES and
// frame tests run on the portable code and on the processor's instructions.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>

#include <string>
#include <vector>

#include "crypto/aes.h"
#include "crypto/cbc.h"
#include "crypto/des.h"
#include "crypto/hmac.h"
#include "crypto/rc4.h"
#include "crypto_paths.h"
#include "crypto_test_util.h"

namespace {

// Each fixture is instantiated by the macro once on the portable path and once on the processor
// path.
class BlockCiphers : public OnEachCryptoPath {};
RUN_ON_EACH_CRYPTO_PATH(BlockCiphers);
class CbcCipherFrames : public OnEachCryptoPath {};
RUN_ON_EACH_CRYPTO_PATH(CbcCipherFrames);
class Cfb : public OnEachCryptoPath {};
RUN_ON_EACH_CRYPTO_PATH(Cfb);

TEST_P(BlockCiphers, Fips197AndDesKnownAnswers) {
    // Each AES key size uses the first 16, 24 or 32 bytes of the byte sequence 0..31 built below.
    std::vector<unsigned char> const plain = unhex("00112233445566778899aabbccddeeff");
    std::vector<unsigned char> key;
    for (int i = 0; i < 32; ++i)
        key.push_back(static_cast<unsigned char>(i));
    Aes128 aes128(key.data());
    Aes192 aes192(key.data());
    Aes256 aes256(key.data());
    struct Case {
        BlockCipher* cipher;
        char const* expected;
    } const cases[] = {{&aes128, "69c4e0d86a7b0430d8cdb78070b4c55a"},
                       {&aes192, "dda97ca4864cdfe06eaf70a0ec0d7191"},
                       {&aes256, "8ea2b7ca516745bfeafc49904b496089"}};
    for (auto const& c : cases) {
        unsigned char block[16];
        c.cipher->encryptBlock(plain.data(), block);
        EXPECT_EQ(hexOf(block, 16), c.expected);
        // Decryption must work when the input and output buffers are the same.
        c.cipher->decryptBlock(block, block); // in place
        EXPECT_EQ(hexOf(block, 16), hexOf(plain));
    }

    Des des(unhex("133457799bbcdff1").data());
    EXPECT_EQ(des.blockLength(), 8u);
    unsigned char out[8];
    des.encryptBlock(unhex("0123456789abcdef").data(), out);
    EXPECT_EQ(hexOf(out, 8), "85e813540f0ab405");
}

TEST(Rc4, Rfc6229KeystreamAtOffsets) {
    // 40-bit key 0102030405: keystream bytes at 0, 16, 240 and 256.
    std::vector<unsigned char> const key = unhex("0102030405");
    struct Case {
        unsigned int offset;
        char const* expected;
    } const cases[] = {{0, "b2396305f03dc027ccc3524a0a1118a8"},
                       {16, "6982944f18fc82d589c403a47a0d0919"},
                       {240, "28cb1132c96ce286421dcaadb8b69eae"},
                       {256, "1cfcf62b03eddb641d77dfcf7f8d8c93"}};
    for (auto const& c : cases) {
        // A fresh state per case, so discard alone sets the offset. XOR over zero bytes exposes
        // the raw keystream.
        Rc4 rc4;
        rc4.init(key.data(), 5);
        rc4.discard(c.offset);
        unsigned char stream[16] = {0};
        rc4.xorStream(stream, stream, 16);
        EXPECT_EQ(hexOf(stream, 16), c.expected) << c.offset;
    }
    // The state carries across calls: one stream cut anywhere is the same.
    Rc4 whole, pieces;
    whole.init(key.data(), 5);
    pieces.init(key.data(), 5);
    unsigned char a[40] = {0}, b[40] = {0};
    whole.xorStream(a, a, 40);
    pieces.xorStream(b, b, 7);
    pieces.xorStream(b + 7, b + 7, 33);
    EXPECT_EQ(hexOf(a, 40), hexOf(b, 40));
}

// The caller owns the returned cipher. The keys are static and fixed, and the MAC key is 0x55
// followed by 19 zero bytes.
CbcCipher* makeCipher() {
    static unsigned char const aesKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    static unsigned char const macKey[20] = {0x55};
    return new CbcCipher(new Aes128(aesKey), new HmacSha1(macKey, 20));
}

std::vector<unsigned char> encryptFrame(CbcCipher& cipher,
                                        std::vector<unsigned char> const& plain) {
    // Only three IV bytes are set and the rest are zero. decryptFrame uses the same IV, so the two
    // match.
    unsigned char const iv[16] = {9, 9, 9};
    // The output is sized by outputLength. The IV is set again before each call, so every frame
    // starts from the same chain.
    std::vector<unsigned char> out(cipher.outputLength(static_cast<unsigned int>(plain.size())));
    cipher.setIV(iv, 16);
    cipher.encrypt(plain.data(), static_cast<unsigned int>(plain.size()), out.data());
    return out;
}

int decryptFrame(CbcCipher& cipher, std::vector<unsigned char> const& frame,
                 std::vector<unsigned char>* plain = nullptr) {
    unsigned char const iv[16] = {9, 9, 9};
    // One spare byte keeps the buffer non-empty even for an empty frame.
    std::vector<unsigned char> out(frame.size() + 1);
    cipher.setIV(iv, 16);
    int n = cipher.decrypt(frame.data(), static_cast<unsigned int>(frame.size()), out.data());
    // Returns the plaintext length or -1. The output is copied only on success.
    if (plain && n >= 0)
        plain->assign(out.begin(), out.begin() + n);
    return n;
}

TEST_P(CbcCipherFrames, FrameLengthsAndPadding) {
    std::unique_ptr<CbcCipher> cipher(makeCipher());
    struct Case {
        unsigned int plain, frame;
    } const cases[] = {{0, 32}, {11, 32}, {12, 48}, {100, 128}};
    for (auto const& c : cases)
        EXPECT_EQ(cipher->outputLength(c.plain), c.frame) << c.plain;

    // 12 bytes: 12 + 20 fill two blocks, so a whole block of value 15 follows.
    std::vector<unsigned char> const plain(12, 0x61);
    std::vector<unsigned char> const frame = encryptFrame(*cipher, plain);
    ASSERT_EQ(frame.size(), 48u);
    Aes128 raw(
        std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}.data());
    unsigned char last[16];
    // Decrypting the last block by hand and XORing it with the ciphertext block before it gives
    // the padding bytes. This also shows the frame carries no IV block.
    raw.decryptBlock(frame.data() + 32, last);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(last[i] ^ frame[16 + i], 15) << i;
    std::vector<unsigned char> back;
    EXPECT_EQ(decryptFrame(*cipher, frame, &back), 12);
    EXPECT_EQ(back, plain);
}

TEST_P(CbcCipherFrames, RoundTripsEveryLengthAroundTheBlockEdges) {
    std::unique_ptr<CbcCipher> cipher(makeCipher());
    // 0..70 crosses every point where n + 21 passes a block edge: 11/12, 27/28, 43/44 and 59/60.
    for (unsigned int n = 0; n <= 70; ++n) {
        std::vector<unsigned char> plain(n);
        for (unsigned int i = 0; i < n; ++i)
            plain[i] = static_cast<unsigned char>(i * 7 + n);
        std::vector<unsigned char> back;
        EXPECT_EQ(decryptFrame(*cipher, encryptFrame(*cipher, plain), &back), int(n));
        EXPECT_EQ(back, plain);
    }
}

TEST_P(CbcCipherFrames, RejectsForgedAndMalformedFrames) {
    std::unique_ptr<CbcCipher> cipher(makeCipher());
    std::vector<unsigned char> const frame =
        encryptFrame(*cipher, std::vector<unsigned char>(40, 3));
    // Flipping one bit anywhere must fail, whether it lands in the data, the MAC or the padding.
    for (size_t i = 0; i < frame.size(); ++i) {
        std::vector<unsigned char> bad = frame;
        bad[i] ^= 0x01;
        EXPECT_EQ(decryptFrame(*cipher, bad), -1) << "byte " << i;
    }
    EXPECT_EQ(decryptFrame(*cipher, std::vector<unsigned char>()), -1);
    // A frame one byte short is no longer a whole number of blocks.
    EXPECT_EQ(decryptFrame(*cipher, std::vector<unsigned char>(frame.begin(), frame.end() - 1)),
              -1);
    // One block cannot hold a 20-byte MAC: rejected without reading past it.
    std::vector<unsigned char> single(frame.end() - 16, frame.end());
    EXPECT_EQ(decryptFrame(*cipher, single), -1);
}

TEST_P(Cfb, RoundTripsWithAPartialLastBlock) {
    Aes128 aes(unhex("2b7e151628aed2a6abf7158809cf4f3c").data());
    // The first CFB128 block of the NIST example (SP 800-38A F.3.13).
    std::vector<unsigned char> chain = unhex("000102030405060708090a0b0c0d0e0f");
    std::vector<unsigned char> const plain =
        unhex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411");
    std::vector<unsigned char> cipherText(plain.size());
    // 40 bytes are two whole blocks and an 8-byte tail. Only the first 32 bytes are checked
    // against the vector.
    cfbEncrypt(aes, chain.data(), plain.data(), 40, cipherText.data());
    EXPECT_EQ(hexOf(cipherText).substr(0, 64),
              "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b");
    std::vector<unsigned char> chain2 = unhex("000102030405060708090a0b0c0d0e0f");
    std::vector<unsigned char> back(plain.size());
    cfbDecrypt(aes, chain2.data(), cipherText.data(), 40, back.data());
    EXPECT_EQ(back, plain);
    // Both calls update the chain in place, and they must leave it in the same state.
    EXPECT_EQ(chain, chain2);
}

// Under Wine the C runtime's assertion handler is not a plain abort.
#ifndef _WIN32
TEST(CfbDeathTest, RefusesABlockLengthOtherThan16) {
    Des des(unhex("133457799bbcdff1").data());
    unsigned char chain[16] = {0}, data[16] = {0};
    // DES blocks are 8 bytes, so the assertion fires.
    EXPECT_DEATH(cfbEncrypt(des, chain, data, 16, data), "cipher.blockLength\\(\\) == 16");
}
#endif

} // namespace
