// Known answers for the digests, HMAC and HKDF, and the streaming behaviour of
// the Hash interface (lazy restart, reuse of one Hmac for many messages). The
// digest and HMAC tests run on every kind of SHA block function the
// processor has.
#include <gtest/gtest.h>

#include <string>

#include "crypto/hkdf.h"
#include "crypto/hmac.h"
#include "crypto/md4.h"
#include "crypto/md5.h"
#include "crypto/sha1.h"
#include "crypto/sha256.h"
#include "crypto_paths.h"
#include "crypto_test_util.h"

namespace {

// Each fixture is parameterised to run once per SHA block-function kind the processor offers.
class Digests : public OnEachShaKind {};
RUN_ON_EACH_SHA_KIND(Digests);
class Hmacs : public OnEachShaKind {};
RUN_ON_EACH_SHA_KIND(Hmacs);

template <class H> std::string hexDigest(std::string const& text) {
    return hexOf(digestOf<H>(str(text)));
}

// The text's bytes are fed straight into an Md5 and its finish result is turned into hex.
std::string md5Hex(std::string const& text) {
    Md5 md5;
    md5.update(reinterpret_cast<unsigned char const*>(text.data()),
               static_cast<unsigned int>(text.size()));
    return hexOf(md5.finish());
}

// 80 bytes span more than one 64-byte block.
std::string const digits80 =
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
// 56 bytes leave no room in a 64-byte block for the padding byte and the 8-byte length, so padding
// spills into a second block.
std::string const twoBlock56 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

// Each case carries its own digest function; the name is printed when it fails.
TEST_P(Digests, PublishedVectors) {
    struct Case {
        char const* name;
        std::string (*digest)(std::string const&);
        std::string input;
        char const* expected;
    } const cases[] = {
        {"sha1 empty", hexDigest<Sha1>, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"sha1 abc", hexDigest<Sha1>, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"sha1 56 bytes", hexDigest<Sha1>, twoBlock56, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"sha1 million a", hexDigest<Sha1>, std::string(1000000, 'a'),
         "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {"sha256 abc", hexDigest<Sha256>, "abc",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"sha256 56 bytes", hexDigest<Sha256>, twoBlock56,
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"sha256 million a", hexDigest<Sha256>, std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"md4 empty", hexDigest<Md4>, "", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {"md4 abc", hexDigest<Md4>, "abc", "a448017aaf21d8525fc10ae87aa6729d"},
        {"md4 message digest", hexDigest<Md4>, "message digest",
         "d9130a8164549fe818874806e1c7014b"},
        {"md4 80 digits", hexDigest<Md4>, digits80, "e33b4ddc9c38f2199c3e7b164fcc0536"},
        {"md5 empty", md5Hex, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"md5 abc", md5Hex, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"md5 message digest", md5Hex, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"md5 80 digits", md5Hex, digits80, "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.digest(c.input), c.expected) << c.name;
}

TEST_P(Digests, RestartLazilyAfterFinalAndAcrossSplitUpdates) {
    Sha256 sha;
    // A second final without updates is the digest of the empty message.
    sha.update(str("abc"));
    // The result is dropped; this call only ends the message begun with "abc".
    sha.digest();
    EXPECT_EQ(hexOf(sha.digest()),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Feeding a message in pieces that straddle block edges changes nothing.
    std::string const text(200, 'x');
    // Splits fall at and around the 56-byte padding limit, at and around the 64-byte block edge,
    // and at two full blocks; each digest restarts the hash, so every pass starts from an empty
    // message.
    for (unsigned int split : {1u, 55u, 56u, 63u, 64u, 65u, 128u}) {
        sha.update(reinterpret_cast<unsigned char const*>(text.data()), split);
        sha.update(reinterpret_cast<unsigned char const*>(text.data()) + split,
                   static_cast<unsigned int>(text.size()) - split);
        EXPECT_EQ(hexOf(sha.digest()), hexDigest<Sha256>(text)) << split;
    }
}

// Builds a new Hmac over the given hash object for each call, keyed with the whole key vector.
std::string hmacHex(Hash& hash, std::vector<unsigned char> const& key, std::string const& data) {
    Hmac mac(hash, key.data(), static_cast<unsigned int>(key.size()));
    mac.update(str(data));
    return hexOf(mac.digest());
}

TEST_P(Hmacs, Rfc2202AndRfc4231) {
    Sha1 sha1;
    Sha256 sha256;
    // A 25-byte key holding the bytes 1 to 25.
    std::vector<unsigned char> key25;
    for (int i = 1; i <= 25; ++i)
        key25.push_back(static_cast<unsigned char>(i));
    // The 80-byte keys exceed SHA-1's 64-byte block and the 131-byte key exceeds SHA-256's, so
    // those keys are hashed before use.
    struct Case {
        Hash* hash;
        std::vector<unsigned char> key;
        std::string data;
        char const* expected;
    } const cases[] = {
        {&sha1, std::vector<unsigned char>(20, 0x0b), "Hi There",
         "b617318655057264e28bc0b6fb378c8ef146be00"},
        {&sha1, unhex("4a656665"), "what do ya want for nothing?",
         "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {&sha1, std::vector<unsigned char>(20, 0xaa), std::string(50, '\xdd'),
         "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {&sha1, key25, std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {&sha1, std::vector<unsigned char>(80, 0xaa),
         "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {&sha1, std::vector<unsigned char>(80, 0xaa),
         "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
        {&sha256, std::vector<unsigned char>(20, 0x0b), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {&sha256, unhex("4a656665"), "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {&sha256, std::vector<unsigned char>(131, 0xaa),
         "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    // The message is printed on failure, as the cases share hash objects and keys.
    for (auto const& c : cases)
        EXPECT_EQ(hmacHex(*c.hash, c.key, c.data), c.expected) << c.data;
}

// A digest with no update must equal the MAC of the empty message, and each digest must leave the
// object ready for the next message.
TEST_P(Hmacs, OneObjectServesMessageAfterMessage) {
    std::vector<unsigned char> const key(100, 0x42); // longer than a block: hashed first
    Sha1 shared;
    // One Hmac over one Sha1 for every message in the loop.
    Hmac reused(shared, key.data(), 100);
    for (std::string const& message :
         {std::string("first"), std::string(), std::string(300, 'z')}) {
        Sha1 fresh;
        // The expected value comes from a fresh Sha1 and a fresh Hmac each time.
        EXPECT_EQ(hexOf(reused.digest()), hmacHex(fresh, key, "")) << "empty before " << message;
        reused.update(str(message));
        EXPECT_EQ(hexOf(reused.digest()), hmacHex(fresh, key, message));
    }
    // The owning form used by the session cipher gives the same MAC.
    HmacSha1 owning(key.data(), 100);
    owning.update(str("first"));
    Sha1 fresh;
    EXPECT_EQ(hexOf(owning.digest()), hmacHex(fresh, key, "first"));
}

// The second case passes an empty salt and empty info.
TEST(Hkdf, Rfc5869Sha1Cases) {
    struct Case {
        char const* ikm;
        char const* salt;
        char const* info;
        unsigned int length;
        char const* okm;
    } const cases[] = {
        {"0b0b0b0b0b0b0b0b0b0b0b", "000102030405060708090a0b0c", "f0f1f2f3f4f5f6f7f8f9", 42,
         "085a01ea1b10f36933068b56efa5ad81a4f14b822f5b091568a9cdd4f155fda2c22e422478d305f3f896"},
        {"0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b", "", "", 42,
         "0ac1af7002b3d761d1e55298da9d0506b9ae52057220a306e07b6b87e8df21d0ea00033de03984d34918"},
        {"0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c", "0000000000000000000000000000000000000000",
         "", 42,
         "2c91117204d745f3500d636a62f64f0ab3bae548aa53d423b0d1f27ebba6f5e5673a081d70cce7acfc48"},
    };
    for (auto const& c : cases) {
        Sha1 sha1;
        vector<unsigned char> out;
        // Arguments go output, hash, salt, info, input key material, length.
        hkdf(out, sha1, bytesFromHex(c.salt), bytesFromHex(c.info), bytesFromHex(c.ikm), c.length);
        EXPECT_EQ(hexOf(out), c.okm);
    }
    // The session's shape: 36 bytes are the first block and 16 bytes of the second.
    Sha1 sha1;
    vector<unsigned char> full, cut;
    vector<unsigned char> const none, ikm = bytesFromHex("00112233445566778899aabbccddeeff");
    // Same empty salt and info at two lengths: the 36 bytes must equal the first 72 hex digits of
    // the 40, so asking for less never changes the earlier bytes.
    hkdf(full, sha1, none, none, ikm, 40);
    hkdf(cut, sha1, none, none, ikm, 36);
    ASSERT_EQ(cut.size(), 36u);
    EXPECT_EQ(hexOf(cut), hexOf(full).substr(0, 72));
}

} // namespace
