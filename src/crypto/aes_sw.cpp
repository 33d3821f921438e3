// The portable AES: 32-bit lookup tables, and the key expansion every
// implementation shares. The S-box is the standard one (multiplicative inverse
// in GF(2^8) followed by the affine map); it and every derived table, the
// inverse S-box included, are computed by the compiler, so they are read-only
// constants and need no first-use set-up. Table lookups depend on the data;
// processors with AES instructions take aes_ni instead.
#include <string.h>

#include "crypto/aes_impl.h"

namespace {

// Multiplies in GF(2^8): adds a for each set bit of b while doubling a, reducing by 0x1b when its
// top bit falls out; gfMul(0x80, 2) gives 0x1b.
constexpr unsigned char gfMul(unsigned char a, unsigned char b) {
    unsigned char r = 0;
    while (b) {
        if (b & 1)
            r ^= a;
        a = static_cast<unsigned char>((a << 1) ^ ((a & 0x80) ? 0x1b : 0));
        b >>= 1;
    }
    return r;
}

// Calls use n from 1 to 4, for the S-box's affine map.
constexpr unsigned char rotl8(unsigned char x, int n) {
    return static_cast<unsigned char>((x << n) | (x >> (8 - n)));
}

// Each of the four round tables is the first one rotated one more byte, so every byte of a column
// indexes its own table.
struct AesTables {
    unsigned char sbox[256];
    unsigned char inverseSbox[256];
    unsigned int encrypt[4][256];
    unsigned int decrypt[4][256];
};

// Packs the bytes big-endian: word(0x01, 0x02, 0x03, 0x04) is 0x01020304.
constexpr unsigned int word(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
    return (unsigned int)a << 24 | (unsigned int)b << 16 | (unsigned int)c << 8 | d;
}

// n == 0 is taken apart because shifting a 32-bit value by 32 is undefined.
constexpr unsigned int rotr32(unsigned int x, int n) {
    return n == 0 ? x : (x >> n) | (x << (32 - n));
}

constexpr AesTables makeTables() {
    AesTables t{};
    for (int x = 0; x < 256; ++x) {
        // x^254 is the inverse of x (and 0 for 0).
        unsigned char inv = 1;
        unsigned char base = static_cast<unsigned char>(x);
        // Square and multiply over the bits of 254.
        for (int e = 254; e; e >>= 1) {
            if (e & 1)
                inv = gfMul(inv, base);
            base = gfMul(base, base);
        }
        // Zero has no inverse; AES maps it as zero, so sbox[0] becomes 0x63.
        if (x == 0)
            inv = 0;
        unsigned char s = static_cast<unsigned char>(inv ^ rotl8(inv, 1) ^ rotl8(inv, 2) ^
                                                     rotl8(inv, 3) ^ rotl8(inv, 4) ^ 0x63);
        t.sbox[x] = s;
        // Inverting the permutation fills every entry, since the S-box is a bijection.
        t.inverseSbox[s] = static_cast<unsigned char>(x);
    }
    for (int x = 0; x < 256; ++x) {
        unsigned char s = t.sbox[x];
        // The MixColumns column (2, 1, 1, 3) times the S-box output; each rotation by 8 bits moves
        // it one row down for the next table.
        unsigned int e = word(gfMul(s, 2), s, s, gfMul(s, 3));
        unsigned char v = t.inverseSbox[x];
        // InvMixColumns uses (14, 9, 13, 11), times the inverse S-box output so the decryption
        // tables also do InvSubBytes.
        unsigned int d = word(gfMul(v, 14), gfMul(v, 9), gfMul(v, 13), gfMul(v, 11));
        for (int r = 0; r < 4; ++r) {
            t.encrypt[r][x] = rotr32(e, 8 * r);
            t.decrypt[r][x] = rotr32(d, 8 * r);
        }
    }
    return t;
}

constexpr AesTables tables = makeTables();

// Big-endian, matching the schedule: bytes 00 11 22 33 read as 0x00112233.
inline unsigned int load(unsigned char const* p) {
    return (unsigned int)p[0] << 24 | (unsigned int)p[1] << 16 | (unsigned int)p[2] << 8 | p[3];
}

inline void store(unsigned char* p, unsigned int w) {
    p[0] = static_cast<unsigned char>(w >> 24);
    p[1] = static_cast<unsigned char>(w >> 16);
    p[2] = static_cast<unsigned char>(w >> 8);
    p[3] = static_cast<unsigned char>(w);
}

inline unsigned int subWord(unsigned int w) {
    return word(tables.sbox[w >> 24], tables.sbox[(w >> 16) & 0xff], tables.sbox[(w >> 8) & 0xff],
                tables.sbox[w & 0xff]);
}

// InvMixColumns of one word, through the decryption tables of S-box outputs.
inline unsigned int inverseMixColumn(unsigned int w) {
    // Each decryption entry applies InvMixColumns after the inverse S-box, so feeding it sbox[b]
    // cancels that S-box and leaves InvMixColumns of b alone; the four XORed give the whole
    // column.
    return tables.decrypt[0][tables.sbox[w >> 24]] ^
           tables.decrypt[1][tables.sbox[(w >> 16) & 0xff]] ^
           tables.decrypt[2][tables.sbox[(w >> 8) & 0xff]] ^
           tables.decrypt[3][tables.sbox[w & 0xff]];
}

} // namespace

