// BigInt: conversions, comparisons, in-place arithmetic, schoolbook and Comba
// products, Knuth's division, binary gcd and inverse. Nothing here runs in
// constant time; loops depend on the values.
#include "crypto/bigint.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/heap.h"
#include "crypto/wipe.h"

// u64 holds a limb product plus a carry, and i64 holds a limb difference whose sign marks a
// borrow.
typedef unsigned long long u64;
typedef long long i64;

// --- storage --------------------------------------------------------------

BigInt::BigInt() : limbs_(inline_), size_(1), capacity_(inlineLimbs) {
    // Zero is one limb holding 0, so bitLength and isZero can read limbs_[size_ - 1] and limbs_[0]
    // without checking size_.
    inline_[0] = 0;
}

// Starts as zero through the default constructor, so count 0 leaves a valid zero; normalise drops
// high zero words, so {9, 0} becomes one limb.
BigInt::BigInt(unsigned int const* words, unsigned int count) : BigInt() {
    if (count == 0)
        return;
    reserve(count);
    memcpy(limbs_, words, count * sizeof(unsigned int));
    size_ = count;
    normalise();
}

BigInt::BigInt(BigInt const& other) : BigInt() {
    *this = other;
}

// Swapping with a fresh zero leaves other holding zero.
BigInt::BigInt(BigInt&& other) : BigInt() {
    swap(other);
}

BigInt& BigInt::operator=(BigInt const& other) {
    if (this != &other) {
        reserve(other.size_);
        memcpy(limbs_, other.limbs_, other.size_ * sizeof(unsigned int));
        // Limbs above the new size still hold the old value, because reserve keeps a buffer that
        // is already large enough; they are wiped here.
        if (size_ > other.size_)
            secureWipe(limbs_ + other.size_, (size_ - other.size_) * sizeof(unsigned int));
        size_ = other.size_;
    }
    return *this;
}

BigInt& BigInt::operator=(BigInt&& other) {
    // The old value goes to other, whose destructor wipes it.
    swap(other);
    return *this;
}

BigInt::~BigInt() {
    release();
}

void BigInt::release() {
    // Wipes all capacity_ limbs, not only the first size_, so leftovers above size_ are cleared
    // too. size_ is left as it is; reserve restores it afterwards.
    secureWipe(limbs_, capacity_ * sizeof(unsigned int));
    if (limbs_ != inline_)
        free(limbs_);
    limbs_ = inline_;
    capacity_ = inlineLimbs;
}

void BigInt::reserve(unsigned int n) {
    if (n <= capacity_)
        return;
    // Grows to exactly n limbs; setLimbCount is the caller that doubles.
    unsigned int* block = static_cast<unsigned int*>(malloc(n * sizeof(unsigned int)));
    if (!block)
        fatalAbort("BigInt::reserve out of memory");
    // The live limbs are copied before release wipes and frees the old block; release also resets
    // the pointer to inline storage, so the new block and size are installed afterwards.
    memcpy(block, limbs_, size_ * sizeof(unsigned int));
    unsigned int const keep = size_;
    release();
    limbs_ = block;
    capacity_ = n;
    size_ = keep;
}

void BigInt::swap(BigInt& other) {
    // Inline storage cannot be exchanged by pointer; copy it across.
    bool const mineInline = limbs_ == inline_;
    bool const theirsInline = other.limbs_ == other.inline_;
    unsigned int temp[inlineLimbs];
    memcpy(temp, inline_, sizeof temp);
    memcpy(inline_, other.inline_, sizeof temp);
    memcpy(other.inline_, temp, sizeof temp);
    secureWipe(temp, sizeof temp);
    unsigned int* const mine = limbs_;
    // A side that was inline must point at its own inline_ array, which now holds the other side's
    // limbs; a heap pointer simply moves across.
    limbs_ = theirsInline ? inline_ : other.limbs_;
    other.limbs_ = mineInline ? other.inline_ : mine;
    unsigned int t = size_;
    size_ = other.size_;
    other.size_ = t;
    t = capacity_;
    capacity_ = other.capacity_;
    other.capacity_ = t;
}

