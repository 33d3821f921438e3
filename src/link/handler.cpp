// Message endpoints: sending with return paths, requests matched to their
// replies by id, time-outs, replies, the one subscription (see handler.h).
//
// An endpoint that ends its requests with the link listens to the
// connection its first device request went out on; the listener holds the
// endpoint by a plain pointer that the endpoint clears as it goes, so the
// connection never keeps an endpoint alive.
#include "link/handler.h"

#include "base/keys.h"
#include "base/tree.h"
#include "link/connection.h"
#include "link/looper.h"
#include "uik/event.h"
#include "uik/timer.h"

#include <stdint.h>

namespace {

// The timer field of a pending request that has no time-out; each removal checks for it first.
unsigned int const NO_TIMER = 0xFFFFFFFFu;
// The lost-link replies of requests made with no live link come from the
// message loop at once.
unsigned int const AT_ONCE_MS = 0;

// The event listeners get: it keeps its own copy of the message. createMessageEvent makes one.
class HeldMessageEvent : public MessageEvent {
public:
    explicit HeldMessageEvent(kx::message const& message) : m_message(message) {}
    kx::message getMessage() override { return m_message; }

private:
    kx::message m_message;
};

void tellMessage(EventListener* listener, kx::message const& message) {
    Reference<IBase> event(createMessageEvent(message));
    listener->onEvent(event);
}

// Puts the hop first. send uses it to add this endpoint's id at the front of SYS_FROM, so replies
// retrace the way newest hop first.
void prepend(vector<unsigned int>& hops, unsigned int hop) {
    hops.insert(hops.begin(), hop);
}

class HandlerImpl : public Handler {
public:
    HandlerImpl(IHandlerHooks* hooks, unsigned int id)
        : m_id(id), m_counter(0), m_hooks(hooks), m_acceptsDevice(false),
          m_timeoutListener(createMemberListener(this, &HandlerImpl::onRequestTimeout)) {}

    // Order matters: stop listening to the link, detach the link listener so the connection cannot
    // call back in, drop the no-link timer, leave the looper, then remove every time-out timer so
    // none fires on a gone endpoint.
    ~HandlerImpl() override {
        stopWatchingLink();
        if (m_linkListener)
            m_linkListener->detach();
        if (m_noLinkListener)
            removeTimer(m_noLinkListener, nullptr);
        detach();
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (it->second.timer != NO_TIMER)
                removeTimerByID(it->second.timer);
        }
        m_pending.clear();
        m_timeoutListener = nullptr;
        m_subscription = nullptr;
    }

    // Leaves the looper and drops the subscription, but pending requests and their timers stay.
    void close() override {
        detach();
        m_subscription = nullptr;
    }

    unsigned int getID() override { return m_id; }
    void setID(unsigned int id) override { m_id = id; }

    void attach() override { getLooper()->registerHandler(this); }

    // Repeat calls do nothing once the id is NO_HANDLER_ID; the id is cleared even when no looper
    // is found.
    void detach() override {
        if (m_id == NO_HANDLER_ID)
            return;
        if (ILooper* looper = findLooper())
            looper->unregisterHandler(this);
        m_id = NO_HANDLER_ID;
    }

    // One subscription at a time: a second call returns false and sends nothing. The subscribe
    // request gets an id but no pending entry, so its reply goes to the hooks.
    bool subscribe(EventListener* listener, unsigned const* path, kx::message& message) override {
        if (m_subscription)
            return false;
        m_subscription = listener;
        request(kx::CMD_SUBSCRIBE, path, message);
        return true;
    }

    // Only the listener that subscribed may unsubscribe. The notice goes out as a plain command,
    // asking for no reply.
    bool unsubscribe(EventListener* listener, unsigned const* path, kx::message& message) override {
        if (!listener || listener != m_subscription.get())
            return false;
        command(kx::CMD_UNSUBSCRIBE, path, message);
        m_subscription = nullptr;
        return true;
    }

    bool isSubscribed() override { return m_subscription.get() != nullptr; }

    // A message for a nonzero address is dropped with no connection; address 0, which counts as
    // in-process, goes to the looper anyway.
    void send(unsigned to, kx::message& message) override {
        prepend(message.editU32Array(kx::SYS_FROM), m_id);
        if (to != 0 && !getConnection())
            return;
        getLooper()->send(to, message);
    }