// Rounds are 10, 12 or 14, so total is 44, 52 or 60 words and always fits the 60-word arrays.
void aesExpandKey(AesKeySchedule& keys, unsigned char const* key, unsigned int keyWords) {
    unsigned int const rounds = keyWords + 6;
    unsigned int const total = 4 * (rounds + 1);
    unsigned int* w = keys.encrypt;
    keys.rounds = rounds;
    for (unsigned int i = 0; i < keyWords; ++i)
        w[i] = load(key + 4 * i);
    // Doubled in GF(2^8) after each use: 1, 2, 4, up to 0x80, then 0x1b and 0x36.
    unsigned char roundConstant = 1;
    for (unsigned int i = keyWords; i < total; ++i) {
        unsigned int t = w[i - 1];
        if (i % keyWords == 0) {
            // RotWord is the 8-bit left rotation; the round constant goes into the top byte.
            t = subWord((t << 8) | (t >> 24)) ^ ((unsigned int)roundConstant << 24);
            roundConstant = gfMul(roundConstant, 2);
        } else if (keyWords > 6 && i % keyWords == 4) {
            t = subWord(t);
        }
        w[i] = w[i - keyWords] ^ t;
    }
    // The equivalent inverse cipher takes the round keys in reverse order, with
    // InvMixColumns applied to all but the first and the last.
    for (unsigned int r = 0; r <= rounds; ++r)
        for (unsigned int c = 0; c < 4; ++c) {
            unsigned int v = w[4 * (rounds - r) + c];
            // The first and last round keys meet no InvMixColumns in the equivalent inverse
            // cipher, so they stay as they are.
            keys.decrypt[4 * r + c] = (r == 0 || r == rounds) ? v : inverseMixColumn(v);
        }
}

