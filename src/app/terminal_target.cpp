// The terminal window's target rules (see terminal_target.h).
#include "app/terminal_target.h"

#include "base/address.h"
#include "base/reference.h"
#include "values/address_convertors.h"
#include "values/convertor.h"
#include "uik/settings_message.h"

namespace {

// Indexed by TerminalKind, so the order must follow the enum's values; the fifth entry is the
// instance kind's title except on x86 boards.
char const* const KIND_NAMES[TERMINAL_KIND_COUNT] = {"Terminal", "Telnet", "SSH", "MAC Telnet",
                                                     "Lodestrand"};
unsigned int const MAC_LENGTH = 6;
// Saved kind data is exactly this many bytes; any other length reads as the console.
unsigned int const KIND_DATA_LENGTH = 4;

string formatWith(IConvertor* convertor, void const* value) {
    Reference<IConvertor> held(convertor);
    return held->toString(value);
}

string addressText(kx::message const& params) {
    // Sources are tried in a fixed order: a nonzero IPv4 beats IPv6, which beats a plain number,
    // which beats a MAC. A zero IPv4 or number counts as absent, and an IPv6 address with scope 3
    // gets "%3" appended.
    unsigned int ipv4 = params.getU32(termkey::IPV4, 0);
    if (ipv4 != 0)
        return formatWith(ipAddressConvertor(false), &ipv4);
    if (params.hasValue(termkey::IPV6)) {
        string text = params.getAddr6(termkey::IPV6).toString(false);
        unsigned int scope = params.getU32(termkey::SCOPE, 0);
        if (scope != 0)
            text += "%" + toString(scope);
        return text;
    }
    unsigned int number = params.getU32(termkey::NUMBER, 0);
    if (number != 0)
        return toString(number);
    if (params.hasValue(termkey::MAC)) {
        vector<unsigned char> const& mac = params.getRawRef(termkey::MAC);
        // A MAC of another length is skipped and the result is empty.
        if (mac.size() == MAC_LENGTH)
            return formatWith(macAddressConvertor(true), &mac);
    }
    return string();
}

bool isDecimal(string const& text) {
    // An empty scope is not decimal, so "fe80::1%" whose lookup fails becomes "fe80::1%0".
    if (text.empty())
        return false;
    for (unsigned int i = 0; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

} // namespace

TerminalTarget readTerminalTarget(kx::message const& params) {
    TerminalTarget target;
    // A missing kind means the console.
    target.kind = params.getU32(termkey::KIND, TERMINAL_CONSOLE);
    target.user = params.hasValue(termkey::USER) ? params.getString(termkey::USER) : string();
    target.address = addressText(params);
    return target;
}

string terminalKindTitle(unsigned int kind, string const& boardFamily) {
    if (kind == TERMINAL_INSTANCE && boardFamily == "x86")
        return string("KVM");
    // Kinds past the table take the console's name; kind 7 gives "Terminal".
    return string(KIND_NAMES[kind < TERMINAL_KIND_COUNT ? kind : TERMINAL_CONSOLE]);
}

bool startsAtOnce(TerminalTarget const& target) {
    // Only the console starts with an empty address; every other kind waits until its address is
    // known.
    return target.kind == TERMINAL_CONSOLE || !target.address.empty();
}

string terminalSessionTitle(string const& kindTitle, TerminalTarget const& target,
                            string const& instanceName) {
    switch (target.kind) {
    case TERMINAL_CONSOLE:
        return kindTitle;
    case TERMINAL_SSH:
        return kindTitle + " " + target.user + "@" + target.address;
    case TERMINAL_INSTANCE:
        return kindTitle + " " + instanceName;
    default:
        return kindTitle + " " + target.address;
    }
}

string resolveTerminalScope(string const& address, InterfaceLookup lookup, void* context) {
    // Only the first "%" splits; everything after it, including any further "%", is taken as the
    // interface name.
    unsigned int percent = address.find('%');
    if (percent == string::npos)
        return address;
    string name = address.substr(percent + 1);
    unsigned int link = 0;
    // Without a lookup function every name is unknown. A failed lookup may have written link, so
    // it is reset to 0.
    if (!lookup || !lookup(name, &link, context)) {
        if (isDecimal(name))
            return address;
        link = 0;
    }
    // For example, "fe80::1%lan" with a lookup that gives 5 becomes "fe80::1%5".
    return address.substr(0, percent + 1) + toString(link);
}

string terminalKindData(unsigned int kind) {
    return packData(kind);
}

unsigned int terminalKindFromData(string const& data) {
    unsigned int kind = TERMINAL_CONSOLE;
    // The length check comes first, so unpackData only ever sees 4 bytes; a failed unpack also
    // gives the console.
    if (data.size() != KIND_DATA_LENGTH || !unpackData(&data, kind))
        return TERMINAL_CONSOLE;
    return kind < TERMINAL_KIND_COUNT ? kind : TERMINAL_CONSOLE;
}
