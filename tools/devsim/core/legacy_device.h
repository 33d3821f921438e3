// The device's side of the legacy secure layer on channel 5: it answers the
// program's 248-byte Diffie-Hellman value with its own, then opens and seals
// the frames of both directions with a stream cipher written here apart from
// the program's (a second implementation to check it against), and answers
// the legacy challenge login with the policy and identity of the secure
// login's reply. Switches send the handshake reply in two chunks, damage the
// check value of one frame, or leave the policy and identity out of the
// login reply, as an older device may.
#pragma once

#include "devsim/core/device_session.h"

#include <vector>

namespace devsim {

// The legacy stream cipher, written independently of the program's.
class DeviceLegacyCipher {
public:
    void key(std::vector<unsigned char> const& key, unsigned int discard);
    // Enciphers (or deciphers) in place and returns the 10-byte check value.
    std::vector<unsigned char> seal(std::vector<unsigned char>& data);
    std::vector<unsigned char> open(std::vector<unsigned char>& data);
    std::vector<unsigned char> state() const;

private:
    std::vector<unsigned char> run(std::vector<unsigned char>& data, bool sealing);
    unsigned char step(int extra);

    int m_s[256];
    int m_i = 0;
    int m_j = 0;
    int m_feedback = 0;
};

struct LegacyConfig {
    // Sends the 248-byte handshake reply as chunks of 100 and 148 bytes.
    bool splitHandshake = false;
    // Damages the check value of the device's n-th frame (1-based; 0: none).
    unsigned int corruptFrame = 0;
    // The login reply leaves out the user's policy and the identity.
    bool bareLogin = false;
};

class LegacyDevice : public IDeviceService, public IChannelService, public IMessageSender {
public:
    explicit LegacyDevice(LegacyConfig const& config) : m_config(config) {}

    bool onChunk(DeviceSession& session, unsigned int channel,
                 vector<unsigned char> const& payload) override;
    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;
    void sendMessage(DeviceSession& session, kx::message const& message) override;

    bool keysUp() const { return m_keysUp; }

private:
    void handshake(DeviceSession& session);
    void takeFrames(DeviceSession& session);

    LegacyConfig m_config;
    std::vector<unsigned char> m_bytes;
    bool m_keysUp = false;
    DeviceLegacyCipher m_receive;
    DeviceLegacyCipher m_send;
    unsigned int m_framesOut = 0;
    std::vector<unsigned char> m_challenge;
};

} // namespace devsim
