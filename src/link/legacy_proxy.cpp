// The legacy secure layer (see legacy_proxy.h): the handshake, the frames of
// both directions, the queue of messages given before the keys, the
// keep-alive, and the hand-over of the cipher states.
//
// As in the secure session, the keep-alive judges the link by what arrives:
// its idle time runs from the first send that nothing has answered yet, and
// later sends do not put it off. A user typing into a dead link every few
// seconds would otherwise keep it open for as long as the typing lasts.
// Its timers live as long as the link: the proxy hears the connection's
// end, whoever noticed it, and stops them.
#include "link/legacy_proxy.h"

#include "base/keys.h"
#include "base/stream.h"
#include "crypto/legacy_cipher.h"
#include "crypto/wipe.h"
#include "link/connection.h"
#include "link/handler.h"
#include "link/idle_timer.h"
#include "link/looper.h"
#include "link/system_random.h"
#include "uik/timer.h"

// The library's header has no C++ linkage guard of its own.
extern "C" {
#include <tfm.h>
}

namespace {

unsigned int const MAX_FRAME_DATA = 0xFFFF;
unsigned int const KEY_HALF = LEGACY_NUMBER_LENGTH / 2;

fp_int* newNumber() {
    fp_int* n = new fp_int;
    fp_init(n);
    return n;
}

void freeNumber(fp_int*& n) {
    if (!n)
        return;
    secureWipe(n, sizeof *n);
    delete n;
    n = nullptr;
}

// The number as exactly 248 big-endian bytes, zero-padded on the left;
// false when it needs more.
bool placeNumber(fp_int const* number, unsigned char* out) {
    fp_int* n = const_cast<fp_int*>(number);
    int size = fp_unsigned_bin_size(n);
    if (size < 0 || static_cast<unsigned int>(size) > LEGACY_NUMBER_LENGTH)
        return false;
    unsigned int pad = LEGACY_NUMBER_LENGTH - static_cast<unsigned int>(size);
    for (unsigned int i = 0; i < pad; ++i)
        out[i] = 0;
    fp_to_unsigned_bin(n, out + pad);
    return true;
}

class LegacySessionProxy : public ISessionProxy, public IChannelHandler {
public:
    explicit LegacySessionProxy(ILooper* looper)
        : m_connection(getConnection()), m_looper(looper), m_receiveCipher(nullptr),
          m_sendCipher(nullptr), m_secret(nullptr), m_handshakePending(true), m_agent(NO_AGENT),
          m_idle(KEEPALIVE_IDLE_MS, createMemberListener(this, &LegacySessionProxy::onKeepAlive)),
          m_noAnswerListener(createMemberListener(this, &LegacySessionProxy::onKeepAliveTimeout)),
          m_keepAlivePending(false), m_failed(false), m_unanswered(false),
          m_linkListener(createMemberListener(this, &LegacySessionProxy::onLinkState)) {
        if (m_connection) {
            m_connection->addChannel(CHANNEL_LEGACY, this);
            m_connection->addListener(m_linkListener);
        } else {
            logStream << "WARNING: legacy proxy made without a connection" << endl;
        }
        fp_init(&m_modulus);
        fp_read_unsigned_bin(&m_modulus, LEGACY_MODULUS, LEGACY_NUMBER_LENGTH);
        fp_init(&m_generator);
        fp_read_unsigned_bin(&m_generator, &LEGACY_GENERATOR, 1);
    }

    ~LegacySessionProxy() override {
        dropSecrets();
        stopTimers();
        if (m_connection) {
            m_connection->removeChannel(CHANNEL_LEGACY, this);
            m_connection->removeListener(m_linkListener);
        }
    }

    void* cast(unsigned int id) override {
        return id == LEGACY_PROXY_INTERFACE_ID ? static_cast<ISessionProxy*>(this) : nullptr;
    }

