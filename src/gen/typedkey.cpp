// Reading typed key texts of descriptor nodes.
#include "gen/typedkey.h"

#include "base/hex.h"
#include "gen/jsnode.h"

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

bool isTypedKey(JSNode const* node, char letter) {
    return node && node->type == JSNode::STRING && node->value.text[0] == letter && letter != 0;
}

unsigned int readTypedKey(JSNode const* node) {
    if (!node || node->type != JSNode::STRING || node->value.text[0] == 0)
        return 0;
    return readHex32(node->value.text + 1);
}

// Written out rather than calling strtoul so that the result is the 32-bit
// one on every platform, also where unsigned long has 64 bits.
unsigned int readHex32(char const* text) {
    char const* p = text;
    while (isSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hexDigitValue(p[2]) >= 0)
        p += 2;
    unsigned long long value = 0;
    bool overflow = false;
    for (int d; (d = hexDigitValue(*p)) >= 0; ++p) {
        value = value * 16 + static_cast<unsigned int>(d);
        if (value > 0xFFFFFFFFull) {
            overflow = true;
            value = 0xFFFFFFFFull;
        }
    }
    if (overflow)
        return 0xFFFFFFFFu;
    unsigned int result = static_cast<unsigned int>(value);
    return negative ? 0u - result : result;
}
