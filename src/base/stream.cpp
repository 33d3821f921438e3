// The stream state base, the buffer base and its batching output form, the
// output and input streams and the inserters with their field formatting.
#include "base/stream.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// --- ios ---

ios::ios()
    : m_flags(dec), m_precision(6), m_width(0), m_fill(' '), m_state(0), m_buffer(nullptr),
      m_words(nullptr), m_wordCount(0) {}

ios::~ios() {
    free(m_words);
}

unsigned int ios::flags(unsigned int value) {
    unsigned int old = m_flags;
    m_flags = value;
    return old;
}

unsigned int ios::setf(unsigned int value) {
    unsigned int old = m_flags;
    m_flags |= value;
    return old;
}

unsigned int ios::setf(unsigned int value, unsigned int mask) {
    unsigned int old = m_flags;
    // Bits inside mask take value's bits and the rest keep their old ones. With hex and showbase
    // set, setf(dec, basefield) keeps showbase and replaces hex by dec.
    m_flags = ((value ^ m_flags) & mask) ^ m_flags;
    return old;
}

unsigned int ios::unsetf(unsigned int value) {
    unsigned int old = m_flags;
    m_flags &= ~value;
    return old;
}

int ios::precision(int value) {
    int old = m_precision;
    m_precision = value;
    return old;
}

int ios::width(int value) {
    int old = m_width;
    m_width = value;
    return old;
}

char ios::fill(char value) {
    char old = m_fill;
    m_fill = value;
    return old;
}

// A stream without a buffer starts bad, which stops every operation below that checks the state
// first.
void ios::init(streambuf* buffer) {
    m_buffer = buffer;
    m_state = buffer ? 0 : badbit;
}

void ios::clear(unsigned int value) {
    // Keeps badbit set while there is no buffer, whatever value asks for.
    m_state = m_buffer ? value : value | badbit;
}

void ios::setstate(int bits) {
    clear(m_state | static_cast<unsigned int>(bits));
}

void ios::growWords(int n) {
    // New words are zeroed, so a word never touched reads as 0 or null. realloc may move the
    // array, so a reference from iword or pword stays good only until a call with a higher index.
    if (n <= m_wordCount)
        return;
    void* grown = realloc(m_words, sizeof(Word) * static_cast<unsigned int>(n));
    if (!grown)
        abort();
    m_words = static_cast<Word*>(grown);
    memset(m_words + m_wordCount, 0, sizeof(Word) * static_cast<unsigned int>(n - m_wordCount));
    m_wordCount = n;
}

long& ios::iword(int i) {
    static Word spare;
    // The scratch word is shared by every stream and reset on each call with a negative index.
    if (i < 0) {
        // No word below 0: hand out a scratch word and mark the stream.
        setstate(badbit);
        spare.value = 0;
        return spare.value;
    }
    growWords(i + 1);
    return m_words[i].value;
}

void*& ios::pword(int i) {
    static Word spare;
    if (i < 0) {
        setstate(badbit);
        spare.pointer = nullptr;
        return spare.pointer;
    }
    growWords(i + 1);
    return m_words[i].pointer;
}

// --- streambuf ---

streambuf::streambuf()
    : m_eback(nullptr), m_gptr(nullptr), m_egptr(nullptr), m_pbase(nullptr), m_pptr(nullptr),
      m_epptr(nullptr) {}

streambuf::~streambuf() {}

streambuf* streambuf::setbuf(char*, int) {
    return this;
}

// The base buffer cannot seek, and its -1 makes seekp and seekg set failbit.
long streambuf::seekoff(long, int, unsigned int) {
    return -1;
}

long streambuf::seekpos(long, unsigned int) {
    return -1;
}

int streambuf::sync() {
    return 0;
}

int streambuf::showmanyc() {
    return 0;
}

// The base buffer has no source, so reads end at once unless a derived buffer supplies characters.
int streambuf::underflow() {
    return -1;
}

