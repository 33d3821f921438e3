// IPv4, network, range and MAC grammars and texts (see address_text.h).
#include "values/address_text.h"

#include "base/hex.h"
#include "values/number_text.h"

namespace {

// One C-style number that fills the piece: blanks, then 0x hex, 0 octal or
// decimal digits; at most 255.
bool parseOctet(char const* p, char const* end, unsigned int& value) {
    // Only leading blanks are skipped. The piece ends at the dot, so a blank after the digits is
    // left unread and the p != end test below rejects it.
    while (p != end && isSpace(*p))
        ++p;
    if (p == end)
        return false;
    unsigned int radix = 10;
    // The hex form needs at least one hex digit after "0x". Any other leading 0 selects octal, so
    // "010" is 8 and a lone "0" is zero.
    if (*p == '0' && end - p >= 3 && (p[1] == 'x' || p[1] == 'X') && hexDigitValue(p[2]) >= 0) {
        radix = 16;
        p += 2;
    } else if (*p == '0') {
        radix = 8;
    }
    unsigned long long v;
    bool overflow;
    // Fails when the piece has no digit, holds a value above 255 (such as "256") or has anything
    // left after the digits (such as "12a").
    if (scanDigits(p, end, radix, 255, v, overflow) == 0 || overflow || p != end)
        return false;
    value = static_cast<unsigned int>(v);
    return true;
}

} // namespace

unsigned int hostOrder(unsigned int n) {
    // Reverses the four bytes, so 0x0A000001 becomes 0x0100000A. Applying it twice gives back the
    // input, which lets networkOrder reuse it.
    return (n & 0xFFu) << 24 | (n & 0xFF00u) << 8 | (n >> 8 & 0xFF00u) | n >> 24;
}

unsigned int networkOrder(unsigned int h) {
    return hostOrder(h);
}

bool parseIPv4(char const* p, char const* end, unsigned int& address) {
    unsigned int parts[4];
    unsigned int count = 0;
    for (;;) {
        char const* dot = p;
        while (dot != end && *dot != '.')
            ++dot;
        // The count == 4 test rejects a fifth part before it could be written past the array. An
        // empty piece, from "1..2" or a trailing dot, fails in parseOctet.
        if (count == 4 || !parseOctet(p, dot, parts[count]))
            return false;
        ++count;
        if (dot == end)
            break;
        p = dot + 1;
    }
    // A lone number is refused. For "10.1" the parts are {10, 1}: the loop sets bytes[0] to 10 and
    // the last part goes to bytes[3], giving 10.0.0.1.
    if (count < 2)
        return false;
    unsigned char bytes[4] = {0, 0, 0, 0};
    for (unsigned int i = 0; i + 1 < count; ++i)
        bytes[i] = static_cast<unsigned char>(parts[i]);
    bytes[3] = static_cast<unsigned char>(parts[count - 1]);
    // The first octet lands in the lowest byte, which is the network order of the header. The last
    // byte is widened before its shift of 24.
    address = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<unsigned int>(bytes[3]) << 24;
    return true;
}

string ipv4Text(unsigned int address) {
    // Reads the bytes from lowest to highest, which inverts the packing of parseIPv4.
    return formatText("%u.%u.%u.%u", address & 0xFF, address >> 8 & 0xFF, address >> 16 & 0xFF,
                      address >> 24);
}

unsigned int maskOfLength(unsigned int length) {
    // Lengths 0 and 32 or more are handled apart, because shifting a 32-bit value by 32 is
    // undefined. For length 24, 0xFFFFFFFF >> 24 is 0xFF, and its complement is 0xFFFFFF00.
    if (length == 0)
        return 0;
    if (length >= 32)
        return 0xFFFFFFFFu;
    return ~(0xFFFFFFFFu >> length);
}

