// The gzip member header in front of the deflate data of a fetched file. The
// program inflates raw deflate itself, so it reads the header here: the magic,
// the flags, and the optional extra field, name, comment and header check
// that it skips. Every length is checked against the bytes there are.
#pragma once

// Longest header accepted: the 10 fixed bytes, a full extra field and room
// for a name and a comment. A longer one is not taken as a header.
unsigned int const GZIP_MAX_HEADER = 10 + 2 + 65535 + 2 * 4096;

enum GzipHeaderStatus {
    // The header ends *length bytes in.
    GZIP_HEADER_DONE,
    // All bytes so far fit a header that goes on.
    GZIP_HEADER_INCOMPLETE,
    // Not a gzip header (wrong magic, or longer than GZIP_MAX_HEADER).
    GZIP_HEADER_BAD,
};

GzipHeaderStatus readGzipHeader(unsigned char const* data, unsigned int n, unsigned int* length);