int streambuf::uflow() {
    // Relies on underflow having left a character at the get pointer whenever it does not return
    // -1.
    if (underflow() == -1)
        return -1;
    return static_cast<unsigned char>(*m_gptr++);
}

int streambuf::pbackfail(int) {
    return -1;
}

int streambuf::overflow(int) {
    return -1;
}

unsigned int streambuf::xsgetn(char* dest, unsigned int n) {
    unsigned int copied = 0;
    // Copies from the get area in blocks and falls back to uflow one character at a time when it
    // is empty. The count falls short of n only when uflow reports the end.
    while (copied < n) {
        if (m_gptr < m_egptr) {
            unsigned int available = static_cast<unsigned int>(m_egptr - m_gptr);
            unsigned int chunk = n - copied < available ? n - copied : available;
            memcpy(dest + copied, m_gptr, chunk);
            m_gptr += chunk;
            copied += chunk;
        } else {
            int c = uflow();
            if (c == -1)
                break;
            dest[copied++] = static_cast<char>(c);
        }
    }
    return copied;
}

unsigned int streambuf::xsputn(char const* src, unsigned int n) {
    unsigned int stored = 0;
    // Mirrors xsgetn for output: blocks go into the put area, and each character that finds it
    // full goes to overflow. The loop stops at the first refusal.
    while (stored < n) {
        if (m_pptr < m_epptr) {
            unsigned int room = static_cast<unsigned int>(m_epptr - m_pptr);
            unsigned int chunk = n - stored < room ? n - stored : room;
            memcpy(m_pptr, src + stored, chunk);
            m_pptr += chunk;
            stored += chunk;
        } else {
            if (overflow(static_cast<unsigned char>(src[stored])) == -1)
                break;
            ++stored;
        }
    }
    return stored;
}

int streambuf::sputc(char c) {
    if (m_pptr < m_epptr) {
        *m_pptr++ = c;
        return static_cast<unsigned char>(c);
    }
    return overflow(static_cast<unsigned char>(c));
}

int streambuf::sgetc() {
    if (m_gptr < m_egptr)
        return static_cast<unsigned char>(*m_gptr);
    return underflow();
}

int streambuf::sbumpc() {
    if (m_gptr < m_egptr)
        return static_cast<unsigned char>(*m_gptr++);
    return uflow();
}

int streambuf::in_avail() {
    if (m_gptr < m_egptr)
        return static_cast<int>(m_egptr - m_gptr);
    return showmanyc();
}

void streambuf::setg(char* begin, char* next, char* end) {
    m_eback = begin;
    m_gptr = next;
    m_egptr = end;
}

void streambuf::setp(char* begin, char* end) {
    m_pbase = m_pptr = begin;
    m_epptr = end;
}

// --- batchbuf ---

batchbuf::batchbuf() {
    // The put area ends one byte before the array, so overflow always has room for the character
    // that triggered it.
    setp(m_buffer, m_buffer + sizeof m_buffer - 1);
}

bool batchbuf::flushBuffer() {
    if (pptr() <= pbase())
        return true;
    unsigned int n = static_cast<unsigned int>(pptr() - pbase());
    bool written = writeOut(pbase(), n);
    // The put area is reset even when writeOut fails, so the bytes of a failed write are dropped,
    // not retried.
    setp(m_buffer, m_buffer + sizeof m_buffer - 1);
    return written;
}

int batchbuf::overflow(int c) {
    if (c == -1)
        return -1;
    // The last byte of the buffer is kept for the character that overflows.
    *pptr() = static_cast<char>(c);
    pbump(1);
    if (!flushBuffer())
        return -1;
    return c;
}

int batchbuf::sync() {
    return flushBuffer() ? 0 : -1;
}

// --- ostream ---

ostream::ostream(streambuf* buffer) {
    init(buffer);
}

ostream::~ostream() {}

ostream& ostream::put(char c) {
    // Does nothing once any state bit is set, eofbit included; a refused character makes the
    // stream bad.
    if (rdstate() == 0 && rdbuf()->sputc(c) == -1)
        setstate(badbit);
    return *this;
}

