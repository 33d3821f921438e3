// MACAddress: six bytes with a colon text form and a lenient parser for the
// grouped hex forms users type.
#include "base/address.h"
#include "base/hex.h"

#include <stdio.h>

namespace {

bool isSeparator(char c) {
    return c == ':' || c == '-' || c == '.';
}

// Byte count bound per group, by the number of groups: the minimum for ':'
// and '-' (and a single group), the maximum for '.'.
unsigned int const GROUP_BYTES[7] = {0, 1, 3, 2, 1, 1, 1};

// The offset of a group's first hex digit in text and the number of digits in the group.
struct Group {
    unsigned int start;
    unsigned int digits;
};

} // namespace

// Keeps the low 48 bits, putting the most significant byte in bytes[0]; higher bits are dropped.
MACAddress::MACAddress(unsigned long long value) {
    for (int i = 5; i >= 0; --i) {
        bytes[i] = (unsigned char)(value & 0xFF);
        value >>= 8;
    }
}

// Rebuilds the 48-bit value with bytes[0] on top, the inverse of the constructor.
MACAddress::operator unsigned long long() const {
    unsigned long long value = 0;
    for (int i = 0; i < 6; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

string MACAddress::toString() const {
    char text[18];
    snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2],
             bytes[3], bytes[4], bytes[5]);
    return string(text);
}

// One group is 1-6 hex digit runs split by a single separator kind. Separators at the start, at
// the end, doubled or mixed are all rejected.
bool MACAddress::parse(char const* text, unsigned int length) {
    Group groups[6];
    unsigned int groupCount = 0;
    char separator = 0;
    bool afterSeparator = true; // at the start, or right after a separator
    unsigned int i = 0;
    for (; i < length && text[i] != '\0'; ++i) {
        char c = text[i];
        if (isSeparator(c)) {
            if (afterSeparator || (separator && c != separator) || groupCount == 6)
                return false;
            separator = c;
            afterSeparator = true;
        } else if (hexDigitValue(c) >= 0) {
            if (afterSeparator) {
                // A seventh group is rejected before it can overrun groups.
                if (groupCount == 6)
                    return false;
                groups[groupCount].start = i;
                groups[groupCount].digits = 0;
                ++groupCount;
                afterSeparator = false;
            }
            ++groups[groupCount - 1].digits;
        } else {
            return false;
        }
    }
    if (groupCount == 0 || afterSeparator)
        return false;

    // For ':' and '-', each group is padded with leading zero bytes up to minBytes. For example,
    // "1:2:3" has 3 groups, so minBytes is 2 and the result is 00 01 00 02 00 03. For '.',
    // GROUP_BYTES becomes a maximum, so "0011.2233.4455" allows at most 2 bytes per group.
    unsigned int minBytes = GROUP_BYTES[groupCount];
    unsigned int maxBytes = 6;
    if (separator == '.') {
        maxBytes = minBytes;
        minBytes = 1;
    }

    unsigned char out[6];
    unsigned int filled = 0;
    for (unsigned int g = 0; g < groupCount; ++g) {
        unsigned int digits = groups[g].digits;
        unsigned int need = (digits + 1) / 2;
        unsigned int left = 6 - filled;
        if (need > maxBytes || need > left)
            return false;
        // The padding is capped by the room left, so zeros never run past six bytes.
        unsigned int atLeast = minBytes < left ? minBytes : left;
        while (need < atLeast) {
            out[filled++] = 0;
            --atLeast;
        }
        // Two digits a byte from the left; an odd last digit is a byte alone.
        char const* d = text + groups[g].start;
        for (unsigned int k = 0; k < digits; k += 2) {
            int value = hexDigitValue(d[k]);
            if (k + 1 < digits)
                value = value * 16 + hexDigitValue(d[k + 1]);
            out[filled++] = (unsigned char)value;
        }
    }
    // The total must come to exactly six bytes. bytes is written only on success, so a failed
    // parse leaves the address unchanged.
    if (filled != 6)
        return false;
    for (int k = 0; k < 6; ++k)
        bytes[k] = out[k];
    return true;
}

// Compares bytewise from bytes[0], which matches the order of the 48-bit values.
int MACAddress::compare(MACAddress const& other) const {
    for (int i = 0; i < 6; ++i) {
        if (bytes[i] != other.bytes[i])
            return bytes[i] < other.bytes[i] ? -1 : 1;
    }
    return 0;
}

bool MACAddress::isZero() const {
    for (int i = 0; i < 6; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

bool MACAddress::isBroadcast() const {
    for (int i = 0; i < 6; ++i)
        if (bytes[i] != 0xFF)
            return false;
    return true;
}
