// Address classification for the connect sequence (see parse_address.h).
#include "app/parse_address.h"

#include "values/address_convertors.h"
#include "values/convertor.h"

namespace {

unsigned int const kMaxPort = 65535;

bool isDecimal(string const& text) {
    if (text.empty())
        return false;
    for (unsigned int i = 0; i < text.length(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// A port of 1 to 65535 written in decimal to the end of the text.
bool readPort(string const& text, unsigned int& port) {
    // "0080" is read as 80, while "0" and anything above 65535 are refused.
    if (!isDecimal(text))
        return false;
    unsigned int value = 0;
    for (unsigned int i = 0; i < text.length(); ++i) {
        // Stopping as soon as the value passes 65535 keeps it from overflowing on long digit
        // strings.
        value = value * 10 + static_cast<unsigned int>(text[i] - '0');
        if (value > kMaxPort)
            return false;
    }
    if (value < 1)
        return false;
    port = value;
    return true;
}

bool isMacText(string const& text) {
    Reference<IConvertor> mac(macAddressConvertor(true));
    return mac->isValid(text);
}

// "address" or "address%zone", the zone a decimal number.
bool isIpv6Host(string const& host) {
    unsigned int percent = host.find('%');
    string address = host.substr(0, percent);
    if (percent != string::npos && !isDecimal(host.substr(percent + 1)))
        return false;
    Reference<IConvertor> ipv6(ipv6AddressConvertor(false, false));
    return ipv6->isValid(address);
}

} // namespace

bool parseAddress(string const& text, string& host, unsigned int& port, bool& mac) {
    port = 0;
    mac = false;
    // Text that is a MAC address is taken whole, with the port left at 0.
    if (!text.empty() && isMacText(text)) {
        host = text;
        mac = true;
        return true;
    }
    // In the bracketed form the host is what lies between '[' and the first ']', checked as IPv6
    // with an optional decimal zone; e.g. "[fe80::1%12]:8080" gives host "fe80::1%12" and port
    // 8080.
    bool bracketed = text.length() > 0 && text[0] == '[';
    string rest = text;
    if (bracketed) {
        unsigned int close = text.find(']');
        if (close == string::npos)
            return false;
        host = text.substr(1, close - 1);
        if (!isIpv6Host(host))
            return false;
        rest = text.substr(close + 1);
    }
    // The port follows the first colon of what remains, so an unbracketed "fe80::1" fails because
    // ":1" is no port.
    unsigned int colon = rest.find(':');
    if (colon != string::npos) {
        if (!readPort(rest.substr(colon + 1), port))
            return false;
        rest = rest.substr(0, colon);
    }
    // After the ']' only a port may follow, while an unbracketed host is returned without being
    // checked.
    if (bracketed)
        return rest.empty();
    host = rest;
    return true;
}
