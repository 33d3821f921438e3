// The MAC-layer transport: a Connection that reaches a device on the local
// segment by its MAC address, over UDP broadcasts that carry the chunk stream
// in a reliable stream of its own (byte-offset sequences, up to 16 packets of
// at most 1450 bytes unacknowledged, resends every 100 ms, 30 tries). The
// logic is portable; the socket and the adapter list come from a port that
// the platform supplies (Winsock and the IP helper on Windows, a fake in
// tests).
#pragma once

#include "base/reference.h"
#include "base/string.h"
#include "base/vector.h"
#include "link/adapter_list.h"
#include "link/connection.h"

// Told of the socket's notices: error 0 means datagrams wait to be read.
class IMacPortOwner {
public:
    virtual ~IMacPortOwner() {}
    virtual void onSocketNotice(int error) = 0;
};

// The platform's UDP socket and adapter list.
class IMacPort : public virtual IBase {
public:
    virtual void setOwner(IMacPortOwner* owner) = 0;
    // The adapters with IPv4 addresses; false when the system could not
    // list them.
    virtual bool queryAdapters(vector<MacAdapterInfo>& adapters) = 0;
    // A new socket in place of the old one: broadcast allowed, bound to any
    // address and port 0, notices on (failures are logged; the socket may
    // still exist).
    virtual void open() = 0;
    // Notices off, socket closed.
    virtual void close() = 0;
    // Notices off; the socket is forgotten without closing it (another
    // process has it now).
    virtual void forget() = 0;
    virtual bool isOpen() = 0;
    // sendto port 20561 at the IPv4 address (network order); its result.
    virtual int sendTo(unsigned int address, unsigned char const* data, unsigned int length) = 0;
    // The next waiting datagram's length, or -1 when none can be read.
    virtual int receive(unsigned char* buffer, unsigned int size) = 0;
    // The socket handle for a description, and taking one over from it.
    virtual unsigned long long handle() = 0;
    virtual void adopt(kx::message const& description) = 0;
};

// A MAC connection over the port (which it holds). It is not made current.
Connection* createMacConnection(IMacPort* port);
// The platform's port (Windows only).
IMacPort* createPlatformMacPort();

unsigned int const MAC_WINDOW_PACKETS = 16;
unsigned int const MAC_RESEND_MS = 100;
unsigned int const MAC_PROBE_MS = 100;
unsigned int const MAC_PROBE_ROUNDS = 10;
unsigned int const MAC_RESEND_TRIES = 30;