void BigInt::setLimbCount(unsigned int n) {
    if (n == 0)
        n = 1;
    if (n > capacity_) {
        // Growth at least doubles the capacity, so one-limb growth in add or mulWord seldom
        // reallocates: at capacity 20, n = 21 reserves 40.
        unsigned int grown = capacity_ * 2;
        reserve(grown > n ? grown : n);
    }
    // The zero fill matters because the carry loops and the products accumulate into these limbs.
    if (n > size_)
        memset(limbs_ + size_, 0, (n - size_) * sizeof(unsigned int));
    size_ = n;
}

BigInt& BigInt::normalise() {
    // Stops at one limb, so zero keeps its single 0 limb.
    while (size_ > 1 && limbs_[size_ - 1] == 0)
        --size_;
    return *this;
}

// --- conversions ----------------------------------------------------------

BigInt BigInt::fromWord(unsigned int word) {
    return BigInt(&word, 1);
}

BigInt BigInt::fromBytes(unsigned char const* bytes, unsigned int n) {
    BigInt r;
    if (n == 0)
        return r;
    r.setLimbCount((n + 3) / 4);
    for (unsigned int i = 0; i < n; ++i) {
        unsigned int fromEnd = n - 1 - i;
        // fromEnd counts bytes from the least significant end, so byte fromEnd lands in limb
        // fromEnd / 4 at bit 8 * (fromEnd % 4). The bytes 01 02 03 04 05 give limbs 0x02030405 and
        // 0x01.
        r.limbs_[fromEnd / 4] |= (unsigned int)bytes[i] << (8 * (fromEnd % 4));
    }
    r.normalise();
    return r;
}

BigInt BigInt::fromBytes(vector<unsigned char> const& bytes) {
    // An empty vector passes null with n = 0, and the pointer overload returns zero before
    // reading.
    return fromBytes(bytes.empty() ? 0 : bytes.data(), static_cast<unsigned int>(bytes.size()));
}

BigInt BigInt::fromBytes(string const& bytes) {
    return fromBytes(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.length());
}

vector<unsigned char> BigInt::toBytes() const {
    // Zero has bitLength 0 and so gives an empty vector; a 33-bit value gives 5 bytes.
    unsigned int const n = (bitLength() + 7) / 8;
    vector<unsigned char> out(n);
    if (n > 0)
        toBytes(&out[0], n);
    return out;
}

vector<unsigned char> BigInt::toBytes(unsigned int length) const {
    vector<unsigned char> out;
    // A value that does not fit gives an empty vector, and nothing is written.
    if ((bitLength() + 7) / 8 > length)
        return out;
    out.resize(length, 0);
    if (length > 0)
        toBytes(&out[0], length);
    return out;
}

bool BigInt::toBytes(unsigned char* out, unsigned int length) const {
    if ((bitLength() + 7) / 8 > length)
        return false;
    for (unsigned int i = 0; i < length; ++i) {
        unsigned int fromEnd = length - 1 - i;
        // limb() returns 0 above size_, so the leading padding bytes come out as zeros.
        out[i] = static_cast<unsigned char>(limb(fromEnd / 4) >> (8 * (fromEnd % 4)));
    }
    return true;
}

string BigInt::toHex() const {
    string text;
    char digits[16];
    for (unsigned int i = size_; i-- > 0;) {
        // Each limb becomes eight hex digits with leading zeros, so 2^32 + 5 prints as
        // 00000001.00000005.
        snprintf(digits, sizeof digits, "%.8x", limbs_[i]);
        text.append(digits);
        if (i > 0)
            text.push_back('.');
    }
    return text;
}

// --- queries --------------------------------------------------------------

bool lessThan(BigInt const& a, BigInt const& b) {
    // This depends on normalised inputs: with no zero top limb, more limbs means a larger value.
    if (a.limbCount() != b.limbCount())
        return a.limbCount() < b.limbCount();
    for (unsigned int i = a.limbCount(); i-- > 0;)
        if (a.limb(i) != b.limb(i))
            return a.limb(i) < b.limb(i);
    return false;
}