namespace {

void encryptBlock(AesKeySchedule const& keys, unsigned char const* in, unsigned char* out) {
    unsigned int const rounds = keys.rounds;
    unsigned int const* k = keys.encrypt;
    // The state is four big-endian column words, whitened with the first round key.
    unsigned int s0 = load(in) ^ k[0], s1 = load(in + 4) ^ k[1];
    unsigned int s2 = load(in + 8) ^ k[2], s3 = load(in + 12) ^ k[3];
    auto const& T = tables.encrypt;
    for (unsigned int r = 1; r < rounds; ++r) {
        k += 4;
        // Each output column takes row r from column c + r, which is ShiftRows; the tables do
        // SubBytes and MixColumns at once.
        unsigned int t0 = T[0][s0 >> 24] ^ T[1][(s1 >> 16) & 0xff] ^ T[2][(s2 >> 8) & 0xff] ^
                          T[3][s3 & 0xff] ^ k[0];
        unsigned int t1 = T[0][s1 >> 24] ^ T[1][(s2 >> 16) & 0xff] ^ T[2][(s3 >> 8) & 0xff] ^
                          T[3][s0 & 0xff] ^ k[1];
        unsigned int t2 = T[0][s2 >> 24] ^ T[1][(s3 >> 16) & 0xff] ^ T[2][(s0 >> 8) & 0xff] ^
                          T[3][s1 & 0xff] ^ k[2];
        unsigned int t3 = T[0][s3 >> 24] ^ T[1][(s0 >> 16) & 0xff] ^ T[2][(s1 >> 8) & 0xff] ^
                          T[3][s2 & 0xff] ^ k[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    // The last round has no MixColumns, so it uses plain S-box bytes.
    k += 4;
    unsigned char const* S = tables.sbox;
    store(out, word(S[s0 >> 24], S[(s1 >> 16) & 0xff], S[(s2 >> 8) & 0xff], S[s3 & 0xff]) ^ k[0]);
    store(out + 4,
          word(S[s1 >> 24], S[(s2 >> 16) & 0xff], S[(s3 >> 8) & 0xff], S[s0 & 0xff]) ^ k[1]);
    store(out + 8,
          word(S[s2 >> 24], S[(s3 >> 16) & 0xff], S[(s0 >> 8) & 0xff], S[s1 & 0xff]) ^ k[2]);
    store(out + 12,
          word(S[s3 >> 24], S[(s0 >> 16) & 0xff], S[(s1 >> 8) & 0xff], S[s2 & 0xff]) ^ k[3]);
}

void decryptBlock(AesKeySchedule const& keys, unsigned char const* in, unsigned char* out) {
    unsigned int const rounds = keys.rounds;
    unsigned int const* k = keys.decrypt;
    unsigned int s0 = load(in) ^ k[0], s1 = load(in + 4) ^ k[1];
    unsigned int s2 = load(in + 8) ^ k[2], s3 = load(in + 12) ^ k[3];
    auto const& T = tables.decrypt;
    for (unsigned int r = 1; r < rounds; ++r) {
        k += 4;
        // InvShiftRows moves rows the other way: row r comes from column c - r.
        unsigned int t0 = T[0][s0 >> 24] ^ T[1][(s3 >> 16) & 0xff] ^ T[2][(s2 >> 8) & 0xff] ^
                          T[3][s1 & 0xff] ^ k[0];
        unsigned int t1 = T[0][s1 >> 24] ^ T[1][(s0 >> 16) & 0xff] ^ T[2][(s3 >> 8) & 0xff] ^
                          T[3][s2 & 0xff] ^ k[1];
        unsigned int t2 = T[0][s2 >> 24] ^ T[1][(s1 >> 16) & 0xff] ^ T[2][(s0 >> 8) & 0xff] ^
                          T[3][s3 & 0xff] ^ k[2];
        unsigned int t3 = T[0][s3 >> 24] ^ T[1][(s2 >> 16) & 0xff] ^ T[2][(s1 >> 8) & 0xff] ^
                          T[3][s0 & 0xff] ^ k[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    k += 4;
    // Its last round uses the inverse S-box, again without the mixing.
    unsigned char const* S = tables.inverseSbox;
    store(out, word(S[s0 >> 24], S[(s3 >> 16) & 0xff], S[(s2 >> 8) & 0xff], S[s1 & 0xff]) ^ k[0]);
    store(out + 4,
          word(S[s1 >> 24], S[(s0 >> 16) & 0xff], S[(s3 >> 8) & 0xff], S[s2 & 0xff]) ^ k[1]);
    store(out + 8,
          word(S[s2 >> 24], S[(s1 >> 16) & 0xff], S[(s0 >> 8) & 0xff], S[s3 & 0xff]) ^ k[2]);
    store(out + 12,
          word(S[s3 >> 24], S[(s2 >> 16) & 0xff], S[(s1 >> 8) & 0xff], S[s0 & 0xff]) ^ k[3]);
}

// out may be the same buffer as a or b, since each byte is read before its own position is
// written.
void xorBlock(unsigned char* out, unsigned char const* a, unsigned char const* b) {
    for (int i = 0; i < 16; ++i)
        out[i] = static_cast<unsigned char>(a[i] ^ b[i]);
}

void encryptCbc(AesKeySchedule const& keys, unsigned char* chain, unsigned char const* in,
                unsigned char* out, unsigned int blocks) {
    for (unsigned int b = 0; b < blocks; ++b, in += 16, out += 16) {
        // Reading and writing the same index lets in and out be the same buffer.
        xorBlock(out, in, chain);
        encryptBlock(keys, out, out);
        memcpy(chain, out, 16);
    }
}

void decryptCbc(AesKeySchedule const& keys, unsigned char* chain, unsigned char const* in,
                unsigned char* out, unsigned int blocks) {
    unsigned char saved[16];
    for (unsigned int b = 0; b < blocks; ++b, in += 16, out += 16) {
        // The ciphertext is kept first because out may be in, and it is the next chaining block.
        memcpy(saved, in, 16);
        decryptBlock(keys, in, out);
        xorBlock(out, out, chain);
        // After the last block chain holds the final ciphertext, so a following call continues the
        // stream.
        memcpy(chain, saved, 16);
    }
}

} // namespace

// The table selectAes returns when the hardware path is absent or switched off.
AesImplementation const aesPortable = {encryptBlock, decryptBlock, encryptCbc, decryptCbc};
