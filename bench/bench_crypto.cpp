// Side-by-side timings of this program's cryptography and OpenSSL's on the same
// machine: session frames (AES-128-CBC with HMAC-SHA1), SHA-256 and SHA-1 over
// 1 MiB, and one key exchange of the login in each form.
//
// Each figure is taken six ways: ours on the default path (the processor's
// AES and SHA instructions where it has them), without the SHA instructions
// (the fastest vector SHA code the processor runs, beside AES-NI) and on the
// portable path, and OpenSSL the same three ways. OpenSSL reads its
// capability mask once at start-up, so its figures without SHA instructions
// and its portable ones come from this program run again with
// OPENSSL_ia32cap hiding the SHA extensions, or AES-NI, the SHA extensions
// and AVX (--reference-only). On a processor without SHA instructions the
// first two ways are the same. Ratios are our time over OpenSSL's: above 1
// means slower. For each goal a line "SUMMARY<TAB>benchmark<TAB>ours<TAB>
// reference<TAB>ratio<TAB>goal<TAB>met|missed" goes to tools/bench.sh.
//
// --once runs every call once on a small input, so CI keeps the program
// working without timing anything.
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "crypto/aes.h"
#include "crypto/cbc.h"
#include "crypto/cpu_features.h"
#include "crypto/hmac.h"
#include "crypto/key_exchange.h"
#include "crypto/sha1.h"
#include "crypto/sha256.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// The words of OpenSSL's capability vector: AES-NI and AVX in the first
// (CPUID leaf 1, ECX in the upper half); the SHA extensions, AVX2, AVX-512
// and the vector AES and carry-less multiply in the second (leaf 7).
char const* const portableOpenSsl = "~0x1200000000000000:~0x600f0230020";
char const* const openSslWithoutSha = ":~0x20000000";

bool once = false;

// The best seconds per call over batches of at least 2 ms, after a warm-up
// call, until 0.1 s have passed; the best batch is the one least disturbed by
// whatever else the machine runs, and a short batch is more often one that
// the scheduler left alone on a busy machine. Short calls go eight to a clock
// reading.
double secondsPerCall(std::function<void()> const& call) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point const warmUp = Clock::now();
    call();
    if (once)
        return 0;
    double const first = std::chrono::duration<double>(Clock::now() - warmUp).count();
    int const perReading = first < 0.0001 ? 8 : 1;
    double best = 1e9, total = 0;
    while (total < 0.1) {
        unsigned long calls = 0;
        Clock::time_point const start = Clock::now();
        double elapsed = 0;
        do {
            for (int i = 0; i < perReading; ++i)
                call();
            calls += perReading;
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        } while (elapsed < 0.002);
        best = std::min(best, elapsed / calls);
        total += elapsed;
    }
    return best;
}

Bytes pattern(size_t n, unsigned seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(i * 31 + seed);
    return b;
}

// --- OpenSSL's side --------------------------------------------------------

// OpenSSL's frame as the session would do it: keys set once, then for each
// frame the IV, HMAC-SHA1 over the plaintext, and AES-128-CBC over the
// plaintext, the MAC and the padding, streamed without copies.
struct OpenSslFrame {
    EVP_CIPHER_CTX* encryptor = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* decryptor = EVP_CIPHER_CTX_new();
    EVP_MAC* hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* mac = EVP_MAC_CTX_new(hmac);

