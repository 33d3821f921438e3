// packArray16 and packArray32.
#include "uik/pack.h"

// E.g. {0x1234, 0x10001} packs to bytes 34 12 01 00; bits above the low 16 are dropped.
string packArray16(vector<unsigned int> const& values) {
    string out;
    for (unsigned int i = 0; i < values.size(); ++i) {
        out.push_back(static_cast<char>(values[i] & 0xFF));
        out.push_back(static_cast<char>((values[i] >> 8) & 0xFF));
    }
    return out;
}

// E.g. 0x01020304 packs to bytes 04 03 02 01; an empty list gives an empty string.
string packArray32(vector<unsigned int> const& values) {
    string out;
    for (unsigned int i = 0; i < values.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<char>((values[i] >> shift) & 0xFF));
    }
    return out;
}
