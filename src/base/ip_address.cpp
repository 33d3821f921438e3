// IPAddress: an IPv4 address in network byte order with its dotted text form
// and a parser that also takes the short forms "a.b" and "a.b.c".
#include "base/address.h"

#include <stdio.h>

unsigned int IPAddress::hostOrder() const {
    return ((addr & 0xFFu) << 24) | ((addr & 0xFF00u) << 8) | ((addr >> 8) & 0xFF00u) |
           (addr >> 24);
}

// The same unconditional byte swap, run the other way, so fromHostOrder(x).hostOrder() == x.
IPAddress IPAddress::fromHostOrder(unsigned int value) {
    IPAddress a;
    a.addr = ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) |
             (value >> 24);
    return a;
}

string IPAddress::toString() const {
    char text[16];
    snprintf(text, sizeof text, "%u.%u.%u.%u", addr & 0xFF, (addr >> 8) & 0xFF, (addr >> 16) & 0xFF,
             addr >> 24);
    return string(text);
}

bool IPAddress::parse(char const* text, unsigned int length) {
    unsigned int parts[4];
    unsigned int count = 0;
    unsigned int i = 0;
    for (;;) {
        unsigned int digits = 0;
        unsigned int value = 0;
        while (i < length && text[i] >= '0' && text[i] <= '9') {
            // digits == 1 with value 0 means a "0" is followed by another digit, so "0" is allowed
            // alone but "05" is rejected.
            if (digits == 3 || (digits == 1 && value == 0))
                return false; // a fourth digit, or a leading zero
            value = value * 10 + (unsigned int)(text[i] - '0');
            ++digits;
            ++i;
        }
        // count == 4 here means a fifth part has started.
        if (digits == 0 || value > 255 || count == 4)
            return false;
        parts[count++] = value;
        if (i < length && text[i] == '.') {
            ++i;
            continue;
        }
        if (i < length && text[i] != '\0')
            return false;
        break;
    }
    // A single number such as "10" is rejected.
    if (count < 2)
        return false;
    unsigned int host = parts[0] << 24;
    if (count >= 3)
        host |= parts[1] << 16;
    if (count == 4)
        host |= parts[2] << 8;
    host |= parts[count - 1];
    *this = fromHostOrder(host);
    return true;
}

IPAddress& IPAddress::operator+=(unsigned int n) {
    *this = fromHostOrder(hostOrder() + n);
    return *this;
}

bool IPAddress::operator<(IPAddress const& o) const {
    return hostOrder() < o.hostOrder();
}