    void send(unsigned const* path, kx::message& message) override {
        // A descriptor's path may hold no word at all: there is nowhere to
        // send to.
        if (!path || path[0] == PATH_END)
            return;
        // The path's first word is the address; the words after it, up to PATH_END, go in front of
        // any SYS_TO hops already there. E.g. {2, 2, PATH_END} goes to 2 with SYS_TO starting [2].
        vector<unsigned int>& hops = message.editU32Array(kx::SYS_TO);
        unsigned int behind = 0;
        while (path[1 + behind] != PATH_END)
            ++behind;
        hops.insert(hops.begin(), path + 1, path + 1 + behind);
        send(path[0], message);
    }

    void command(unsigned cmd, unsigned to, kx::message& message) override {
        message.setU32(kx::SYS_CMD, cmd);
        send(to, message);
    }

    void command(unsigned cmd, unsigned const* path, kx::message& message) override {
        message.setU32(kx::SYS_CMD, cmd);
        send(path, message);
    }

    // Stamps the next request id and the reply-expected flag; the caller matches the reply by the
    // returned id.
    unsigned int request(unsigned to, kx::message& message) override {
        unsigned int id = stampRequest(message);
        send(to, message);
        return id;
    }

    unsigned int request(unsigned const* path, kx::message& message) override {
        unsigned int id = stampRequest(message);
        send(path, message);
        return id;
    }

    unsigned int request(unsigned cmd, unsigned to, kx::message& message) override {
        message.setU32(kx::SYS_CMD, cmd);
        return request(to, message);
    }

    unsigned int request(unsigned cmd, unsigned const* path, kx::message& message) override {
        message.setU32(kx::SYS_CMD, cmd);
        return request(path, message);
    }

    // The reply retraces the request: the first SYS_FROM hop is whom to answer, the rest become
    // the reply's SYS_TO. E.g. SYS_FROM [7, 3] sends to 7 with SYS_TO [3].
    void reply(kx::message const& request, kx::message& reply) override {
        if (!request.hasArray(kx::SYS_FROM) || request.countU32Array(kx::SYS_FROM) == 0)
            return;
        vector<unsigned int> back = request.getU32Array(kx::SYS_FROM);
        unsigned int firstHop = back[0];
        back.erase(back.begin());
        reply.setU32Array(kx::SYS_TO, back);
        // Nothing goes out for a PATH_END hop, for a message that is itself a reply, or for one
        // that asked for none, though the reply's SYS_TO was already set.
        if (firstHop == PATH_END || request.getU32(kx::SYS_TYPE, 0) == kx::TYPE_REPLY ||
            !request.getBool(kx::SYS_REPLYEXP, false))
            return;
        reply.setU32(kx::SYS_REQID, request.getU32(kx::SYS_REQID, 0));
        reply.setU32(kx::SYS_TYPE, kx::TYPE_REPLY);
        send(firstHop, reply);
    }

    // Status, code and, when given, text, sent back by reply's rules.
    void replyError(kx::message const& request, unsigned int code, string const& text) override {
        kx::message error;
        error.setU32(kx::SYS_STATUS, kx::STATUS_ERROR);
        error.setU32(kx::SYS_ERRNO, code);
        if (!text.empty())
            error.setString(kx::SYS_ERRSTR, text);
        reply(request, error);
    }

    // Sends first, then keeps the listener under the returned id; the first hop decides whether
    // the request is tied to the link.
    void request(unsigned to, kx::message& message, EventListener* listener,
                 unsigned timeoutMs) override {
        remember(request(to, message), listener, timeoutMs, to);
    }

    void request(unsigned const* path, kx::message& message, EventListener* listener,
                 unsigned timeoutMs) override {
        remember(request(path, message), listener, timeoutMs, firstHopOf(path));
    }

    void request(unsigned cmd, unsigned to, kx::message& message, EventListener* listener,
                 unsigned timeoutMs) override {
        remember(request(cmd, to, message), listener, timeoutMs, to);
    }

    void request(unsigned cmd, unsigned const* path, kx::message& message, EventListener* listener,
                 unsigned timeoutMs) override {
        remember(request(cmd, path, message), listener, timeoutMs, firstHopOf(path));
    }

