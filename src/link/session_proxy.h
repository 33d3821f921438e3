// The secure session layer between the looper and the device connection. It
// runs the key exchange and login on channel 6, queues messages until the
// keys are agreed, turns each message into one encrypted frame and each frame
// back into a message, keeps the link alive, reports a refused or unanswered
// login, and hands its keys to a successor process.
#pragma once

#include "base/message.h"
#include "base/reference.h"
#include "base/string.h"
#include "uik/event.h"

class ILooper;

unsigned int const NO_AGENT = 0xFFFFFFFFu;
// The hop through an overlay agent: a destination through agent A begins
// with PELUX_HOP, A.
unsigned int const PELUX_HOP = 2;

class ISessionProxy : public virtual IBase {
public:
    // A message for the device (SYS_TO already begins with the device hop).
    virtual void send(kx::message& message) = 0;
    // The keys and agent for a successor process.
    virtual kx::message saveState() = 0;
    virtual void restoreState(kx::message const& state) = 0;
    // The overlay agent in use, NO_AGENT for a direct connection.
    virtual unsigned int getAgent() = 0;
    virtual void setAgent(unsigned int agent) = 0;
    // Starts the key exchange and login; the listener hears a refused or
    // unanswered login (a LoginEvent).
    virtual void startKeyExchange(string const& user, string const& password,
                                  EventListener* listener) = 0;
};

// A proxy on the current connection, registered on its channel 6; the
// looper takes the first reference.
ISessionProxy* createProxy(ILooper* looper);

// What both proxies do with an outgoing message: one without a destination
// (SYS_TO) is logged with a dump and not sent (false); with an agent, the
// agent's hop goes before the device's.
bool hasDestination(kx::message const& message);
void prefixAgentHop(kx::message& message, unsigned int agent);

// Keys of the saved state.
namespace proxy {
kx::u32_id const PROXY_AGENT(0x08000001);
kx::raw_id const PROXY_RECV_KEY(0x30000002);
kx::raw_id const PROXY_SEND_KEY(0x30000003);
} // namespace proxy

// Timings of the session.
unsigned int const FIRST_CHALLENGE_TIMEOUT_MS = 3000;
unsigned int const KEEPALIVE_IDLE_MS = 20000;
unsigned int const KEEPALIVE_ANSWER_MS = 10000;
