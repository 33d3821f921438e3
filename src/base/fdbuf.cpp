// Stream buffers over a C runtime file descriptor (read, write, lseek).
#include "base/fdwrite.h"
#include "base/stream.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

namespace {

// Transfers of this many bytes or more skip the buffer. xsputn writes them straight to the
// descriptor, and xsgetn reads them straight into the caller's memory. Shorter ones go through the
// base class.
unsigned int const kDirectTransfer = 128;

// Any direction other than ios::cur or ios::end counts as ios::beg.
int whenceOf(int direction) {
    if (direction == ios::cur)
        return SEEK_CUR;
    if (direction == ios::end)
        return SEEK_END;
    return SEEK_SET;
}

} // namespace

// A short write moves on and loops. For example, 300 bytes with 200 taken first are followed by a
// write of the last 100. A write that takes nothing, or that fails other than by interruption,
// gives false.
bool writeFully(int fd, char const* bytes, unsigned int n) {
    while (n > 0) {
        int written = static_cast<int>(write(fd, bytes, n));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        n -= static_cast<unsigned int>(written);
    }
    return true;
}

// --- output ---

fdoutbuf::fdoutbuf(int fd) : m_fd(fd) {}

fdoutbuf::~fdoutbuf() {
    // Pending output reaches the descriptor before the object goes; a failure here is not
    // reported.
    flushBuffer();
}

bool fdoutbuf::writeOut(char const* bytes, unsigned int n) {
    return writeFully(m_fd, bytes, n);
}

unsigned int fdoutbuf::xsputn(char const* src, unsigned int n) {
    if (n < kDirectTransfer)
        return streambuf::xsputn(src, n);
    // Flushing first keeps the buffered bytes ahead of the direct run.
    if (!flushBuffer() || !writeOut(src, n))
        return 0;
    return n;
}

long fdoutbuf::seekoff(long offset, int direction, unsigned int) {
    // Buffered output must be written before the position moves, or it would land at the new
    // position.
    if (!flushBuffer())
        return -1;
    return static_cast<long>(lseek(m_fd, offset, whenceOf(direction)));
}

long fdoutbuf::seekpos(long position, unsigned int mode) {
    return seekoff(position, ios::beg, mode);
}

// --- input ---

fdinbuf::fdinbuf(int fd) : m_fd(fd) {
    // m_buffer[0] is kept for a put-back byte, so the read area starts one byte later.
    char* readArea = m_buffer + 1;
    setg(readArea, readArea, readArea);
}

fdinbuf::~fdinbuf() {}

int fdinbuf::underflow() {
    if (gptr() < egptr())
        return static_cast<unsigned char>(*gptr());
    char* readArea = m_buffer + 1;
    // Keep the last character read as the put-back byte.
    bool hasPrevious = gptr() > eback();
    // The byte just read is copied into slot 0 so that one unget still works after the refill.
    if (hasPrevious)
        m_buffer[0] = gptr()[-1];
    int got;
    do {
        got = static_cast<int>(read(m_fd, readArea, kReadSize));
    } while (got < 0 && errno == EINTR);
    // At end of file or on an error, the get area is left empty and -1 is returned.
    if (got <= 0) {
        setg(readArea, readArea, readArea);
        return -1;
    }
    // For example, a read of 10 bytes gives a get area of readArea to readArea+10, with eback at
    // m_buffer when there is a previous byte.
    setg(hasPrevious ? m_buffer : readArea, readArea, readArea + got);
    return static_cast<unsigned char>(*gptr());
}

unsigned int fdinbuf::xsgetn(char* dest, unsigned int n) {
    if (n < kDirectTransfer)
        return streambuf::xsgetn(dest, n);
    // Bytes already buffered go out first, capped at n, so the caller gets them in order.
    unsigned int buffered = static_cast<unsigned int>(egptr() - gptr());
    if (buffered > n)
        buffered = n;
    memcpy(dest, gptr(), buffered);
    gbump(static_cast<int>(buffered));
    unsigned int copied = buffered;
    while (copied < n) {
        int got = static_cast<int>(read(m_fd, dest + copied, n - copied));
        if (got < 0 && errno == EINTR)
            continue;
        // End of file or an error stops the loop early, so the count may fall short of n.
        if (got <= 0)
            break;
        copied += static_cast<unsigned int>(got);
    }
    return copied;
}

long fdinbuf::seekoff(long offset, int direction, unsigned int) {
    // The descriptor is ahead of the reader by what is still buffered.
    if (direction == ios::cur)
        offset -= static_cast<long>(egptr() - gptr());
    char* readArea = m_buffer + 1;
    // The buffer is discarded so that the next read refills from the new position.
    setg(readArea, readArea, readArea);
    return static_cast<long>(lseek(m_fd, offset, whenceOf(direction)));
}

long fdinbuf::seekpos(long position, unsigned int mode) {
    return seekoff(position, ios::beg, mode);
}
