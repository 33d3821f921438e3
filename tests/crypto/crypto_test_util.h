// Hex helpers shared by the cryptography tests.
#pragma once

#include <string>
#include <vector>

#include "base/string.h"
#include "base/vector.h"

// Every non-hex character is skipped, and an unpaired last digit is dropped. For example, "a b c"
// becomes the single byte 0xab.
inline std::vector<unsigned char> unhex(std::string const& text) {
    std::vector<unsigned char> out;
    std::string digits;
    for (char c : text)
        if (isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// Writes two lowercase digits per byte, high nibble first.
inline std::string hexOf(unsigned char const* p, size_t n) {
    static char const digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

inline std::string hexOf(std::vector<unsigned char> const& v) {
    return hexOf(v.data(), v.size());
}

// Overloads for the base library's vector and string, so any byte container prints the same way.
inline std::string hexOf(vector<unsigned char> const& v) {
    return hexOf(v.data(), v.size());
}

inline std::string hexOf(string const& s) {
    return hexOf(reinterpret_cast<unsigned char const*>(s.data()), s.length());
}

// Copies a standard byte vector into the base library's vector.
inline vector<unsigned char> bytes(std::vector<unsigned char> const& v) {
    return vector<unsigned char>(v.data(), v.data() + v.size());
}

inline vector<unsigned char> bytesFromHex(std::string const& text) {
    return bytes(unhex(text));
}

// Takes the characters as they are, with no hex decoding.
inline vector<unsigned char> bytesOfText(std::string const& text) {
    unsigned char const* p = reinterpret_cast<unsigned char const*>(text.data());
    return vector<unsigned char>(p, p + text.size());
}

inline string str(std::string const& text) {
    // The length is narrowed to unsigned int.
    return string(text.data(), static_cast<unsigned int>(text.size()));
}

// Passing the length explicitly keeps any zero bytes that were decoded.
inline string strFromHex(std::string const& text) {
    std::vector<unsigned char> b = unhex(text);
    return string(reinterpret_cast<char const*>(b.data()), static_cast<unsigned int>(b.size()));
}
