// The Pelux connection's messages, apart from the window that sends them:
// where the agent's Pelux services live, what its replies say (Pelux on or
// off, an overlay session's route and login kind, a neighbour list's id)
// and the overlay-session request for a target's MAC address.
#pragma once

#include "base/message.h"
#include "base/string.h"

namespace pelux {
// Command 9 asks whether Pelux runs; older agents answer only CMD_GET.
unsigned int const STATUS_COMMAND = 9;
// An overlay session to a target, by its MAC address.
unsigned int const SESSION_COMMAND = 2001;
// Ends a neighbour list (a command: no reply).
unsigned int const LIST_STOP_COMMAND = 5;
extern unsigned int const SETTINGS_PATH[3];
extern unsigned int const SESSION_PATH[2];
extern unsigned int const NEIGHBOURS_PATH[3];

// Of the settings reply: Pelux is enabled.
kx::bool_id const ENABLED(0x00000001);
// Of the overlay-session request and reply.
kx::raw_id const TARGET_MAC(0x30000004);
kx::bool_id const SECURE_LOGIN(0x00000006);
kx::string_id const TARGET_LOGIN(0x20000007);
kx::string_id const TARGET_PASSWORD(0x20000008);
} // namespace pelux

// What the agent's answers about Pelux lead to.
enum PeluxCheck {
    PELUX_READY,
    // An older agent: ask its settings (CMD_GET) instead.
    PELUX_ASK_SETTINGS,
    PELUX_NOT_ENABLED,
    PELUX_UNSUPPORTED,
};

// The reply to command 9: success is ready; ERROR_NOTALLOWED asks the
// settings, ERROR_FAILED is Pelux switched off, any other error no Pelux.
PeluxCheck readPeluxStatus(kx::message const& reply);
// The settings reply: an error is no Pelux, "enabled" false is off.
PeluxCheck readPeluxSettings(kx::message const& reply);
// The error line of a check that ends the attempt; empty for the others.
string peluxCheckError(PeluxCheck check);

struct PeluxSessionReply {
    // Empty when the session is open.
    string error;
    // Where all further traffic goes (0 when the reply names none).
    unsigned int route = 0;
    // The target takes the secure login; otherwise its legacy challenge.
    bool secureLogin = false;
};
PeluxSessionReply readPeluxSession(kx::message const& reply);

// The overlay-session request for the target's MAC text, with its login and
// password; false (and the request untouched) when the text is not a MAC
// address.
bool makePeluxSessionRequest(string const& macText, string const& login, string const& password,
                             kx::message& request);

// The id of the neighbour list the agent started; false for an error reply.
bool readPeluxListId(kx::message const& reply, unsigned int& id);