bool operator==(BigInt const& a, BigInt const& b) {
    if (a.limbCount() != b.limbCount())
        return false;
    // Comparing raw limbs is exact only because a normalised value has one representation.
    return memcmp(a.limbs(), b.limbs(), a.limbCount() * sizeof(unsigned int)) == 0;
}

unsigned int BigInt::bitLength() const {
    // After normalise only zero has a zero top limb. The check comes first because __builtin_clz
    // is undefined for 0. Two limbs with a top limb of 1 give 32 + 1 = 33.
    unsigned int top = limbs_[size_ - 1];
    if (top == 0)
        return 0;
    return 32 * (size_ - 1) + (32 - __builtin_clz(top));
}

unsigned int BigInt::trailingZeroBits() const {
    // Limbs [0, 8] give 32 + 3 = 35; zero gives 0, the same as an odd value.
    for (unsigned int i = 0; i < size_; ++i)
        if (limbs_[i])
            return 32 * i + __builtin_ctz(limbs_[i]);
    return 0;
}

bool BigInt::bit(unsigned int i) const {
    // limb() returns 0 past the top, so any bit beyond bitLength reads as 0.
    return (limb(i / 32) >> (i % 32)) & 1;
}

// --- in-place arithmetic --------------------------------------------------

BigInt& BigInt::add(BigInt const& b) {
    unsigned int const n = b.size_;
    // Widening first lets the loop index b's limbs and this value's limbs alike; the new limbs
    // start at zero.
    if (size_ < n)
        setLimbCount(n);
    u64 carry = 0;
    unsigned int i = 0;
    for (; i < n; ++i) {
        carry += (u64)limbs_[i] + b.limbs_[i];
        limbs_[i] = static_cast<unsigned int>(carry);
        carry >>= 32;
    }
    // Above b's limbs only the carry has to run on, and it stops as soon as it clears.
    for (; carry && i < size_; ++i) {
        carry += limbs_[i];
        limbs_[i] = static_cast<unsigned int>(carry);
        carry >>= 32;
    }
    if (carry) {
        // The carry here is 1, so the sum gains at most one limb.
        setLimbCount(size_ + 1);
        limbs_[size_ - 1] = static_cast<unsigned int>(carry);
    }
    return normalise();
}

BigInt& BigInt::addWord(unsigned int w) {
    return addWordAt(w, 0);
}

BigInt& BigInt::addWordAt(unsigned int w, unsigned int position) {
    if (w == 0)
        return *this;
    // Grows until the position exists. Adding w at position 2 to a one-limb value sets limb 2 and
    // leaves limb 1 at zero.
    if (size_ <= position)
        setLimbCount(position + 1);
    u64 carry = w;
    for (unsigned int i = position; carry && i < size_; ++i) {
        carry += limbs_[i];
        limbs_[i] = static_cast<unsigned int>(carry);
        carry >>= 32;
    }
    if (carry) {
        setLimbCount(size_ + 1);
        limbs_[size_ - 1] = static_cast<unsigned int>(carry);
    }
    return *this;
}

BigInt& BigInt::subtract(BigInt const& b) {
    i64 borrow = 0;
    unsigned int i = 0;
    // borrow is 0 or 1, and t goes no lower than -(2^32), which fits in i64. The size_ bound keeps
    // reads inside this value's own limbs.
    for (; i < b.size_ && i < size_; ++i) {
        i64 t = (i64)limbs_[i] - b.limbs_[i] - borrow;
        limbs_[i] = static_cast<unsigned int>(t);
        borrow = t < 0;
    }
    for (; borrow && i < size_; ++i) {
        i64 t = (i64)limbs_[i] - borrow;
        limbs_[i] = static_cast<unsigned int>(t);
        borrow = t < 0;
    }
    return normalise();
}

BigInt& BigInt::mulWord(unsigned int w) {
    u64 carry = 0;
    for (unsigned int i = 0; i < size_; ++i) {
        // limb * w + carry is at most (2^32 - 1) * 2^32, which is below 2^64, so the u64 cannot
        // overflow.
        carry += (u64)limbs_[i] * w;
        limbs_[i] = static_cast<unsigned int>(carry);
        carry >>= 32;
    }
    if (carry) {
        setLimbCount(size_ + 1);
        limbs_[size_ - 1] = static_cast<unsigned int>(carry);
    }
    // normalise collapses the result to one zero limb when w is 0.
    return normalise();
}

