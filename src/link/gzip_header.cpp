// The gzip header reader (see gzip_header.h).
#include "link/gzip_header.h"

namespace {

unsigned int const FIXED_LENGTH = 10;
unsigned char const FLAG_HCRC = 0x02;
unsigned char const FLAG_EXTRA = 0x04;
unsigned char const FLAG_NAME = 0x08;
unsigned char const FLAG_COMMENT = 0x10;

// Moves *at past the zero-terminated text that starts there; false when the
// terminator is not among the bytes.
bool skipText(unsigned char const* data, unsigned int n, unsigned int* at) {
    for (unsigned int i = *at; i < n; ++i) {
        if (data[i] == 0) {
            *at = i + 1;
            return true;
        }
    }
    return false;
}

GzipHeaderStatus incomplete(unsigned int n) {
    return n >= GZIP_MAX_HEADER ? GZIP_HEADER_BAD : GZIP_HEADER_INCOMPLETE;
}

} // namespace

GzipHeaderStatus readGzipHeader(unsigned char const* data, unsigned int n, unsigned int* length) {
    if ((n >= 1 && data[0] != 0x1f) || (n >= 2 && data[1] != 0x8b))
        return GZIP_HEADER_BAD;
    if (n < FIXED_LENGTH)
        return GZIP_HEADER_INCOMPLETE;
    unsigned char flags = data[3];
    unsigned int at = FIXED_LENGTH;
    if (flags & FLAG_EXTRA) {
        if (n < at + 2)
            return incomplete(n);
        at += 2 + (data[at] | (data[at + 1] << 8));
        if (at > n)
            return incomplete(n);
    }
    if ((flags & FLAG_NAME) && !skipText(data, n, &at))
        return incomplete(n);
    if ((flags & FLAG_COMMENT) && !skipText(data, n, &at))
        return incomplete(n);
    if (flags & FLAG_HCRC) {
        at += 2;
        if (at > n)
            return incomplete(n);
    }
    if (at > GZIP_MAX_HEADER)
        return GZIP_HEADER_BAD;
    *length = at;
    return GZIP_HEADER_DONE;
}
