// The Pelux connection's messages (see pelux_messages.h).
#include "app/pelux_messages.h"

#include "base/keys.h"
#include "values/address_convertors.h"
#include "values/address_text.h"
#include "values/convertor.h"
#include "link/handler.h"
#include "link/log_dump.h"

namespace pelux {
// Turns the agent's Pelux replies into checks, session details and list ids, and builds the
// overlay-session request. A status reply is read first, and PELUX_ASK_SETTINGS sends the caller
// on to the settings reply, read by readPeluxSettings. peluxCheckError gives the line for the
// checks that end the attempt. The session request registers the password key as a log secret
// before it fills the request.
unsigned int const SETTINGS_PATH[3] = {0x7F, 2, PATH_END};
unsigned int const SESSION_PATH[2] = {2, PATH_END};
unsigned int const NEIGHBOURS_PATH[3] = {0x7F, 4, PATH_END};
} // namespace pelux

namespace {

// A MAC text must convert to exactly this many bytes, or no request is made.
unsigned int const kMacLength = 6;

} // namespace

PeluxCheck readPeluxStatus(kx::message const& reply) {
    unsigned int code = 0;
    if (!isError(reply, &code, nullptr))
        return PELUX_READY;
    if (code == kx::ERROR_NOTALLOWED)
        return PELUX_ASK_SETTINGS;
    // Any error other than these two, an unknown code included, reads as no Pelux.
    return code == kx::ERROR_FAILED ? PELUX_NOT_ENABLED : PELUX_UNSUPPORTED;
}

PeluxCheck readPeluxSettings(kx::message const& reply) {
    if (isError(reply, nullptr, nullptr))
        return PELUX_UNSUPPORTED;
    return reply.getBool(pelux::ENABLED) ? PELUX_READY : PELUX_NOT_ENABLED;
}

string peluxCheckError(PeluxCheck check) {
    switch (check) {
    case PELUX_NOT_ENABLED:
        return "Pelux is not enabled on the router";
    case PELUX_UNSUPPORTED:
        return "router does not support Pelux";
    default:
        return string();
    }
}

PeluxSessionReply readPeluxSession(kx::message const& reply) {
    PeluxSessionReply session;
    unsigned int code = 0;
    if (isError(reply, &code, nullptr)) {
        // Only ERROR_NOTALLOWED is taken as bad credentials; every other error gets the general
        // line, and route and secureLogin keep their defaults.
        session.error = code == kx::ERROR_NOTALLOWED ? "wrong username or password"
                                                     : "could not start pelux connection";
        return session;
    }
    session.route = reply.getU32(kx::STD_ID, 0);
    session.secureLogin = reply.getBool(pelux::SECURE_LOGIN);
    return session;
}

bool makePeluxSessionRequest(string const& macText, string const& login, string const& password,
                             kx::message& request) {
    // The convertor reads the empty text as six zero bytes: no target.
    Reference<IConvertor> convertor(macAddressConvertor(true));
    if (macText.empty() || !convertor->isValid(macText))
        return false;
    vector<unsigned char> mac;
    convertor->fromString(&mac, macText);
    // Guards against a text the convertor accepts that yields another length; the request stays
    // untouched on this false.
    if (mac.size() != kMacLength)
        return false;
    // Key 8 is elsewhere a group name: the log masks it in this command.
    addSecretLogKeyOfCommand(pelux::SESSION_COMMAND, pelux::TARGET_PASSWORD.key());
    request.setRaw(pelux::TARGET_MAC, mac);
    request.setBool(pelux::SECURE_LOGIN, true);
    request.setString(pelux::TARGET_LOGIN, login);
    request.setString(pelux::TARGET_PASSWORD, password);
    return true;
}

bool readPeluxListId(kx::message const& reply, unsigned int& id) {
    // On an error reply id is left as it was.
    if (isError(reply, nullptr, nullptr))
        return false;
    id = reply.getU32(kx::STD_ID, 0);
    return true;
}
