// Differential tests against OpenSSL, an independent implementation of the same
// standard algorithms: seeded random inputs go through both and must agree.
// OpenSSL is a test-only reference; the program never links it.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/des.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/md4.h>
#include <openssl/md5.h>
#include <openssl/rc4.h>
#include <openssl/sha.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "crypto/aes.h"
#include "crypto/bigint.h"
#include "crypto/cbc.h"
#include "crypto/des.h"
#include "crypto/ec.h"
#include "crypto/field.h"
#include "crypto/hkdf.h"
#include "crypto/hmac.h"
#include "crypto/md4.h"
#include "crypto/md5.h"
#include "crypto/rc4.h"
#include "crypto/sha1.h"
#include "crypto/sha256.h"
#include "crypto_paths.h"
#include "crypto_test_util.h"
#include "curve_fields.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// Seeded Mersenne Twister, so each test replays the same inputs on every run; every test makes its
// own with a distinct seed, so extra draws in one test leave the data of the others unchanged.
struct Random {
    std::mt19937 engine;
    explicit Random(unsigned int seed) : engine(seed) {}
    // Reduces modulo n, so n must not be zero; below(5000) gives 0 to 4999.
    unsigned int below(unsigned int n) { return engine() % n; }
    // Each byte keeps the low eight bits of one engine draw, so n bytes use n draws.
    Bytes bytes(size_t n) {
        Bytes b(n);
        for (auto& c : b)
            c = static_cast<unsigned char>(engine());
        return b;
    }
};

// Feeds the whole input in one update and turns the digest string back into bytes so it compares
// directly with OpenSSL's output buffer.
template <class H> Bytes ours(Bytes const& data) {
    H h;
    h.update(data.data(), static_cast<unsigned int>(data.size()));
    string d = h.digest();
    return Bytes(d.data(), d.data() + d.length());
}

// Md5 ends with finish() rather than digest(), so it cannot go through ours<H>.
Bytes oursMd5(Bytes const& data) {
    Md5 md5;
    md5.update(data.data(), static_cast<unsigned int>(data.size()));
    string d = md5.finish();
    return Bytes(d.data(), d.data() + d.length());
}

// f has the shape of OpenSSL's one-shot SHA1, SHA256, MD4 and MD5; size is the length the output
// buffer is made with, 20 for SHA-1, 32 for SHA-256 and 16 for MD4 and MD5.
Bytes theirs(unsigned char* (*f)(unsigned char const*, size_t, unsigned char*), size_t size,
             Bytes const& data) {
    Bytes out(size);
    f(data.data(), data.size(), out.data());
    return out;
}

// The digest and HMAC comparisons run on every kind of SHA block function.
class OpenSslDiffOnEachShaKind : public OnEachShaKind {};
RUN_ON_EACH_SHA_KIND(OpenSslDiffOnEachShaKind);

// Every length from 0 to 200 crosses the padding edges of a 64-byte block more than once, such as
// 55, 56 and 64, and twenty more lengths below 5000 add long multi-block messages; each length
// gets fresh random data from the same seeded engine.
TEST_P(OpenSslDiffOnEachShaKind, DigestsOfEveryLengthAndRandomLongOnes) {
    Random r(1);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 200; ++n)
        lengths.push_back(n);
    for (int i = 0; i < 20; ++i)
        lengths.push_back(r.below(5000));
    for (size_t n : lengths) {
        Bytes data = r.bytes(n);
        EXPECT_EQ(ours<Sha1>(data), theirs(SHA1, 20, data)) << n;
        EXPECT_EQ(ours<Sha256>(data), theirs(SHA256, 32, data)) << n;
        EXPECT_EQ(ours<Md4>(data), theirs(MD4, 16, data)) << n;
        EXPECT_EQ(oursMd5(data), theirs(MD5, 16, data)) << n;
    }
}

