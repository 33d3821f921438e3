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

// The part before the first dot names the device: "nul.txt" is NUL.
bool isReservedDevice(string const& name) {
    unsigned int stem = 0;
    while (stem < name.length() && name[stem] != '.')
        ++stem;
    char word[5] = {0, 0, 0, 0, 0};
    if (stem < 3 || stem > 4)
        return false;
    for (unsigned int i = 0; i < stem; ++i)
        word[i] = upper(name[i]);
    if (stem == 3)
        return !strcmp(word, "CON") || !strcmp(word, "PRN") || !strcmp(word, "AUX") ||
               !strcmp(word, "NUL");
    bool numbered = word[3] >= '1' && word[3] <= '9';
    return numbered && (!strncmp(word, "COM", 3) || !strncmp(word, "LPT", 3));
}

} // namespace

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
    if (isReservedDevice(name))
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
