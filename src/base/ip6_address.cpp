// IP6Address: sixteen address bytes in network order, IPv4 held in the
// IPv4-mapped form; the shortened hex text form, its parser, masks and the
// conversion to and from platform socket addresses.
#include "base/address.h"
#include "base/hex.h"
#include "base/stream.h"

#include <stdio.h>
#include <string.h>

namespace {

// Platform socket address families and the layout offsets read and written.
unsigned short const FAMILY_INET = 2;
unsigned short const FAMILY_INET6 = 23;

unsigned int group(unsigned char const* b, int i) {
    return (b[2 * i] << 8) | b[2 * i + 1];
}

void appendDotted(string& out, unsigned char const* four) {
    char text[16];
    snprintf(text, sizeof text, "%u.%u.%u.%u", four[0], four[1], four[2], four[3]);
    out.append(text);
}

void appendGroups(string& out, unsigned char const* b, int first, int last) {
    char text[8];
    for (int i = first; i < last; ++i) {
        snprintf(text, sizeof text, i == first ? "%x" : ":%x", group(b, i));
        out.append(text);
    }
}

} // namespace

IP6Address::IP6Address(unsigned int v4) : bytes() {
    bytes[10] = 0xFF;
    bytes[11] = 0xFF;
    bytes[12] = (unsigned char)(v4 & 0xFF);
    bytes[13] = (unsigned char)((v4 >> 8) & 0xFF);
    bytes[14] = (unsigned char)((v4 >> 16) & 0xFF);
    bytes[15] = (unsigned char)(v4 >> 24);
}

IP6Address::IP6Address(sockaddr const* address) : bytes() {
    unsigned char const* raw = reinterpret_cast<unsigned char const*>(address);
    unsigned short family;
    memcpy(&family, raw, 2);
    if (family == FAMILY_INET) {
        bytes[10] = 0xFF;
        bytes[11] = 0xFF;
        memcpy(bytes + 12, raw + 4, 4);
    } else if (family == FAMILY_INET6) {
        memcpy(bytes, raw + 8, 16);
    }
}

unsigned int IP6Address::toSockaddr(sockaddr* storage, unsigned short port) const {
    unsigned char* raw = reinterpret_cast<unsigned char*>(storage);
    if (isV4Mapped()) {
        memset(raw, 0, 16);
        memcpy(raw, &FAMILY_INET, 2);
        memcpy(raw + 2, &port, 2);
        memcpy(raw + 4, bytes + 12, 4);
        return 16;
    }
    memset(raw, 0, 28); // flow information and scope stay 0
    memcpy(raw, &FAMILY_INET6, 2);
    memcpy(raw + 2, &port, 2);
    memcpy(raw + 8, bytes, 16);
    return 28;
}

bool IP6Address::isV4Mapped() const {
    for (int i = 0; i < 10; ++i)
        if (bytes[i] != 0)
            return false;
    return bytes[10] == 0xFF && bytes[11] == 0xFF;
}

bool IP6Address::isUnspecified() const {
    static unsigned char const zero[16] = {};
    return memcmp(bytes, zero, 16) == 0 || (isV4Mapped() && v4() == 0);
}

unsigned int IP6Address::v4() const {
    return bytes[12] | (bytes[13] << 8) | (bytes[14] << 16) | ((unsigned int)bytes[15] << 24);
}

void IP6Address::clearHostBits(unsigned int n) {
    if (n >= 128)
        return;
    unsigned int byte = n / 8;
    bytes[byte] &= (unsigned char)(0xFF00u >> (n % 8));
    for (unsigned int i = byte + 1; i < 16; ++i)
        bytes[i] = 0;
}

IP6Address IP6Address::makeMask(unsigned int n) {
    IP6Address mask;
    memset(mask.bytes, 0xFF, 16);
    mask.clearHostBits(n);
    return mask;
}

string IP6Address::toString(bool v4Plain) const {
    string out;
    if (v4Plain && isV4Mapped()) {
        appendDotted(out, bytes + 12);
        return out;
    }
    // The longest run of at least two zero groups; the first of equal runs.
    int runStart = -1, runLength = 0;
    for (int i = 0; i < 8;) {
        if (group(bytes, i) != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && group(bytes, j) == 0)
            ++j;
        if (j - i >= 2 && j - i > runLength) {
            runStart = i;
            runLength = j - i;
        }
        i = j;
    }
    if (runStart == 0 && runLength == 6) {
        out.append("::");
        appendDotted(out, bytes + 12);
        return out;
    }
    if (runStart == 0 && runLength == 5 && group(bytes, 5) == 0xFFFF) {
        out.append("::ffff:");
        appendDotted(out, bytes + 12);
        return out;
    }
    if (runStart < 0) {
        appendGroups(out, bytes, 0, 8);
        return out;
    }
    appendGroups(out, bytes, 0, runStart);
    out.append("::");
    appendGroups(out, bytes, runStart + runLength, 8);
    return out;
}

bool IP6Address::parse(char const* text, unsigned int length) {
    for (unsigned int n = 0; n < length; ++n) {
        if (text[n] == '\0') {
            length = n;
            break;
        }
    }
    unsigned char out[16] = {};
    unsigned int filled = 0; // bytes written to out, in order
    int gapAt = -1;          // the byte offset where "::" stands
    unsigned int i = 0;
    if (length >= 2 && text[0] == ':' && text[1] == ':') {
        gapAt = 0;
        i = 2;
    }
    bool ended = gapAt == 0 && i == length; // "::" alone
    while (!ended) {
        // One group: hex digits up to a ':', a '.', or the end.
        unsigned int start = i;
        unsigned int value = 0;
        while (i < length && hexDigitValue(text[i]) >= 0) {
            value = value * 16 + (unsigned int)hexDigitValue(text[i]);
            if (value > 0xFFFF)
                return false;
            ++i;
        }
        if (i < length && text[i] == '.') {
            // A dotted IPv4 tail runs from the group's start to the end.
            IPAddress v4;
            if (gapAt < 0 || filled > 12 || !v4.parse(text + start, length - start))
                return false;
            unsigned int a = v4.addr;
            for (int k = 0; k < 4; ++k, a >>= 8)
                out[filled++] = (unsigned char)(a & 0xFF);
            break;
        }
        if (i == start || filled == 16)
            return false; // an empty group, or a ninth one
        out[filled++] = (unsigned char)(value >> 8);
        out[filled++] = (unsigned char)(value & 0xFF);
        if (i == length)
            break;
        if (text[i] != ':')
            return false;
        ++i;
        if (i < length && text[i] == ':') {
            if (gapAt >= 0 || filled == 16)
                return false; // a second "::", or one after the eighth group
            gapAt = (int)filled;
            ++i;
            ended = i == length;
        }
    }
    if (gapAt < 0) {
        if (filled != 16)
            return false;
    } else {
        // The groups after "::" move to the end; the bytes between are 0.
        unsigned int tail = filled - (unsigned int)gapAt;
        memmove(out + 16 - tail, out + gapAt, tail);
        memset(out + gapAt, 0, 16 - tail - (unsigned int)gapAt);
    }
    memcpy(bytes, out, 16);
    return true;
}

bool IP6Address::operator==(IP6Address const& o) const {
    return memcmp(bytes, o.bytes, 16) == 0;
}

bool IP6Address::operator<(IP6Address const& o) const {
    return memcmp(bytes, o.bytes, 16) < 0;
}

ostream& operator<<(ostream& out, IP6Address const& address) {
    return out << address.toString(false);
}
