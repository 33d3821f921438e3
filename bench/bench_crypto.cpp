// Side-by-side timings of this program's cryptography and OpenSSL's on the same
// machine: session frames (AES-128-CBC with HMAC-SHA1), SHA-256 over 1 MiB, and
// one key exchange of the login. Prints each figure, OpenSSL's, and the ratio
// (our time divided by OpenSSL's: above 1 means slower).
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "crypto/aes.h"
#include "crypto/cbc.h"
#include "crypto/ec.h"
#include "crypto/hmac.h"
#include "crypto/key_exchange.h"
#include "crypto/sha256.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// Seconds per call, running the call until at least 0.3 s have passed.
double secondsPerCall(std::function<void()> const& call) {
    using Clock = std::chrono::steady_clock;
    call();
    unsigned long calls = 0;
    Clock::time_point const start = Clock::now();
    double elapsed = 0;
    do {
        for (int i = 0; i < 16; ++i)
            call();
        calls += 16;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < 0.3);
    return elapsed / calls;
}

void report(char const* what, double ours, double theirs) {
    std::printf("%-34s %12.2f us %12.2f us %8.2fx\n", what, ours * 1e6, theirs * 1e6,
                ours / theirs);
}

Bytes pattern(size_t n, unsigned seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(i * 31 + seed);
    return b;
}

// OpenSSL's frame: HMAC-SHA1 over the plaintext, padding, AES-128-CBC.
struct OpenSslFrame {
    Bytes aesKey, macKey;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~OpenSslFrame() { EVP_CIPHER_CTX_free(ctx); }

    size_t encrypt(Bytes const& iv, Bytes const& plain, Bytes& scratch, Bytes& out) {
        scratch.assign(plain.begin(), plain.end());
        unsigned char mac[20];
        unsigned int macLength = 0;
        HMAC(EVP_sha1(), macKey.data(), 20, plain.data(), plain.size(), mac, &macLength);
        scratch.insert(scratch.end(), mac, mac + 20);
        size_t const padding = 16 - scratch.size() % 16;
        scratch.insert(scratch.end(), padding, static_cast<unsigned char>(padding - 1));
        EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, aesKey.data(), iv.data());
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        int n = 0;
        EVP_EncryptUpdate(ctx, out.data(), &n, scratch.data(), static_cast<int>(scratch.size()));
        return static_cast<size_t>(n);
    }

    bool decrypt(Bytes const& iv, Bytes const& frame, size_t length, Bytes& out) {
        EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, aesKey.data(), iv.data());
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        int n = 0;
        EVP_DecryptUpdate(ctx, out.data(), &n, frame.data(), static_cast<int>(length));
        size_t const padding = out[length - 1] + 1u;
        size_t const plain = length - 20 - padding;
        unsigned char mac[20];
        unsigned int macLength = 0;
        HMAC(EVP_sha1(), macKey.data(), 20, out.data(), plain, mac, &macLength);
        return CRYPTO_memcmp(mac, out.data() + plain, 20) == 0;
    }
};

void benchFrames() {
    Bytes const aesKey = pattern(16, 1), macKey = pattern(20, 2), iv = pattern(16, 3);
    for (size_t size : {size_t(64), size_t(1024), size_t(16384)}) {
        Bytes const plain = pattern(size, 4);
        CbcCipher cipher(new Aes128(aesKey.data()), new HmacSha1(macKey.data(), 20));
        unsigned int const frameLength = cipher.outputLength(static_cast<unsigned int>(size));
        Bytes frame(frameLength), back(frameLength);
        double const ourEncrypt = secondsPerCall([&] {
            cipher.setIV(iv.data(), 16);
            cipher.encrypt(plain.data(), static_cast<unsigned int>(size), frame.data());
        });
        double const ourDecrypt = secondsPerCall([&] {
            cipher.setIV(iv.data(), 16);
            if (cipher.decrypt(frame.data(), frameLength, back.data()) != int(size))
                std::abort();
        });

        OpenSslFrame theirs;
        theirs.aesKey = aesKey;
        theirs.macKey = macKey;
        Bytes scratch, theirFrame(frameLength + 16), theirBack(frameLength + 16);
        double const theirEncrypt =
            secondsPerCall([&] { theirs.encrypt(iv, plain, scratch, theirFrame); });
        if (!std::equal(frame.begin(), frame.end(), theirFrame.begin()))
            std::abort();
        double const theirDecrypt = secondsPerCall([&] {
            if (!theirs.decrypt(iv, theirFrame, frameLength, theirBack))
                std::abort();
        });
        char label[64];
        std::snprintf(label, sizeof label, "frame encrypt %zu B", size);
        report(label, ourEncrypt, theirEncrypt);
        std::snprintf(label, sizeof label, "frame decrypt %zu B", size);
        report(label, ourDecrypt, theirDecrypt);
    }
}

void benchSha256() {
    Bytes const data = pattern(1 << 20, 5);
    unsigned char digest[32];
    double const ours = secondsPerCall([&] {
        Sha256 sha;
        sha.update(data.data(), static_cast<unsigned int>(data.size()));
        sha.final(digest);
    });
    double const theirs = secondsPerCall([&] { SHA256(data.data(), data.size(), digest); });
    report("SHA-256 1 MiB", ours, theirs);
}

void benchKeyExchange() {
    // The device's peer challenges, made once: a point, and a point with a salt.
    EcCurve curve;
    Bytes const deviceScalar = pattern(32, 6);
    vector<unsigned char> const point =
        curve.encode(curve.mul(BigInt::fromBytes(deviceScalar.data(), 32), curve.basePoint()));
    vector<unsigned char> salted = point;
    for (int i = 0; i < 16; ++i)
        salted.push_back(static_cast<unsigned char>(i));
    Bytes const random = pattern(32, 7);
    vector<unsigned char> const secret(random.data(), random.data() + 32);
    string const user("admin"), password("password");

    double const ours = secondsPerCall([&] {
        KeyExchange exchange(user, password, secret);
        if (exchange.answer(point).size() != 24)
            std::abort();
    });
    double const oursSalted = secondsPerCall([&] {
        KeyExchange exchange(user, password, secret);
        if (exchange.answer(salted).size() != 32)
            std::abort();
    });

    EVP_PKEY* peer = nullptr;
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &peer);
        EVP_PKEY_CTX_free(ctx);
    }
    double const theirs = secondsPerCall([&] {
        EVP_PKEY* key = nullptr;
        EVP_PKEY_CTX* gen = EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr);
        EVP_PKEY_keygen_init(gen);
        EVP_PKEY_keygen(gen, &key);
        EVP_PKEY_CTX* derive = EVP_PKEY_CTX_new(key, nullptr);
        EVP_PKEY_derive_init(derive);
        EVP_PKEY_derive_set_peer(derive, peer);
        unsigned char shared[32];
        size_t n = 32;
        EVP_PKEY_derive(derive, shared, &n);
        EVP_PKEY_CTX_free(derive);
        EVP_PKEY_CTX_free(gen);
        EVP_PKEY_free(key);
    });
    EVP_PKEY_free(peer);
    report("key exchange (33-byte challenge)", ours, theirs);
    report("key exchange (49-byte, salted)", oursSalted, theirs);
}

} // namespace

int main() {
    std::printf("%-34s %15s %15s %9s\n", "", "this program", "OpenSSL", "ratio");
    benchFrames();
    benchSha256();
    benchKeyExchange();
    return 0;
}