// Keys of 0 to 149 bytes fall on both sides of the 64-byte block, so HMAC's hashing of over-long
// keys is covered; even iterations use SHA-1, odd ones SHA-256.
TEST_P(OpenSslDiffOnEachShaKind, HmacAndHkdfWithRandomKeysAndLengths) {
    Random r(2);
    for (int i = 0; i < 200; ++i) {
        Bytes key = r.bytes(r.below(150)), data = r.bytes(r.below(300));
        bool const useSha1 = i % 2 == 0;
        Sha1 sha1;
        Sha256 sha256;
        // Both hashers live for the whole iteration, so the Hash reference handed to Hmac stays
        // valid while it is used.
        Hash& hash = useSha1 ? static_cast<Hash&>(sha1) : static_cast<Hash&>(sha256);
        Hmac mac(hash, key.data(), static_cast<unsigned int>(key.size()));
        mac.update(data.data(), static_cast<unsigned int>(data.size()));
        string m = mac.digest();
        // 32 bytes hold the larger of the two digests.
        unsigned char expected[32];
        unsigned int expectedLength = 0;
        HMAC(useSha1 ? EVP_sha1() : EVP_sha256(), key.data(), static_cast<int>(key.size()),
             data.data(), data.size(), expected, &expectedLength);
        // The lengths are checked first, so the hex comparison below compares digests of the same
        // size.
        ASSERT_EQ(m.length(), expectedLength);
        EXPECT_EQ(hexOf(m), hexOf(expected, expectedLength)) << i;
    }
    for (int i = 0; i < 100; ++i) {
        // Every fifth iteration has an empty salt; the input key is never empty, and output
        // lengths from 1 to 200 need up to ten SHA-1 blocks of expansion.
        Bytes salt = r.bytes(i % 5 == 0 ? 0 : r.below(80)), info = r.bytes(r.below(40));
        Bytes ikm = r.bytes(1 + r.below(80));
        unsigned int const length = 1 + r.below(200);
        Sha1 sha1;
        vector<unsigned char> mine;
        // HKDF is compared with SHA-1 only, on whichever SHA kind the parameter selects.
        hkdf(mine, sha1, bytes(salt), bytes(info), bytes(ikm), length);

        // The owning pointer frees the context even when an ASSERT leaves the test early.
        std::unique_ptr<EVP_PKEY_CTX, void (*)(EVP_PKEY_CTX*)> ctx(
            EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr), EVP_PKEY_CTX_free);
        ASSERT_GT(EVP_PKEY_derive_init(ctx.get()), 0);
        ASSERT_GT(EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha1()), 0);
        // An empty salt or info is left unset on the OpenSSL side, so the comparison requires both
        // implementations to treat an absent value and an empty one alike.
        if (!salt.empty()) {
            ASSERT_GT(EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), salt.data(), int(salt.size())), 0);
        }
        ASSERT_GT(EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), ikm.data(), int(ikm.size())), 0);
        if (!info.empty()) {
            ASSERT_GT(EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), info.data(), int(info.size())), 0);
        }
        Bytes expected(length);
        size_t outLength = length;
        ASSERT_GT(EVP_PKEY_derive(ctx.get(), expected.data(), &outLength), 0);
        EXPECT_EQ(hexOf(mine), hexOf(expected)) << i;
    }
}

// Padding is turned off, so the input must already be whole blocks; out has 32 spare bytes for
// what the final call writes and is cut to the counts both calls report. An empty iv passes null,
// as the ECB modes take none.
Bytes evpCrypt(EVP_CIPHER const* type, Bytes const& key, Bytes const& iv, Bytes const& in,
               bool encrypt) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, type, nullptr, key.data(), iv.empty() ? nullptr : iv.data(),
                      encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    Bytes out(in.size() + 32);
    int n = 0, tail = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(n + tail);
    return out;
}