BigInt& BigInt::multiply(BigInt const& b) {
    // product writes into a separate object and swap moves the result in; the old limbs pass to
    // result, which wipes them when it is destroyed.
    BigInt result;
    product(result, *this, b);
    swap(result);
    return *this;
}

BigInt& BigInt::shiftLeft(unsigned int bits) {
    if (isZero())
        return *this;
    // bits = 40 gives whole = 1 and part = 8.
    unsigned int const whole = bits / 32, part = bits % 32;
    unsigned int const oldSize = size_;
    setLimbCount(oldSize + whole + 1);
    // Runs from the top down: limb i reads only limbs i - whole and i - whole - 1, which sit at or
    // below i and have not yet been overwritten.
    for (unsigned int i = oldSize + whole + 1; i-- > 0;) {
        unsigned int hi = i >= whole && i - whole < oldSize ? limbs_[i - whole] : 0;
        unsigned int lo =
            part && i >= whole + 1 && i - whole - 1 < oldSize ? limbs_[i - whole - 1] : 0;
        // part == 0 is handled apart because lo >> 32 is undefined for a 32-bit value.
        limbs_[i] = part ? (hi << part) | (lo >> (32 - part)) : hi;
    }
    return normalise();
}

BigInt& BigInt::shiftRight(unsigned int bits) {
    unsigned int const whole = bits / 32, part = bits % 32;
    // A shift by the whole width or more leaves zero.
    if (whole >= size_) {
        setLimbCount(1);
        limbs_[0] = 0;
        return *this;
    }
    dropLimbs(whole);
    if (part) {
        for (unsigned int i = 0; i < size_; ++i) {
            // The ascending order reads limb i + 1 before it is rewritten, and a 0 comes in above
            // the top. part is nonzero here, so 32 - part lies in 1..31.
            unsigned int next = i + 1 < size_ ? limbs_[i + 1] : 0;
            limbs_[i] = (limbs_[i] >> part) | (next << (32 - part));
        }
    }
    return normalise();
}

BigInt& BigInt::shiftRightOne() {
    return shiftRight(1);
}

BigInt& BigInt::insertLimbs(unsigned int n) {
    // Zero stays one limb instead of gaining zero low limbs under a zero top.
    if (n == 0 || isZero())
        return *this;
    unsigned int const oldSize = size_;
    setLimbCount(oldSize + n);
    // memmove is used because the source and destination overlap.
    memmove(limbs_ + n, limbs_, oldSize * sizeof(unsigned int));
    memset(limbs_, 0, n * sizeof(unsigned int));
    return *this;
}

BigInt& BigInt::dropLimbs(unsigned int n) {
    if (n == 0)
        return *this;
    if (n >= size_) {
        // The limbs are cleared so the dropped value does not linger above size_.
        memset(limbs_, 0, size_ * sizeof(unsigned int));
        size_ = 1;
        return *this;
    }
    memmove(limbs_, limbs_ + n, (size_ - n) * sizeof(unsigned int));
    // Zeroes the vacated top limbs so that no second copy of the moved limbs remains.
    memset(limbs_ + size_ - n, 0, n * sizeof(unsigned int));
    size_ -= n;
    return *this;
}

BigInt& BigInt::truncateBits(unsigned int bits) {
    // A value stored in no more than bits bits is already below 2^bits.
    if (bits >= 32 * size_)
        return *this;
    // bits = 40 keeps 2 limbs and masks the second to its low 8 bits.
    unsigned int const keep = (bits + 31) / 32;
    if (keep == 0) {
        setLimbCount(1);
        limbs_[0] = 0;
        return *this;
    }
    memset(limbs_ + keep, 0, (size_ - keep) * sizeof(unsigned int));
    size_ = keep;
    if (bits % 32)
        limbs_[keep - 1] &= (1u << (bits % 32)) - 1;
    return normalise();
}

