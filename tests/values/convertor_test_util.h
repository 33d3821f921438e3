// Helpers shared by the convertor tests: text conversion between the
// system's string and std::string, and a value buffer wide enough for every
// scalar kind.
#pragma once

#include "values/convertor.h"

#include <cstring>
#include <string>

inline std::string str(string const& s) {
    return std::string(s.c_str(), s.length());
}

// A scalar value of 1, 4 or 8 bytes, read and written through its low bytes
// (both builds are little-endian).
struct Scalar {
    unsigned long long bits = 0;

    static Scalar of(unsigned long long v, unsigned int width) {
        Scalar s;
        std::memcpy(&s.bits, &v, width);
        return s;
    }
    unsigned long long get(unsigned int width) const {
        unsigned long long v = 0;
        std::memcpy(&v, &bits, width);
        return v;
    }
    void* ptr() { return &bits; }
};

// Signed numbers in tables of unsigned 64-bit cells.
constexpr unsigned long long I(long long v) {
    return static_cast<unsigned long long>(v);
}
