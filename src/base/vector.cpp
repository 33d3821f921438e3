// The untyped vector core and the byte buffer's out-of-line operations.
#include "base/vector.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Each failing entry point passes its own message to fatalAbort, so the abort names the operation
// that ran out of memory or passed 32 bits.
char const kReserveRawFailed[] = "vector_base::reserve_raw out of memory";
char const kReserveIntFailed[] = "vector<unsigned char>::reserve_int out of memory";
char const kAllocIntFailed[] = "vector<unsigned char>::alloc_int out of memory";

// Largest byte count that still rounds up to 8 within 32 bits.
unsigned int const kMaxBytes = 0xFFFFFFF8u;

// Adds 7 and clears the low three bits, so 13 becomes 16 and 16 stays 16; callers cap n at
// kMaxBytes first, so n + 7 cannot wrap.
unsigned int roundedTo8(unsigned int n) {
    return (n + 7) & ~7u;
}

// Grows a block to hold n bytes; the size (end - begin) is kept.
void growBlock(unsigned char*& begin, unsigned char*& end, unsigned int n, char const* failure) {
    // A block that is already big enough is left alone, so pointers into it stay valid.
    if (blockSize(begin) >= n)
        return;
    // The cap is checked before rounding; a larger n would wrap in roundedTo8 to a tiny
    // allocation.
    if (n > kMaxBytes)
        fatalAbort(failure);
    // The size is taken before realloc, which may move the block and leave the old end pointer
    // dangling.
    unsigned int size = static_cast<unsigned int>(end - begin);
    void* block = realloc(begin, roundedTo8(n));
    if (!block)
        fatalAbort(failure);
    begin = static_cast<unsigned char*>(block);
    end = begin + size;
}

// size + extra bytes, stopping the process when it passes 32 bits.
unsigned int grownBytes(unsigned int size, unsigned int extra, char const* failure) {
    // Written as a subtraction so the sum itself never overflows: size 0xFFFFFFF0 with extra 16
    // leaves room for 8, so the call aborts.
    if (extra > kMaxBytes - size)
        fatalAbort(failure);
    return size + extra;
}

} // namespace

// --- vector_base ---

vector_base::~vector_base() {
    free(m_begin);
}

// Only the begin and end pointers change hands; no bytes are copied.
void vector_base::swap(vector_base& other) {
    unsigned char* begin = m_begin;
    unsigned char* end = m_end;
    m_begin = other.m_begin;
    m_end = other.m_end;
    other.m_begin = begin;
    other.m_end = end;
}

void vector_base::reserve_raw(unsigned int n, unsigned int) {
    growBlock(m_begin, m_end, n, kReserveRawFailed);
}

// The product is checked by division before it is formed; elementSize 8 with count 0x20000000
// passes 0xFFFFFFF8 / 8 and aborts, while elementSize 0 always gives 0.
unsigned int vector_base::bytesFor(unsigned int count, unsigned int elementSize) {
    if (elementSize && count > kMaxBytes / elementSize)
        fatalAbort(kReserveRawFailed);
    return count * elementSize;
}

// An empty vector grows to one element and a full one doubles, so 5 elements of 4 bytes reserve 40
// bytes; near the cap it grows by one. elementSize must not be zero, since it divides.
void vector_base::growForPush(unsigned int elementSize) {
    unsigned int count = byteSize() / elementSize;
    unsigned int want = count ? count : 1;
    // Doubling may pass 32 bits long before one more element does.
    if (count && count <= kMaxBytes / elementSize / 2)
        want = count * 2;
    else if (count)
        want = count + 1;
    reserve_raw(bytesFor(want, elementSize), elementSize);
}

void* vector_base::insert_raw(void* pos, unsigned int count, unsigned int elementSize) {
    // The offset is taken before reserving because reserve_raw may move the block; the returned
    // pointer is rebuilt from the new m_begin.
    unsigned int offset = static_cast<unsigned int>(static_cast<unsigned char*>(pos) - m_begin);
    unsigned int size = byteSize();
    unsigned int gap = bytesFor(count, elementSize);
    reserve_raw(grownBytes(size, gap, kReserveRawFailed), elementSize);
    if (gap) {
        // The tail is shifted with memmove since source and target overlap; the opened gap is left
        // uninitialised for the caller to fill.
        memmove(m_begin + offset + gap, m_begin + offset, size - offset);
        m_end += gap;
    }
    return m_begin + offset;
}

void* vector_base::erase_raw(void* first, void* last) {
    unsigned char* from = static_cast<unsigned char*>(first);
    unsigned char* to = static_cast<unsigned char*>(last);
    if (from != to) {
        // Slides the tail down over the erased range; capacity is kept, and the returned first now
        // addresses the element that followed last.
        memmove(from, to, static_cast<unsigned int>(m_end - to));
        m_end -= to - from;
    }
    return first;
}

// --- the byte buffer ---

void vector<unsigned char>::alloc_int(unsigned int n) {
    // Only allocates: m_end stays at m_begin until the caller has filled the block, and n of 0
    // leaves both null.
    m_begin = m_end = nullptr;
    if (n == 0)
        return;
    if (n > kMaxBytes)
        fatalAbort(kAllocIntFailed);
    void* block = malloc(roundedTo8(n));
    if (!block)
        fatalAbort(kAllocIntFailed);
    m_begin = m_end = static_cast<unsigned char*>(block);
}

vector<unsigned char>::vector(unsigned int n) {
    alloc_int(n);
    if (n)
        memset(m_begin, 0, n);
    m_end = m_begin + n;
}

