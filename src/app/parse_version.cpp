// Version codes (see parse_version.h). Numbers are read as strtol reads
// them (leading white space allowed); a sign or a number too big for its
// byte makes the text malformed rather than spill into the next field.
#include "app/parse_version.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

namespace {

unsigned int const kFieldMax = 255;
unsigned int const kTestBit = 0x80;

// One number at p; false when no digit was read, it is negative, or it is
// above max. p moves past it.
bool readNumber(char const*& p, unsigned int max, unsigned int& value) {
    char* end = nullptr;
    errno = 0;
    long n = strtol(p, &end, 10);
    if (end == p || errno != 0 || n < 0 || static_cast<unsigned long>(n) > max)
        return false;
    p = end;
    value = static_cast<unsigned int>(n);
    return true;
}

struct Kind {
    char const* word;
    unsigned int letter;
    bool test;
};

Kind const kKinds[] = {
    {"alpha", 'a', false}, {"beta", 'b', false}, {"rc", 'c', false},
    {"final", 'f', false}, {"test", 'f', true},
};

// The kind that p begins with; p moves past it. Nothing is "f".
bool readKind(char const*& p, unsigned int& letter, bool& test) {
    letter = 'f';
    test = false;
    if (!*p)
        return true;
    for (Kind const& kind : kKinds) {
        size_t n = strlen(kind.word);
        if (strncmp(p, kind.word, n) == 0) {
            letter = kind.letter;
            test = kind.test;
            p += n;
            return true;
        }
    }
    return false;
}

} // namespace

unsigned int parseVersion(string const& text) {
    char const* p = text.c_str();
    // A text with a zero byte inside is not a version.
    if (strlen(p) != text.length())
        return 0;
    unsigned int major = 0, minor = 0, patch = 0;
    if (!readNumber(p, kFieldMax, major) || *p != '.')
        return 0;
    ++p;
    if (!readNumber(p, kFieldMax, minor))
        return 0;
    if (*p == '.') {
        ++p;
        if (!readNumber(p, kFieldMax, patch))
            return 0;
    }
    unsigned int letter = 0;
    bool test = false;
    if (!readKind(p, letter, test))
        return 0;
    unsigned int lowMax = test ? kFieldMax & ~kTestBit : kFieldMax;
    if (patch > lowMax)
        return 0;
    unsigned int low = patch;
    if (patch != 0 || test) {
        if (*p)
            return 0;
    } else if (*p) {
        if (!readNumber(p, lowMax, low) || *p)
            return 0;
    }
    if (test)
        low |= kTestBit;
    return major << 24 | minor << 16 | letter << 8 | low;
}