// Each AES key size encrypts one random block against OpenSSL's ECB mode, and AES-256 also
// decrypts that same random block, so the inverse rounds are checked on input that was never a
// ciphertext.
TEST(OpenSslDiff, AesBlocksAndCbcFrames) {
    Random r(3);
    for (int i = 0; i < 100; ++i) {
        Bytes block = r.bytes(16), k16 = r.bytes(16), k24 = r.bytes(24), k32 = r.bytes(32);
        unsigned char out[16];
        Aes128(k16.data()).encryptBlock(block.data(), out);
        EXPECT_EQ(hexOf(out, 16), hexOf(evpCrypt(EVP_aes_128_ecb(), k16, {}, block, true)));
        Aes192(k24.data()).encryptBlock(block.data(), out);
        EXPECT_EQ(hexOf(out, 16), hexOf(evpCrypt(EVP_aes_192_ecb(), k24, {}, block, true)));
        Aes256 aes256(k32.data());
        aes256.encryptBlock(block.data(), out);
        EXPECT_EQ(hexOf(out, 16), hexOf(evpCrypt(EVP_aes_256_ecb(), k32, {}, block, true)));
        aes256.decryptBlock(block.data(), out);
        EXPECT_EQ(hexOf(out, 16), hexOf(evpCrypt(EVP_aes_256_ecb(), k32, {}, block, false)));
    }
    // A frame is AES-128-CBC over plaintext | HMAC-SHA1(plaintext) | padding.
    for (int i = 0; i < 100; ++i) {
        Bytes aesKey = r.bytes(16), macKey = r.bytes(20), iv = r.bytes(16);
        Bytes plain = r.bytes(r.below(600));
        CbcCipher cipher(new Aes128(aesKey.data()), new HmacSha1(macKey.data(), 20));
        // outputLength gives the frame size for a plaintext length, so the buffer is sized before
        // encrypting.
        Bytes frame(cipher.outputLength(static_cast<unsigned int>(plain.size())));
        // The IV is set before every pass so each one starts from iv, as the OpenSSL reference
        // does.
        cipher.setIV(iv.data(), 16);
        cipher.encrypt(plain.data(), static_cast<unsigned int>(plain.size()), frame.data());

        Bytes layout = plain;
        unsigned char mac[20];
        unsigned int macLength = 0;
        HMAC(EVP_sha1(), macKey.data(), 20, plain.data(), plain.size(), mac, &macLength);
        layout.insert(layout.end(), mac, mac + 20);
        // Pads to a whole block with padding bytes each worth padding - 1: 12 plaintext bytes plus
        // the 20-byte MAC make 32, so 16 bytes of 15 follow; 37 bytes would get 11 bytes of 10.
        size_t const padding = 16 - layout.size() % 16;
        layout.insert(layout.end(), padding, static_cast<unsigned char>(padding - 1));
        EXPECT_EQ(hexOf(frame), hexOf(evpCrypt(EVP_aes_128_cbc(), aesKey, iv, layout, true)));

        // In place: the MAC reads each plaintext byte before the cipher
        // writes over it.
        Bytes inPlace = plain;
        // Grown to the frame size so the ciphertext fits where the plaintext was.
        inPlace.resize(frame.size());
        cipher.setIV(iv.data(), 16);
        cipher.encrypt(inPlace.data(), static_cast<unsigned int>(plain.size()), inPlace.data());
        EXPECT_EQ(hexOf(inPlace), hexOf(frame));

        Bytes back(frame.size());
        cipher.setIV(iv.data(), 16);
        // decrypt returns the plaintext length, which must equal the size of the original input.
        EXPECT_EQ(
            cipher.decrypt(frame.data(), static_cast<unsigned int>(frame.size()), back.data()),
            int(plain.size()));
    }
}

TEST(OpenSslDiff, DesAndRc4) {
    Random r(4);
    for (int i = 0; i < 200; ++i) {
        Bytes key = r.bytes(8), block = r.bytes(8);
        Des des(key.data());
        unsigned char mine[8], back[8];
        des.encryptBlock(block.data(), mine);
        DES_key_schedule schedule;
        // The unchecked schedule takes the random keys whatever their parity bits, which the
        // checked call would refuse.
        DES_set_key_unchecked(reinterpret_cast<const_DES_cblock*>(key.data()), &schedule);
        DES_cblock expected;
        DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(block.data()), &expected, &schedule,
                        DES_ENCRYPT);
        EXPECT_EQ(hexOf(mine, 8), hexOf(expected, 8));
        // Decrypting our own ciphertext must give the original block back.
        des.decryptBlock(mine, back);
        EXPECT_EQ(hexOf(back, 8), hexOf(block));
    }
    for (int i = 0; i < 100; ++i) {
        Bytes key = r.bytes(1 + r.below(64)), data = r.bytes(r.below(400));
        // Every third run drops 768 bytes of keystream, the others a random count below 3100, zero
        // included.
        unsigned int const drop = i % 3 == 0 ? 768 : r.below(3100);
        Rc4 mine;
        mine.init(key.data(), static_cast<unsigned int>(key.size()));
        mine.discard(drop);
        Bytes out(data.size());
        mine.xorStream(data.data(), out.data(), static_cast<unsigned int>(data.size()));

        RC4_KEY theirKey;
        RC4_set_key(&theirKey, static_cast<int>(key.size()), key.data());
        // OpenSSL has no discard call, so drop zero bytes are run through RC4 in place and thrown
        // away, moving its keystream as far as discard moves ours.
        Bytes skip(drop), expected(data.size());
        RC4(&theirKey, drop, skip.data(), skip.data());
        RC4(&theirKey, data.size(), data.data(), expected.data());
        EXPECT_EQ(hexOf(out), hexOf(expected)) << drop;
    }
}