BigInt BigInt::shiftedLeft(unsigned int bits) const {
    BigInt r;
    // A power of two is built directly: bits = 40 sets limb 1 to 1 << 8.
    if (isOne()) {
        r.setLimbCount(bits / 32 + 1);
        r.limbs_[bits / 32] = 1u << (bits % 32);
        return r;
    }
    r = *this;
    r.shiftLeft(bits);
    return r;
}

// --- products -------------------------------------------------------------

namespace {

// Column-wise 4 x 4 limb product into 8 limbs, with a 96-bit accumulator.
void comba4(unsigned int* out, unsigned int const* a, unsigned int const* b) {
    // Column k sums every a[i] * b[k - i]. low holds the lower 64 bits and high counts the
    // overflows of low, so up to four products plus the carry-in fit in 96 bits.
    u64 low = 0;
    unsigned int high = 0;
    for (int k = 0; k < 7; ++k) {
        // i runs from max(0, k - 3) to min(k, 3); column 5, for example, takes i = 2 and 3.
        for (int i = k < 4 ? 0 : k - 3; i <= k && i < 4; ++i) {
            u64 p = (u64)a[i] * b[k - i];
            u64 before = low;
            low += p;
            if (low < before)
                ++high;
        }
        out[k] = static_cast<unsigned int>(low);
        // The column's low limb is written out, and the remaining 64 bits start the next column's
        // sum.
        low = (low >> 32) | ((u64)high << 32);
        high = 0;
    }
    // Column 7 has no products, so its value is the final carry.
    out[7] = static_cast<unsigned int>(low);
}

// Adds n limbs at r (propagating the carry up to rEnd).
void addLimbs(unsigned int* r, unsigned int* rEnd, unsigned int const* x, unsigned int n) {
    u64 carry = 0;
    unsigned int i = 0;
    for (; i < n; ++i) {
        carry += (u64)r[i] + x[i];
        r[i] = static_cast<unsigned int>(carry);
        carry >>= 32;
    }
    // Stops at rEnd, so a carry out of the top of r would be dropped; in the callers the total is
    // the product, which fits in 16 limbs.
    for (; carry && r + i < rEnd; ++i) {
        carry += r[i];
        r[i] = static_cast<unsigned int>(carry);
        carry >>= 32;
    }
}

void product256(unsigned int* r, unsigned int const* a, unsigned int const* b) {
    unsigned int cross[8];
    // With a = a0 + a1*2^128 and b split the same way, the product is a0*b0 + (a0*b1 +
    // a1*b0)*2^128 + a1*b1*2^256. The two outer terms fill r[0..15] directly, and each cross term
    // is added from limb 4.
    comba4(r, a, b);
    comba4(r + 8, a + 4, b + 4);
    comba4(cross, a, b + 4);
    addLimbs(r + 4, r + 16, cross, 8);
    comba4(cross, a + 4, b);
    addLimbs(r + 4, r + 16, cross, 8);
}

void square256(unsigned int* r, unsigned int const* a) {
    unsigned int cross[8];
    comba4(r, a, a);
    comba4(r + 8, a + 4, a + 4);
    comba4(cross, a, a + 4);
    // a0*a1 appears twice in the square, so the same cross product is added twice.
    addLimbs(r + 4, r + 16, cross, 8);
    addLimbs(r + 4, r + 16, cross, 8);
}

void schoolbookProduct(unsigned int* r, unsigned int const* a, unsigned int la,
                       unsigned int const* b, unsigned int lb) {
    // r must be zeroed and hold la + lb limbs; row i adds a[i] * b into r starting at limb i.
    for (unsigned int i = 0; i < la; ++i) {
        if (a[i] == 0)
            continue;
        u64 carry = 0;
        for (unsigned int j = 0; j < lb; ++j) {
            carry += (u64)a[i] * b[j] + r[i + j];
            r[i + j] = static_cast<unsigned int>(carry);
            carry >>= 32;
        }
        // This carry loop has no bound; it stops inside r because no partial sum exceeds a * b.
        for (unsigned int k = i + lb; carry; ++k) {
            carry += r[k];
            r[k] = static_cast<unsigned int>(carry);
            carry >>= 32;
        }
    }
}

void schoolbookSquare(unsigned int* r, unsigned int const* a, unsigned int la) {
    // Cross terms once, doubled by a shift, then the diagonal.
    for (unsigned int i = 0; i < la; ++i) {
        if (a[i] == 0)
            continue;
        u64 carry = 0;
        // Only the pairs j > i are summed, which is half of the cross terms.
        for (unsigned int j = i + 1; j < la; ++j) {
            carry += (u64)a[i] * a[j] + r[i + j];
            r[i + j] = static_cast<unsigned int>(carry);
            carry >>= 32;
        }
        for (unsigned int k = i + la; carry; ++k) {
            carry += r[k];
            r[k] = static_cast<unsigned int>(carry);
            carry >>= 32;
        }
    }
    unsigned int top = 0;
    // Doubles the cross sum with a one-bit shift over 2 * la limbs. The bit shifted out of the top
    // is zero, because the cross sum is below a^2 / 2.
    for (unsigned int k = 0; k < 2 * la; ++k) {
        unsigned int v = r[k];
        r[k] = (v << 1) | top;
        top = v >> 31;
    }
    u64 carry = 0;
    // Adds each a[i]^2 at limbs 2i and 2i + 1; the final carry is zero because the total is a^2.
    for (unsigned int i = 0; i < la; ++i) {
        u64 d = (u64)a[i] * a[i];
        carry += (u64)r[2 * i] + static_cast<unsigned int>(d);
        r[2 * i] = static_cast<unsigned int>(carry);
        carry >>= 32;
        carry += (u64)r[2 * i + 1] + (d >> 32);
        r[2 * i + 1] = static_cast<unsigned int>(carry);
        carry >>= 32;
    }
}

} // namespace

