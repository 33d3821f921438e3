// Message endpoints. A Handler owns a slot in the looper's table, sends
// messages with a return path, issues requests and matches their replies by
// request id (with an optional time-out), answers requests it received, keeps
// one subscription, and hands every other incoming message to its owner.
//
// Paths are u32 lists ended by 0xffffffff: the first hop (0 = in-process,
// anything else = a hop on the device side), then the hops behind it.
#pragma once

#include "base/message.h"
#include "base/reference.h"
#include "base/string.h"
#include "uik/event.h"

unsigned int const NO_HANDLER_ID = 0xFFFFFFFFu;
unsigned int const PATH_END = 0xFFFFFFFFu;

// The owner's callbacks.
class IHandlerHooks {
public:
    virtual ~IHandlerHooks() {}
    // Every incoming message that is not a reply, notifications included.
    virtual void receive(kx::message const& message) = 0;
    // A reply for which no listener waits.
    virtual void onReply(unsigned int requestId, kx::message const& reply) = 0;
};

// The event that reply, time-out and subscription listeners receive.
class MessageEvent : public IBase {
public:
    virtual kx::message getMessage() = 0;
};

inline MessageEvent* asMessageEvent(IBase* event) {
    return static_cast<MessageEvent*>(event);
}

class Handler : public virtual IBase {
public:
    virtual void close() = 0;
    virtual unsigned int getID() = 0;
    virtual void setID(unsigned int id) = 0;
    virtual void attach() = 0;
    virtual void detach() = 0;
    virtual bool subscribe(EventListener* listener, unsigned const* path, kx::message& message) = 0;
    virtual bool unsubscribe(EventListener* listener, unsigned const* path,
                             kx::message& message) = 0;
    virtual bool isSubscribed() = 0;
    virtual void send(unsigned to, kx::message& message) = 0;
    virtual void send(unsigned const* path, kx::message& message) = 0;
    virtual void command(unsigned cmd, unsigned to, kx::message& message) = 0;
    virtual void command(unsigned cmd, unsigned const* path, kx::message& message) = 0;
    // Requests without a listener return the new request id.
    virtual unsigned int request(unsigned to, kx::message& message) = 0;
    virtual unsigned int request(unsigned const* path, kx::message& message) = 0;
    virtual unsigned int request(unsigned cmd, unsigned to, kx::message& message) = 0;
    virtual unsigned int request(unsigned cmd, unsigned const* path, kx::message& message) = 0;
    virtual void reply(kx::message const& request, kx::message& reply) = 0;
    virtual void replyError(kx::message const& request, unsigned int code, string const& text) = 0;
    // Requests whose reply (or, after timeoutMs when it is not 0, a
    // synthetic ERROR_TIMEOUT reply) goes to the listener.
    virtual void request(unsigned to, kx::message& message, EventListener* listener,
                         unsigned timeoutMs) = 0;
    virtual void request(unsigned const* path, kx::message& message, EventListener* listener,
                         unsigned timeoutMs) = 0;
    virtual void request(unsigned cmd, unsigned to, kx::message& message, EventListener* listener,
                         unsigned timeoutMs) = 0;
    virtual void request(unsigned cmd, unsigned const* path, kx::message& message,
                         EventListener* listener, unsigned timeoutMs) = 0;
    virtual void cancelRequest(EventListener* listener) = 0;
    // An incoming message, from the looper's routing.
    virtual void deliver(kx::message& message) = 0;
    // The looper refuses the device's messages to an endpoint registered at
    // a fixed id (the program's own in-process services: address book,
    // group and session lists, discovery, updater). An endpoint at a fixed
    // id that is meant to hear the device says so with this call; endpoints
    // in free slots always hear it.
    virtual void acceptDeviceMessages() = 0;
    virtual bool acceptsDeviceMessages() = 0;
    // From this call on, the endpoint's requests to the device that wait
    // for a reply end when the connection they went out on ends (or at
    // once, from the message loop, when there was none or it had ended):
    // each listener gets a lost-link reply (isLinkLostReply). An owner that
    // waits on the device in a loop of its own asks for this.
    virtual void endRequestsWithLink() = 0;
};

// The text of the reply that ends a request whose link ended.
extern char const* const LINK_LOST_TEXT;
// True for that reply: SYS_STATUS 2, ERROR_FAILED and LINK_LOST_TEXT.
bool isLinkLostReply(kx::message const& reply);

// A new endpoint, attached at once; the caller takes the first reference.
// id 0xffffffff asks the looper for the first free slot.
Handler* createHandler(IHandlerHooks* hooks, unsigned int id);
MessageEvent* createMessageEvent(kx::message const& message);
// False when SYS_STATUS (default 1) is 1; otherwise true, with the code
// (SYS_ERRNO, default 0) and the text (SYS_ERRSTR, default empty).
bool isError(kx::message const& message, unsigned int* code, string* text);
