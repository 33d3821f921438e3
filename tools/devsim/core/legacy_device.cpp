// The device's side of the legacy secure layer (see legacy_device.h).
#include "devsim/core/legacy_device.h"

#include "base/keys.h"
#include "crypto/bigint.h"
#include "crypto/field.h"
#include "crypto/md5.h"
#include "link/legacy_proxy.h"

#include <string.h>

namespace devsim {

namespace {

// The chunk channel the legacy layer answers on; onChunk returns false for every other channel and
// leaves its bytes alone.
unsigned int const LEGACY_CHANNEL = 5;
// Length in bytes of each Diffie-Hellman value, the program's and the device's reply; the shared
// value derived in handshake is also written at this length and split into two 124-byte keys.
unsigned int const NUMBER = 248;
// A frame header is the 2-byte big-endian body length followed by the 10-byte check value that run
// returns, so 2 + 10 = 12 bytes come before each body.
unsigned int const HEADER = 12;
unsigned int const LOGIN_PATH[2] = {13, 4};
unsigned int const CMD_CHALLENGE = 4;
unsigned int const CMD_RESPONSE = 1;
kx::string_id const LOGIN_NAME(0x20000001);
kx::raw_id const CHALLENGE(0x30000009);
kx::raw_id const RESPONSE(0x3000000a);

// True only when SYS_TO is an array of exactly two words equal to LOGIN_PATH; the count is checked
// first so the two reads below stay inside the array.
bool atLoginPath(kx::message const& m) {
    if (!m.hasArray(kx::SYS_TO) || m.countU32Array(kx::SYS_TO) != 2)
        return false;
    vector<unsigned int> const& to = m.getU32ArrayRef(kx::SYS_TO);
    return to[0] == LOGIN_PATH[0] && to[1] == LOGIN_PATH[1];
}

} // namespace

// Starts from the identity permutation and mixes in the key bytes cyclically, then throws away
// discard keystream steps. Afterwards i restarts at 0, j keeps the value the scheduling loop left,
// and feedback is cleared, so both ends must key with the same bytes and discard count for their
// checks to agree.
void DeviceLegacyCipher::key(std::vector<unsigned char> const& key, unsigned int discard) {
    for (int n = 0; n < 256; ++n)
        m_s[n] = n;
    int j = 0;
    for (int n = 0; n < 256; ++n) {
        // The key repeats: with a 124-byte key, n = 130 uses key[130 % 124], which is key[6].
        j = (j + m_s[n] + key[n % key.size()]) % 256;
        std::swap(m_s[n], m_s[j]);
    }
    m_i = 0;
    m_j = j;
    m_feedback = 0;
    while (discard--)
        step(0);
}

// One keystream step with an extra term in the j update; returns S[S[i] + S[j]].
unsigned char DeviceLegacyCipher::step(int extra) {
    // In run, extra is the previous plaintext byte, so the keystream depends on the data already
    // processed; with extra 0 this is an ordinary keystream step.
    m_i = (m_i + 1) % 256;
    m_j = (m_j + m_s[m_i] + extra) % 256;
    std::swap(m_s[m_i], m_s[m_j]);
    return static_cast<unsigned char>(m_s[(m_s[m_i] + m_s[m_j]) % 256]);
}

std::vector<unsigned char> DeviceLegacyCipher::run(std::vector<unsigned char>& data, bool sealing) {
    for (unsigned char& byte : data) {
        // Feedback is always the plaintext: when sealing it is the byte before the XOR, when
        // opening the byte after it, so sender and receiver feed the same values and stay in step.
        unsigned char plain = sealing ? byte : 0;
        byte ^= step(m_feedback);
        m_feedback = sealing ? plain : byte;
    }
    // After the data, the feedback and a full pass over the permutation stir the state again, so
    // the 10 check bytes depend on every byte of the frame; the next frame continues from this
    // stirred state.
    m_j = (m_j + m_feedback) % 256;
    for (int x = 0; x < 256; ++x) {
        m_j = (m_j + m_s[x]) % 256;
        std::swap(m_s[x], m_s[m_j]);
    }
    std::vector<unsigned char> check;
    for (int n = 0; n < 10; ++n)
        check.push_back(step(0));
    return check;
}

std::vector<unsigned char> DeviceLegacyCipher::seal(std::vector<unsigned char>& data) {
    return run(data, true);
}

std::vector<unsigned char> DeviceLegacyCipher::open(std::vector<unsigned char>& data) {
    return run(data, false);
}

// 259 bytes: the 256 permutation entries, then i, j and feedback, each cut to one byte.
std::vector<unsigned char> DeviceLegacyCipher::state() const {
    std::vector<unsigned char> s;
    for (int n = 0; n < 256; ++n)
        s.push_back(static_cast<unsigned char>(m_s[n]));
    s.push_back(static_cast<unsigned char>(m_i));
    s.push_back(static_cast<unsigned char>(m_j));
    s.push_back(static_cast<unsigned char>(m_feedback));
    return s;
}

// Bytes gather across chunks. Until the keys are up they wait for the program's full 248-byte
// value, which may come in several chunks; after that they are cut into frames.
bool LegacyDevice::onChunk(DeviceSession& session, unsigned int channel,
                           vector<unsigned char> const& payload) {
    if (channel != LEGACY_CHANNEL)
        return false;
    m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
    if (!m_keysUp) {
        if (m_bytes.size() >= NUMBER)
            handshake(session);
        return true;
    }
    takeFrames(session);
    return true;
}

void LegacyDevice::handshake(DeviceSession& session) {
    // The device's own arithmetic: the project's big integers, not the
    // program's library.
    BigInt modulus = BigInt::fromBytes(LEGACY_MODULUS, NUMBER);
    // The program's value is the first 248 buffered bytes, which are removed so that only later
    // bytes remain for framing.
    BigInt x = BigInt::fromBytes(m_bytes.data(), NUMBER);
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + NUMBER);
    unsigned char secret[NUMBER];
    session.config().random(secret, NUMBER);
    BigInt s = BigInt::fromBytes(secret, NUMBER);
    // The reply is y = g^s mod p from the fresh random secret s; the shared value x^s mod p
    // becomes the key material.
    BigInt y = modPow(BigInt::fromWord(LEGACY_GENERATOR), s, modulus);
    vector<unsigned char> k = modPow(x, s, modulus).toBytes(NUMBER);
    vector<unsigned char> reply = y.toBytes(NUMBER);
    std::vector<unsigned char> keyBytes(k.begin(), k.end());
    // The first half keys the receive direction and the second half the send direction, so the two
    // directions run different keystreams.
    m_receive.key(std::vector<unsigned char>(keyBytes.begin(), keyBytes.begin() + NUMBER / 2),
                  LEGACY_DISCARD);
    m_send.key(std::vector<unsigned char>(keyBytes.begin() + NUMBER / 2, keyBytes.end()),
               LEGACY_DISCARD);
    // From here on onChunk frames the buffered bytes and sendMessage sends instead of dropping
    // messages.
    m_keysUp = true;
    session.log("legacy handshake");
    if (m_config.splitHandshake) {
        session.log("sending the handshake reply in two chunks");
        // Chunks of 100 and 148 bytes, which together make the full 248-byte reply.
        session.sendRaw(LEGACY_CHANNEL, vector<unsigned char>(reply.data(), reply.data() + 100));
        session.sendRaw(LEGACY_CHANNEL,
                        vector<unsigned char>(reply.data() + 100, reply.data() + NUMBER));
        return;
    }
    session.sendRaw(LEGACY_CHANNEL, reply);
}

