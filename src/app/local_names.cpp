// The rule for device names that become local names (see local_names.h).
#include "app/local_names.h"

#include <string.h>

namespace {

bool isForbiddenCharacter(unsigned char c) {
    return c < 0x20 || strchr("\\/:<>\"|?*", c) != nullptr;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether the first n characters of the name are the upper-case word.
bool isWord(string const& name, unsigned int n, char const* word) {
    if (strlen(word) != n)
        return false;
    for (unsigned int i = 0; i < n; ++i)
        if (upper(name[i]) != word[i])
            return false;
    return true;
}

// Superscript one, two and three: the platform counts them as port digits.
// They have the same byte in the ANSI code page (Windows-1252) as their
// code point, and UTF-8 writes those code points as 0xC2 and that byte.
bool isSuperscriptDigit(unsigned char c) {
    return c == 0xB9 || c == 0xB2 || c == 0xB3;
}

// Whether the bytes from..end of the name are one port digit: 0-9 or a
// superscript one, two or three in either form.
bool isPortDigit(string const& name, unsigned int from, unsigned int end) {
    unsigned char first = static_cast<unsigned char>(name[from]);
    if (end - from == 1)
        return (first >= '0' && first <= '9') || isSuperscriptDigit(first);
    return end - from == 2 && first == 0xC2 &&
           isSuperscriptDigit(static_cast<unsigned char>(name[from + 1]));
}

} // namespace

// The part before the first dot names the device, less the blanks before
// that dot: "nul.txt" and "NUL .txt" are NUL.
bool isReservedDeviceName(string const& name) {
    unsigned int stem = 0;
    while (stem < name.length() && name[stem] != '.')
        ++stem;
    while (stem > 0 && name[stem - 1] == ' ')
        --stem;
    static char const* const plain[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (char const* word : plain)
        if (isWord(name, stem, word))
            return true;
    if (stem < 4 || !isPortDigit(name, 3, stem))
        return false;
    return isWord(name, 3, "COM") || isWord(name, 3, "LPT");
}

LocalNameFault checkLocalName(string const& name) {
    if (name.empty())
        return LOCAL_NAME_EMPTY;
    if (!name.compare(".") || !name.compare(".."))
        return LOCAL_NAME_DOTS;
    for (unsigned int i = 0; i < name.length(); ++i)
        if (isForbiddenCharacter(static_cast<unsigned char>(name[i])))
            return LOCAL_NAME_BAD_CHARACTER;
    char last = name[name.length() - 1];
    if (last == '.' || last == ' ')
        return LOCAL_NAME_BAD_END;
    if (isReservedDeviceName(name))
        return LOCAL_NAME_RESERVED;
    return LOCAL_NAME_OK;
}

LocalNameFault buildLocalPath(string const& folder, string const& name, string& path) {
    LocalNameFault fault = checkLocalName(name);
    if (fault != LOCAL_NAME_OK)
        return fault;
    if (folder.length() + 1 + name.length() > LOCAL_PATH_LIMIT)
        return LOCAL_NAME_TOO_LONG;
    path = folder;
    path += '\\';
    path += name;
    return LOCAL_NAME_OK;
}

char const* localNameFaultText(LocalNameFault fault) {
    switch (fault) {
    case LOCAL_NAME_OK:
        return "valid";
    case LOCAL_NAME_EMPTY:
        return "empty name";
    case LOCAL_NAME_DOTS:
        return "dot name";
    case LOCAL_NAME_BAD_CHARACTER:
        return "forbidden character";
    case LOCAL_NAME_BAD_END:
        return "ends in a dot or blank";
    case LOCAL_NAME_RESERVED:
        return "reserved device name";
    case LOCAL_NAME_TOO_LONG:
        return "path too long";
    }
    return "invalid name";
}
