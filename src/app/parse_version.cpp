// Version codes (see parse_version.h): major.minor[.patch] followed by an
// optional kind ("alpha", "beta", "rc", "final", "test") and a number.
#include "app/parse_version.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Reads a decimal number at p; false when no digit was read or it does not
// fit below the limit. p moves past it.
bool readNumber(char const*& p, unsigned long limit, unsigned long& value) {
    char* end = nullptr;
    long n = strtol(p, &end, 10);
    if (end == p || n < 0 || static_cast<unsigned long>(n) > limit)
        return false;
    value = static_cast<unsigned long>(n);
    p = end;
    return true;
}

} // namespace

unsigned int parseVersion(string const& text) {
    char const* p = text.c_str();
    unsigned long major = 0, minor = 0, patch = 0, low = 0;
    if (!readNumber(p, 255, major) || *p != '.')
        return 0;
    ++p;
    if (!readNumber(p, 255, minor))
        return 0;
    if (*p == '.' && (++p, !readNumber(p, 255, patch)))
        return 0;
    static struct {
        char const* text;
        unsigned int letter;
    } const kinds[] = {{"alpha", 'a'}, {"beta", 'b'}, {"rc", 'c'}, {"final", 'f'}, {"test", 'f'}};
    unsigned int letter = 'f';
    bool test = false;
    if (*p) {
        letter = 0;
        for (auto const& kind : kinds) {
            size_t n = strlen(kind.text);
            if (strncmp(p, kind.text, n) == 0) {
                letter = kind.letter;
                test = kind.text[0] == 't';
                p += n;
                break;
            }
        }
        if (!letter)
            return 0;
    }
    if (patch || test) {
        if (*p)
            return 0;
        low = patch | (test ? 0x80 : 0);
    } else if (*p) {
        char const* start = p;
        if (!readNumber(p, 255, low) || *p || *start == ' ' || *start == '+' || *start == '-')
            return 0;
    }
    return static_cast<unsigned int>(major << 24 | minor << 16 | letter << 8 | low);
}
