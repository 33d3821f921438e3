// The curve made for the program's field, the published constants, and the
// encodings that need no arithmetic.
#include "crypto/ec.h"

#include "base/heap.h"
#include "crypto/ec_arithmetic.h"

namespace {

// Big-endian, 32 bytes. ecWeierstrassA reads it once, and CurveConstants turns it into -a modulo
// p.
unsigned char const weierstrassA[32] = {
    0x2a, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa,
    0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0x98, 0x49, 0x14, 0xa1, 0x44};

unsigned char const groupOrder[32] = {
    0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x14, 0xde, 0xf9, 0xde, 0xa2, 0xf7, 0x9c, 0xd6, 0x58, 0x12, 0x63, 0x1a, 0x5c, 0xf5, 0xd3, 0xed};

} // namespace

// Function-local statics are built on the first call only, so each accessor parses its table once
// and every later caller shares that object.
BigInt const& ecWeierstrassA() {
    static BigInt const a = BigInt::fromBytes(weierstrassA, 32);
    return a;
}

BigInt const& ecGroupOrder() {
    static BigInt const n = BigInt::fromBytes(groupOrder, 32);
    return n;
}

// Instantiates the curve for Field25519 here, matching the extern template declaration in ec.h, so
// other files link against this one copy.
template class EcCurveOver<Field25519>;

vector<unsigned char> withoutParity(vector<unsigned char> const& encoded) {
    if (encoded.empty())
        return encoded;
    // Drops the last byte whatever the length, so a 33-byte encoding yields the 32 bytes of u.
    return vector<unsigned char>(encoded.data(), encoded.data() + encoded.size() - 1);
}

EcAffinePoint parseUncompressed(vector<unsigned char> const& bytes) {
    EcAffinePoint a;
    if (bytes.empty() || bytes[0] != 4)
        return a;
    // The bytes after 0x04 are split in half, with y taking any odd byte: 65 bytes give 32 and 32,
    // while 64 give x 31 bytes and y 32.
    unsigned int const n = (static_cast<unsigned int>(bytes.size()) - 1) / 2;
    a.x = BigInt::fromBytes(bytes.data() + 1, n);
    a.y = BigInt::fromBytes(bytes.data() + 1 + n, static_cast<unsigned int>(bytes.size()) - 1 - n);
    return a;
}

vector<unsigned char> serializeUncompressed(EcAffinePoint const& point, unsigned int length) {
    vector<unsigned char> out(2 * length + 1);
    out[0] = 4;
    vector<unsigned char> tmp = point.x.toBytes(length);
    if (tmp.size() != length)
        assertFailed("tmp.size() == len", "ec", 28);
    for (unsigned int i = 0; i < length; ++i)
        out[1 + i] = tmp[i];
    tmp = point.y.toBytes(length);
    // Each coordinate must encode in exactly length bytes, or the assertion fires.
    if (tmp.size() != length)
        assertFailed("tmp.size() == len", "ec", 32);
    for (unsigned int i = 0; i < length; ++i)
        out[1 + length + i] = tmp[i];
    return out;
}
