// The session frame: known-answer frames computed with an independent
// implementation (fixed key material and IV), the ciphertext lengths of the
// padding edges, and frames whose length, tag or padding is broken.
#include "link_test_util.h"

#include "crypto/cbc.h"
#include "link/session_frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace linktest;

namespace {

// Reads two hex digits at a time; the i + 1 bound drops a trailing odd digit, and std::stoi throws
// on a pair that is not hex.
std::vector<unsigned char> fromHex(std::string const& hex) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Key material 00 01 .. 23 (AES key 00..0f, HMAC key 10..23), IV a0 .. af.
std::unique_ptr<CbcCipher> fixedCipher() {
    // Thirty-six bytes of material; makeSessionCipher returns null for thirty-five, as the last
    // check of LengthsAndLimits shows.
    vector<unsigned char> material;
    for (unsigned int i = 0; i < 36; ++i)
        material.push_back(static_cast<unsigned char>(i));
    return std::unique_ptr<CbcCipher>(makeSessionCipher(material));
}

unsigned char const IV[16] = {0xa0, 0xa1, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
                              0xa8, 0xa9, 0xaa, 0xab, 0xac, 0xad, 0xae, 0xaf};

struct KnownFrame {
    char const* plain;
    char const* frame;
};

// 11 bytes: c = 32 with one padding byte of 0; 12 bytes: c = 48 with
// sixteen padding bytes of 15.
KnownFrame const KNOWN[] = {
    {"M2 frame 11", "0020a0a1a2a3a4a5a6a7a8a9aaabacadaeafaeb5a53938de302410f417c82d3ad8cf858d7743"
                    "bebb56d275652442350e41bb"},
    {"M2 frame 012", "0030a0a1a2a3a4a5a6a7a8a9aaabacadaeaf721ec7c9181f7a6997d33a11270a50195dcfd67f"
                     "dac85db8e0f4dda572333b4ad0da2a8dac840ae8eca35c7f049e10d0"},
};

// Seals with one fresh cipher and opens with another, so nothing kept by the sealing cipher can
// help the opening; taken must cover the whole frame.
TEST(SessionFrame, KnownAnswerFramesBothWays) {
    for (KnownFrame const& k : KNOWN) {
        std::unique_ptr<CbcCipher> cipher = fixedCipher();
        std::string plain(k.plain);
        vector<unsigned char> frame;
        ASSERT_TRUE(sealFrame(*cipher, IV, reinterpret_cast<unsigned char const*>(plain.data()),
                              plain.size(), frame));
        EXPECT_EQ(fromHex(k.frame), bytes(frame)) << k.plain;

        std::vector<unsigned char> known = fromHex(k.frame);
        vector<unsigned char> opened;
        unsigned int taken = 0;
        ASSERT_EQ(FRAME_OPENED,
                  openFrame(*fixedCipher(), known.data(), known.size(), opened, &taken));
        EXPECT_EQ(known.size(), taken);
        EXPECT_EQ(plain, std::string(opened.begin(), opened.end()));
    }
}

TEST(SessionFrame, BrokenFramesAndShortInput) {
    std::vector<unsigned char> good = fromHex(KNOWN[1].frame);
    vector<unsigned char> plain;
    unsigned int taken = 0;
    // Too short for the header, or for the length it names.
    EXPECT_EQ(FRAME_INCOMPLETE, openFrame(*fixedCipher(), good.data(), 17, plain, &taken));
    EXPECT_EQ(FRAME_INCOMPLETE,
              openFrame(*fixedCipher(), good.data(), good.size() - 1, plain, &taken));
    struct Damage {
        char const* what;
        unsigned int at;
        unsigned char xorWith;
    };
    for (Damage d :
         {Damage{"length not a block multiple", 1, 0x01}, Damage{"ciphertext (tag)", 20, 0x80},
          Damage{"last block (padding)", 65, 0x01}, Damage{"IV", 3, 0x01}}) {
        std::vector<unsigned char> bad = good;
        bad[d.at] ^= d.xorWith;
        // For the length damage, n is re-read from the changed field so the input looks complete:
        // 0x0030 becomes 0x0031, so n = 18 + 49 = 67 and the buffer grows from 66 to 67. The frame
        // is then broken for its length, not incomplete.
        unsigned int n = bad.size();
        if (d.at == 1)
            n = 18 + (bad[0] << 8 | bad[1]);
        bad.resize(std::max<unsigned int>(n, bad.size()));
        EXPECT_EQ(FRAME_BROKEN, openFrame(*fixedCipher(), bad.data(), n, plain, &taken)) << d.what;
    }
    // A whole header naming zero bytes of ciphertext is broken, not incomplete.
    std::vector<unsigned char> empty(18, 0);
    EXPECT_EQ(FRAME_BROKEN, openFrame(*fixedCipher(), empty.data(), empty.size(), plain, &taken));
}

TEST(SessionFrame, LengthsAndLimits) {
    std::unique_ptr<CbcCipher> cipher = fixedCipher();
    // The pairs 11/12 and 27/28 sit on either side of a block edge. With c a multiple of 16 in (n
    // + 20, n + 36], 65499 allows only 65520; 65500 would allow only 65536, which no two-byte
    // length can hold.
    for (unsigned int n : {0u, 11u, 12u, 27u, 28u, 65499u}) {
        std::vector<unsigned char> plain(n, 'x');
        vector<unsigned char> frame;
        ASSERT_TRUE(sealFrame(*cipher, IV, plain.data(), n, frame)) << n;
        unsigned int c = frame[0] << 8 | frame[1];
        EXPECT_EQ(c % 16, 0u);
        EXPECT_GT(c, n + 20);
        EXPECT_LE(c, n + 36);
        EXPECT_EQ(frame.size(), c + 18u);
    }
    std::vector<unsigned char> tooLong(65500, 'x');
    vector<unsigned char> frame;
    EXPECT_FALSE(sealFrame(*cipher, IV, tooLong.data(), tooLong.size(), frame));
    // A refused seal leaves the frame empty.
    EXPECT_TRUE(frame.empty());
    // Material one byte short of the thirty-six used above yields no cipher.
    EXPECT_EQ(nullptr, makeSessionCipher(vector<unsigned char>(35, 0)));
}

} // namespace
