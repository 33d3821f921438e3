// Session names and files (see session_names.h).
#include "app/session_names.h"

#include "app/local_names.h"
#include "base/vector.h"

namespace {

char const* const FULL_PATH_EXAMPLE = "C:\\folder\\name";

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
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

vector<string> partsOf(string const& path, unsigned int from);
bool isDotsPart(string const& part);

// "C:" and then a separator: a full path on a drive.
bool isDrivePath(string const& file) {
    return file.size() > 2 && isLetter(file[0]) && file[1] == ':' && isSeparator(file[2]);
}

// "\\server\share\name": a full path on another computer, as Browse...
// gives for a file on a network share. The system's own prefixes ("\\?\",
// "\\.\") open devices and raw paths, never a share.
bool isServerPath(string const& file) {
    if (file.size() < 3 || !isSeparator(file[0]) || !isSeparator(file[1]) || isSeparator(file[2]))
        return false;
    vector<string> parts = partsOf(file, 2);
    if (parts.size() < 3)
        return false;
    for (string const& part : parts)
        if (part.empty() || isDotsPart(part))
            return false;
    return parts[0] != "?" && parts[0] != ".";
}

// A full path of either form.
bool isFullPath(string const& file) {
    return isDrivePath(file) || isServerPath(file);
}

// Where the parts below the path's root start.
unsigned int belowRoot(string const& file) {
    return isDrivePath(file) ? 3 : 2;
}

bool startsWithDrive(string const& file) {
    return file.size() > 2 && isLetter(file[0]) && file[1] == ':';
}

// A part of dots and spaces only ("..", "...", ". ."), which the system
// reads as the folder above or the same one.
bool isDotsPart(string const& part) {
    if (part.empty())
        return false;
    for (unsigned int i = 0; i < part.size(); ++i)
        if (part[i] != '.' && part[i] != ' ')
            return false;
    return true;
}

// The parts of the path from index from on, between separators.
vector<string> partsOf(string const& path, unsigned int from) {
    vector<string> parts;
    string part;
    for (unsigned int i = from; i <= path.size(); ++i) {
        if (i == path.size() || isSeparator(path[i])) {
            parts.push_back(string(part));
            part = string();
        } else {
            part += path[i];
        }
    }
    return parts;
}

string deviceRefusal(string const& shown, string const& path, unsigned int from) {
    vector<string> parts = partsOf(path, from);
    for (string const& part : parts)
        if (isReservedDeviceName(part))
            return "The session " + shown + " names the device " + part + ", not a file";
    return string();
}

// Why a name that is not a full path cannot lie in the sessions folder;
// empty when it does.
string relativeRefusal(string const& file) {
    string fullPath = string(" (") + FULL_PATH_EXAMPLE + ")";
    if (startsWithDrive(file))
        return "The session " + file + " names a drive without its folder: give a full path" +
               fullPath + " or a name inside the sessions folder";
    if (!file.empty() && isSeparator(file[0]))
        return "The session " + file + " starts at a root or on a server: give a full path" +
               fullPath + " or a name inside the sessions folder";
    vector<string> parts = partsOf(file, 0);
    for (string const& part : parts)
        if (isDotsPart(part))
            return "The session " + file +
                   " would leave the sessions folder: a name that is not a full path" + fullPath +
                   " stays inside it";
    return deviceRefusal(file, file, 0);
}

// A name as a file name: unsafe bytes replaced, a leading drive's colon
// kept.
string safeFileName(string const& name) {
    string file = name;
    unsigned int start = startsWithDrive(file) ? 2 : 0;
    for (unsigned int i = start; i < file.size(); ++i)
        file[i] = safeFileByte(file[i]);
    return file;
}

// Backslashes throughout: one separator for the folder's parts.
string withBackslashes(string const& path) {
    string out = path;
    for (unsigned int i = 0; i < out.size(); ++i)
        if (out[i] == '/')
            out[i] = '\\';
    return out;
}

} // namespace

SessionFile sessionFilePath(string const& folder, string const& name, string const& ownName) {
    SessionFile result;
    if (name == NO_SESSION)
        return result;
    string file = safeFileName(name == OWN_SESSION_NAME ? ownName : name);
    if (isFullPath(file))
        result.refusal = deviceRefusal(file, file, belowRoot(file));
    else
        result.refusal = relativeRefusal(file);
    if (!result.refusal.empty())
        return result;
    if (isFullPath(file))
        result.path = file + ".zef";
    else if (!folder.empty())
        result.path = folder + "\\" + withBackslashes(file) + ".zef";
    return result;
}

string handedSessionFile(string const& path, string& refusal) {
    refusal = string();
    if (path.empty())
        return path;
    string shown = safeFileName(path);
    bool plain = isFullPath(path) && path.find(':', 2) == string::npos;
    for (unsigned int i = 0; i < path.size(); ++i)
        plain = plain && static_cast<unsigned char>(path[i]) >= 0x20;
    if (!plain)
        refusal = "The session file " + shown + " is not a full path";
    else
        refusal = deviceRefusal(shown, path, belowRoot(path));
    return refusal.empty() ? path : string();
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