    // Drops only the first pending request found for this listener, with its timer; it hears
    // nothing more about it.
    void cancelRequest(EventListener* listener) override {
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (it->second.listener.get() != listener)
                continue;
            if (it->second.timer != NO_TIMER)
                removeTimerByID(it->second.timer);
            m_pending.erase(it);
            return;
        }
    }

    void deliver(kx::message& message) override {
        // A listener or hook may let the endpoint go while it is called.
        Reference<Handler> self(this);
        // Its way here is over: the events made of it share its body.
        message.settle();
        // A message with no SYS_TYPE counts as a request. Replies go only to their pending request
        // or the hooks, never to the subscription.
        if (message.getU32(kx::SYS_TYPE, kx::TYPE_REQUEST) == kx::TYPE_REPLY) {
            deliverReply(message);
            return;
        }
        // A notice goes to the subscriber, held in a local reference while told even if the
        // subscription is dropped meanwhile, and then to the hooks as well.
        if (message.getU32(kx::SYS_CMD, 0xFFFFFFFFu) == kx::CMD_NOTIFY && m_subscription) {
            Reference<EventListener> listener(m_subscription);
            tellMessage(listener, message);
        }
        if (m_hooks)
            m_hooks->receive(message);
    }

    void acceptDeviceMessages() override { m_acceptsDevice = true; }
    bool acceptsDeviceMessages() override { return m_acceptsDevice; }

    // Only the first call makes the listener; no connection is listened to until a request
    // actually goes over the link.
    void endRequestsWithLink() override {
        if (!m_linkListener)
            m_linkListener = createDetachableListener(this, &HandlerImpl::onLinkState);
    }

    // Only the closed state matters: the endpoint stops listening and fails every request tied to
    // the link.
    void onLinkState(IBase* event) {
        if (asConnectionEvent(event)->getState() != CONNECTION_CLOSED)
            return;
        stopWatchingLink();
        endLinkRequests();
    }

