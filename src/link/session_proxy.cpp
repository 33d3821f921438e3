// The secure session proxy: key exchange and login on channel 6, the queue of
// messages waiting for the keys, encrypted frames both ways, the keep-alive,
// and the hand-over of the keys (see session_proxy.h).
//
// The keep-alive judges the link by what arrives: its idle time runs from
// the first send that nothing has answered yet, and later sends do not put
// it off. A user who types into a dead link every few seconds, or a window
// that polls it, would otherwise keep the keep-alive from ever asking; so
// the session ends with "other end is not responding" once sends have gone
// unanswered for the idle time and the answer time together.
//
// The timers live as long as the link: when the connection ends (a reset,
// a close, a failed send, whoever noticed it first) the proxy hears its
// closed report and stops them, so no keep-alive asks a link that is gone
// and no late failure ends it a second time.
#include "link/session_proxy.h"

#include "base/keys.h"
#include "base/stream.h"
#include "crypto/cbc.h"
#include "crypto/key_exchange.h"
#include "crypto/start_key.h"
#include "crypto/wipe.h"
#include "link/login_event.h"
#include "link/connection.h"
#include "link/handler.h"
#include "link/idle_timer.h"
#include "link/log_dump.h"
#include "link/looper.h"
#include "link/session_frame.h"
#include "link/system_random.h"
#include "uik/event.h"
#include "uik/timer.h"

namespace {

unsigned int const NO_TIMER = 0xFFFFFFFFu;
unsigned int const SECRET_LENGTH = 32;

// Session states.
int const IDLE = 0;
int const CHALLENGE_SENT = 1;
int const REPLY_SENT = 2;
int const KEYS_UP = 3;
int const REFUSED = 4;

char const* const REFUSED_TEXT = "wrong username or password";

void wipe(vector<unsigned char>& bytes) {
    if (!bytes.empty())
        secureWipe(bytes.data(), bytes.size());
    bytes.clear();
}

class SessionProxy : public ISessionProxy, public IChannelHandler {
public:
    explicit SessionProxy(ILooper* looper)
        : m_connection(getConnection()), m_looper(looper), m_state(IDLE), m_agent(NO_AGENT),
          m_receiveCipher(nullptr), m_sendCipher(nullptr), m_exchange(nullptr), m_timer(NO_TIMER),
          m_idle(KEEPALIVE_IDLE_MS, createMemberListener(this, &SessionProxy::onKeepAlive)),
          m_noAnswerListener(createMemberListener(this, &SessionProxy::onKeepAliveTimeout)),
          m_keepAlivePending(false), m_unanswered(false),
          m_linkListener(createDetachableListener(this, &SessionProxy::onLinkState)) {
        if (m_connection) {
            m_connection->addChannel(CHANNEL_SESSION, this);
            m_connection->addListener(m_linkListener);
        } else {
            logStream << "WARNING: session proxy made without a connection" << endl;
        }
    }

    ~SessionProxy() override {
        stopTimers();
        m_linkListener->detach();
        if (m_connection) {
            m_connection->removeChannel(CHANNEL_SESSION, this);
            m_connection->removeListener(m_linkListener);
        }
        delete m_exchange;
        dropCiphers();
        wipe(m_receiveKey);
        wipe(m_sendKey);
    }

    void send(kx::message& message) override {
        if (!hasDestination(message))
            return;
        if (m_state != KEYS_UP && m_state != REFUSED) {
            m_queue.push_back(message);
            return;
        }
        if (!m_sendCipher)
            return;
        if (!m_unanswered) {
            m_idle.touch();
            m_unanswered = true;
        }
        prefixAgentHop(message, m_agent);
        sendFrame(message);
    }

    kx::message saveState() override {
        kx::message state;
        state.setU32(proxy::PROXY_AGENT, m_agent);
        if (m_state == KEYS_UP && m_receiveCipher)
            state.setRaw(proxy::PROXY_RECV_KEY, m_receiveKey);
        if (m_state == KEYS_UP && m_sendCipher)
            state.setRaw(proxy::PROXY_SEND_KEY, m_sendKey);
        return state;
    }

    void restoreState(kx::message const& state) override {
        m_agent = state.getU32(proxy::PROXY_AGENT, NO_AGENT);
        if (state.hasValue(proxy::PROXY_RECV_KEY))
            takeKey(state.getRaw(proxy::PROXY_RECV_KEY), m_receiveKey, m_receiveCipher);
        if (state.hasValue(proxy::PROXY_SEND_KEY))
            takeKey(state.getRaw(proxy::PROXY_SEND_KEY), m_sendKey, m_sendCipher);
        if (m_receiveCipher && m_sendCipher)
            m_state = KEYS_UP;
        else
            dropCiphers();
    }

