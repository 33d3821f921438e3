// Network6: an IPv6 prefix (IPv4 prefixes as IPv4-mapped with 96 added to the
// length), its containment tests, text form and parser.
#include "base/address.h"

#include <stdio.h>
#include <stdlib.h>

// Compares the first length bits, capped at 128: whole bytes first, then the top rest bits of the
// next byte. For length 21, bytes 0 and 1 must match, and rest 5 gives 0xFF00 >> 5 = 0x7F8, whose
// low byte 0xF8 keeps the top five bits of byte 2.
bool Network6::contains(IP6Address const& a) const {
    unsigned int bits = length < 128 ? length : 128;
    unsigned int whole = bits / 8;
    for (unsigned int i = 0; i < whole; ++i)
        if (address.bytes[i] != a.bytes[i])
            return false;
    unsigned int rest = bits % 8;
    if (rest == 0)
        return true;
    unsigned char mask = (unsigned char)(0xFF00u >> rest);
    return ((address.bytes[whole] ^ a.bytes[whole]) & mask) == 0;
}

bool Network6::contains(Network6 const& other) const {
    // A network lies inside this one only if it is at least as long and its address falls inside,
    // so two equal prefixes contain each other.
    return other.length >= length && contains(other.address);
}

void Network6::setLengthFromMask(unsigned int mask) {
    unsigned int host = IPAddress(mask).hostOrder();
    length = 96;
    while (length < 128 && (host >> 24) == 0xFF) {
        length += 8;
        host <<= 8;
    }
    while (length < 128 && (host & 0x80000000u)) {
        length += 1;
        host <<= 1;
    }
}

string Network6::toString(bool v4Plain) const {
    bool dotted = v4Plain && address.isV4Mapped() && length >= 96;
    string out = address.toString(dotted);
    // A single host prints bare, but the unspecified address keeps its /128, because parse reads a
    // bare unspecified address as length 0.
    if (length == 128 && !address.isUnspecified())
        return out;
    char suffix[16];
    snprintf(suffix, sizeof suffix, "/%u", dotted ? length - 96 : length);
    out.append(suffix);
    return out;
}

bool Network6::parse(string const& text) {
    IP6Address parsed;
    unsigned int slash = text.rfind('/');
    if (slash == string::npos) {
        if (!parsed.parse(text.c_str(), text.length()))
            return false;
        address = parsed;
        length = parsed.isUnspecified() ? 0 : 128;
        return true;
    }
    // A slash with nothing after it is refused, and so is a minus sign, which strtoul would
    // otherwise accept and negate.
    if (slash + 1 >= text.length() || text[slash + 1] == '-')
        return false;
    if (!parsed.parse(text.c_str(), slash))
        return false;
    char const* digits = text.c_str() + slash + 1;
    char* end = nullptr;
    unsigned long value = strtoul(digits, &end, 10);
    if (end != text.c_str() + text.length() || value > 128)
        return false;
    // The address and length change only after every check passes, so a failed parse leaves the
    // network as it was.
    address = parsed;
    length = (unsigned int)value;
    return true;
}