private:
    struct Pending {
        Reference<EventListener> listener;
        unsigned int timer;
        // Sent to the device by an endpoint that ends such requests with
        // the link.
        bool overLink;
    };

    // The request just sent to the first hop goes over the link: it is
    // watched, or ended at once when no live link took it.
    bool watchLinkFor(unsigned int firstHop) {
        // Requests to address 0, or from an endpoint that never called endRequestsWithLink, are
        // not tied to the link.
        if (!m_linkListener || firstHop == 0)
            return false;
        Connection* connection = getConnection();
        // With no live link the failure is not told inside the caller's request call; one queued
        // timer serves every such request.
        if (!connection || connection->hasEnded()) {
            if (!m_noLinkListener)
                m_noLinkListener = createMemberListener(this, &HandlerImpl::onNoLink);
            if (!hasTimer(m_noLinkListener, nullptr))
                addTimer(AT_ONCE_MS, m_noLinkListener, nullptr, false);
            return true;
        }
        // The endpoint listens to at most one connection: a different one replaces the one
        // watched.
        if (connection != m_link.get()) {
            stopWatchingLink();
            m_link = connection;
            connection->addListener(m_linkListener);
        }
        return true;
    }

    void stopWatchingLink() {
        if (!m_link)
            return;
        // m_link is cleared first; the local reference keeps the connection alive through
        // removeListener.
        Reference<Connection> link(m_link);
        m_link = nullptr;
        link->removeListener(m_linkListener);
    }

    // Runs on the loop after a request found no live link. If a live connection is now the one
    // watched, its close ends the requests instead.
    void onNoLink(IBase*) {
        Connection* connection = getConnection();
        if (!connection || connection->hasEnded() || connection != m_link.get())
            endLinkRequests();
    }

    // Every request that went over the ended link hears so, oldest first.
    void endLinkRequests() {
        // Gathers, then erases, then tells, so a listener that makes or cancels requests while
        // told cannot disturb the map being walked.
        Reference<Handler> self(this);
        vector<unsigned int> ids;
        vector<Reference<EventListener>> ended;
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (!it->second.overLink)
                continue;
            if (it->second.timer != NO_TIMER)
                removeTimerByID(it->second.timer);
            ids.push_back(it->first);
            ended.push_back(it->second.listener);
        }
        for (unsigned int id : ids)
            m_pending.erase(id);
        if (ended.empty())
            return;
        kx::message lost;
        lost.setU32(kx::SYS_STATUS, kx::STATUS_ERROR);
        lost.setU32(kx::SYS_ERRNO, kx::ERROR_FAILED);
        lost.setString(kx::SYS_ERRSTR, LINK_LOST_TEXT);
        // Every listener gets the same message, which isLinkLostReply recognizes.
        for (Reference<EventListener> const& listener : ended)
            if (listener)
                tellMessage(listener, lost);
    }

    // The counter starts at 0, so the first id is 1; past the largest unsigned value it wraps to
    // 0.
    unsigned int stampRequest(kx::message& message) {
        message.setBool(kx::SYS_REPLYEXP, true);
        ++m_counter;
        message.setU32(kx::SYS_REQID, m_counter);
        return m_counter;
    }

    // A path without a hop is sent nowhere: it counts as in-process.
    static unsigned int firstHopOf(unsigned const* path) {
        return path && path[0] != PATH_END ? path[0] : 0;
    }

    void remember(unsigned int id, EventListener* listener, unsigned timeoutMs,
                  unsigned int firstHop) {
        // An id already pending is not recorded again: the new listener hears nothing and gets no
        // timer.
        if (m_pending.contains(id))
            return;
        unsigned int timer = NO_TIMER;
        // A time-out of 0 sets no timer; the request waits for its reply or the link's end. The
        // timer's tag carries the id.
        if (timeoutMs != 0)
            timer = addTimer(timeoutMs, m_timeoutListener, reinterpret_cast<void*>(uintptr_t(id)),
                             false);
        bool overLink = watchLinkFor(firstHop);
        m_pending.insert(id, Pending{Reference<EventListener>(listener), timer, overLink});
    }

    // A reply without SYS_REQID is dropped. One whose id is not pending (never kept, cancelled or
    // timed out) goes to the hooks.
    void deliverReply(kx::message& message) {
        if (!message.hasU32(kx::SYS_REQID))
            return;
        unsigned int id = message.getU32(kx::SYS_REQID);
        auto it = m_pending.find(id);
        if (it == m_pending.end()) {
            if (m_hooks)
                m_hooks->onReply(id, message);
            return;
        }
        // The entry and timer go before the listener is told, so a second reply with the same id
        // reaches the hooks.
        Reference<EventListener> listener(it->second.listener);
        if (it->second.timer != NO_TIMER)
            removeTimerByID(it->second.timer);
        m_pending.erase(it);
        if (listener)
            tellMessage(listener, message);
    }

    // A reply that came first erased the entry, so a late timer finds nothing to do.
    void onRequestTimeout(IBase* event) {
        unsigned int id =
            static_cast<unsigned int>(reinterpret_cast<uintptr_t>(asTimerEvent(event)->getTag()));
        auto it = m_pending.find(id);
        if (it == m_pending.end())
            return;
        Reference<Handler> self(this);
        Reference<EventListener> listener(it->second.listener);
        m_pending.erase(it);
        kx::message timeout;
        timeout.setU32(kx::SYS_STATUS, kx::STATUS_ERROR);
        timeout.setU32(kx::SYS_ERRNO, kx::ERRNO_TIMEOUT);
        if (listener)
            tellMessage(listener, timeout);
    }

    unsigned int m_id;
    unsigned int m_counter;
    Reference<EventListener> m_subscription;
    IHandlerHooks* m_hooks;
    bool m_acceptsDevice;
    map<unsigned int, Pending> m_pending;
    Reference<EventListener> m_timeoutListener;
    // Set by endRequestsWithLink: the connection's listener, which tells
    // the endpoint of its connection's end while the endpoint lives.
    Reference<DetachableListener<HandlerImpl>> m_linkListener;
    Reference<EventListener> m_noLinkListener;
    // The connection listened to, while one is.
    Reference<Connection> m_link;
};

} // namespace

// With ERROR_FAILED, the text that marks the lost-link replies made here.
char const* const LINK_LOST_TEXT = "connection lost";

// Needs both ERROR_FAILED and exactly this text; a device error with the same code and another
// text is no lost link.
bool isLinkLostReply(kx::message const& reply) {
    unsigned int code = 0;
    string text;
    return isError(reply, &code, &text) && code == kx::ERROR_FAILED && text == LINK_LOST_TEXT;
}

// The new endpoint is registered with the looper before it is returned.
Handler* createHandler(IHandlerHooks* hooks, unsigned int id) {
    Handler* handler = new HandlerImpl(hooks, id);
    handler->attach();
    return handler;
}

MessageEvent* createMessageEvent(kx::message const& message) {
    return new HeldMessageEvent(message);
}

// A message with no SYS_STATUS counts as success. Either out-pointer may be null; a missing
// SYS_ERRNO gives code 0.
bool isError(kx::message const& message, unsigned int* code, string* text) {
    if (message.getU32(kx::SYS_STATUS, kx::STATUS_OK) == kx::STATUS_OK)
        return false;
    if (code)
        *code = message.getU32(kx::SYS_ERRNO, 0);
    if (text)
        *text = message.getString(kx::SYS_ERRSTR);
    return true;
}