// Lets unique_ptr release a BIGNUM with BN_free.
struct BnDeleter {
    void operator()(BIGNUM* b) const { BN_free(b); }
};
typedef std::unique_ptr<BIGNUM, BnDeleter> Bn;

// BN_bin2bn reads big-endian bytes, so the comparisons hold only if toBytes is big-endian too.
Bn toBn(BigInt const& v) {
    vector<unsigned char> b = v.toBytes();
    return Bn(BN_bin2bn(b.data(), static_cast<int>(b.size()), nullptr));
}

// BN_num_bytes gives the minimal length and no bytes at all for zero, so a zero result such as a
// remainder compares equal only if toBytes gives an empty vector for it.
std::string bnHex(BIGNUM const* b) {
    Bytes out(BN_num_bytes(b));
    BN_bn2bin(b, out.data());
    return hexOf(out);
}

BigInt randomBig(Random& r, unsigned int maxBytes) {
    // One to maxBytes bytes; in the pattern below bytes 0-3 are 0x00 and 4-7 are 0xff and so on,
    // so 6 bytes read 00 00 00 00 ff ff, and 1 to 4 bytes make zero.
    Bytes b = r.bytes(1 + r.below(maxBytes));
    // Long runs of zero and all-one limbs exercise the carries and estimates.
    if (r.below(4) == 0)
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = (i / 4) % 2 ? 0xff : 0x00;
    return BigInt::fromBytes(b.data(), static_cast<unsigned int>(b.size()));
}

TEST(OpenSslDiff, BigIntegerArithmetic) {
    Random r(5);
    std::unique_ptr<BN_CTX, void (*)(BN_CTX*)> ctx(BN_CTX_new(), BN_CTX_free);
    for (int i = 0; i < 400; ++i) {
        // Most iterations divide values of up to 120 bytes by values of up to 70, so quotients
        // span several words; every fourth caps both at 32 bytes.
        BigInt a = randomBig(r, i % 4 == 0 ? 32 : 120), b = randomBig(r, i % 4 == 0 ? 32 : 70);
        if (i % 5 == 0)
            a = randomBig(r, 32), b = randomBig(r, 32); // mostly 8-limb operands
        Bn A = toBn(a), B = toBn(b), R(BN_new()), Q(BN_new());

        BigInt product;
        BigInt::product(product, a, b);
        BN_mul(R.get(), A.get(), B.get(), ctx.get());
        EXPECT_EQ(hexOf(product.toBytes()), bnHex(R.get())) << i;
        BigInt squared;
        BigInt::square(squared, a);
        BN_sqr(R.get(), A.get(), ctx.get());
        EXPECT_EQ(hexOf(squared.toBytes()), bnHex(R.get())) << i;

        // A zero divisor has no quotient, so division, powers and inverses are skipped for it.
        if (b.isZero())
            continue;
        BigInt q, rem;
        BigInt::divide(a, b, &q, &rem);
        BN_div(Q.get(), R.get(), A.get(), B.get(), ctx.get());
        EXPECT_EQ(hexOf(q.toBytes()), bnHex(Q.get())) << i;
        EXPECT_EQ(hexOf(rem.toBytes()), bnHex(R.get())) << i;

        // Odd moduli for the exponentiation (Montgomery needs one).
        BigInt m = randomBig(r, i % 3 == 0 ? 32 : 64);
        // An even modulus is made odd and 1 becomes 3: a zero draw turns into 1, then 3.
        if (!m.isOdd())
            m.addWord(1);
        if (m.isOne())
            m.addWord(2);
        // Odd iterations use short exponents of up to 4 bytes, even ones up to 80.
        BigInt e = randomBig(r, i % 2 ? 4 : 80);
        Bn M = toBn(m), E = toBn(e);
        BN_mod_exp(R.get(), A.get(), E.get(), M.get(), ctx.get());
        EXPECT_EQ(hexOf(modPow(a, e, m).toBytes()), bnHex(R.get())) << i;

        // OpenSSL returns null when a has no inverse modulo m; only then is ours not compared, and
        // the queued error is cleared so it does not linger into later calls.
        if (BN_mod_inverse(R.get(), A.get(), M.get(), ctx.get())) {
            EXPECT_EQ(hexOf(BigInt::modInverse(a, m).toBytes()), bnHex(R.get())) << i;
        } else {
            ERR_clear_error();
        }
    }
}

