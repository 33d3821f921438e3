// The host look-up of the IPv4 address view: the platform's asynchronous
// resolver on Windows, a stand-in elsewhere that never starts a look-up.
// The view sees only this small face.
#pragma once

#include "base/string.h"
#include "uik/event.h"

class HostLookup : public virtual IBase {
public:
    // Starts resolving the name; false when no look-up could start. The
    // listener hears a HostLookupResult when it ends.
    virtual bool start(string const& host) = 0;
    // Drops the running look-up; its end is no longer reported.
    virtual void cancel() = 0;
    virtual bool isRunning() = 0;
};

// The end of a look-up: the first IPv4 address in network byte order, or
// 0 when the name did not resolve.
class HostLookupResult : public IBase {
public:
    virtual unsigned int address() = 0;
};

inline HostLookupResult* asHostLookupResult(IBase* event) {
    return static_cast<HostLookupResult*>(event);
}

// The listener (held) is called on the
// user-interface thread.
HostLookup* createHostLookup(EventListener* done);
