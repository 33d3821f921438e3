// The device's end of the MAC-layer transport (see mac_responder.h).
#include "devsim/core/mac_responder.h"

#include "link/mac_header.h"

#include <stdio.h>
#include <string.h>

namespace devsim {

namespace {

// At most 16 packets in flight; sendMore stops at this count until acknowledgements free slots.
unsigned int const WINDOW = 16;

} // namespace

// Two uppercase hex digits per byte with colons between them: {0x02, 0xAB} gives "02:AB".
std::string macText(unsigned char const* bytes, size_t length) {
    static char const digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        if (i)
            text += ':';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

bool parseMacText(std::string const& text, unsigned char* mac) {
    unsigned int v[6];
    char tail;
    // The trailing %c makes any text after the sixth byte give 7 conversions instead of 6, so it
    // fails; the colon form is tried first, then the dash form.
    if (sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
               &tail) != 6 &&
        sscanf(text.c_str(), "%2x-%2x-%2x-%2x-%2x-%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
               &tail) != 6)
        return false;
    for (unsigned int i = 0; i < 6; ++i)
        mac[i] = static_cast<unsigned char>(v[i]);
    return true;
}

MacResponder::MacResponder(MacConfig const& mac, DeviceConfig const& device,
                           std::function<void(DeviceSession&)> setup)
    : m_mac(mac), m_device(device), m_setup(setup), m_sessionId(0), m_receiveOffset(0),
      m_ackedOffset(0), m_sentOffset(0), m_incoming(0), m_sent(0), m_outgoing(0) {
    memset(m_program, 0, sizeof m_program);
}

std::vector<std::string> MacResponder::takeLog() {
    if (m_session)
        for (string const& line : m_session->takeLog())
            m_log.push_back(line.c_str());
    std::vector<std::string> lines;
    lines.swap(m_log);
    return lines;
}

// True on every dropEvery-th call for this counter (with 3: calls 3, 6, 9); with dropEvery 0 the
// counter does not advance.
bool MacResponder::dropNow(unsigned int& counter) {
    return m_mac.dropEvery && ++counter % m_mac.dropEvery == 0;
}

// Resets every transport offset and replaces the DeviceSession; the old session's remaining log
// lines are saved before it is destroyed.
void MacResponder::startSession(unsigned char const* program, unsigned int session) {
    memcpy(m_program, program, 6);
    m_sessionId = session;
    m_receiveOffset = 0;
    m_output.clear();
    m_ackedOffset = m_sentOffset = 0;
    m_inFlight.clear();
    if (m_session)
        for (string const& line : m_session->takeLog())
            m_log.push_back(line.c_str());
    m_session.reset(new DeviceSession(m_device));
    if (m_setup)
        m_setup(*m_session);
    log("mac session " + std::to_string(session) + " from " + macText(program, 6));
}

void MacResponder::receive(unsigned char const* data, unsigned int length, Datagrams& out) {
    // A bad header, another version or another destination is ignored before the drop counter, so
    // only datagrams for this device count toward dropEvery.
    MacHeader header;
    if (!readMacHeader(data, length, header) || header.version != MAC_VERSION ||
        memcmp(header.destination, m_mac.mac, 6) != 0)
        return;
    if (dropNow(m_incoming)) {
        log("dropping an incoming datagram");
        return;
    }
    // A probe from the current program and session keeps the session and just gets acknowledgement
    // 0 again; any other probe starts a new session.
    if (header.type == MAC_PROBE) {
        if (!m_session || header.session != m_sessionId || memcmp(header.source, m_program, 6))
            startSession(header.source, header.session);
        emit(MAC_ACK, 0, nullptr, 0, out);
        return;
    }
    // Data and acks from any other program or session are ignored.
    if (!m_session || header.session != m_sessionId || memcmp(header.source, m_program, 6))
        return;
    if (header.type == MAC_DATA)
        onData(header.sequence, data + MAC_HEADER_LENGTH, length - MAC_HEADER_LENGTH, out);
    else if (header.type == MAC_ACK)
        onAck(header.sequence, out);
}

void MacResponder::onData(unsigned int sequence, unsigned char const* payload, unsigned int length,
                          Datagrams& out) {
    // Only in-order data reaches the session, and its answer bytes join the unacknowledged output.
    // Data behind m_receiveOffset is a resend that gets the acknowledgement again; data ahead is
    // dropped unacknowledged. The signed difference keeps this right across 32-bit wraparound.
    if (sequence == m_receiveOffset) {
        m_receiveOffset += length;
        m_session->receive(payload, length);
        vector<unsigned char> answer = m_session->takeOutput();
        m_output.insert(m_output.end(), answer.begin(), answer.end());
    } else if (static_cast<int>(m_receiveOffset - sequence) < 0) {
        log("data beyond a gap at " + std::to_string(sequence));
        return;
    }
    emit(MAC_ACK, m_receiveOffset, nullptr, 0, out);
    sendMore(out);
}

void MacResponder::onAck(unsigned int sequence, Datagrams& out) {
    // acked is the number of newly acknowledged bytes. A repeated ack (0) or one beyond what was
    // sent is ignored. Example: acked 100, sent 400, ack 250 removes 150 bytes from the front of
    // m_output.
    unsigned int acked = sequence - m_ackedOffset;
    if (acked == 0 || acked > m_sentOffset - m_ackedOffset)
        return;
    m_output.erase(m_output.begin(), m_output.begin() + acked);
    m_ackedOffset = sequence;
    // Packets ending at or before the acknowledged offset leave the in-flight list.
    while (!m_inFlight.empty() &&
           static_cast<int>(m_inFlight[0].sequence + m_inFlight[0].length - sequence) <= 0)
        m_inFlight.erase(m_inFlight.begin());
    sendMore(out);
}

void MacResponder::sendMore(Datagrams& out) {
    // m_sentOffset - m_ackedOffset is the part of m_output already sent; the rest is cut into
    // packets, so 3000 unsent bytes with 1450-byte packets go out as 1450, 1450 and 100, window
    // permitting.
    while (m_inFlight.size() < WINDOW && m_sentOffset - m_ackedOffset < m_output.size()) {
        unsigned int left = m_output.size() - (m_sentOffset - m_ackedOffset);
        Packet packet{m_sentOffset, left < MAC_MAX_PAYLOAD ? left : MAC_MAX_PAYLOAD};
        m_inFlight.push_back(packet);
        m_sentOffset += packet.length;
        sendPacket(packet, out);
    }
}

void MacResponder::sendPacket(Packet const& packet, Datagrams& out) {
    // m_output starts at m_ackedOffset, so a packet's bytes begin at its sequence minus that
    // offset.
    emit(MAC_DATA, packet.sequence, m_output.data() + (packet.sequence - m_ackedOffset),
         packet.length, out);
}

void MacResponder::tick(Datagrams& out) {
    // Every in-flight packet is resent on each tick, and each resend goes through emit, so it
    // counts toward dropping and duplicating.
    for (Packet const& packet : std::vector<Packet>(m_inFlight))
        sendPacket(packet, out);
}

void MacResponder::emit(unsigned char type, unsigned int sequence, unsigned char const* payload,
                        unsigned int length, Datagrams& out) {
    std::vector<unsigned char> datagram(MAC_HEADER_LENGTH + length);
    writeMacHeader(datagram.data(), type, m_mac.mac, m_program, m_sessionId, sequence);
    if (length)
        memcpy(datagram.data() + MAC_HEADER_LENGTH, payload, length);
    // The drop comes after the datagram is built; a dropped datagram does not advance m_outgoing,
    // so duplication counts only datagrams actually queued.
    if (dropNow(m_sent)) {
        log("dropping an outgoing datagram");
        return;
    }
    out.push_back(datagram);
    if (m_mac.duplicateEvery && ++m_outgoing % m_mac.duplicateEvery == 0) {
        log("duplicating a datagram");
        out.push_back(datagram);
    }
}

} // namespace devsim