vector<unsigned char>::vector(unsigned int n, unsigned char const& value) {
    alloc_int(n);
    if (n)
        memset(m_begin, value, n);
    m_end = m_begin + n;
}

vector<unsigned char>::vector(unsigned char const* first, unsigned char const* last) {
    unsigned int n = static_cast<unsigned int>(last - first);
    alloc_int(n);
    if (n)
        memcpy(m_begin, first, n);
    m_end = m_begin + n;
}

vector<unsigned char>::vector(std::initializer_list<unsigned char> bytes)
    : vector(bytes.begin(), bytes.end()) {}

vector<unsigned char>::vector(vector const& other) : vector(other.begin(), other.end()) {}

vector<unsigned char>::vector(vector const& other, unsigned int pos, unsigned int n) {
    // pos must not exceed other's size, since the subtraction is unsigned; with size 10, pos 4 and
    // n 100, count is 6.
    unsigned int available = other.size() - pos;
    unsigned int count = n < available ? n : available;
    alloc_int(count);
    if (count)
        memcpy(m_begin, other.m_begin + pos, count);
    m_end = m_begin + count;
}

vector<unsigned char>::~vector() {
    // vector_base frees the block.
}

vector<unsigned char>& vector<unsigned char>::operator=(vector const& other) {
    if (this != &other)
        assign(other.begin(), other.end());
    return *this;
}

// clear empties this vector, then the swap hands its block to other and takes other's contents.
vector<unsigned char>& vector<unsigned char>::operator=(vector&& other) {
    if (this != &other) {
        clear();
        vector_base::swap(other);
    }
    return *this;
}

void vector<unsigned char>::reserve_int(unsigned int n) {
    growBlock(m_begin, m_end, n, kReserveIntFailed);
}

void vector<unsigned char>::reserveZeroed(unsigned int n) {
    reserve_int(n);
    // Zero from the end, not from the old block's end: the slack of the old
    // block may still hold bytes of an earlier, longer content.
    unsigned int size = byteSize();
    // Every byte between the current end and the end of the block is zeroed, not only the newly
    // grown part.
    unsigned int capacity = byteCapacity();
    if (capacity > size)
        memset(m_end, 0, capacity - size);
}

unsigned char* vector<unsigned char>::openGap(unsigned char* pos, unsigned int n) {
    unsigned int offset = static_cast<unsigned int>(pos - m_begin);
    unsigned int size = byteSize();
    reserve_int(grownBytes(size, n, kReserveIntFailed));
    if (n) {
        memmove(m_begin + offset + n, m_begin + offset, size - offset);
        m_end += n;
    }
    return m_begin + offset;
}

unsigned char* vector<unsigned char>::insert(unsigned char* pos, unsigned char const* first,
                                             unsigned char const* last) {
    unsigned int n = static_cast<unsigned int>(last - first);
    if (n && holds(first)) {
        // The source lies in the block that is about to move or shift.
        vector copy(first, last);
        return insert(pos, copy.begin(), copy.end());
    }
    // With n 0 this still returns the insertion point, now in the possibly moved block.
    unsigned char* gap = openGap(pos, n);
    if (n)
        memcpy(gap, first, n);
    return gap;
}

unsigned char* vector<unsigned char>::insert(unsigned char* pos, unsigned int n,
                                             unsigned char const& value) {
    // The byte is copied first because value may refer into this block, which openGap can move or
    // shift.
    unsigned char byte = value;
    unsigned char* gap = openGap(pos, n);
    if (n)
        memset(gap, byte, n);
    return gap;
}

void vector<unsigned char>::assign(unsigned char const* first, unsigned char const* last) {
    unsigned int n = static_cast<unsigned int>(last - first);
    if (n && holds(first)) {
        // A range inside the block is moved to the front in place; it is no longer than the
        // content, so no growth is needed.
        memmove(m_begin, first, n);
        m_end = m_begin + n;
        return;
    }
    // Resetting the end keeps the block, so insert reallocates only when the new content is
    // larger.
    m_end = m_begin;
    insert(m_begin, first, last);
}

void vector<unsigned char>::assign(unsigned int n, unsigned char const& value) {
    unsigned char byte = value;
    m_end = m_begin;
    insert(m_begin, n, byte);
}

unsigned char* vector<unsigned char>::erase(unsigned char* first, unsigned char* last) {
    return static_cast<unsigned char*>(erase_raw(first, last));
}

void vector<unsigned char>::resize(unsigned int n, unsigned char const& value) {
    unsigned int size = byteSize();
    // Growing appends copies of value at the end; shrinking only moves the end and keeps capacity.
    if (n >= size)
        insert(m_end, n - size, value);
    else
        m_end = m_begin + n;
}

void vector<unsigned char>::push_back(unsigned char const& value) {
    unsigned char byte = value;
    if (byteSize() == byteCapacity()) {
        unsigned int size = byteSize();
        // Doubling, so 8 bytes grow to 16; past half the cap it grows by one byte, and an empty
        // buffer starts at 1.
        unsigned int want = size == 0 ? 1 : (size <= kMaxBytes / 2 ? size * 2 : size + 1);
        reserve_int(want);
    }
    *m_end++ = byte;
}

bool operator==(vector<unsigned char> const& a, vector<unsigned char> const& b) {
    // memcmp is skipped for empty buffers, whose data may be null.
    return a.size() == b.size() && (a.size() == 0 || memcmp(a.data(), b.data(), a.size()) == 0);
}
