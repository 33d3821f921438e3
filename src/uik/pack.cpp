// packArray16.
#include "uik/pack.h"

string packArray16(vector<unsigned int> const& values) {
    string out;
    for (unsigned int i = 0; i < values.size(); ++i) {
        out.push_back(static_cast<char>(values[i] & 0xFF));
        out.push_back(static_cast<char>((values[i] >> 8) & 0xFF));
    }
    return out;
}