void BigInt::product(BigInt& out, BigInt const& a, BigInt const& b) {
    // If out aliased an input, writing it would overwrite that input while it is still being read,
    // so the product goes to a temporary and is swapped in.
    if (&out == &a || &out == &b) {
        BigInt temp;
        product(temp, a, b);
        out.swap(temp);
        return;
    }
    unsigned int const la = a.size_, lb = b.size_;
    // Shrinking to one zero limb and then growing makes setLimbCount zero-fill every limb, which
    // the schoolbook routines need as their accumulator.
    out.setLimbCount(1);
    out.limbs_[0] = 0;
    out.setLimbCount(la + lb);
    // The sizes are those of normalised operands, so only values of at least 2^224 with exactly
    // eight limbs take the Comba split.
    if (la == 8 && lb == 8)
        product256(out.limbs_, a.limbs_, b.limbs_);
    else
        schoolbookProduct(out.limbs_, a.limbs_, la, b.limbs_, lb);
    out.normalise();
}

void BigInt::square(BigInt& out, BigInt const& a) {
    if (&out == &a) {
        BigInt temp;
        square(temp, a);
        out.swap(temp);
        return;
    }
    unsigned int const la = a.size_;
    out.setLimbCount(1);
    out.limbs_[0] = 0;
    // The same zero fill as in product, sized for 2 * la limbs.
    out.setLimbCount(2 * la);
    if (la == 8)
        square256(out.limbs_, a.limbs_);
    else
        schoolbookSquare(out.limbs_, a.limbs_, la);
    out.normalise();
}

// --- division -------------------------------------------------------------

