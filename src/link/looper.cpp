// The looper: the endpoint table, in-process routing, the hand-off of
// device-bound messages to the session proxy, and the routing of the
// device's messages back to their endpoints (see looper.h).
#include "link/looper.h"

#include "base/keys.h"
#include "base/stream.h"
#include "link/connection.h"
#include "link/handler.h"
#include "link/log_dump.h"
#include "link/session_proxy.h"

namespace {

// The single router of the program's endpoints. Each slot of m_table is indexed by handler id and
// records whether it was claimed at a fixed id. send passes device-bound messages to the session
// proxy. fromRemote strips the leading hops from device messages and delivers them to local
// endpoints.
class Looper : public ILooper {
public:
    Looper() {}

    ~Looper() override {
        // Closing detaches each endpoint, which empties its slot.
        for (unsigned int i = 0; i < m_table.size(); ++i) {
            if (Handler* handler = m_table[i].handler)
                handler->close();
        }
        // These references are dropped only after every endpoint has been closed.
        m_global = nullptr;
        m_proxy = nullptr;
    }

    void* cast(unsigned int id) override {
        return id == LOOPER_INTERFACE_ID ? static_cast<ILooper*>(this) : nullptr;
    }

    // The proxy is built on first use; one given earlier through setProxy is returned as it is.
    ISessionProxy* getProxy() override {
        if (!m_proxy)
            m_proxy = createProxy(this);
        return m_proxy;
    }

    void setProxy(ISessionProxy* proxy) override { m_proxy = proxy; }

    // A handler with no fixed id takes the lowest empty slot, or a new slot at the end. For
    // example, a table [A, empty, B] gives it id 1. A fixed id grows the table with empty slots up
    // to that id. If that slot is already held, the newcomer keeps its id but gets no slot.
    void registerHandler(Handler* handler) override {
        unsigned int id = handler->getID();
        if (id == NO_HANDLER_ID) {
            for (unsigned int i = 0; i < m_table.size(); ++i) {
                if (!m_table[i].handler) {
                    m_table[i] = Slot{handler, false};
                    handler->setID(i);
                    return;
                }
            }
            handler->setID(m_table.size());
            m_table.push_back(Slot{handler, false});
            return;
        }
        if (m_table.size() < id + 1)
            m_table.resize(id + 1, Slot{nullptr, false});
        // A fixed id is one of the program's own services: closed to the
        // device unless the endpoint opts in.
        if (!m_table[id].handler)
            m_table[id] = Slot{handler, true};
    }

    // The handler's id is reset even when the slot belongs to another handler. Trailing empty
    // slots are trimmed, so a table [A, empty, C] shrinks to one slot once C leaves.
    void unregisterHandler(Handler* handler) override {
        unsigned int id = handler->getID();
        if (id >= m_table.size())
            return;
        handler->setID(NO_HANDLER_ID);
        // An endpoint whose fixed slot was taken never got it: the slot
        // stays with its owner.
        if (m_table[id].handler == handler)
            m_table[id] = Slot{nullptr, false};
        while (!m_table.empty() && !m_table.back().handler)
            m_table.pop_back();
    }

    // Hop 0 is put at the front of SYS_FROM. When to is 0 the message stays in-process: the first
    // SYS_TO entry names the endpoint and is removed before routing, and a message without one is
    // dropped silently.
    void send(unsigned int to, kx::message& message) override {
        vector<unsigned int>& from = message.editU32Array(kx::SYS_FROM);
        from.insert(from.begin(), 0u);
        if (to == 0) {
            if (!message.hasArray(kx::SYS_TO) || message.countU32Array(kx::SYS_TO) == 0)
                return;
            vector<unsigned int>& hops = message.editU32Array(kx::SYS_TO);
            unsigned int id = hops[0];
            hops.erase(hops.begin());
            route(message, id);
            return;
        }
        // For the device, the target id is put at the front of SYS_TO and the message goes to the
        // proxy, which is created if needed.
        vector<unsigned int>& hops = message.editU32Array(kx::SYS_TO);
        hops.insert(hops.begin(), to);
        Reference<ISessionProxy> proxy(getProxy());
        proxy->send(message);
    }

