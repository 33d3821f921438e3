// Typed key texts: in descriptor text a message key is a string whose first
// character names the key type and whose remaining characters are the key
// number in hexadecimal, namespace included ('u2', 'b1f', 'Sfe001c').
#pragma once

struct JSNode;

// The type letters; the capital letter is the array of each type.
enum KeyLetter : char {
    KEY_BOOL = 'b',
    KEY_U32 = 'u',
    KEY_U64 = 'q',
    KEY_ADDR6 = 'a',
    KEY_STRING = 's',
    KEY_MESSAGE = 'm',
    KEY_RAW = 'r',
    KEY_BOOL_ARRAY = 'B',
    KEY_U32_ARRAY = 'U',
    KEY_U64_ARRAY = 'Q',
    KEY_ADDR6_ARRAY = 'A',
    KEY_STRING_ARRAY = 'S',
    KEY_MESSAGE_ARRAY = 'M',
    KEY_RAW_ARRAY = 'R',
};

// True when the node is a string whose first character is the letter (false
// for a null node).
bool isTypedKey(JSNode const* node, char letter);

// The key number after the letter of a string node, read as the C library's
// strtoul with base 16 reads it into 32 bits (leading white space, a sign and
// a 0x prefix accepted, reading stops at the first other character, no digits
// give 0, a value past 32 bits gives 0xFFFFFFFF); 0 for any other node or null.
unsigned int readTypedKey(JSNode const* node);

// The same reading of a plain text.
unsigned int readHex32(char const* text);
