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
    m_bytes.insert(m_bytes.end(), data, data + length);
}

bool ChunkReader::next(unsigned int& channel, vector<unsigned char>& payload) {
    if (m_bytes.size() < 2 || m_bytes.size() < 2u + m_bytes[0])
        return false;
    unsigned int n = m_bytes[0];
    unsigned int raw = m_bytes[1];
    channel = raw == 0xFF ? m_lastChannel : raw;
    m_lastChannel = channel;
    payload.assign(m_bytes.data() + 2, m_bytes.data() + 2 + n);
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + 2 + n);
    return true;
}

} // namespace devsim
