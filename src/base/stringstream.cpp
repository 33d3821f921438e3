// The string buffer and the string streams that own one.
#include "base/stream.h"

// Builds the buffer on a copy of the text; the areas are laid at once, so the stream can read or
// write immediately.
stringbuf::stringbuf(string const& text, unsigned int mode) : m_text(text), m_mode(mode) {
    layAreas();
}

stringbuf::~stringbuf() {}

// Both areas point into m_text's block, so they are laid again whenever that block may have moved.
// The put area covers the whole text, so writes overwrite it from the start unless ios::app moves
// the put pointer to the end.
void stringbuf::layAreas() {
    char* begin = m_text.data();
    char* end = begin + m_text.length();
    if (m_mode & ios::out) {
        setp(begin, end);
        if (m_mode & ios::app)
            pbump(static_cast<int>(m_text.length()));
    } else {
        setp(nullptr, nullptr);
    }
    if (m_mode & ios::in)
        setg(begin, begin, end);
    else
        setg(nullptr, nullptr, nullptr);
}

// In output mode only the written part, pbase to pptr, counts: before any write it is empty unless
// ios::app was given, and overflow's NUL padding is left out.
string stringbuf::str() const {
    if (m_mode & ios::out)
        return string(pbase(), pptr());
    return m_text;
}

void stringbuf::str(string const& text) {
    if (&text != &m_text)
        m_text = text;
    layAreas();
}

int stringbuf::underflow() {
    // The byte is returned as unsigned char so that 0xFF is not taken for -1, the end of input.
    if (gptr() < egptr())
        return static_cast<unsigned char>(*gptr());
    // Text written since the get area was laid becomes readable.
    if ((m_mode & ios::in) && pptr() > egptr()) {
        setg(eback(), gptr(), pptr());
        return static_cast<unsigned char>(*gptr());
    }
    return -1;
}

int stringbuf::overflow(int c) {
    if (c == -1 || !(m_mode & ios::out))
        return -1;
    // Offsets are saved because resize may move the block and leave every area pointer dangling.
    char* oldBase = m_text.data();
    unsigned int putOffset = static_cast<unsigned int>(pptr() - oldBase);
    bool reading = (m_mode & ios::in) != 0;
    unsigned int getOffset = reading ? static_cast<unsigned int>(gptr() - oldBase) : 0;
    unsigned int getEnd = reading ? static_cast<unsigned int>(egptr() - oldBase) : 0;

    unsigned int length = m_text.length();
    // Grows by the current length, or by at least 20: 0 becomes 20 and 30 becomes 60.
    m_text.resize(length + (length > 20 ? length : 20), '\0');

    char* base = m_text.data();
    setp(base, base + m_text.length());
    pbump(static_cast<int>(putOffset));
    if (reading)
        setg(base, base + getOffset, base + getEnd);
    *pptr() = static_cast<char>(c);
    pbump(1);
    return c;
}

ostringstream::ostringstream(string const& text, unsigned int mode)
    : ostream(new stringbuf(text, mode | ios::out)) {
    m_buffer = static_cast<stringbuf*>(ostream::rdbuf());
}

ostringstream::~ostringstream() {
    delete m_buffer;
}

istringstream::istringstream(string const& text, unsigned int mode)
    : istream(new stringbuf(text, mode)) {
    m_buffer = static_cast<stringbuf*>(istream::rdbuf());
}

istringstream::~istringstream() {
    delete m_buffer;
}