    // A message with no SYS_TO can only be a disconnect notice. Otherwise the path must start with
    // 0 and then the endpoint: SYS_TO [0, 7, 3] reaches endpoint 7 with [3] left.
    void fromRemote(kx::message& message) override {
        unsigned int count = message.hasArray(kx::SYS_TO) ? message.countU32Array(kx::SYS_TO) : 0;
        if (count == 0) {
            disconnectNotice(message);
            return;
        }
        vector<unsigned int> const& to = message.getU32ArrayRef(kx::SYS_TO);
        if (to[0] != 0 || count < 2) {
            logStream << "WARNING: routing back message:" << endl;
            dumpForLog(logStream, message);
            return;
        }
        unsigned int id = to[1];
        // The device may reach only the endpoints that talk to it: the
        // program's own in-process services never take its messages.
        if (refusesDevice(id)) {
            logStream << "WARNING: refused device message for in-process handler " << id << endl;
            dumpForLog(logStream, message);
            return;
        }
        vector<unsigned int>& hops = message.editU32Array(kx::SYS_TO);
        hops.erase(hops.begin(), hops.begin() + 2);
        route(message, id);
    }

    // Created on first request with no hooks and no fixed id.
    Handler* getGlobalHandler() override {
        if (!m_global)
            m_global = createHandler(nullptr, NO_HANDLER_ID);
        return m_global;
    }

    unsigned int tableSize() override { return m_table.size(); }

private:
    struct Slot {
        Handler* handler;
        // Registered at a fixed id rather than in a free slot.
        bool fixed;
    };

    // Only an occupied fixed-id slot can refuse. Unknown ids pass here and are logged by route
    // instead.
    bool refusesDevice(unsigned int id) {
        if (id >= m_table.size() || !m_table[id].handler || !m_table[id].fixed)
            return false;
        return !m_table[id].handler->acceptsDeviceMessages();
    }

    void route(kx::message& message, unsigned int id) {
        if (id < m_table.size() && m_table[id].handler) {
            // The reference keeps the handler alive if it closes while the message is being
            // delivered.
            Reference<Handler> handler(m_table[id].handler);
            handler->deliver(message);
            return;
        }
        logStream << "ERROR: no where to route message to=" << id << ", size=" << m_table.size()
                  << endl;
        dumpForLog(logStream, message);
    }

    // The connection is closed only for CMD_DISCONNECT with SYS_FROM starting [PELUX_HOP, current
    // agent]. Any other message, or a missing proxy or agent, is ignored.
    void disconnectNotice(kx::message const& message) {
        if (message.getU32(kx::SYS_CMD, 0) != kx::CMD_DISCONNECT)
            return;
        unsigned int agent = m_proxy ? m_proxy->getAgent() : NO_AGENT;
        if (agent == NO_AGENT || !message.hasArray(kx::SYS_FROM))
            return;
        vector<unsigned int> const& from = message.getU32ArrayRef(kx::SYS_FROM);
        if (from.size() < 2 || from[0] != PELUX_HOP || from[1] != agent)
            return;
        logStream << "pelux disconnected us" << endl;
        if (Connection* connection = getConnection())
            connection->close(false, "");
    }

    vector<Slot> m_table;
    Reference<ISessionProxy> m_proxy;
    Reference<Handler> m_global;
};

// Created by getLooper, which holds one reference through this pointer.
Looper* g_looper = nullptr;

} // namespace

ILooper* getLooper() {
    if (!g_looper) {
        g_looper = new Looper;
        g_looper->addRef();
    }
    return g_looper;
}

ILooper* findLooper() {
    return g_looper;
}

// Once the pointer is cleared, findLooper returns null and the next getLooper builds a fresh
// looper.
void releaseLooper() {
    Looper* old = g_looper;
    g_looper = nullptr;
    if (old)
        old->release();
}

Handler* getGlobalHandler() {
    return getLooper()->getGlobalHandler();
}