ostream& ostream::write(char const* bytes, unsigned int n) {
    // A partial store is retried from where it stopped. A store of nothing sets badbit, which ends
    // the loop.
    while (rdstate() == 0 && n > 0) {
        unsigned int written = rdbuf()->xsputn(bytes, n);
        if (written == 0)
            setstate(badbit);
        bytes += written;
        n -= written;
    }
    return *this;
}

ostream& ostream::flush() {
    if (rdstate() == 0 && rdbuf() && rdbuf()->pubsync() == -1)
        setstate(badbit);
    return *this;
}

ostream& ostream::seekp(long position) {
    // Only bad and fail block a seek, so a stream at its end may still move.
    if ((rdstate() & (badbit | failbit)) == 0 && rdbuf()->pubseekpos(position, out) == -1)
        setstate(failbit);
    return *this;
}

ostream& ostream::seekp(long offset, int direction) {
    if ((rdstate() & (badbit | failbit)) == 0 && rdbuf()->pubseekoff(offset, direction, out) == -1)
        setstate(failbit);
    return *this;
}

// --- istream ---

istream::istream(streambuf* buffer) : m_gcount(0) {
    init(buffer);
}

istream::~istream() {}

int istream::get() {
    // gcount is reset before the state check, so it reads 0 after a call on a stream already in
    // error.
    m_gcount = 0;
    if (rdstate() != 0)
        return -1;
    int c = rdbuf()->sbumpc();
    if (c == -1)
        setstate(eofbit);
    else
        m_gcount = 1;
    return c;
}

istream& istream::get(char& c) {
    int got = get();
    if (got != -1)
        c = static_cast<char>(got);
    return *this;
}

int istream::peek() {
    if (rdstate() != 0)
        return -1;
    int c = rdbuf()->sgetc();
    if (c == -1)
        setstate(eofbit);
    return c;
}

istream& istream::read(char* dest, unsigned int n) {
    m_gcount = 0;
    if (rdstate() != 0)
        return *this;
    // Fewer bytes than asked means the source ended, and gcount keeps the count actually read.
    m_gcount = rdbuf()->sgetn(dest, n);
    if (m_gcount < n)
        setstate(eofbit);
    return *this;
}

istream& istream::seekg(long position) {
    // A new position forgets an earlier end of input.
    clear(rdstate() & ~eofbit);
    if ((rdstate() & (badbit | failbit)) == 0 && rdbuf()->pubseekpos(position, in) == -1)
        setstate(failbit);
    return *this;
}

istream& istream::seekg(long offset, int direction) {
    clear(rdstate() & ~eofbit);
    if ((rdstate() & (badbit | failbit)) == 0 && rdbuf()->pubseekoff(offset, direction, in) == -1)
        setstate(failbit);
    return *this;
}

long istream::tellg() {
    // Reports the position through a zero seek from the current place, or -1 once bad or fail is
    // set.
    if ((rdstate() & (badbit | failbit)) != 0)
        return -1;
    return rdbuf()->pubseekoff(0, cur, in);
}

bool getline(istream& in, string& line, char delimiter) {
    // Returns false only when the very first read finds the end, so a last line without the
    // delimiter still counts. The delimiter is consumed but not stored; get returns unsigned
    // values, hence the cast. For "a\nb" two calls yield "a" and "b", and the third returns false
    // because eofbit is set.
    line.clear();
    int c = in.get();
    if (c == -1)
        return false;
    while (c != -1 && c != static_cast<unsigned char>(delimiter)) {
        line.push_back(static_cast<char>(c));
        c = in.get();
    }
    return true;
}

// --- field formatting ---