    void send(kx::message& message) override {
        if (!hasDestination(message))
            return;
        if (m_handshakePending) {
            Reference<ISessionProxy> self(this);
            bool first = m_queue.empty();
            m_queue.push_back(message);
            if (first)
                startHandshake();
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
        if (m_receiveCipher)
            state.setRaw(proxy::PROXY_RECV_KEY, m_receiveCipher->copyState());
        if (m_sendCipher)
            state.setRaw(proxy::PROXY_SEND_KEY, m_sendCipher->copyState());
        return state;
    }

    void restoreState(kx::message const& state) override {
        m_agent = state.getU32(proxy::PROXY_AGENT, NO_AGENT);
        takeCipher(state, proxy::PROXY_RECV_KEY, m_receiveCipher);
        takeCipher(state, proxy::PROXY_SEND_KEY, m_sendCipher);
        if (m_receiveCipher && m_sendCipher) {
            m_handshakePending = false;
            return;
        }
        dropCiphers();
    }

    unsigned int getAgent() override { return m_agent; }
    void setAgent(unsigned int agent) override { m_agent = agent; }
    void startKeyExchange(string const&, string const&, EventListener*) override {}

    void onData(unsigned int, unsigned char const* data, unsigned int length) override {
        // A failure closes the connection, whose listeners may let this
        // proxy go before the call returns.
        Reference<ISessionProxy> self(this);
        m_unanswered = false;
        if (m_keepAlivePending) {
            removeTimer(m_noAnswerListener, nullptr);
            m_keepAlivePending = false;
        }
        // Chunks still in the input after a failure are not looked at.
        if (m_failed)
            return;
        if (m_handshakePending) {
            doHandshake(data, length);
            return;
        }
        if (!m_receiveCipher)
            return;
        m_buffer.insert(m_buffer.end(), data, data + length);
        if (m_buffer.size() < LEGACY_FRAME_HEADER) {
            fail("received garbage");
            return;
        }
        takeFrames();
    }

private:
    void startHandshake() {
        unsigned char random[LEGACY_NUMBER_LENGTH];
        // The secret exponent comes from the system's random source only.
        if (!systemRandom(random, sizeof random)) {
            fail("could not get random bytes for the key exchange");
            return;
        }
        freeNumber(m_secret);
        m_secret = newNumber();
        fp_read_unsigned_bin(m_secret, random, sizeof random);
        secureWipe(random, sizeof random);
        fp_int x;
        fp_init(&x);
        if (fp_exptmod(&m_generator, m_secret, &m_modulus, &x) != FP_OKAY) {
            fail("g**r mod m failed");
            return;
        }
        unsigned char first[LEGACY_NUMBER_LENGTH];
        if (!placeNumber(&x, first)) {
            fail("placing k failed");
            return;
        }
        logStream << "sending first handshake" << endl;
        if (m_connection)
            m_connection->send(CHANNEL_LEGACY, first, sizeof first);
    }

    // y lies in [2, m - 2]: 0, 1 and m - 1 would give a key anyone knows.
    bool isUsablePeerValue(fp_int* y) {
        fp_int two, top;
        fp_init(&two);
        fp_set(&two, 2);
        fp_init(&top);
        fp_sub(&m_modulus, &two, &top);
        return fp_cmp(y, &two) != FP_LT && fp_cmp(y, &top) != FP_GT;
    }

    void doHandshake(unsigned char const* data, unsigned int length) {
        logStream << "doing handshake" << endl;
        if (length != LEGACY_NUMBER_LENGTH || !m_secret) {
            fail("recvd bogus data");
            return;
        }
        fp_int y, k;
        fp_init(&y);
        fp_init(&k);
        fp_read_unsigned_bin(&y, data, LEGACY_NUMBER_LENGTH);
        if (!isUsablePeerValue(&y)) {
            fail("recvd bogus data");
            return;
        }
        int result = fp_exptmod(&y, m_secret, &m_modulus, &k);
        freeNumber(m_secret);
        if (result != FP_OKAY) {
            fail("k**r mod m failed");
            return;
        }
        unsigned char key[LEGACY_NUMBER_LENGTH];
        bool placed = placeNumber(&k, key);
        secureWipe(&k, sizeof k);
        if (!placed) {
            fail("placing s failed");
            return;
        }
        dropCiphers();
        m_sendCipher = new LegacyCipher;
        m_sendCipher->init(key, key + KEY_HALF, LEGACY_DISCARD);
        m_receiveCipher = new LegacyCipher;
        m_receiveCipher->init(key + KEY_HALF, key + LEGACY_NUMBER_LENGTH, LEGACY_DISCARD);
        secureWipe(key, sizeof key);
        m_handshakePending = false;
        vector<kx::message> queued;
        queued.swap(m_queue);
        for (kx::message& message : queued)
            send(message);
    }

    // Every complete frame in the buffer is delivered; a partial one waits.
    void takeFrames() {
        while (m_receiveCipher && m_buffer.size() >= LEGACY_FRAME_HEADER) {
            unsigned int length = (m_buffer[0] << 8) | m_buffer[1];
            if (m_buffer.size() < LEGACY_FRAME_HEADER + length)
                return;
            unsigned char* body = m_buffer.data() + LEGACY_FRAME_HEADER;
            if (!m_receiveCipher->decrypt(m_buffer.data() + 2, body, length)) {
                fail("decryption failed");
                return;
            }
            kx::message message;
            message.unflatten(body, length, 0);
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + LEGACY_FRAME_HEADER + length);
            m_looper->fromRemote(message);
        }
    }

