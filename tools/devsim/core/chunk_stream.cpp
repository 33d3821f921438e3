// Chunk framing on the device's side (see chunk_stream.h).
#include "devsim/core/chunk_stream.h"

namespace devsim {

void appendChunks(vector<unsigned char>& out, unsigned int channel, unsigned char const* data,
                  unsigned int length) {
    unsigned int done = 0;
    unsigned char channelByte = static_cast<unsigned char>(channel);
    do {
        unsigned int n = length - done > 255 ? 255 : length - done;
        out.push_back(static_cast<unsigned char>(n));
        out.push_back(channelByte);
        out.insert(out.end(), data + done, data + done + n);
        done += n;
        channelByte = 0xFF;
    } while (done < length);
}

void ChunkReader::feed(unsigned char const* data, unsigned int length) {
    // The chunks read since the last feed go now, in one move: dropping
    // each as it was read moved the rest of a large frame again per chunk.
    if (m_read > 0) {
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + m_read);
        m_read = 0;
    }
    m_bytes.insert(m_bytes.end(), data, data + length);
}

bool ChunkReader::next(unsigned int& channel, vector<unsigned char>& payload) {
    unsigned int left = m_bytes.size() - m_read;
    unsigned char const* at = m_bytes.data() + m_read;
    if (left < 2 || left < 2u + at[0])
        return false;
    unsigned int n = at[0];
    unsigned int raw = at[1];
    channel = raw == 0xFF ? m_lastChannel : raw;
    m_lastChannel = channel;
    payload.assign(at + 2, at + 2 + n);
    m_read += 2 + n;
    return true;
}

} // namespace devsim