    unsigned int getAgent() override { return m_agent; }
    void setAgent(unsigned int agent) override { m_agent = agent; }

    void startKeyExchange(string const& user, string const& password,
                          EventListener* listener) override {
        Reference<ISessionProxy> self(this);
        m_loginListener = listener;
        unsigned char secret[SECRET_LENGTH] = {0};
        // Session secrets never come from a guessable source: without the
        // system's random bytes there is no exchange.
        if (!systemRandom(secret, SECRET_LENGTH)) {
            logStream << "ERROR: no random bytes from the system, key exchange abandoned" << endl;
            fail("could not get random bytes for the key exchange");
            return;
        }
        vector<unsigned char> random(secret, secret + SECRET_LENGTH);
        secureWipe(secret, SECRET_LENGTH);
        delete m_exchange;
        m_exchange = new KeyExchange(user, password, random);
        wipe(random);
        sendFirstChallenge();
    }

    void onData(unsigned int, unsigned char const* data, unsigned int length) override {
        // A failure closes the connection, whose listeners may let this
        // proxy go before the call returns.
        Reference<ISessionProxy> self(this);
        m_unanswered = false;
        if (m_keepAlivePending) {
            removeTimer(m_noAnswerListener, nullptr);
            m_keepAlivePending = false;
        }
        switch (m_state) {
        case CHALLENGE_SENT:
            onPeerChallenge(vector<unsigned char>(data, data + length));
            break;
        case REPLY_SENT:
            onResponse(vector<unsigned char>(data, data + length));
            break;
        case KEYS_UP:
            onFrameBytes(data, length);
            break;
        default:
            fail("received garbage");
            break;
        }
    }

    // The link ended: what ran over it ends with it.
    void onLinkState(IBase* event) {
        if (asConnectionEvent(event)->getState() == CONNECTION_CLOSED)
            endSession();
    }

private:
    void sendFirstChallenge() {
        vector<unsigned char> first = m_exchange->firstChallenge();
        logStream << "sending first challenge" << endl;
        m_idle.stop();
        if (m_timer != NO_TIMER)
            removeTimerByID(m_timer);
        Reference<EventListener> timeout(
            createMemberListener(this, &SessionProxy::onChallengeTimeout));
        m_timer = addTimer(FIRST_CHALLENGE_TIMEOUT_MS, timeout, nullptr, false);
        if (m_connection)
            m_connection->send(CHANNEL_SESSION, first.data(), first.size());
        m_state = CHALLENGE_SENT;
    }

    void onChallengeTimeout(IBase*) {
        m_timer = NO_TIMER;
        Reference<ISessionProxy> self(this);
        tellLogin(false, true);
    }

    void onPeerChallenge(vector<unsigned char> const& challenge) {
        logStream << "recvd peer challenge " << challenge.size() << endl;
        if (m_timer != NO_TIMER)
            removeTimerByID(m_timer);
        m_timer = NO_TIMER;
        vector<unsigned char> reply =
            m_exchange ? m_exchange->answer(challenge) : vector<unsigned char>();
        if (reply.empty()) {
            fail("bogus challenge");
            return;
        }
        if (m_connection)
            m_connection->send(CHANNEL_SESSION, reply.data(), reply.size());
        m_state = REPLY_SENT;
        string const& master = m_exchange->masterSecret();
        wipe(m_receiveKey);
        wipe(m_sendKey);
        m_receiveKey = deriveSessionKeyMaterial(master, false);
        m_sendKey = deriveSessionKeyMaterial(master, true);
        dropCiphers();
        m_sendCipher = makeSessionCipher(m_sendKey);
        m_receiveCipher = makeSessionCipher(m_receiveKey);
    }

    void onResponse(vector<unsigned char> const& response) {
        logStream << "recvd response" << endl;
        if (!m_exchange || !m_exchange->checkResponse(response)) {
            // Nothing more goes to a device that refused the proof.
            m_state = REFUSED;
            dropCiphers();
            m_queue.clear();
            tellLogin(false, false);
            fail(REFUSED_TEXT);
            return;
        }
        delete m_exchange;
        m_exchange = nullptr;
        m_state = KEYS_UP;
        vector<kx::message> queued;
        queued.swap(m_queue);
        for (kx::message& message : queued)
            send(message);
    }

    void onFrameBytes(unsigned char const* data, unsigned int length) {
        if (!m_receiveCipher)
            return;
        m_buffer.insert(m_buffer.end(), data, data + length);
        if (m_buffer.size() < FRAME_HEADER_LENGTH) {
            fail("received garbage");
            return;
        }
        // Every complete frame is taken; a partial one waits for more.
        while (m_receiveCipher && !m_buffer.empty()) {
            vector<unsigned char> plain;
            unsigned int taken = 0;
            FrameStatus status =
                openFrame(*m_receiveCipher, m_buffer.data(), m_buffer.size(), plain, &taken);
            if (status == FRAME_INCOMPLETE)
                return;
            if (status == FRAME_BROKEN) {
                fail("decryption failed");
                return;
            }
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + taken);
            kx::message message;
            message.unflatten(plain.data(), plain.size(), 0);
            m_looper->fromRemote(message);
        }
    }