void insertField(ostream& out, char const* text, unsigned int n) {
    // Width lasts one field: it is read and reset to 0, and the adjustment goes back to right,
    // while the flags returned by setf still decide this field's side. Width 5 with "ab" writes
    // three fill characters and then "ab", or the reverse when left was set. Longer text is never
    // cut.
    int width = out.width(0);
    unsigned int flags = out.setf(ios::right, ios::adjustfield);
    if (width > 0 && n < static_cast<unsigned int>(width)) {
        unsigned int padding = static_cast<unsigned int>(width) - n;
        if (flags & ios::left) {
            out.write(text, n);
            for (unsigned int i = 0; i < padding; ++i)
                out.put(out.fill());
        } else {
            for (unsigned int i = 0; i < padding; ++i)
                out.put(out.fill());
            out.write(text, n);
        }
    } else {
        out.write(text, n);
    }
}

namespace {

void insertText(ostream& out, char const* text) {
    insertField(out, text, static_cast<unsigned int>(strlen(text)));
}

// The showbase prefix goes out as a field of its own, so a pending width
// pads the prefix and the digits follow unpadded.
void insertUnsigned64(ostream& out, unsigned long long value) {
    char digits[32];
    unsigned int flags = out.flags();
    // Octal is tested before hex, so flags holding both bits print octal. The 32 characters hold
    // the 22 octal digits of the largest 64-bit value.
    if (flags & ios::oct) {
        if (flags & ios::showbase)
            insertText(out, "0");
        snprintf(digits, sizeof digits, "%llo", value);
    } else if (flags & ios::hex) {
        if (flags & ios::showbase)
            insertText(out, "0x");
        snprintf(digits, sizeof digits, "%llx", value);
    } else {
        snprintf(digits, sizeof digits, "%llu", value);
    }
    insertText(out, digits);
}

bool isDecimal(ostream& out) {
    // Decimal means neither oct nor hex is set; the dec bit itself is not consulted.
    return (out.flags() & (ios::oct | ios::hex)) == 0;
}

} // namespace

ostream& operator<<(ostream& out, char const* text) {
    insertText(out, text ? text : "");
    return out;
}

ostream& operator<<(ostream& out, string const& text) {
    insertField(out, text.c_str(), text.length());
    return out;
}

ostream& operator<<(ostream& out, char c) {
    insertField(out, &c, 1);
    return out;
}

ostream& operator<<(ostream& out, unsigned int value) {
    insertUnsigned64(out, value);
    return out;
}

ostream& operator<<(ostream& out, int value) {
    // In octal or hex, a negative int prints as its unsigned bit pattern, so with a 32-bit int, -1
    // in hex prints ffffffff.
    if (!isDecimal(out))
        return out << static_cast<unsigned int>(value);
    char digits[16];
    snprintf(digits, sizeof digits, "%d", value);
    insertText(out, digits);
    return out;
}

ostream& operator<<(ostream& out, unsigned long value) {
    insertUnsigned64(out, value);
    return out;
}

ostream& operator<<(ostream& out, long value) {
    // A long is 32 bits wide on the program's platform and 64 natively.
    if (sizeof(long) == sizeof(int))
        return out << static_cast<int>(value);
    return out << static_cast<long long>(value);
}

ostream& operator<<(ostream& out, unsigned long long value) {
    insertUnsigned64(out, value);
    return out;
}

ostream& operator<<(ostream& out, long long value) {
    if (!isDecimal(out))
        return out << static_cast<unsigned long long>(value);
    char digits[32];
    snprintf(digits, sizeof digits, "%lld", value);
    insertText(out, digits);
    return out;
}

ostream& operator<<(ostream& out, bool value) {
    if (out.flags() & ios::boolalpha)
        insertText(out, value ? "true" : "false");
    else
        insertText(out, value ? "1" : "0");
    return out;
}

ostream& operator<<(ostream& out, void const* pointer) {
    // Forces hex with the 0x prefix for this one value, keeping the other flags, then restores the
    // caller's flags. A pending width therefore pads only the prefix.
    unsigned int flags = out.flags((out.flags() & ~ios::basefield) | ios::hex | ios::showbase);
    insertUnsigned64(out, reinterpret_cast<unsigned long long>(pointer));
    out.flags(flags);
    return out;
}