void LegacyDevice::takeFrames(DeviceSession& session) {
    // Takes every complete frame buffered; a partial frame waits for more chunks. Example: with 30
    // bytes buffered and a length of 20, 12 + 20 = 32 > 30, so it returns and keeps all 30 bytes.
    while (m_bytes.size() >= HEADER) {
        unsigned int length = (m_bytes[0] << 8) | m_bytes[1];
        if (m_bytes.size() < HEADER + length)
            return;
        std::vector<unsigned char> check(m_bytes.begin() + 2, m_bytes.begin() + HEADER);
        std::vector<unsigned char> body(m_bytes.begin() + HEADER,
                                        m_bytes.begin() + HEADER + length);
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + HEADER + length);
        // open deciphers the body in place and advances the receive cipher; a mismatched check
        // closes the session immediately and stops framing.
        if (m_receive.open(body) != check) {
            session.closeNow("bad legacy frame from the program");
            return;
        }
        kx::message request;
        // A body that deciphers but does not unflatten is logged and skipped; the cipher has
        // already moved past it, so the frames after it still open.
        if (!request.unflatten(body.data(), body.size(), 0)) {
            session.log("unreadable legacy message from the program");
            continue;
        }
        session.handleRequest(request);
    }
}

// Nothing is sent before the handshake. A message that does not flatten, or whose flat form
// exceeds 65535 bytes, is dropped, because the header holds the length in 16 bits.
void LegacyDevice::sendMessage(DeviceSession& session, kx::message const& message) {
    if (!m_keysUp)
        return;
    vector<unsigned char> flat;
    if (!message.flatten(flat) || flat.size() > 0xFFFF)
        return;
    std::vector<unsigned char> body(flat.begin(), flat.end());
    std::vector<unsigned char> check = m_send.seal(body);
    // m_framesOut counts sealed frames from 1; with corruptFrame 3 the third frame has bit 0x40 of
    // check byte 3 flipped. The body is sealed first, so the send cipher advances exactly as it
    // does for a good frame.
    if (++m_framesOut == m_config.corruptFrame) {
        session.log("damaging the check value of legacy frame " + toString(m_framesOut));
        check[3] ^= 0x40;
    }
    vector<unsigned char> frame;
    // Length high byte, then low byte, then the 10 check bytes, then the ciphertext.
    frame.push_back(static_cast<unsigned char>(body.size() >> 8));
    frame.push_back(static_cast<unsigned char>(body.size()));
    frame.insert(frame.end(), check.data(), check.data() + check.size());
    frame.insert(frame.end(), body.data(), body.data() + body.size());
    session.sendRaw(LEGACY_CHANNEL, frame);
}

