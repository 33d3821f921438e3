// The login information: the one process-wide object that logs in, then asks
// the device who it is, and keeps the results: the login used, the user's
// policy word, the device's identity (in the exported globals below), its
// capability word and two settings of the main window. A process that took
// over a running session adopts the login instead of logging in again.
#pragma once

#include "base/message.h"
#include "base/reference.h"
#include "base/string.h"
#include "link/login_event.h"
#include "uik/event.h"

class LoginInfo : public virtual IBase {
public:
    // Logs in through the session layer and reads identity and
    // capabilities; the listener hears the outcome.
    virtual void login(string const& user, string const& password, EventListener* listener) = 0;
    // Adopts a login made elsewhere, with its identity reply; no traffic.
    virtual void setLogin(string const& user, string const& password,
                          kx::message const& identity) = 0;
    virtual void reset() = 0;
    virtual string getUser() = 0;
    virtual string getPassword() = 0;
    virtual unsigned int getPolicy() = 0;
    // Whether the identity read said what the user may do. Without it the
    // policy is 0: no rights at all, which the user must be told.
    virtual bool hasPolicy() = 0;
    virtual bool hasDefaultConfiguration() = 0;
    virtual string getManualAddress() = 0;
    virtual void setPassword(string const& password) = 0;
    virtual bool isLoggedIn() = 0;
};

LoginInfo* getLogin();
void releaseLogin();

// The connected device, filled by the identity and capability replies.
extern string boardName;
extern string boardArch;
extern string boardFamily;
extern string daughter;
extern unsigned int blCaps;

// The family of a device that did not name one: from its board text, board
// name and architecture.
string deriveBoardFamily(string const& board, string const& name, string const& arch);
// The daughterboard text as the program shows it ("none" is no board).
string normaliseDaughterboard(string const& text);

// Fields of the identity reply.
namespace identity {
kx::u32_id const POLICY(0x0800000b);
kx::string_id const MANUAL(0x20000002);
kx::string_id const ARCH(0x20000011);
kx::string_id const BOARD(0x20000012);
kx::bool_id const DEFAULT_CONFIGURATION(0x00000013);
kx::string_id const DAUGHTER(0x20000014);
kx::string_id const NAME(0x20000015);
kx::string_id const FAMILY(0x20000017);
// Of the capability reply.
kx::u32_id const CAPABILITIES(0x08000001);
// The two requests and where they go.
unsigned int const IDENTITY_COMMAND = 7;
unsigned int const CAPABILITY_COMMAND = 5;
extern unsigned int const IDENTITY_PATH[3];
extern unsigned int const CAPABILITY_PATH[2];
} // namespace identity
