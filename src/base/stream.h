// The system's minimal text streams: the state base ios, the output stream
// ostream and the input stream istream (both over ios as a virtual base), the
// buffer base streambuf and its buffers over a string, a console handle and a
// C runtime file descriptor, plus the two process-wide output streams.
// Numbers are formatted by the C library's printf family; there is no locale.
// Characters travel through the buffers as 0..255, with -1 for end of input
// or failure.
#pragma once

#include "base/string.h"

class streambuf;

class ios {
public:
    // Format flags.
    static constexpr unsigned int boolalpha = 0x1;
    static constexpr unsigned int dec = 0x2;
    static constexpr unsigned int hex = 0x4;
    static constexpr unsigned int oct = 0x8;
    static constexpr unsigned int basefield = 0xE;
    static constexpr unsigned int left = 0x10;
    // What the adjustment bits are reset to after each field.
    static constexpr unsigned int right = 0x40;
    static constexpr unsigned int adjustfield = 0x70;
    static constexpr unsigned int showbase = 0x80;
    static constexpr unsigned int scientific = 0x200;

    // State bits. Output does nothing while any is set.
    static constexpr unsigned int goodbit = 0;
    static constexpr unsigned int badbit = 0x1;
    // Input ran out (input streams only).
    static constexpr unsigned int eofbit = 0x2;
    // A positioning failed.
    static constexpr unsigned int failbit = 0x4;

    // Open modes of the string buffer and positioning modes.
    static constexpr unsigned int app = 0x1;
    static constexpr unsigned int in = 0x8;
    static constexpr unsigned int out = 0x10;

    // Positioning directions.
    static constexpr int beg = 0;
    static constexpr int cur = 1;
    static constexpr int end = 2;

    ios();
    virtual ~ios();
    ios(ios const&) = delete;
    ios& operator=(ios const&) = delete;

    unsigned int flags() const { return m_flags; }
    unsigned int flags(unsigned int value);
    unsigned int setf(unsigned int value);
    unsigned int setf(unsigned int value, unsigned int mask);
    unsigned int unsetf(unsigned int value);
    int precision() const { return m_precision; }
    int precision(int value);
    int width() const { return m_width; }
    int width(int value);
    char fill() const { return m_fill; }
    char fill(char value);

    // Stores the buffer; the state is 0, or bad when there is none.
    void init(streambuf* buffer);
    streambuf* rdbuf() const { return m_buffer; }
    unsigned int rdstate() const { return m_state; }
    // state = value, plus bad when there is no buffer.
    void clear(unsigned int value = 0);
    void setstate(int bits);
    bool good() const { return m_state == 0; }
    bool bad() const { return (m_state & badbit) != 0; }
    bool eof() const { return (m_state & eofbit) != 0; }
    bool fail() const { return (m_state & (badbit | failbit)) != 0; }

    // Per-stream words, zero until set.
    long& iword(int i);
    void*& pword(int i);

protected:
    void growWords(int n);

private:
    struct Word {
        long value;
        void* pointer;
    };

    unsigned int m_flags;
    int m_precision;
    int m_width;
    char m_fill;
    unsigned int m_state;
    streambuf* m_buffer;
    Word* m_words;
    int m_wordCount;
};

class streambuf {
public:
    streambuf();
    virtual ~streambuf();
    streambuf(streambuf const&) = delete;
    streambuf& operator=(streambuf const&) = delete;

    int sputc(char c);
    int sgetc();
    int sbumpc();
    int in_avail();
    int pubsync() { return sync(); }
    long pubseekoff(long offset, int direction, unsigned int mode) {
        return seekoff(offset, direction, mode);
    }
    long pubseekpos(long position, unsigned int mode) { return seekpos(position, mode); }
    unsigned int sgetn(char* dest, unsigned int n) { return xsgetn(dest, n); }
    unsigned int sputn(char const* src, unsigned int n) { return xsputn(src, n); }

    virtual streambuf* setbuf(char* buffer, int n);
    virtual long seekoff(long offset, int direction, unsigned int mode);
    virtual long seekpos(long position, unsigned int mode);
    virtual int sync();
    virtual int showmanyc();
    virtual unsigned int xsgetn(char* dest, unsigned int n);
    virtual int underflow();
    virtual int uflow();
    virtual int pbackfail(int c);
    virtual unsigned int xsputn(char const* src, unsigned int n);
    virtual int overflow(int c);

protected:
    char* eback() const { return m_eback; }
    char* gptr() const { return m_gptr; }
    char* egptr() const { return m_egptr; }
    char* pbase() const { return m_pbase; }
    char* pptr() const { return m_pptr; }
    char* epptr() const { return m_epptr; }
    void setg(char* begin, char* next, char* end);
    void setp(char* begin, char* end);
    void gbump(int n) { m_gptr += n; }
    void pbump(int n) { m_pptr += n; }

private:
    char* m_eback;
    char* m_gptr;
    char* m_egptr;
    char* m_pbase;
    char* m_pptr;
    char* m_epptr;
};

class ostream : public virtual ios {
public:
    explicit ostream(streambuf* buffer);
    // Does not destroy the buffer.
    virtual ~ostream();

    ostream& put(char c);
    ostream& write(char const* bytes, unsigned int n);
    ostream& flush();
    ostream& seekp(long position);
    ostream& seekp(long offset, int direction);
    ostream& operator<<(ostream& (*manipulator)(ostream&)) { return manipulator(*this); }
};

class istream : public virtual ios {
public:
    explicit istream(streambuf* buffer);
    virtual ~istream();