// Takes its argument by value and returns the reversed copy, turning X25519's little-endian
// encodings into the big-endian order given to BigInt::fromBytes here.
Bytes reversed(Bytes b) {
    std::reverse(b.begin(), b.end());
    return b;
}

// OpenSSL derives the public u-coordinate from the 32-byte scalar and returns it little-endian.
Bytes x25519Public(Bytes const& scalarLittleEndian) {
    EVP_PKEY* key =
        EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, scalarLittleEndian.data(), 32);
    Bytes pub(32);
    size_t n = 32;
    EVP_PKEY_get_raw_public_key(key, pub.data(), &n);
    EVP_PKEY_free(key);
    return pub;
}

// Computes the X25519 shared secret of the scalar with the peer's u-coordinate, both
// little-endian, and returns it little-endian.
Bytes x25519Shared(Bytes const& scalarLittleEndian, Bytes const& peerLittleEndian) {
    EVP_PKEY* key =
        EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, scalarLittleEndian.data(), 32);
    EVP_PKEY* peer =
        EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peerLittleEndian.data(), 32);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    EVP_PKEY_derive_init(ctx);
    EVP_PKEY_derive_set_peer(ctx, peer);
    Bytes shared(32);
    size_t n = 32;
    EVP_PKEY_derive(ctx, shared.data(), &n);
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(peer);
    EVP_PKEY_free(key);
    return shared;
}

// The curve over each of its fields.
template <class Field> class OpenSslCurveDiff : public testing::Test {};
TYPED_TEST_SUITE(OpenSslCurveDiff, CurveFields, CurveFieldNames);

TYPED_TEST(OpenSslCurveDiff, ScalarMultiplicationAgainstX25519) {
    typedef EcCurveOver<TypeParam> EcCurve;
    typedef EcPointOver<TypeParam> EcPoint;
    Random r(6);
    EcCurve curve;
    EcPoint const G = curve.basePoint();
    BigInt const& p = curve.modulus();
    // shift becomes 486662 times the inverse of 3 modulo p, the A/3 added to u below; the divide
    // keeps only the remainder, so shift stays below p.
    BigInt shift = BigInt::modInverse(BigInt::fromWord(3), p);
    shift.mulWord(486662);
    BigInt::divide(shift, p, nullptr, &shift);
    for (int i = 0; i < 20; ++i) {
        Bytes k = r.bytes(32);
        // Clamps as X25519 does, clearing the low three bits and the top bit and setting bit 254,
        // so OpenSSL's own clamping leaves k as it is and both sides use the same scalar.
        k[0] &= 248;
        k[31] = static_cast<unsigned char>((k[31] & 127) | 64);
        BigInt scalar = BigInt::fromBytes(reversed(k).data(), 32);

        EcPoint const P = curve.mul(scalar, G);
        Bytes const u = reversed(x25519Public(k));
        EXPECT_EQ(hexOf(withoutParity(curve.encode(P))), hexOf(u)) << i;
        // The Weierstrass x of the same point is u + A/3 (mod p).
        BigInt x = BigInt::fromBytes(u.data(), 32);
        x.add(shift);
        BigInt::divide(x, p, nullptr, &x);
        EXPECT_EQ(curve.toAffine(P).x, x) << i;

        // A shared secret with a random peer: u(k Q) for Q of either parity.
        Bytes peerScalar = r.bytes(32);
        // peerScalar is not clamped here; OpenSSL clamps it when it makes the key.
        Bytes const peerU = x25519Public(peerScalar);
        BigInt uPeer = BigInt::fromBytes(reversed(peerU).data(), 32);
        // Q and its negation share a u-coordinate, and so do kQ and k(-Q), so lifting with either
        // parity from i % 2 must give the same shared u.
        EcPoint const Q = curve.lift(uPeer, i % 2);
        ASSERT_TRUE(curve.isValid(Q));
        EXPECT_EQ(hexOf(withoutParity(curve.encode(curve.mul(scalar, Q)))),
                  hexOf(reversed(x25519Shared(k, peerU))))
            << i;
    }
}

} // namespace