    void sendFrame(kx::message const& message) {
        unsigned int n = message.getFlatSize();
        vector<unsigned char> frame(LEGACY_FRAME_HEADER + n);
        if (!message.flatten(frame.data() + LEGACY_FRAME_HEADER, &n)) {
            logStream << "ERROR: message cannot be flattened, dropped" << endl;
            return;
        }
        if (n > MAX_FRAME_DATA) {
            logStream << "ERROR: message of " << n << " bytes is too long for one frame, dropped"
                      << endl;
            return;
        }
        frame.resize(LEGACY_FRAME_HEADER + n);
        frame[0] = static_cast<unsigned char>(n >> 8);
        frame[1] = static_cast<unsigned char>(n);
        m_sendCipher->encrypt(frame.data() + LEGACY_FRAME_HEADER, n, frame.data() + 2);
        if (m_connection)
            m_connection->send(CHANNEL_LEGACY, frame.data(), frame.size());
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

    void takeCipher(kx::message const& state, kx::raw_id key, LegacyCipher*& cipher) {
        if (!state.hasValue(key))
            return;
        LegacyCipher* made = new LegacyCipher;
        if (!made->loadState(state.getRaw(key))) {
            logStream << "WARNING: saved legacy cipher state ignored" << endl;
            delete made;
            return;
        }
        delete cipher;
        cipher = made;
    }

    // The link ended, whoever noticed it first (a reset, a close, a failed
    // send): what ran over it ends with it, so no keep-alive asks a link
    // that is gone.
    void onLinkState(IBase* event) {
        if (asConnectionEvent(event)->getState() == CONNECTION_CLOSED)
            endLink();
    }

    void endLink() {
        dropSecrets();
        stopTimers();
        m_keepAlivePending = false;
        m_buffer.clear();
    }

    void fail(string const& reason) {
        m_failed = true;
        endLink();
        if (m_connection) {
            Reference<Connection> connection(m_connection);
            connection->close(false, reason);
        }
    }

    void stopTimers() {
        m_idle.stop();
        removeTimer(m_noAnswerListener, nullptr);
    }

    void dropCiphers() {
        delete m_receiveCipher;
        delete m_sendCipher;
        m_receiveCipher = nullptr;
        m_sendCipher = nullptr;
    }

    void dropSecrets() {
        dropCiphers();
        freeNumber(m_secret);
    }

    Reference<Connection> m_connection;
    ILooper* m_looper;
    fp_int m_modulus;
    fp_int m_generator;
    LegacyCipher* m_receiveCipher;
    LegacyCipher* m_sendCipher;
    fp_int* m_secret;
    bool m_handshakePending;
    vector<unsigned char> m_buffer;
    vector<kx::message> m_queue;
    unsigned int m_agent;
    IdleTimer m_idle;
    Reference<EventListener> m_noAnswerListener;
    bool m_keepAlivePending;
    bool m_failed;
    // A message went out after the last delivery from the device.
    bool m_unanswered;
    Reference<EventListener> m_linkListener;
};

} // namespace

ISessionProxy* createLegacyProxy(ILooper* looper) {
    return new LegacySessionProxy(looper);
}

void installLegacyProxy() {
    ILooper* looper = getLooper();
    looper->setProxy(createLegacyProxy(looper));
}

bool isLegacyProxy(ISessionProxy* proxy) {
    return proxy && proxy->cast(LEGACY_PROXY_INTERFACE_ID) != nullptr;
}