    // The next character (0..255), or -1 at the end of input (sets eof).
    int get();
    istream& get(char& c);
    // The next character without taking it, or -1.
    int peek();
    // Reads up to n characters; gcount() tells how many arrived.
    istream& read(char* dest, unsigned int n);
    unsigned int gcount() const { return m_gcount; }
    istream& seekg(long position);
    istream& seekg(long offset, int direction);
    long tellg();

private:
    unsigned int m_gcount;
};

// Reads up to the delimiter (taken, not stored) or the end of input; false
// when nothing at all was left to read.
bool getline(istream& in, string& line, char delimiter = '\n');

// Writes one field: the pending width pads it (after the text with left,
// else before it), then width and adjustment return to their defaults.
void insertField(ostream& out, char const* text, unsigned int n);

ostream& operator<<(ostream& out, char const* text);
ostream& operator<<(ostream& out, string const& text);
ostream& operator<<(ostream& out, char c);
ostream& operator<<(ostream& out, unsigned int value);
ostream& operator<<(ostream& out, int value);
ostream& operator<<(ostream& out, unsigned long value);
ostream& operator<<(ostream& out, long value);
ostream& operator<<(ostream& out, unsigned long long value);
ostream& operator<<(ostream& out, long long value);
ostream& operator<<(ostream& out, bool value);
ostream& operator<<(ostream& out, void const* pointer);
ostream& operator<<(ostream& out, double value);
// Copies everything the other buffer delivers until its end of input.
ostream& operator<<(ostream& out, streambuf* source);

// Manipulators.
ostream& endl(ostream& out);
ostream& flush(ostream& out);
ostream& dec(ostream& out);
ostream& hex(ostream& out);
ostream& oct(ostream& out);
ostream& showbase(ostream& out);
ostream& noshowbase(ostream& out);
ostream& boolalpha(ostream& out);
ostream& noboolalpha(ostream& out);
ostream& left(ostream& out);
ostream& right(ostream& out);
ostream& scientific(ostream& out);
ostream& fixed(ostream& out);

struct setw {
    explicit setw(int n) : width(n) {}
    int width;
};
struct setfill {
    explicit setfill(char c) : fill(c) {}
    char fill;
};
struct setprecision {
    explicit setprecision(int n) : precision(n) {}
    int precision;
};
ostream& operator<<(ostream& out, setw const& manipulator);
ostream& operator<<(ostream& out, setfill const& manipulator);
ostream& operator<<(ostream& out, setprecision const& manipulator);

// Text collected in (and read from) a string.
class stringbuf : public streambuf {
public:
    explicit stringbuf(string const& text = string(), unsigned int mode = ios::in | ios::out);
    virtual ~stringbuf();

    // With out: what was written (pbase to pptr); otherwise the stored text.
    string str() const;
    void str(string const& text);

    int underflow() override;
    int overflow(int c) override;

private:
    void layAreas();

    string m_text;
    unsigned int m_mode;
};

class ostringstream : public ostream {
public:
    explicit ostringstream(string const& text = string(), unsigned int mode = 0);
    virtual ~ostringstream();

    string str() const { return m_buffer->str(); }
    void str(string const& text) { m_buffer->str(text); }
    stringbuf* rdbuf() const { return m_buffer; }

private:
    stringbuf* m_buffer;
};

class istringstream : public istream {
public:
    explicit istringstream(string const& text, unsigned int mode = ios::in);
    virtual ~istringstream();

    string str() const { return m_buffer->str(); }
    void str(string const& text) { m_buffer->str(text); }
    stringbuf* rdbuf() const { return m_buffer; }

private:
    stringbuf* m_buffer;
};

// Output batched in a 256-byte buffer whose last byte is kept for the
// character that overflows; each batch goes to writeOut whole. The derived
// buffer's destructor flushes what is pending, as writeOut is its own.
class batchbuf : public streambuf {
public:
    int overflow(int c) override;
    int sync() override;

protected:
    batchbuf();
    // Writes out and empties the buffer; false when the bytes were refused.
    bool flushBuffer();
    // Writes all n bytes to the destination; false when it does not take them.
    virtual bool writeOut(char const* bytes, unsigned int n) = 0;

private:
    char m_buffer[256];
};

// A standard console handle: -11 is the standard output, -12 the standard
// error. Output is batched into writes of up to 256 bytes.
class consolebuf : public batchbuf {
public:
    explicit consolebuf(unsigned int standardId);
    // Flushes what is pending.
    virtual ~consolebuf();

protected:
    bool writeOut(char const* bytes, unsigned int n) override;

private:
    void* m_handle;
};

// Output over a C runtime file descriptor; transfers of 128 bytes or more
// bypass the buffer.
class fdoutbuf : public batchbuf {
public:
    explicit fdoutbuf(int fd);
    // Flushes what is pending; the descriptor stays open.
    virtual ~fdoutbuf();

    unsigned int xsputn(char const* src, unsigned int n) override;
    long seekoff(long offset, int direction, unsigned int mode) override;
    long seekpos(long position, unsigned int mode) override;

protected:
    bool writeOut(char const* bytes, unsigned int n) override;

private:
    int m_fd;
};

// Input over a C runtime file descriptor, with one put-back byte before a
// 240-byte read buffer; transfers of 128 bytes or more bypass the buffer.
class fdinbuf : public streambuf {
public:
    explicit fdinbuf(int fd);
    virtual ~fdinbuf();

    int underflow() override;
    unsigned int xsgetn(char* dest, unsigned int n) override;
    long seekoff(long offset, int direction, unsigned int mode) override;
    long seekpos(long position, unsigned int mode) override;

private:
    static const unsigned int kReadSize = 240;
    char m_buffer[1 + kReadSize];
    int m_fd;
};

// The process's log (standard output) and error stream (standard error).
// Text reaches the handle every 255 bytes, at endl and at flush; when the
// handle does not take it the stream turns bad and stays silent.
extern ostream logStream;
extern ostream errorStream;
