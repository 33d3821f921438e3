// The four-byte dispatch of descriptor readers: a member's key (or a keyword)
// is NUL-padded to a multiple of four bytes in the parser's arena, so its first
// four bytes, read as one big-endian word (leadWord of gen/jsnode.h), select a
// branch of a switch; keys longer than four bytes are then confirmed by a full
// comparison.
#pragma once

#include <string.h>

// The byte at i of a literal, 0 at and past its terminating NUL.
constexpr unsigned int keyByte(char const* text, unsigned int i) {
    return text[0] == 0 ? 0u
           : i == 0     ? static_cast<unsigned char>(text[0])
                        : keyByte(text + 1, i - 1);
}

// The word that leadWord gives for the literal: keyWord("as") is 'a','s',0,0.
constexpr unsigned int keyWord(char const* text) {
    return keyByte(text, 0) << 24 | keyByte(text, 1) << 16 | keyByte(text, 2) << 8 |
           keyByte(text, 3);
}

// The full key equals the keyword.
inline bool keyIs(char const* key, char const* keyword) {
    return strcmp(key, keyword) == 0;
}