// Answers only commands 4 (challenge) and 1 (response) at the login path; every other request
// returns false.
bool LegacyDevice::handle(DeviceSession& session, kx::message const& request, kx::message& reply) {
    unsigned int command = request.getU32(kx::SYS_CMD, 0);
    if (!atLoginPath(request) || (command != CMD_CHALLENGE && command != CMD_RESPONSE))
        return false;
    if (command == CMD_CHALLENGE) {
        // A fresh 16-byte challenge replaces any earlier one, and the response must echo this
        // exact challenge.
        m_challenge.assign(16, 0);
        session.config().random(m_challenge.data(), m_challenge.size());
        reply.setRaw(CHALLENGE, vector<unsigned char>(m_challenge.data(),
                                                      m_challenge.data() + m_challenge.size()));
        session.log("legacy challenge");
        return true;
    }
    // The expected response is a zero byte followed by the bytes of the string md5.finish returns
    // over a zero byte, the password and the challenge.
    string const& password = session.config().password;
    Md5 md5;
    unsigned char zero = 0;
    md5.update(&zero, 1);
    md5.update(reinterpret_cast<unsigned char const*>(password.c_str()), password.length());
    md5.update(m_challenge.data(), m_challenge.size());
    string digest = md5.finish();
    vector<unsigned char> expected(1, 0);
    expected.insert(expected.end(), reinterpret_cast<unsigned char const*>(digest.c_str()),
                    reinterpret_cast<unsigned char const*>(digest.c_str()) + digest.length());
    string user = request.getString(LOGIN_NAME);
    // Refused when no challenge is pending, the user differs, the echoed challenge differs or the
    // response differs; a refusal leaves the challenge pending.
    if (m_challenge.empty() || user != session.config().user ||
        request.getRaw(CHALLENGE) !=
            vector<unsigned char>(m_challenge.data(), m_challenge.data() + m_challenge.size()) ||
        request.getRaw(RESPONSE) != expected) {
        session.log("legacy login refused");
        reply.setU32(kx::SYS_STATUS, kx::STATUS_ERROR);
        reply.setU32(kx::SYS_ERRNO, kx::ERROR_NOTALLOWED);
        reply.setString(kx::SYS_ERRSTR, "wrong username or password");
        return true;
    }
    // Clearing the challenge makes it good for one successful login; a repeated response then
    // fails the empty check.
    m_challenge.clear();
    session.log("legacy login ok: " + user);
    // The same account of the user and the device as the secure login's
    // reply; an older device's bare reply gives the required version only.
    if (m_config.bareLogin)
        addRequiredVersion(session.config().identity, reply);
    else
        addLoginIdentity(session.config().identity, reply);
    return true;
}

} // namespace devsim
