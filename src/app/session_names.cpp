// Session names and files (see session_names.h).
#include "app/session_names.h"

namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char safeFileByte(char c) {
    unsigned char b = (unsigned char)c;
    if (b < 0x20 || b >= 0x80)
        return '.';
    switch (c) {
    case '"':
    case '*':
    case '<':
    case '|':
    case '>':
    case '?':
        return '.';
    case ':':
        return '%';
    default:
        return c;
    }
}

} // namespace

string sessionFilePath(string const& folder, string const& name, string const& ownName) {
    if (name == NO_SESSION)
        return string();
    string file = name == OWN_SESSION_NAME ? ownName : name;
    unsigned int start = file.size() > 2 && isLetter(file[0]) && file[1] == ':' ? 2 : 0;
    for (unsigned int i = start; i < file.size(); ++i)
        file[i] = safeFileByte(file[i]);
    bool hasFolder = file.find('/') != string::npos || file.find('\\') != string::npos;
    return hasFolder ? file + ".zef" : folder + "\\" + file + ".zef";
}

string browsedSessionName(string const& path, string const& folder) {
    string name = path;
    // Only a path inside the folder is cut: "C:\\s2\\a.zef" does not lie in "C:\\s".
    unsigned int n = folder.size();
    if (n > 0 && name.size() > n && name.compare(0, n, folder.data(), n) == 0 && name[n] == '\\')
        name = name.substr(n + 1);
    if (hasSessionSuffix(name))
        name = name.substr(0, name.size() - 4);
    return name;
}
