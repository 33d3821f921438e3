// The device's end of the MAC-layer transport, free of sockets: datagrams
// from the network go in, datagrams for their sender come out. It answers a
// probe addressed to its MAC with acknowledgement 0, takes the program's
// data packets in order (acknowledging each with the next offset it wants,
// and repeats again), feeds the chunk stream to a DeviceSession, and sends
// the session's output back in packets of at most 1450 bytes, up to 16
// unacknowledged, resent on every tick until acknowledged. Switches drop or
// duplicate every n-th datagram.
#pragma once

#include "devsim/core/device_session.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace devsim {

struct MacConfig {
    unsigned char mac[6] = {0x02, 0, 0, 0, 0, 0x01};
    // Drops every n-th datagram of each direction (0: none).
    unsigned int dropEvery = 0;
    // Sends every n-th outgoing datagram twice (0: none).
    unsigned int duplicateEvery = 0;
};

typedef std::vector<std::vector<unsigned char>> Datagrams;

class MacResponder {
public:
    // setup adds the services of each new session.
    MacResponder(MacConfig const& mac, DeviceConfig const& device,
                 std::function<void(DeviceSession&)> setup);

    // A datagram from the network; the answers for its sender go to out.
    void receive(unsigned char const* data, unsigned int length, Datagrams& out);
    // Resends what the program has not acknowledged (every 100 ms).
    void tick(Datagrams& out);
    // Packets sent and not yet acknowledged.
    bool waiting() const { return !m_inFlight.empty(); }
    std::vector<std::string> takeLog();
    DeviceSession* session() { return m_session.get(); }

private:
    struct Packet {
        unsigned int sequence;
        unsigned int length;
    };

    void startSession(unsigned char const* program, unsigned int session);
    void onData(unsigned int sequence, unsigned char const* payload, unsigned int length,
                Datagrams& out);
    void onAck(unsigned int sequence, Datagrams& out);
    void sendMore(Datagrams& out);
    void sendPacket(Packet const& packet, Datagrams& out);
    void emit(unsigned char type, unsigned int sequence, unsigned char const* payload,
              unsigned int length, Datagrams& out);
    bool dropNow(unsigned int& counter);
    void log(std::string const& line) { m_log.push_back(line); }

    MacConfig m_mac;
    DeviceConfig m_device;
    std::function<void(DeviceSession&)> m_setup;
    std::unique_ptr<DeviceSession> m_session;
    unsigned char m_program[6];
    unsigned int m_sessionId;
    unsigned int m_receiveOffset;
    // Output from the oldest unacknowledged byte on.
    std::vector<unsigned char> m_output;
    unsigned int m_ackedOffset;
    unsigned int m_sentOffset;
    std::vector<Packet> m_inFlight;
    unsigned int m_incoming;
    unsigned int m_sent;
    unsigned int m_outgoing;
    std::vector<std::string> m_log;
};

// "AA:BB:CC:DD:EE:FF" or with '-': false for anything else.
bool parseMacText(std::string const& text, unsigned char* mac);
// The bytes as "AA:BB:..." (any length, as a peer may send).
std::string macText(unsigned char const* bytes, size_t length);

} // namespace devsim