int lengthOfMask(unsigned int hostMask) {
    int length = 0;
    // Counts the leading ones, then checks that the mask of that length is the whole mask. For
    // 0xFFFF00FF the count is 16, but the rebuilt mask is 0xFFFF0000, so the result is -1.
    while (length < 32 && (hostMask & (0x80000000u >> length)))
        ++length;
    return maskOfLength(static_cast<unsigned int>(length)) == hostMask ? length : -1;
}

bool parsePrefixLength(char const* p, char const* end, unsigned int max, unsigned int& length) {
    unsigned long long v;
    bool overflow;
    // Unlike an octet, this takes no blanks and no radix prefix, so "08" is 8. A value above max
    // fails through the overflow flag.
    if (scanDigits(p, end, 10, max, v, overflow) == 0 || overflow || p != end)
        return false;
    length = static_cast<unsigned int>(v);
    return true;
}

bool parseIPv4Network(char const* p, char const* end, unsigned int& address, unsigned int& mask) {
    char const* slash = p;
    while (slash != end && *slash != '/')
        ++slash;
    unsigned int a;
    if (!parseIPv4(p, slash, a))
        return false;
    if (slash == end) {
        address = a;
        mask = 0xFFFFFFFFu;
        return true;
    }
    char const* rest = slash + 1;
    if (rest == end)
        return false;
    unsigned int length, m;
    if (parsePrefixLength(rest, end, 32, length))
        m = networkOrder(maskOfLength(length));
    else if (!parseIPv4(rest, end, m))
        return false;
    address = a;
    mask = m;
    return true;
}

bool parseIPv4Range(string const& text, unsigned int& first, unsigned int& last) {
    char const* p = text.begin();
    char const* end = text.end();
    unsigned int address, mask;
    if (parseIPv4Network(p, end, address, mask) && (address & ~mask) == 0) {
        first = address;
        last = address | ~mask;
        return true;
    }
    char const* dash = p;
    while (dash != end && *dash != '-')
        ++dash;
    if (dash == end) {
        if (!parseIPv4(p, end, address))
            return false;
        first = last = address;
        return true;
    }
    unsigned int a, b;
    // Splits at the first dash, and an empty right side is refused.
    if (dash + 1 == end || !parseIPv4(p, dash, a) || !parseIPv4(dash + 1, end, b))
        return false;
    first = a;
    last = b;
    return true;
}

bool parseMACBytes(string const& text, unsigned int maxBytes, vector<unsigned char>& bytes) {
    // Bytes are gathered in a local vector and copied out only on success, so a rejected text
    // leaves the caller's vector unchanged.
    vector<unsigned char> result;
    bool afterByte = false;
    char const* p = text.begin();
    char const* end = text.end();
    while (p != end) {
        char c = *p;
        if (isBlank(c)) {
            ++p;
        } else if (c == ':' || c == '-') {
            // A separator must follow a byte, so a leading ':' or "::" fails. A trailing separator
            // is accepted.
            if (!afterByte)
                return false;
            afterByte = false;
            ++p;
        } else if (hexDigitValue(c) >= 0) {
            unsigned int byte = static_cast<unsigned int>(hexDigitValue(c));
            ++p;
            // A byte takes one or two hex digits. "a:b" gives 0x0A, 0x0B, while "abc" gives 0xAB,
            // 0x0C with no separator needed.
            if (p != end && hexDigitValue(*p) >= 0)
                byte = byte << 4 | static_cast<unsigned int>(hexDigitValue(*p++));
            // One byte more than maxBytes fails the whole text rather than truncating it.
            if (result.size() == maxBytes)
                return false;
            result.push_back(static_cast<unsigned char>(byte));
            afterByte = true;
        } else {
            return false;
        }
    }
    bytes = result;
    return true;
}

string macText(vector<unsigned char> const& b) {
    // Any size but six, including empty, shows the placeholder.
    if (b.size() != 6)
        return "XX:XX:XX:XX:XX:XX";
    return formatText("%2.2X:%2.2X:%2.2X:%2.2X:%2.2X:%2.2X", b[0], b[1], b[2], b[3], b[4], b[5]);
}
