// The looper: the process-wide router between message endpoints. It keeps
// the table from endpoint ids to handlers, delivers in-process messages by
// their SYS_TO hops, gives device-bound messages to the session proxy and
// routes the device's messages back to the endpoint their SYS_TO names.
#pragma once

#include "base/message.h"
#include "base/reference.h"

class Handler;
class ISessionProxy;

unsigned int const LOOPER_INTERFACE_ID = 1002;

class ILooper : public virtual IBase {
public:
    // The session proxy, made on first use.
    virtual ISessionProxy* getProxy() = 0;
    // Replaces the proxy (the legacy secure layer does); the old one is
    // released.
    virtual void setProxy(ISessionProxy* proxy) = 0;
    virtual void registerHandler(Handler* handler) = 0;
    virtual void unregisterHandler(Handler* handler) = 0;
    // Sends a message to a first hop: 0 in-process, else the device.
    virtual void send(unsigned int to, kx::message& message) = 0;
    // A message that arrived from the device.
    virtual void fromRemote(kx::message& message) = 0;
    // The shared endpoint of code without one of its own.
    virtual Handler* getGlobalHandler() = 0;
    // The number of table slots (tests and diagnostics).
    virtual unsigned int tableSize() = 0;
};

// The singleton, made on first call.
ILooper* getLooper();
// The singleton when it exists, else null (never makes one).
ILooper* findLooper();
// Drops the singleton's reference; the next getLooper() makes a new one.
void releaseLooper();
// getLooper()->getGlobalHandler().
Handler* getGlobalHandler();
