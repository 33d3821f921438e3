// One connection of the simulated device (see device_session.h).
#include "devsim/core/device_session.h"

#include "base/keys.h"
#include "crypto/cbc.h"
#include "crypto/start_key.h"
#include "data/login_info.h"
#include "link/session_frame.h"

namespace devsim {

// Adds the version string only when the identity has one, so a device with an empty
// requiredVersion sends a reply without that field rather than with an empty text.
void addRequiredVersion(DeviceIdentity const& id, kx::message& reply) {
    if (!id.requiredVersion.empty())
        reply.setString(kx::string_id(0x20000016), id.requiredVersion);
}

// The policy word, name, arch, board and default-configuration flag are always set; family,
// daughterboard and manual are added only when non-empty. The built-in identity answer below uses
// this.
void addLoginIdentity(DeviceIdentity const& id, kx::message& reply) {
    reply.setU32(identity::POLICY, id.policy);
    reply.setString(identity::NAME, id.boardName);
    reply.setString(identity::ARCH, id.boardArch);
    reply.setString(identity::BOARD, id.board);
    if (!id.boardFamily.empty())
        reply.setString(identity::FAMILY, id.boardFamily);
    if (!id.daughterboard.empty())
        reply.setString(identity::DAUGHTER, id.daughterboard);
    if (!id.manual.empty())
        reply.setString(identity::MANUAL, id.manual);
    reply.setBool(identity::DEFAULT_CONFIGURATION, id.defaultConfiguration);
    addRequiredVersion(id, reply);
}

namespace {

unsigned int const CRASH_CHANNEL = 4;
unsigned int const SESSION_CHANNEL = 6;

// Renders a hop list for log lines: {16, 1} becomes "[16,1]" and an empty list becomes "[]".
string hopsText(vector<unsigned int> const& hops) {
    string text("[");
    for (unsigned int i = 0; i < hops.size(); ++i) {
        if (i)
            text += ",";
        text += toString(hops[i]);
    }
    return text + "]";
}

// True only when SYS_TO exists and matches hops exactly in length and order, so a longer path with
// the right prefix still fails.
bool hopsAre(kx::message const& m, unsigned int const* hops, unsigned int count) {
    if (!m.hasArray(kx::SYS_TO) || m.countU32Array(kx::SYS_TO) != count)
        return false;
    vector<unsigned int> const& to = m.getU32ArrayRef(kx::SYS_TO);
    for (unsigned int i = 0; i < count; ++i) {
        if (to[i] != hops[i])
            return false;
    }
    return true;
}

// The identity, capability and keep-alive requests every device answers.
bool builtInService(DeviceSession& session, kx::message const& request, kx::message& reply) {
    unsigned int cmd = request.getU32(kx::SYS_CMD, 0xFFFFFFFFu);
    DeviceIdentity const& id = session.config().identity;
    // A keep-alive is answered at any destination path, with the bare reply that replyTo built.
    if (cmd == kx::CMD_NOOP) {
        session.log("keep-alive request");
        return true;
    }
    // Identity and capability requests are taken only at their fixed paths of two hops and one
    // hop; the same command sent elsewhere falls through to the not-implemented error in
    // handleRequest.
    if (cmd == identity::IDENTITY_COMMAND && hopsAre(request, identity::IDENTITY_PATH, 2)) {
        session.log("identity request");
        addLoginIdentity(id, reply);
        return true;
    }
    if (cmd == identity::CAPABILITY_COMMAND && hopsAre(request, identity::CAPABILITY_PATH, 1)) {
        session.log("capability request");
        reply.setU32(identity::CAPABILITIES, id.capabilities);
        return true;
    }
    return false;
}

} // namespace

// Swaps the routing arrays so the reply travels back along the request's route, and a request
// without SYS_REQID gets id 0. Example: a request FROM [7] TO [16,1] gives a reply TO [7] FROM
// [16,1].
kx::message replyTo(kx::message const& request) {
    kx::message reply;
    reply.setU32Array(kx::SYS_TO, request.getU32Array(kx::SYS_FROM));
    reply.setU32Array(kx::SYS_FROM, request.getU32Array(kx::SYS_TO));
    reply.setU32(kx::SYS_TYPE, kx::TYPE_REPLY);
    reply.setU32(kx::SYS_REQID, request.getU32(kx::SYS_REQID, 0));
    return reply;
}

DeviceSession::DeviceSession(DeviceConfig const& config)
    : m_config(config),
      m_account(config.user, config.password, config.form,
                config.salt.size() == 16 ? config.salt : vector<unsigned char>(16)),
      m_login(nullptr), m_receiveCipher(nullptr), m_sendCipher(nullptr), m_framesIn(0),
      m_framesOut(0), m_close(false), m_holdReply(false), m_sender(nullptr) {
    // The random source is filled in before DeviceLogin is built, so the login and the frame IVs
    // in sendMessage draw from the same source.
    if (!m_config.random)
        m_config.random = platformRandom;
    m_login = new DeviceLogin(m_account, m_config.random, m_config.refuseAll);
}

// The session owns the login, both ciphers and every IDeviceService, while channel services and
// the sender are left alone. The ciphers stay null until login succeeds, and deleting null does
// nothing.
DeviceSession::~DeviceSession() {
    delete m_login;
    delete m_receiveCipher;
    delete m_sendCipher;
    for (IDeviceService* service : m_services)
        delete service;
}

bool DeviceSession::loggedIn() const {
    return m_login->step() == DeviceLogin::LOGGED_IN;
}

// The reader buffers partial chunks, so data may arrive split anywhere. Once m_close is set, the
// remaining complete chunks stay unread in the reader.
void DeviceSession::receive(unsigned char const* data, unsigned int length) {
    m_reader.feed(data, length);
    unsigned int channel;
    vector<unsigned char> payload;
    while (!m_close && m_reader.next(channel, payload))
        onChunk(channel, payload);
}

// Swapping hands the gathered bytes to the caller and leaves m_output empty, so each byte is
// returned once.
vector<unsigned char> DeviceSession::takeOutput() {
    vector<unsigned char> out;
    out.swap(m_output);
    return out;
}

vector<string> DeviceSession::takeLog() {
    vector<string> lines;
    lines.swap(m_log);
    return lines;
}

void DeviceSession::addService(IDeviceService* service) {
    m_services.push_back(service);
}

// Only sets the flag. sendMessage then returns early, so the current request's reply is dropped,
// and the read loops in receive and takeFrames stop.
void DeviceSession::closeNow(string const& why) {
    log(why);
    m_close = true;
}

void DeviceSession::addChannelService(IChannelService* service) {
    m_channelServices.push_back(service);
}

void DeviceSession::log(string const& line) {
    m_log.push_back(line);
}

// Channel 6 goes to the session layer before any channel service can see it. Other channels are
// offered to each channel service in order, and the first to accept wins. Channel 4 reaches the
// crash reader only when no service claimed it, and any other unclaimed chunk is dropped.
void DeviceSession::onChunk(unsigned int channel, vector<unsigned char> const& payload) {
    if (channel == SESSION_CHANNEL) {
        onSessionBytes(payload);
        return;
    }
    for (IChannelService* service : m_channelServices) {
        if (service->onChunk(*this, channel, payload))
            return;
    }
    if (channel != CRASH_CHANNEL)
        return;
    // A crash report is text ended by a 0 byte.
    for (unsigned char c : payload) {
        if (c != 0) {
            m_crashText.push_back(c);
            continue;
        }
        log("crash report:");
        string text(reinterpret_cast<char const*>(m_crashText.data()), m_crashText.size());
        for (string const& line : text.split('\n'))
            log("  " + line);
        m_crashText.clear();
    }
}

// In silent mode the bytes are kept but never given to the login, so no challenge is answered. The
// log line appears only while the stream is still empty.
void DeviceSession::onSessionBytes(vector<unsigned char> const& payload) {
    if (m_config.silent) {
        if (m_stream.empty())
            log("staying silent");
        m_stream.insert(m_stream.end(), payload.begin(), payload.end());
        return;
    }
    m_stream.insert(m_stream.end(), payload.begin(), payload.end());
    // One payload can finish the login and also carry a frame; the second check then opens that
    // frame with the new cipher.
    if (!loggedIn())
        takeLoginBytes();
    if (loggedIn())
        takeFrames();
}

// Loops while each take() moves the login to a new step, since one buffer can hold input for
// several steps. The loop stops when a step brings no change (more bytes needed), on refusal or
// breakage, or at login. Any answer goes out raw on channel 6 before the new step is examined.
void DeviceSession::takeLoginBytes() {
    for (;;) {
        DeviceLogin::Step before = m_login->step();
        vector<unsigned char> answer = m_login->take(m_stream);
        if (!answer.empty())
            sendRaw(SESSION_CHANNEL, answer);
        DeviceLogin::Step after = m_login->step();
        if (after == before)
            return;
        if (after == DeviceLogin::WAIT_REPLY)
            log("first challenge from " + m_login->userName());
        if (after == DeviceLogin::REFUSED || after == DeviceLogin::BROKEN) {
            log("login refused: " + m_login->failure());
            return;
        }
        if (after == DeviceLogin::LOGGED_IN) {
            log("login ok: " + m_login->userName());
            string const& master = m_login->masterSecret();
            // The device's receive direction is the program's send direction.
            m_receiveCipher = makeSessionCipher(deriveSessionKeyMaterial(master, true));
            // The frame ciphers exist only from here on; until then takeFrames is never reached
            // and sendMessage drops messages.
            m_sendCipher = makeSessionCipher(deriveSessionKeyMaterial(master, false));
            return;
        }
    }
}

// Each pass opens at most one frame from the front of the stream. An incomplete frame waits for
// more bytes, and a broken one closes the session with the rest unread. A frame whose message does
// not unflatten still counts in m_framesIn and is skipped.
void DeviceSession::takeFrames() {
    while (!m_close && !m_stream.empty()) {
        vector<unsigned char> plain;
        unsigned int taken = 0;
        FrameStatus status =
            openFrame(*m_receiveCipher, m_stream.data(), m_stream.size(), plain, &taken);
        if (status == FRAME_INCOMPLETE)
            return;
        if (status == FRAME_BROKEN) {
            log("bad frame from the program");
            m_close = true;
            return;
        }
        m_stream.erase(m_stream.begin(), m_stream.begin() + taken);
        ++m_framesIn;
        kx::message request;
        if (!request.unflatten(plain.data(), plain.size(), 0)) {
            log("unreadable message from the program");
            continue;
        }
        handleRequest(request);
        // Runs after handleRequest, so the last frame is still answered. With closeAfterFrames 3,
        // the third frame gets its reply, then the session closes, and later buffered frames are
        // not opened.
        if (m_config.closeAfterFrames && m_framesIn >= m_config.closeAfterFrames) {
            log("closing mid-session");
            m_close = true;
        }
    }
}

// The hold flag is cleared first, so a hold from an earlier request does not carry over. Services
// are asked in order, then the built-ins. When none matches, the reply carries an error status and
// a not-implemented errno.
void DeviceSession::handleRequest(kx::message const& request) {
    kx::message reply = replyTo(request);
    m_holdReply = false;
    bool handled = false;
    for (IDeviceService* service : m_services) {
        if (service->handle(*this, request, reply)) {
            handled = true;
            break;
        }
    }
    if (!handled && !builtInService(*this, request, reply)) {
        log("no service at " + hopsText(request.getU32Array(kx::SYS_TO)) + " for command " +
            toString(request.getU32(kx::SYS_CMD, 0)));
        reply.setU32(kx::SYS_STATUS, kx::STATUS_ERROR);
        reply.setU32(kx::SYS_ERRNO, kx::ERROR_NOTIMP);
    }
    // A reply is sent only when the request asks for one, is not itself of type 2, and was not
    // held by a service. A request without a type reads as 1 and so counts as a non-reply.
    if (request.getBool(kx::SYS_REPLYEXP, false) && request.getU32(kx::SYS_TYPE, 1) != 2 &&
        !m_holdReply)
        sendMessage(reply);
}

void DeviceSession::tick() {
    for (IDeviceService* service : m_services)
        service->tick(*this);
}

void DeviceSession::end() {
    for (IDeviceService* service : m_services)
        service->ended(*this);
}

// A closed session sends nothing, and a set sender takes the message in place of frames. Before
// login (no cipher) or when flatten fails, the message is silently dropped. Each frame gets a
// fresh IV from the configured random source.
void DeviceSession::sendMessage(kx::message const& message) {
    if (m_close)
        return;
    if (m_sender) {
        m_sender->sendMessage(*this, message);
        return;
    }
    if (!m_sendCipher)
        return;
    vector<unsigned char> plain;
    if (!message.flatten(plain))
        return;
    unsigned char iv[FRAME_IV_LENGTH];
    m_config.random(iv, FRAME_IV_LENGTH);
    vector<unsigned char> frame;
    if (!sealFrame(*m_sendCipher, iv, plain.data(), plain.size(), frame)) {
        log("message too long for a frame");
        return;
    }
    ++m_framesOut;
    // m_framesOut counts sealed frames from 1, so corruptFrame 2 damages the second frame. With 0,
    // nothing matches, because the counter is at least 1 here. The XOR flips bits in the frame's
    // last byte.
    if (m_framesOut == m_config.corruptFrame) {
        log("corrupting frame " + toString(m_framesOut));
        frame.back() ^= 0x5A;
    }
    sendRaw(SESSION_CHANNEL, frame);
}

// Only appends to m_output, with no check of m_close; the bytes leave when the caller calls
// takeOutput.
void DeviceSession::sendRaw(unsigned int channel, vector<unsigned char> const& payload) {
    appendChunks(m_output, channel, payload.data(), payload.size());
}

} // namespace devsim
