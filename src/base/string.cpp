// The system's string: block management, editing, searching and comparing.
#include "base/string.h"

#include "base/heap.h"
#include "base/vector.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

// Each string holds one pointer to a block made of a 32-bit length word, then the characters, then
// a terminating zero byte. s_emptyBlock is two zero words: a length of 0 followed by a zero
// terminator. Strings that point at it own nothing, so capacity() is 0 and the destructor frees
// nothing. Growing goes through reserve, which keeps the characters. Wholesale overwriting goes
// through fit, which drops them. Every edit ends in setLength, which rewrites the length word and
// the terminator. When an edit's source points into the string itself, aliases detects it and the
// code either copies the source first or finds it again after the block moves.
alignas(8) unsigned int const string::s_emptyBlock[2] = {0, 0};

namespace {

char const kAllocateFailed[] = "string::allocateBlock out of memory";
char const kReserveFailed[] = "string::reserve out of memory";

// Largest character count whose block size still fits a 32-bit byte count.
unsigned int const kMaxChars = 0xFFFFFFFFu - 16;

// Bytes of a block for n characters: 4 + n + 1 rounded up to a multiple of 8.
unsigned int blockBytes(unsigned int n) {
    // Adds 7 for rounding to 4 + n + 1, then clears the low three bits; for example, n = 3 gives
    // 15 & ~7 = 8 bytes and n = 4 gives 16.
    return (n + 12) & ~7u;
}

// A length that would pass what a block can hold is a heap refusal, not a
// wrapped-around small request.
unsigned int grownLength(unsigned int length, unsigned int k) {
    // Written as a subtraction so the check cannot itself wrap; e.g. length 10 with k = 0xFFFFFFF0
    // exceeds kMaxChars - 10 and stops with the reserve message.
    if (k > kMaxChars - length)
        fatalStop(kReserveFailed);
    return length + k;
}

unsigned int cstrLength(char const* text) {
    // A null pointer counts as length 0, so every char const* overload treats null like an empty
    // text.
    return text ? static_cast<unsigned int>(strlen(text)) : 0;
}

unsigned int minCount(unsigned int a, unsigned int b) {
    return a < b ? a : b;
}

// Three-way comparison of byte runs as signed 8-bit values.
int compareBytes(char const* a, unsigned int na, char const* b, unsigned int nb) {
    unsigned int n = minCount(na, nb);
    for (unsigned int i = 0; i < n; ++i) {
        // Bytes 128..255 become negative here, so they sort before all of 0..127; when the common
        // part is equal, the shorter run is smaller, e.g. "ab" before "abc".
        signed char ca = static_cast<signed char>(a[i]);
        signed char cb = static_cast<signed char>(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (na == nb)
        return 0;
    return na < nb ? -1 : 1;
}

bool inSet(char c, char const* set, unsigned int n) {
    // memchr with n = 0 finds nothing, so an empty set contains no character.
    return memchr(set, static_cast<unsigned char>(c), n) != nullptr;
}

} // namespace

// --- construction, destruction and storage ---

void string::allocateBlock(unsigned int n) {
    // Past kMaxChars, blockBytes would wrap to a small size; see the bound's derivation above.
    if (n > kMaxChars)
        fatalStop(kAllocateFailed);
    void* block = malloc(blockBytes(n));
    if (!block)
        fatalStop(kAllocateFailed);
    m_block = static_cast<unsigned int*>(block);
    // Writes the length word and the terminator into the fresh block; the exact size n is
    // allocated here, without reserve's minimum of 15.
    setLength(0);
}

string::string(char const* text) : string(text, cstrLength(text)) {}

string::string(char const* bytes, unsigned int n) {
    allocateBlock(n);
    // Skipping memcpy for n = 0 lets a null pointer with count 0 build an empty string.
    if (n)
        memcpy(chars(), bytes, n);
    setLength(n);
}

string::string(char const* first, char const* last)
    : string(first, static_cast<unsigned int>(last - first)) {}

string::string(unsigned int n, char c) {
    allocateBlock(n);
    memset(chars(), c, n);
    setLength(n);
}

string::string(string const& other) : string(other.chars(), other.length()) {}

string::string(string const& other, unsigned int pos, unsigned int n)
    : string(other.chars() + pos, minCount(other.length() - pos, n)) {}

string::~string() {
    // The shared empty block is static, so only an owned block is handed back to free.
    if (ownsBlock())
        free(m_block);
}

string& string::operator=(string const& other) {
    if (this != &other)
        assign(other);
    return *this;
}

string& string::operator=(string&& other) {
    if (this != &other) {
        if (ownsBlock())
            free(m_block);
        m_block = other.m_block;
        // The moved-from string gets the empty block instead of a new allocation, so it stays
        // valid and empty.
        other.m_block = emptyBlock();
    }
    return *this;
}

void string::setLength(unsigned int n) {
    m_block[0] = n;
    chars()[n] = '\0';
}

bool string::aliases(char const* p) const {
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    uintptr_t begin = reinterpret_cast<uintptr_t>(chars());
    // The range includes the terminator position; a string on the empty block never reports
    // aliasing.
    return ownsBlock() && at >= begin && at <= begin + length();
}

string& string::reserve(unsigned int n) {
    if (ownsBlock() && capacity() >= n)
        return *this;
    // Small requests are raised to 15 characters so short strings that grow one character at a
    // time do not reallocate on each step.
    unsigned int want = n < 15 ? 15 : n;
    if (want > kMaxChars)
        fatalStop(kReserveFailed);
    void* block;
    if (ownsBlock()) {
        block = realloc(m_block, blockBytes(want));
    } else {
        block = malloc(blockBytes(want));
        // The unowned block is the empty one; copying the length word and one byte carries over
        // its length 0 and its terminator.
        if (block)
            memcpy(block, m_block, sizeof(unsigned int) + 1);
    }
    if (!block)
        fatalStop(kReserveFailed);
    m_block = static_cast<unsigned int*>(block);
    return *this;
}

void string::fit(unsigned int n) {
    if (ownsBlock() && capacity() >= n)
        return;
    if (n > kMaxChars)
        fatalStop(kReserveFailed);
    // The old characters are replaced, so they need not move with the block.
    if (ownsBlock())
        free(m_block);
    m_block = emptyBlock();
    allocateBlock(n);
}

unsigned int string::capacity() const {
    // blockSize gives the block's byte size; the 5 subtracted are the length word and the
    // terminator byte.
    return ownsBlock() ? blockSize(m_block) - 5 : 0;
}

string& string::clear() {
    // The length check keeps setLength from writing into the const shared empty block.
    if (length() != 0)
        setLength(0);
    return *this;
}

void string::swap(string& other) {
    // Only the block pointers trade places, so no characters move and nothing is allocated.
    unsigned int* block = m_block;
    m_block = other.m_block;
    other.m_block = block;
}

// --- appending and assigning ---

string& string::append(char const* bytes, unsigned int k) {
    if (k == 0)
        return *this;
    unsigned int len = length();
    bool self = aliases(bytes);
    // The offset is taken before reserve because realloc may move the block; the source is then
    // found again at the same offset, e.g. s = "ab" appending its own 2 characters gives "abab".
    unsigned int offset = self ? static_cast<unsigned int>(bytes - chars()) : 0;
    reserve(grownLength(len, k));
    memmove(chars() + len, self ? chars() + offset : bytes, k);
    setLength(len + k);
    return *this;
}

string& string::append(char const* first, char const* last) {
    return append(first, static_cast<unsigned int>(last - first));
}

string& string::append(string const& s) {
    return append(s.chars(), s.length());
}

string& string::append(string const& s, unsigned int pos, unsigned int n) {
    return append(s.chars() + pos, minCount(s.length() - pos, n));
}

string& string::append(char const* text) {
    return append(text, cstrLength(text));
}

string& string::append(unsigned int n, char c) {
    if (n == 0)
        return *this;
    unsigned int len = length();
    reserve(grownLength(len, n));
    memset(chars() + len, c, n);
    setLength(len + n);
    return *this;
}

string& string::push_back(char c) {
    unsigned int len = length();
    // Goes through grownLength so a string already at kMaxChars stops instead of wrapping its
    // length to 0.
    reserve(grownLength(len, 1));
    chars()[len] = c;
    setLength(len + 1);
    return *this;
}

string& string::assign(char const* bytes, unsigned int k) {
    // Here k must not reach past the string's end; memmove handles the overlap, e.g. "hello"
    // assigned its own 3 characters from index 1 gives "ell".
    if (aliases(bytes)) {
        // The source lies inside our own characters, so no growth is needed.
        memmove(chars(), bytes, k);
        setLength(k);
        return *this;
    }
    // fit allocates exactly k with no minimum of 15, and drops the old contents.
    fit(k);
    if (k)
        memcpy(chars(), bytes, k);
    setLength(k);
    return *this;
}

string& string::assign(char const* first, char const* last) {
    return assign(first, static_cast<unsigned int>(last - first));
}

string& string::assign(string const& s) {
    return assign(s.chars(), s.length());
}

string& string::assign(string const& s, unsigned int pos, unsigned int n) {
    return assign(s.chars() + pos, minCount(s.length() - pos, n));
}

string& string::assign(char const* text) {
    return assign(text, cstrLength(text));
}

string& string::assign(unsigned int n, char c) {
    // Clearing first means append never copies the old characters when it grows the block.
    clear();
    return append(n, c);
}

// --- inserting ---

char* string::openGap(unsigned int pos, unsigned int k) {
    unsigned int len = length();
    reserve(grownLength(len, k));
    // pos must be at most length(); the tail is shifted right by k and the gap is left unfilled,
    // so the caller must write all k bytes at the returned pointer.
    memmove(chars() + pos + k, chars() + pos, len - pos);
    setLength(len + k);
    return chars() + pos;
}

string& string::insert(unsigned int pos, char const* bytes, unsigned int k) {
    if (k == 0)
        return *this;
    if (aliases(bytes)) {
        // openGap may realloc and shifts the tail, so the aliased source is copied out first; e.g.
        // "abc" inserting itself at 1 gives "aabcbc".
        string copy(bytes, k);
        memcpy(openGap(pos, k), copy.chars(), k);
    } else {
        memcpy(openGap(pos, k), bytes, k);
    }
    return *this;
}

string& string::insert(unsigned int pos, unsigned int n, char c) {
    if (n)
        memset(openGap(pos, n), c, n);
    return *this;
}

string& string::insert(unsigned int pos, string const& s) {
    return insert(pos, s.chars(), s.length());
}

string& string::insert(unsigned int pos, string const& s, unsigned int spos, unsigned int n) {
    // Unlike the other overloads taking a string, n is not cut to what s holds after spos.
    return insert(pos, s.chars() + spos, n);
}

string& string::insert(unsigned int pos, char const* text) {
    return insert(pos, text, cstrLength(text));
}

string& string::insert(iterator p, char c) {
    // An iterator is turned into an index by its distance from chars(), which stays valid only
    // until the next growth.
    return insert(static_cast<unsigned int>(p - chars()), 1, c);
}

string& string::insert(iterator p, unsigned int n, char c) {
    return insert(static_cast<unsigned int>(p - chars()), n, c);
}

string& string::insert(iterator p, char const* first, char const* last) {
    return insert(static_cast<unsigned int>(p - chars()), first,
                  static_cast<unsigned int>(last - first));
}

// --- removing ---

string& string::erase(unsigned int pos, unsigned int n) {
    unsigned int len = length();
    // pos must be at most length(); n is cut to the characters after pos, so npos erases to the
    // end.
    n = minCount(len - pos, n);
    if (n == 0)
        return *this;
    // Moves len - pos - n tail bytes down; setLength then writes the new terminator.
    memmove(chars() + pos, chars() + pos + n, len - pos - n);
    setLength(len - n);
    return *this;
}

string& string::erase(iterator p) {
    return erase(static_cast<unsigned int>(p - chars()), 1);
}

string& string::erase(iterator first, iterator last) {
    if (first == last)
        return *this;
    return erase(static_cast<unsigned int>(first - chars()),
                 static_cast<unsigned int>(last - first));
}

string& string::resize(unsigned int n, char c) {
    unsigned int len = length();
    // n equal to the length appends 0 characters and returns at once; shrinking only moves the
    // terminator and keeps the capacity.
    if (n >= len)
        return append(n - len, c);
    setLength(n);
    return *this;
}

// --- replacing ---

string& string::replaceRange(unsigned int pos, unsigned int k, char const* src, unsigned int m) {
    if (m && aliases(src)) {
        // The copy is not inside this string, so the recursive call takes the plain path; insert
        // or erase may otherwise shift the source under us.
        string copy(src, m);
        return replaceRange(pos, k, copy.chars(), m);
    }
    // Overwrites the first k characters, then inserts the rest after them; e.g. "abcdef" with k =
    // 2 at 1 and "XYZ" gives "aXYdef", then "aXYZdef".
    if (m > k) {
        if (k)
            memcpy(chars() + pos, src, k);
        return insert(pos + k, src + k, m - k);
    }
    if (m)
        memcpy(chars() + pos, src, m);
    // When the new text is shorter, it is written over the front of the range and the k - m
    // leftover characters are erased.
    return erase(pos + m, k - m);
}

string& string::replaceFill(unsigned int pos, unsigned int k, unsigned int m, char c) {
    if (m > k) {
        memset(chars() + pos, c, k);
        return insert(pos + k, m - k, c);
    }
    memset(chars() + pos, c, m);
    return erase(pos + m, k - m);
}

string& string::replace(unsigned int pos, unsigned int n, char const* first, char const* last) {
    // The replaced count is cut to the characters after pos; the source length is taken as given.
    return replaceRange(pos, minCount(length() - pos, n), first,
                        static_cast<unsigned int>(last - first));
}

string& string::replace(unsigned int pos, unsigned int n, string const& s) {
    return replaceRange(pos, minCount(length() - pos, n), s.chars(), s.length());
}

string& string::replace(unsigned int pos, unsigned int n, string const& s, unsigned int spos,
                        unsigned int sn) {
    return replaceRange(pos, minCount(length() - pos, n), s.chars() + spos,
                        minCount(s.length() - spos, sn));
}

string& string::replace(unsigned int pos, unsigned int n, char const* bytes, unsigned int count) {
    return replaceRange(pos, minCount(length() - pos, n), bytes, count);
}

string& string::replace(unsigned int pos, unsigned int n, char const* text) {
    return replaceRange(pos, minCount(length() - pos, n), text, cstrLength(text));
}

string& string::replace(unsigned int pos, unsigned int n, unsigned int count, char c) {
    return replaceFill(pos, minCount(length() - pos, n), count, c);
}

string& string::replace(iterator first, iterator last, char const* sfirst, char const* slast) {
    return replaceRange(static_cast<unsigned int>(first - chars()),
                        static_cast<unsigned int>(last - first), sfirst,
                        static_cast<unsigned int>(slast - sfirst));
}

string& string::replace(iterator first, iterator last, string const& s) {
    return replaceRange(static_cast<unsigned int>(first - chars()),
                        static_cast<unsigned int>(last - first), s.chars(), s.length());
}

string& string::replace(iterator first, iterator last, string const& s, unsigned int spos,
                        unsigned int sn) {
    return replaceRange(static_cast<unsigned int>(first - chars()),
                        static_cast<unsigned int>(last - first), s.chars() + spos,
                        minCount(s.length() - spos, sn));
}

string& string::replace(iterator first, iterator last, char const* bytes, unsigned int count) {
    return replaceRange(static_cast<unsigned int>(first - chars()),
                        static_cast<unsigned int>(last - first), bytes, count);
}

string& string::replace(iterator first, iterator last, char const* text) {
    return replaceRange(static_cast<unsigned int>(first - chars()),
                        static_cast<unsigned int>(last - first), text, cstrLength(text));
}

string& string::replace(iterator first, iterator last, unsigned int count, char c) {
    return replaceFill(static_cast<unsigned int>(first - chars()),
                       static_cast<unsigned int>(last - first), count, c);
}

string& string::replaceAll(string const& from, string const& to) {
    if (from.empty())
        return *this;
    // Replacing changes this string while the scan reads from and to, so both are copied first.
    if (&from == this || &to == this) {
        string f(from), t(to);
        return replaceAll(f, t);
    }
    unsigned int n = from.length();
    unsigned int i = 0;
    // Signed arithmetic makes length() - n negative when from is longer than the text, which ends
    // the loop instead of wrapping to a huge bound.
    while (static_cast<long long>(i) <= static_cast<long long>(length()) - n) {
        if (memcmp(chars() + i, from.chars(), n) == 0) {
            replaceRange(i, n, to.chars(), to.length());
            // Skipping the inserted text keeps the result from being scanned again: replacing "a"
            // with "aa" in "a" gives "aa", i = 2 > 2 - 1, and the loop stops.
            i += to.length();
        } else {
            i += 1;
        }
    }
    return *this;
}

// --- cutting out ---

string string::substr(unsigned int pos, unsigned int n) const {
    return string(*this, pos, n);
}

unsigned int string::copy(char* dest, unsigned int n, unsigned int pos) const {
    unsigned int count = minCount(length() - pos, n);
    memcpy(dest, chars() + pos, count);
    return count;
}

vector<string> string::split(char separator) const {
    vector<string> pieces;
    unsigned int start = 0;
    // Each search starts after the last separator, so k separators always give k + 1 pieces:
    // "a,,b" gives "a", "", "b", and an empty string gives one empty piece.
    for (unsigned int at = find(separator, 0); at != npos; at = find(separator, start)) {
        pieces.push_back(string(chars() + start, at - start));
        start = at + 1;
    }
    // The text after the last separator is always added, so a trailing separator yields a trailing
    // empty piece.
    pieces.push_back(string(chars() + start, length() - start));
    return pieces;
}

// --- searching ---

unsigned int string::find(char c, unsigned int pos) const {
    unsigned int len = length();
    // A start at or past the end finds nothing, and memchr is given only the len - pos bytes after
    // it.
    if (pos >= len)
        return npos;
    void const* hit = memchr(chars() + pos, static_cast<unsigned char>(c), len - pos);
    return hit ? static_cast<unsigned int>(static_cast<char const*>(hit) - chars()) : npos;
}

unsigned int string::find(char const* bytes, unsigned int pos, unsigned int n) const {
    unsigned int len = length();
    if (pos > len)
        return npos;
    // An empty pattern matches at pos, even when pos equals the length.
    if (n == 0)
        return pos;
    if (n > len - pos)
        return npos;
    for (unsigned int i = pos; i <= len - n; ++i) {
        // Comparing the first byte before memcmp skips the call at most positions.
        if (chars()[i] == bytes[0] && memcmp(chars() + i, bytes, n) == 0)
            return i;
    }
    return npos;
}

unsigned int string::find(char const* text, unsigned int pos) const {
    return find(text, pos, cstrLength(text));
}

unsigned int string::find(string const& s, unsigned int pos) const {
    return find(s.chars(), pos, s.length());
}

unsigned int string::rfind(char c, unsigned int pos) const {
    unsigned int len = length();
    if (len == 0)
        return npos;
    // The search starts at min(pos, len - 1) and counts down with i-- > 0, so index 0 is tested
    // without the unsigned counter wrapping.
    for (unsigned int i = minCount(pos, len - 1) + 1; i-- > 0;) {
        if (chars()[i] == c)
            return i;
    }
    return npos;
}

unsigned int string::rfind(char const* bytes, unsigned int pos, unsigned int n) const {
    unsigned int len = length();
    if (n > len)
        return npos;
    // The highest start where n bytes still fit is len - n; e.g. "abcab" searching for "ab" begins
    // at 3 and matches there.
    for (unsigned int i = minCount(pos, len - n) + 1; i-- > 0;) {
        if (memcmp(chars() + i, bytes, n) == 0)
            return i;
    }
    return npos;
}

unsigned int string::rfind(char const* text, unsigned int pos) const {
    return rfind(text, pos, cstrLength(text));
}

unsigned int string::rfind(string const& s, unsigned int pos) const {
    return rfind(s.chars(), pos, s.length());
}

unsigned int string::find_first_of(char const* set, unsigned int pos, unsigned int n) const {
    unsigned int len = length();
    // An empty set can match nothing, so the result is npos without scanning.
    if (pos >= len || n == 0)
        return npos;
    for (unsigned int i = pos; i < len; ++i) {
        if (inSet(chars()[i], set, n))
            return i;
    }
    return npos;
}

unsigned int string::find_first_of(char const* set, unsigned int pos) const {
    return find_first_of(set, pos, cstrLength(set));
}

unsigned int string::find_first_of(string const& set, unsigned int pos) const {
    return find_first_of(set.chars(), pos, set.length());
}

unsigned int string::find_last_of(char const* set, unsigned int pos, unsigned int n) const {
    unsigned int len = length();
    if (len == 0 || n == 0)
        return npos;
    for (unsigned int i = minCount(pos, len - 1) + 1; i-- > 0;) {
        if (inSet(chars()[i], set, n))
            return i;
    }
    return npos;
}

unsigned int string::find_last_of(char const* set, unsigned int pos) const {
    return find_last_of(set, pos, cstrLength(set));
}

unsigned int string::find_last_of(string const& set, unsigned int pos) const {
    return find_last_of(set.chars(), pos, set.length());
}

unsigned int string::find_first_not_of(char const* set, unsigned int pos, unsigned int n) const {
    unsigned int len = length();
    // With an empty set, every character is outside it, so the first one at pos is returned.
    if (pos >= len)
        return npos;
    for (unsigned int i = pos; i < len; ++i) {
        if (!inSet(chars()[i], set, n))
            return i;
    }
    return npos;
}

unsigned int string::find_first_not_of(char const* set, unsigned int pos) const {
    return find_first_not_of(set, pos, cstrLength(set));
}

unsigned int string::find_first_not_of(string const& set, unsigned int pos) const {
    return find_first_not_of(set.chars(), pos, set.length());
}

unsigned int string::find_first_not_of(char c, unsigned int pos) const {
    // The single character's address serves as a one-byte set.
    return find_first_not_of(&c, pos, 1);
}

unsigned int string::find_last_not_of(char const* set, unsigned int pos, unsigned int n) const {
    unsigned int len = length();
    // Only an empty string gives npos up front; an empty set returns the last index at or before
    // pos.
    if (len == 0)
        return npos;
    for (unsigned int i = minCount(pos, len - 1) + 1; i-- > 0;) {
        if (!inSet(chars()[i], set, n))
            return i;
    }
    return npos;
}

unsigned int string::find_last_not_of(char const* set, unsigned int pos) const {
    return find_last_not_of(set, pos, cstrLength(set));
}

unsigned int string::find_last_not_of(string const& set, unsigned int pos) const {
    return find_last_not_of(set.chars(), pos, set.length());
}

unsigned int string::find_last_not_of(char c, unsigned int pos) const {
    return find_last_not_of(&c, pos, 1);
}

// --- comparing ---

int string::compare(string const& s) const {
    return compareBytes(chars(), length(), s.chars(), s.length());
}

int string::compare(char const* bytes, unsigned int n) const {
    return compareBytes(chars(), length(), bytes, n);
}

int string::compare(char const* text) const {
    return compareBytes(chars(), length(), text, cstrLength(text));
}

int string::compare(unsigned int pos, unsigned int n, char const* bytes, unsigned int count) const {
    // A start past the end compares an empty part rather than reading beyond.
    if (pos > length())
        pos = length();
    return compareBytes(chars() + pos, minCount(length() - pos, n), bytes, count);
}

int string::compare(unsigned int pos, unsigned int n, char const* text) const {
    return compare(pos, n, text, cstrLength(text));
}

bool operator==(string const& a, string const& b) {
    // When the lengths are equal, memcmp decides equality; signedness does not matter for
    // equality, only for order.
    return a.length() == b.length() && memcmp(a.c_str(), b.c_str(), a.length()) == 0;
}

bool operator==(string const& a, char const* b) {
    // A null text has length 0 here, so it equals an empty string.
    return a.compare(b) == 0;
}

string operator+(string const& a, string const& b) {
    string result(a);
    result.append(b);
    return result;
}

string operator+(string const& a, char const* b) {
    string result(a);
    result.append(b);
    return result;
}

string operator+(char const* a, string const& b) {
    string result(a);
    result.append(b);
    return result;
}

string operator+(string const& a, char b) {
    string result(a);
    result.push_back(b);
    return result;
}

// --- numbers ---

namespace {
char asciiLower(char c) {
    // Only ASCII A..Z are folded; bytes 128..255 must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool startsWithIgnoringCase(string const& text, char const* prefix) {
    // An empty prefix always matches; a text shorter than the prefix fails when i reaches its
    // size; prefix must not be null.
    for (unsigned int i = 0; prefix[i]; ++i)
        if (i >= text.size() || asciiLower(text[i]) != asciiLower(prefix[i]))
            return false;
    return true;
}

string toString(unsigned int value) {
    // 32-bit values have at most 10 digits, so 12 bytes leave room and no terminator is written.
    char digits[12];
    char* p = digits + sizeof digits;
    // Digits are produced from the lowest up while walking backwards; the do loop makes 0 give
    // "0", and 407 gives 7, 0, 4, read as "407".
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    return string(p, digits + sizeof digits);
}

string toString(int value) {
    // Negating in unsigned arithmetic gives the magnitude even for the most negative int, whose
    // magnitude has no int representation.
    unsigned int magnitude = value < 0 ? 0u - static_cast<unsigned int>(value) : value;
    if (value >= 0)
        return toString(magnitude);
    string text("-");
    text.append(toString(magnitude));
    return text;
}