    OpenSslFrame(Bytes const& aesKey, Bytes const& macKey) {
        EVP_EncryptInit_ex(encryptor, EVP_aes_128_cbc(), nullptr, aesKey.data(), nullptr);
        EVP_CIPHER_CTX_set_padding(encryptor, 0);
        EVP_DecryptInit_ex(decryptor, EVP_aes_128_cbc(), nullptr, aesKey.data(), nullptr);
        EVP_CIPHER_CTX_set_padding(decryptor, 0);
        char sha1[] = "SHA1";
        OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, sha1, 0),
                               OSSL_PARAM_construct_end()};
        EVP_MAC_init(mac, macKey.data(), macKey.size(), params);
    }
    ~OpenSslFrame() {
        EVP_MAC_CTX_free(mac);
        EVP_MAC_free(hmac);
        EVP_CIPHER_CTX_free(decryptor);
        EVP_CIPHER_CTX_free(encryptor);
    }

    void macOf(unsigned char const* data, size_t n, unsigned char* out) {
        size_t length = 0;
        EVP_MAC_init(mac, nullptr, 0, nullptr);
        EVP_MAC_update(mac, data, n);
        EVP_MAC_final(mac, out, &length, 20);
    }

    void encrypt(Bytes const& iv, Bytes const& plain, unsigned char* out) {
        unsigned char tail[20 + 16];
        macOf(plain.data(), plain.size(), tail);
        size_t const padding = 16 - (plain.size() + 20) % 16;
        memset(tail + 20, static_cast<int>(padding - 1), padding);
        EVP_EncryptInit_ex(encryptor, nullptr, nullptr, nullptr, iv.data());
        int n = 0, m = 0;
        EVP_EncryptUpdate(encryptor, out, &n, plain.data(), static_cast<int>(plain.size()));
        EVP_EncryptUpdate(encryptor, out + n, &m, tail, static_cast<int>(20 + padding));
    }

    bool decrypt(Bytes const& iv, unsigned char const* frame, size_t length, unsigned char* out) {
        EVP_DecryptInit_ex(decryptor, nullptr, nullptr, nullptr, iv.data());
        int n = 0;
        EVP_DecryptUpdate(decryptor, out, &n, frame, static_cast<int>(length));
        size_t const padding = out[length - 1] + 1u;
        size_t const plain = length - 20 - padding;
        unsigned char expected[20];
        macOf(out, plain, expected);
        return CRYPTO_memcmp(expected, out + plain, 20) == 0;
    }
};

std::vector<size_t> frameSizes() {
    return {64, 1024, 16384};
}

size_t hashSize() {
    return once ? 4096 : 1 << 20;
}

std::string frameName(char const* what, size_t size) {
    return std::string("frame ") + what + " " + std::to_string(size) + " B";
}