void BigInt::divide(BigInt const& a, BigInt const& b, BigInt* quotient, BigInt* remainder) {
    if (lessThan(a, b)) {
        if (remainder)
            *remainder = a;
        if (quotient)
            *quotient = BigInt();
        return;
    }
    unsigned int const n = b.size_, m = a.size_;
    BigInt q;
    // One quotient limb for each position: m - n + 1.
    q.setLimbCount(m - n + 1);
    // Short division from the top limb down. rest stays below d, so (rest << 32) | limb fits in 64
    // bits and each quotient limb fits in 32.
    if (n == 1) {
        u64 rest = 0;
        unsigned int const d = b.limbs_[0];
        for (unsigned int i = m; i-- > 0;) {
            u64 num = (rest << 32) | a.limbs_[i];
            q.limbs_[i] = static_cast<unsigned int>(num / d);
            rest = num % d;
        }
        q.normalise();
        if (remainder)
            *remainder = fromWord(static_cast<unsigned int>(rest));
        if (quotient)
            quotient->swap(q);
        return;
    }
    // Knuth's algorithm D: normalise so the divisor's top limb has its top bit.
    unsigned int const shift = __builtin_clz(b.limbs_[n - 1]);
    BigInt v(b), u(a);
    // With a top divisor limb of 0x00010000, shift is 15. Shifting both operands by the same
    // amount leaves the quotient unchanged.
    v.shiftLeft(shift);
    u.shiftLeft(shift);
    // u gets an extra top limb: the shift can carry into it, and the loop reads un[j + n] up to j
    // = m - n.
    u.setLimbCount(m + 1);
    unsigned int* un = u.limbs_;
    unsigned int const* vn = v.limbs_;
    u64 const base = 1ull << 32;
    for (unsigned int j = m - n + 1; j-- > 0;) {
        u64 num = ((u64)un[j + n] << 32) | un[j + n - 1];
        // Because v is normalised, this estimate from the top two limbs over v's top limb is at
        // most two too large. n is at least 2 here, so vn[n - 2] and un[j + n - 2] exist.
        u64 qhat = num / vn[n - 1];
        u64 rhat = num % vn[n - 1];
        // The test against vn[n - 2] lowers qhat until it is at most one too large. Once rhat
        // reaches 2^32 the test can no longer hold, so the loop stops.
        while (qhat >= base || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
            --qhat;
            rhat += vn[n - 1];
            if (rhat >= base)
                break;
        }
        i64 borrow = 0;
        u64 carry = 0;
        // Subtracts qhat * v from the window; carry holds the high half of each product, and
        // borrow is 1 when a limb difference went negative.
        for (unsigned int i = 0; i < n; ++i) {
            u64 p = qhat * vn[i] + carry;
            carry = p >> 32;
            i64 t = (i64)un[i + j] - (i64)(p & 0xffffffffu) - borrow;
            un[i + j] = static_cast<unsigned int>(t);
            borrow = t < 0;
        }
        i64 t = (i64)un[j + n] - (i64)carry - borrow;
        un[j + n] = static_cast<unsigned int>(t);
        if (t < 0) {
            // The estimate was one too large: add the divisor back.
            --qhat;
            u64 c = 0;
            for (unsigned int i = 0; i < n; ++i) {
                c += (u64)un[i + j] + vn[i];
                un[i + j] = static_cast<unsigned int>(c);
                c >>= 32;
            }
            // The carry out of the add-back cancels the borrow taken from the top limb, so the sum
            // simply wraps.
            un[j + n] += static_cast<unsigned int>(c);
        }
        q.limbs_[j] = static_cast<unsigned int>(qhat);
    }
    q.normalise();
    if (remainder) {
        // The remainder lies in u's low limbs, still scaled by 2^shift; shifting right undoes the
        // normalisation.
        u.normalise();
        u.shiftRight(shift);
        remainder->swap(u);
    }
    if (quotient)
        quotient->swap(q);
}

// --- gcd and inverse ------------------------------------------------------

BigInt BigInt::gcd(BigInt const& a, BigInt const& b) {
    // gcd(0, b) = b, and gcd(a, 0) = a.
    if (a.isZero())
        return b;
    if (b.isZero())
        return a;
    BigInt x(a), y(b);
    // The common power of two uses the smaller count: a = 12, b = 18 give zx = 2 and zy = 1, with
    // odd parts 3 and 9.
    unsigned int const zx = x.trailingZeroBits(), zy = y.trailingZeroBits();
    x.shiftRight(zx);
    y.shiftRight(zy);
    // Both values are odd at each test: y - x is even, and its zeros are stripped. From 3 and 9, y
    // becomes 6 and then 3, then 3 - 3 = 0; x = 3 shifted left by 1 gives 6.
    while (!y.isZero()) {
        // Keeps x <= y, so the precondition of subtract holds.
        if (lessThan(y, x))
            x.swap(y);
        y.subtract(x);
        y.shiftRight(y.trailingZeroBits());
    }
    x.shiftLeft(zx < zy ? zx : zy);
    return x;
}

