// What a terminal window connects to, worked out from its open parameters:
// the kind of session, the target as one address text and the user name,
// and the titles the window shows. Plain functions over messages and texts,
// so the rules are tested apart from any window.
#pragma once

#include "base/message.h"
#include "base/string.h"

// The kinds of session the device's terminal service opens.
enum TerminalKind : unsigned int {
    TERMINAL_CONSOLE = 0,
    TERMINAL_TELNET = 1,
    TERMINAL_SSH = 2,
    TERMINAL_MAC_TELNET = 3,
    TERMINAL_INSTANCE = 4,
    TERMINAL_KIND_COUNT = 5,
};

// Keys of the open parameters.
namespace termkey {
constexpr kx::u32_id KIND(0x08000001u);
constexpr kx::u32_id IPV4(0x08000002u);
constexpr kx::addr6_id IPV6(0x18000003u);
constexpr kx::u32_id SCOPE(0x08000004u);
constexpr kx::raw_id MAC(0x30000005u);
constexpr kx::string_id USER(0x20000006u);
constexpr kx::u32_id NUMBER(0x08000007u);
} // namespace termkey

struct TerminalTarget {
    unsigned int kind;
    // The target as text; empty for the device's own console.
    string address;
    string user;
};

// Kind, address text and user from the open parameters. A field of another
// type than its key says is absent; a MAC address that is not 6 bytes gives
// no address.
TerminalTarget readTerminalTarget(kx::message const& params);

// The kind's name ("KVM" for instances on an "x86" board family); an
// unknown kind is named as the console.
string terminalKindTitle(unsigned int kind, string const& boardFamily);

// Whether the window starts its session as soon as it is made (the console,
// or any kind with a target); the others wait for their saved target.
bool startsAtOnce(TerminalTarget const& target);

// The title once the session starts: the kind's title followed by the target
// ("SSH admin@10.0.0.2", "Telnet 10.0.0.1"); for an instance, the instance's
// name (instanceName, empty when it is not known).
string terminalSessionTitle(string const& kindTitle, TerminalTarget const& target,
                            string const& instanceName);

// Finds the link number of the interface with the name; false when none.
typedef bool (*InterfaceLookup)(string const& name, unsigned int* link, void* context);

// The address with the text after its first "%" turned into the link number
// of the interface of that name. A scope that names no interface but is
// already a number stays as it is; any other unknown scope becomes 0.
string resolveTerminalScope(string const& address, InterfaceLookup lookup, void* context);

// A window's kind as its producer saves it: 4 bytes, little-endian.
string terminalKindData(unsigned int kind);
// The kind back from saved data; any other length, or an unknown kind, is
// the console.
unsigned int terminalKindFromData(string const& data);