// Every OpenSSL figure by name, in this process.
std::map<std::string, double> openSslFigures() {
    std::map<std::string, double> figures;
    Bytes const aesKey = pattern(16, 1), macKey = pattern(20, 2), iv = pattern(16, 3);
    for (size_t size : frameSizes()) {
        Bytes const plain = pattern(size, 4);
        size_t const frameLength = (size + 20) / 16 * 16 + 16;
        Bytes frame(frameLength + 16), back(frameLength + 16);
        OpenSslFrame theirs(aesKey, macKey);
        figures[frameName("encrypt", size)] =
            secondsPerCall([&] { theirs.encrypt(iv, plain, frame.data()); });
        figures[frameName("decrypt", size)] = secondsPerCall([&] {
            if (!theirs.decrypt(iv, frame.data(), frameLength, back.data()))
                std::abort();
        });
    }
    Bytes const data = pattern(hashSize(), 5);
    unsigned char digest[32];
    figures["SHA-256 1 MiB"] = secondsPerCall([&] { SHA256(data.data(), data.size(), digest); });
    figures["SHA-1 1 MiB"] = secondsPerCall([&] { SHA1(data.data(), data.size(), digest); });

    EVP_PKEY* peer = nullptr;
    EVP_PKEY_CTX* peerContext = EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr);
    EVP_PKEY_keygen_init(peerContext);
    EVP_PKEY_keygen(peerContext, &peer);
    EVP_PKEY_CTX_free(peerContext);
    figures["X25519 keygen + derive"] = secondsPerCall([&] {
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
    return figures;
}

// The same figures from this program run again with OpenSSL under the
// capability mask; it prints them one per line as "name<TAB>seconds".
std::map<std::string, double> maskedOpenSslFigures(char const* mask) {
    std::map<std::string, double> figures;
    char self[4096];
    ssize_t const n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return figures;
    self[n] = 0;
    std::string const command = std::string("OPENSSL_ia32cap='") + mask + "' '" + self +
                                "' --reference-only" + (once ? " --once" : "");
    FILE* child = popen(command.c_str(), "r");
    if (!child)
        return figures;
    char line[512];
    while (fgets(line, sizeof line, child)) {
        char* tab = strchr(line, '\t');
        if (tab) {
            *tab = 0;
            figures[line] = atof(tab + 1);
        }
    }
    if (pclose(child) != 0)
        std::abort();
    return figures;
}

// --- our side --------------------------------------------------------------

// Our figures by name, on the path the switch and the limit on SHA select.
std::map<std::string, double> ourFigures(bool portable, ShaKind fastestSha) {
    setPortableCryptoOnly(portable);
    limitShaKind(fastestSha);
    std::map<std::string, double> figures;
    Bytes const aesKey = pattern(16, 1), macKey = pattern(20, 2), iv = pattern(16, 3);
    for (size_t size : frameSizes()) {
        Bytes const plain = pattern(size, 4);
        unsigned int const n = static_cast<unsigned int>(size);
        CbcCipher cipher(new Aes128(aesKey.data()), new HmacSha1(macKey.data(), 20));
        unsigned int const frameLength = cipher.outputLength(n);
        Bytes frame(frameLength), back(frameLength);
        figures[frameName("encrypt", size)] = secondsPerCall([&] {
            cipher.setIV(iv.data(), 16);
            cipher.encrypt(plain.data(), n, frame.data());
        });
        figures[frameName("decrypt", size)] = secondsPerCall([&] {
            cipher.setIV(iv.data(), 16);
            if (cipher.decrypt(frame.data(), frameLength, back.data()) != int(n))
                std::abort();
        });
        // The frame must be the one OpenSSL makes.
        OpenSslFrame theirs(aesKey, macKey);
        Bytes theirFrame(frameLength + 16);
        theirs.encrypt(iv, plain, theirFrame.data());
        if (!std::equal(frame.begin(), frame.end(), theirFrame.begin()))
            std::abort();
    }

    Bytes const data = pattern(hashSize(), 5);
    unsigned char digest[32], expected[32];
    unsigned int const length = static_cast<unsigned int>(data.size());
    Sha256 sha256;
    figures["SHA-256 1 MiB"] = secondsPerCall([&] {
        sha256.update(data.data(), length);
        sha256.final(digest);
    });
    if (memcmp(digest, SHA256(data.data(), data.size(), expected), 32) != 0)
        std::abort();
    Sha1 sha1;
    figures["SHA-1 1 MiB"] = secondsPerCall([&] {
        sha1.update(data.data(), length);
        sha1.final(digest);
    });
    if (memcmp(digest, SHA1(data.data(), data.size(), expected), 20) != 0)
        std::abort();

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
    figures["key exchange, 33-byte challenge"] = secondsPerCall([&] {
        KeyExchange exchange(user, password, secret);
        if (exchange.answer(point).size() != 24)
            std::abort();
    });
    figures["key exchange, 49-byte salted"] = secondsPerCall([&] {
        KeyExchange exchange(user, password, secret);
        if (exchange.answer(salted).size() != 32)
            std::abort();
    });
    setPortableCryptoOnly(false);
    limitShaKind(shaInstructions);
    return figures;
}

// --- the report ------------------------------------------------------------

std::string micros(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    return text;
}

std::string times(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", ratio);
    return text;
}

// One goal: our time at most limit times the reference's.
void summary(std::string const& name, double ours, double reference, double limit) {
    double const ratio = ours / reference;
    std::printf("SUMMARY\t%s\t%s\t%s\t%s\t<= %s\t%s\n", name.c_str(), micros(ours).c_str(),
                micros(reference).c_str(), times(ratio).c_str(), times(limit).c_str(),
                ratio <= limit ? "met" : "missed");
}

// Our figures and OpenSSL's, each taken the three ways.
struct Figures {
    std::map<std::string, double> ours, oursWithoutSha, oursPortable;
    std::map<std::string, double> theirs, theirsWithoutSha, theirsPortable;
};

// Keeps the lower of each figure.
void keepBest(std::map<std::string, double>& best, std::map<std::string, double> const& taken) {
    for (auto const& figure : taken) {
        auto const it = best.find(figure.first);
        if (it == best.end() || figure.second < it->second)
            best[figure.first] = figure.second;
    }
}

// The six ways take turns, several rounds, and each keeps its best: a busy
// moment of a shared machine then weighs on no one way alone.
Figures allFigures() {
    Figures f;
    int const rounds = once ? 1 : 3;
    for (int round = 0; round < rounds; ++round) {
        keepBest(f.theirs, openSslFigures());
        keepBest(f.theirsWithoutSha, maskedOpenSslFigures(openSslWithoutSha));
        keepBest(f.theirsPortable, maskedOpenSslFigures(portableOpenSsl));
        keepBest(f.ours, ourFigures(false, shaInstructions));
        keepBest(f.oursWithoutSha, ourFigures(false, std::min(fastestShaKind(), shaAvx2)));
        keepBest(f.oursPortable, ourFigures(true, shaInstructions));
    }
    return f;
}

double figure(std::map<std::string, double> const& m, std::string const& name) {
    auto const it = m.find(name);
    return it == m.end() ? 0.0 : it->second;
}

bool isExchange(std::string const& name) {
    return name.compare(0, 12, "key exchange") == 0;
}

// OpenSSL's figure that stands beside ours of this name.
std::string theirName(std::string const& name) {
    return isExchange(name) ? "X25519 keygen + derive" : name;
}

void printTable(Figures const& f, std::vector<std::string> const& names) {
    char const* const row = "%-32s %9s %9s %9s %9s %9s %9s %9s %9s %9s %9s\n";
    std::printf(row, "", "ours", "ours", "ours", "OpenSSL", "OpenSSL", "OpenSSL", "ratio", "ratio",
                "ratio", "ratio");
    std::printf(row, "", "default", "no SHA", "portable", "default", "no SHA", "portable",
                "def/def", "noSHA", "def/port", "port/port");
    for (std::string const& name : names) {
        std::string const their = theirName(name);
        double const a = figure(f.ours, name), b = figure(f.oursWithoutSha, name);
        double const c = figure(f.oursPortable, name), d = figure(f.theirs, their);
        double const e = figure(f.theirsWithoutSha, their), g = figure(f.theirsPortable, their);
        std::printf("%-32s %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9s %9s %9s %9s\n", name.c_str(),
                    a * 1e6, b * 1e6, c * 1e6, d * 1e6, e * 1e6, g * 1e6, times(a / d).c_str(),
                    times(b / e).c_str(), times(a / g).c_str(), times(c / g).c_str());
    }
    std::printf("(microseconds per call; no SHA: the SHA instructions left out on both sides, "
                "AES-NI kept; key exchanges beside OpenSSL's X25519 key generation and "
                "derivation)\n");
}

void printGoals(Figures const& f, std::vector<std::string> const& names) {
    for (std::string const& name : names) {
        if (isExchange(name)) {
            summary(name, figure(f.ours, name), figure(f.theirs, theirName(name)), 5);
            continue;
        }
        bool const frame = name.compare(0, 5, "frame") == 0;
        summary(name, figure(f.ours, name), figure(f.theirs, name), 2);
        summary(name + " without SHA instructions", figure(f.oursWithoutSha, name),
                figure(f.theirsWithoutSha, name), frame ? 1.5 : 1.15);
        if (frame)
            summary(name + " vs portable OpenSSL", figure(f.ours, name),
                    figure(f.theirsPortable, name), 1);
    }
}

int report() {
    Figures const f = allFigures();
    std::printf("processor: AES instructions %s, SHA extensions %s, SSSE3 %s, AVX2 %s\n",
                cpuHasAesInstructions() ? "yes" : "no", cpuHasShaInstructions() ? "yes" : "no",
                cpuHasSsse3() ? "yes" : "no", cpuHasAvx2() ? "yes" : "no");
    if (once) {
        std::printf("every call ran once on each path, beside OpenSSL on each; nothing timed\n");
        return 0;
    }
    std::vector<std::string> names;
    for (size_t size : frameSizes()) {
        names.push_back(frameName("encrypt", size));
        names.push_back(frameName("decrypt", size));
    }
    names.push_back("SHA-256 1 MiB");
    names.push_back("SHA-1 1 MiB");
    names.push_back("key exchange, 33-byte challenge");
    names.push_back("key exchange, 49-byte salted");
    printTable(f, names);
    printGoals(f, names);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bool referenceOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--once") == 0)
            once = true;
        else if (strcmp(argv[i], "--reference-only") == 0)
            referenceOnly = true;
    }
    if (referenceOnly) {
        for (auto const& f : openSslFigures())
            std::printf("%s\t%.9g\n", f.first.c_str(), f.second);
        return 0;
    }
    return report();
}