    void sendFrame(kx::message const& message) {
        unsigned int n = message.getFlatSize();
        vector<unsigned char> plain((n + 15) / 16 * 16);
        if (!message.flatten(plain.data(), &n)) {
            logStream << "ERROR: message cannot be flattened, dropped" << endl;
            return;
        }
        if (n > MAX_FRAME_PLAINTEXT) {
            logStream << "ERROR: message of " << n << " bytes is too long for one frame, dropped"
                      << endl;
            return;
        }
        unsigned char iv[FRAME_IV_LENGTH];
        if (!systemRandom(iv, FRAME_IV_LENGTH)) {
            fail("could not get random bytes for a frame");
            return;
        }
        vector<unsigned char> frame;
        sealFrame(*m_sendCipher, iv, plain.data(), n, frame);
        wipe(plain);
        if (m_connection)
            m_connection->send(CHANNEL_SESSION, frame.data(), frame.size());
    }

    void onKeepAlive(IBase*) {
        Reference<ISessionProxy> self(this);
        m_keepAlivePending = true;
        kx::message noop;
        m_looper->getGlobalHandler()->request(kx::CMD_NOOP, 1u, noop);
        // An idle link is asked again 20 s after this request.
        m_idle.touch();
        addTimer(KEEPALIVE_ANSWER_MS, m_noAnswerListener, nullptr, false);
    }

    void onKeepAliveTimeout(IBase*) {
        Reference<ISessionProxy> self(this);
        m_keepAlivePending = false;
        fail("other end is not responding");
    }

    void takeKey(vector<unsigned char> const& material, vector<unsigned char>& key,
                 CbcCipher*& cipher) {
        CbcCipher* made = makeSessionCipher(material);
        if (!made) {
            logStream << "WARNING: saved session key of " << material.size() << " bytes ignored"
                      << endl;
            return;
        }
        wipe(key);
        key = material;
        delete cipher;
        cipher = made;
    }

    void tellLogin(bool ok, bool timedOut) {
        if (!m_loginListener)
            return;
        Reference<EventListener> listener(m_loginListener);
        Reference<IBase> event(createLoginEvent(ok, timedOut));
        listener->onEvent(event);
    }

    void endSession() {
        dropCiphers();
        stopTimers();
        m_keepAlivePending = false;
        m_buffer.clear();
    }

    void fail(string const& reason) {
        endSession();
        if (m_connection) {
            Reference<Connection> connection(m_connection);
            connection->close(false, reason);
        }
    }

    void stopTimers() {
        m_idle.stop();
        if (m_timer != NO_TIMER)
            removeTimerByID(m_timer);
        m_timer = NO_TIMER;
        removeTimer(m_noAnswerListener, nullptr);
    }

    void dropCiphers() {
        delete m_receiveCipher;
        delete m_sendCipher;
        m_receiveCipher = nullptr;
        m_sendCipher = nullptr;
    }

    Reference<Connection> m_connection;
    ILooper* m_looper;
    int m_state;
    unsigned int m_agent;
    CbcCipher* m_receiveCipher;
    CbcCipher* m_sendCipher;
    vector<unsigned char> m_buffer;
    vector<kx::message> m_queue;
    Reference<EventListener> m_loginListener;
    vector<unsigned char> m_receiveKey;
    vector<unsigned char> m_sendKey;
    KeyExchange* m_exchange;
    // The first challenge's time-out.
    unsigned int m_timer;
    IdleTimer m_idle;
    Reference<EventListener> m_noAnswerListener;
    bool m_keepAlivePending;
    // A message went out after the last delivery from the device.
    bool m_unanswered;
    // Forwards the connection's state reports to the proxy while the proxy
    // lives: the connection holds this listener, not the proxy.
    Reference<DetachableListener<SessionProxy>> m_linkListener;
};

} // namespace

bool hasDestination(kx::message const& message) {
    if (message.hasArray(kx::SYS_TO))
        return true;
    logStream << "message to me - I don't whant to handle it" << endl;
    dumpForLog(logStream, message);
    return false;
}

void prefixAgentHop(kx::message& message, unsigned int agent) {
    if (agent == NO_AGENT)
        return;
    vector<unsigned int>& to = message.editU32Array(kx::SYS_TO);
    unsigned int prefix[2] = {PELUX_HOP, agent};
    to.insert(to.begin(), prefix, prefix + 2);
}

ISessionProxy* createProxy(ILooper* looper) {
    return new SessionProxy(looper);
}