BigInt BigInt::lcm(BigInt const& a, BigInt const& b) {
    if (a.isZero() || b.isZero())
        return BigInt();
    BigInt g = gcd(a, b);
    bool const aSmaller = lessThan(a, b);
    BigInt smaller(aSmaller ? a : b), larger(aSmaller ? b : a);
    // g divides both values. a = 4, b = 6 give g = 2, then 4 / 2 = 2 and 6 * 2 = 12. The quotient
    // pointer aliases the dividend, and divide writes it only at the end.
    divide(smaller, g, &smaller, 0);
    larger.multiply(smaller);
    return larger;
}

namespace {

// A magnitude and a sign, for the coefficients of the extended Euclid.
struct SignedBigInt {
    BigInt magnitude;
    // Kept false for zero, so zero has one sign.
    bool negative;

    SignedBigInt() : negative(false) {}

    // += (negate ? -1 : 1) * (otherNegative ? -1 : 1) * value
    void add(BigInt const& value, bool valueNegative) {
        // With equal signs the magnitudes add. With opposite signs the smaller magnitude is taken
        // from the larger, and the sign follows the larger: -3 plus 5 gives 5 - 3 = 2, positive.
        if (negative == valueNegative) {
            magnitude.add(value);
        } else if (lessThan(magnitude, value)) {
            BigInt r(value);
            r.subtract(magnitude);
            magnitude.swap(r);
            negative = valueNegative;
        } else {
            magnitude.subtract(value);
        }
        // Clears the sign of zero, so -0 never arises.
        if (magnitude.isZero())
            negative = false;
    }
    void halve() { magnitude.shiftRightOne(); }
    bool isEven() const { return !magnitude.isOdd(); }
};

} // namespace

BigInt BigInt::modInverse(BigInt const& a, BigInt const& m) {
    BigInt x;
    // a is reduced mod m first, so x < m.
    if (lessThan(a, m))
        x = a;
    else
        divide(a, m, 0, &x);
    // A multiple of m, or m = 1, gives 0.
    if (x.isZero() || m.isOne())
        return BigInt();
    // Binary extended Euclid on (m, x), keeping A*m + B*x = u, C*m + D*x = v.
    BigInt u(m), v(x);
    SignedBigInt A, B, C, D;
    // A = 1, B = 0, C = 0, D = 1 make both invariants hold for u = m and v = x.
    A.magnitude = fromWord(1);
    D.magnitude = fromWord(1);
    while (!u.isZero()) {
        while (!u.isOdd()) {
            u.shiftRightOne();
            // Adding x to A and subtracting m from B leaves A*m + B*x unchanged.
            if (!A.isEven() || !B.isEven()) {
                A.add(x, false);
                B.add(m, true);
            }
            A.halve();
            B.halve();
        }
        while (!v.isOdd()) {
            v.shiftRightOne();
            if (!C.isEven() || !D.isEven()) {
                C.add(x, false);
                D.add(m, true);
            }
            C.halve();
            D.halve();
        }
        // The smaller of u and v is subtracted from the larger, together with its coefficients, so
        // both invariants still hold and subtract's precondition is met.
        if (!lessThan(u, v)) {
            u.subtract(v);
            A.add(C.magnitude, !C.negative);
            B.add(D.magnitude, !D.negative);
        } else {
            v.subtract(u);
            C.add(A.magnitude, !A.negative);
            D.add(B.magnitude, !B.negative);
        }
    }
    // v is the gcd; D is the coefficient of x.
    BigInt r;
    // D may be negative or larger than m, so its magnitude is reduced mod m, and a negative value
    // maps to m - r. If D ends as -2 for a = 3 and m = 7, then r = 2 gives 5, and 3 * 5 = 15 = 2*7
    // + 1.
    divide(D.magnitude, m, 0, &r);
    if (D.negative && !r.isZero()) {
        BigInt t(m);
        t.subtract(r);
        r.swap(t);
    }
    return r;
}