ostream& operator<<(ostream& out, double value) {
    // Fixed notation is used unless scientific is set; in both, precision counts the digits after
    // the point.
    char const* format = (out.flags() & ios::scientific) ? "%.*e" : "%.*f";
    int precision = out.precision();
    char area[32];
    int needed = snprintf(area, sizeof area, format, precision, value);
    if (needed < 0) {
        out.setstate(ios::badbit);
        return out;
    }
    // snprintf reports the full length even when the area is too small, so this test tells whether
    // the text fit. 1e40 in fixed notation with precision 6 needs 41 digits, a point and six
    // zeros, 48 characters, and so takes the longer path.
    if (static_cast<unsigned int>(needed) < sizeof area) {
        insertField(out, area, static_cast<unsigned int>(needed));
        return out;
    }
    // Large magnitudes in fixed notation, or large precisions, need more room.
    string text(static_cast<unsigned int>(needed), '\0');
    // The size passed counts the terminator on top of the needed characters.
    snprintf(text.data(), static_cast<size_t>(needed) + 1, format, precision, value);
    insertField(out, text.c_str(), text.length());
    return out;
}

ostream& operator<<(ostream& out, streambuf* source) {
    // Copies until the source runs out or out enters an error state. While the source reports
    // buffered characters it moves blocks of up to 256 bytes; otherwise it moves one character at
    // a time through sbumpc, which may refill the source.
    if (!source || out.rdstate() != 0)
        return out;
    char chunk[256];
    for (;;) {
        int available = source->in_avail();
        if (available > 0) {
            unsigned int want = static_cast<unsigned int>(available);
            if (want > sizeof chunk)
                want = sizeof chunk;
            unsigned int got = source->sgetn(chunk, want);
            if (got == 0)
                break;
            out.write(chunk, got);
        } else {
            int c = source->sbumpc();
            if (c == -1)
                break;
            out.put(static_cast<char>(c));
        }
        if (out.rdstate() != 0)
            break;
    }
    return out;
}

// --- manipulators ---

ostream& endl(ostream& out) {
    // Writes the newline and then flushes, so the line leaves a batching buffer at once instead of
    // waiting for it to fill.
    out.put('\n');
    return out.flush();
}

ostream& flush(ostream& out) {
    return out.flush();
}

ostream& dec(ostream& out) {
    out.setf(ios::dec, ios::basefield);
    return out;
}

ostream& hex(ostream& out) {
    out.setf(ios::hex, ios::basefield);
    return out;
}

ostream& oct(ostream& out) {
    out.setf(ios::oct, ios::basefield);
    return out;
}

ostream& showbase(ostream& out) {
    out.setf(ios::showbase);
    return out;
}

ostream& noshowbase(ostream& out) {
    out.unsetf(ios::showbase);
    return out;
}

ostream& boolalpha(ostream& out) {
    out.setf(ios::boolalpha);
    return out;
}

ostream& noboolalpha(ostream& out) {
    out.unsetf(ios::boolalpha);
    return out;
}

ostream& left(ostream& out) {
    out.setf(ios::left, ios::adjustfield);
    return out;
}

ostream& right(ostream& out) {
    out.setf(ios::right, ios::adjustfield);
    return out;
}

ostream& scientific(ostream& out) {
    out.setf(ios::scientific);
    return out;
}

ostream& fixed(ostream& out) {
    // Only clears scientific, since the double inserter has just the fixed and scientific forms.
    out.unsetf(ios::scientific);
    return out;
}

ostream& operator<<(ostream& out, setw const& manipulator) {
    // Like any width, it holds for the next field only, because insertField resets it.
    out.width(manipulator.width);
    return out;
}

ostream& operator<<(ostream& out, setfill const& manipulator) {
    out.fill(manipulator.fill);
    return out;
}

ostream& operator<<(ostream& out, setprecision const& manipulator) {
    out.precision(manipulator.precision);
    return out;
}
