// Helpers shared by the message tests: byte buffers written as hex text and
// conversions between the system's byte buffer and std containers.
#pragma once

#include "base/message.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace msgtest {

typedef std::vector<unsigned char> Bytes;

// "4D 32 05 00" -> bytes; blanks between bytes are optional.
inline Bytes hex(std::string const& text) {
    Bytes out;
    std::string digits;
    for (char c : text)
        if (c != ' ')
            digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back((unsigned char)std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16));
    return out;
}

inline std::string toHex(Bytes const& b) {
    static char const digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < b.size(); ++i) {
        if (i)
            s += ' ';
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}

inline vector<unsigned char> sysBytes(Bytes const& b) {
    return vector<unsigned char>(b.data(), b.data() + b.size());
}

inline Bytes stdBytes(vector<unsigned char> const& b) {
    return Bytes(b.begin(), b.end());
}

inline Bytes flat(kx::message const& m) {
    vector<unsigned char> out;
    m.flatten(out);
    return stdBytes(out);
}

inline bool parse(kx::message& m, Bytes const& b, int mode = 0) {
    return m.unflatten(b.data(), (unsigned int)b.size(), mode);
}

// The keys of an "M2" form in wire order (short-form bit cleared), read by a
// walker of its own so the tests do not trust the parser under test.
inline std::vector<unsigned int> wireKeys(Bytes const& b) {
    std::vector<unsigned int> keys;
    size_t p = 2;
    auto u16 = [&](size_t at) { return (unsigned int)(b[at] | (b[at + 1] << 8)); };
    while (p + 4 <= b.size()) {
        unsigned int key =
            b[p] | (b[p + 1] << 8) | (b[p + 2] << 16) | ((unsigned int)b[p + 3] << 24);
        p += 4;
        bool isShort = key & 0x01000000u;
        keys.push_back(key & ~0x01000000u);
        switch (key >> 27) {
        case 0x00:
            break;
        case 0x01:
            p += isShort ? 1 : 4;
            break;
        case 0x02:
            p += 8;
            break;
        case 0x03:
            p += 16;
            break;
        case 0x04:
        case 0x05:
        case 0x06:
            p += isShort ? 1 + b[p] : 2 + u16(p);
            break;
        default: {
            unsigned int n = u16(p);
            p += 2;
            static unsigned int const width[] = {1, 4, 8, 16};
            unsigned int kind = (key >> 27) & 0x0F;
            if (kind < 4) {
                p += n * width[kind];
            } else {
                for (unsigned int i = 0; i < n; ++i)
                    p += 2 + u16(p);
            }
        }
        }
    }
    return keys;
}

inline string text(char const* s) {
    return string(s);
}

template <class T> std::vector<T> stdv(vector<T> const& v) {
    return std::vector<T>(v.begin(), v.end());
}

} // namespace msgtest
