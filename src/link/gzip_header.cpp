// The gzip header reader (see gzip_header.h).
#include "link/gzip_header.h"

namespace {

unsigned int const FIXED_LENGTH = 10;
unsigned char const FLAG_HCRC = 0x02;
unsigned char const FLAG_EXTRA = 0x04;
unsigned char const FLAG_NAME = 0x08;
unsigned char const FLAG_COMMENT = 0x10;

// Room for one of the texts (name, comment), terminator included.
unsigned int const MAX_TEXT = 4096;

enum TextStatus { TEXT_ENDED, TEXT_GOES_ON, TEXT_TOO_LONG };

// Moves *at past the zero-terminated text that starts there. A text with no
// terminator within its room is no header's, and is not looked through again
// and again as a stream of small pieces grows it.
TextStatus skipText(unsigned char const* data, unsigned int n, unsigned int* at) {
    unsigned int end = n - *at > MAX_TEXT ? *at + MAX_TEXT : n;
    for (unsigned int i = *at; i < end; ++i) {
        if (data[i] == 0) {
            *at = i + 1;
            return TEXT_ENDED;
        }
    }
    return end - *at == MAX_TEXT ? TEXT_TOO_LONG : TEXT_GOES_ON;
}

GzipHeaderStatus incomplete(unsigned int n) {
    return n >= GZIP_MAX_HEADER ? GZIP_HEADER_BAD : GZIP_HEADER_INCOMPLETE;
}

GzipHeaderStatus skipTexts(unsigned char const* data, unsigned int n, unsigned int* at,
                           unsigned char flags) {
    unsigned char const textFlags[] = {FLAG_NAME, FLAG_COMMENT};
    for (unsigned char flag : textFlags) {
        if (!(flags & flag))
            continue;
        TextStatus status = skipText(data, n, at);
        if (status == TEXT_TOO_LONG)
            return GZIP_HEADER_BAD;
        if (status == TEXT_GOES_ON)
            return incomplete(n);
    }
    return GZIP_HEADER_DONE;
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
    GzipHeaderStatus texts = skipTexts(data, n, &at, flags);
    if (texts != GZIP_HEADER_DONE)
        return texts;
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
