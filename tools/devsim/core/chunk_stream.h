// The device's end of the chunk stream: cutting a payload into chunks of at
// most 255 bytes (the first names the channel, the rest continue it with
// 0xFF) and reading chunks back out of a byte stream in any split.
#pragma once

#include "base/vector.h"

namespace devsim {

void appendChunks(vector<unsigned char>& out, unsigned int channel, unsigned char const* data,
                  unsigned int length);

class ChunkReader {
public:
    ChunkReader() : m_read(0), m_lastChannel(0xFF) {}

    // Takes bytes as they arrived.
    void feed(unsigned char const* data, unsigned int length);
    // The next complete chunk with its resolved channel; false while none is
    // complete.
    bool next(unsigned int& channel, vector<unsigned char>& payload);

private:
    vector<unsigned char> m_bytes;
    // The bytes of m_bytes already read as chunks.
    unsigned int m_read;
    unsigned int m_lastChannel;
};

} // namespace devsim
