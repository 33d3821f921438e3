// The temporary files that saves and downloads write beside their targets
// (see files.h): their names, the holds this process keeps on its own, and
// the clean-up of what killed copies left. A leftover is told by nobody
// holding it, not by its name: process ids repeat (under Wine every copy is
// process 32) and say nothing about a copy on another computer that writes
// into a shared folder.
#include "base/files.h"

#include <stdio.h>

namespace {

char const* const OWN_PREFIX = "tlvx";
char const* const SUFFIX = ".tmp";
// The prefixes whose files older versions made with the system's
// temporary names ("<prefix>XXXX.tmp"): the settings' and downloads'.
char const* const SYSTEM_NAME_PREFIXES[] = {"zef", "tl"};
char const* const ALL_PREFIXES[] = {"tlvx", "zef", "tl"};
// How many names a new temporary file tries before it gives up.
unsigned int const TEMP_TRIES = 100;
// The most hex digits of a system temporary name's number.
unsigned int const SYSTEM_NAME_DIGITS = 4;

struct HeldTemp {
    string path;
    FileHold hold;
};

// This process's held temporary files. Never destroyed: a save may still
// end while statics go at exit.
vector<HeldTemp>& heldTemps() {
    static vector<HeldTemp>& held = *new vector<HeldTemp>;
    return held;
}

int findHeld(string const& path) {
    vector<HeldTemp>& held = heldTemps();
    for (unsigned int i = 0; i < held.size(); ++i)
        if (held[i].path == path)
            return static_cast<int>(i);
    return -1;
}

// A 64-bit mix of the seed (splitmix64's finaliser).
unsigned long long mixed(unsigned long long x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

unsigned long long g_tempCount = 0;

// Random bits for a name: the clock, the process id, the address space's
// layout and a count, mixed.
unsigned int randomNamePart() {
    unsigned long long seed =
        clockNoise() ^ (static_cast<unsigned long long>(currentProcessId()) << 32);
    seed ^= reinterpret_cast<unsigned long long>(&g_tempCount);
    seed += ++g_tempCount * 0x9e3779b97f4a7c15ull;
    return static_cast<unsigned int>(mixed(seed));
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether text[from, to) holds between 1 and most characters, each passing.
bool runOf(string const& text, unsigned int from, unsigned int to, unsigned int most,
           bool (*passes)(char)) {
    if (to <= from || to - from > most)
        return false;
    for (unsigned int i = from; i < to; ++i)
        if (!passes(text[i]))
            return false;
    return true;
}

bool startsWith(string const& text, char const* prefix) {
    return text.find(prefix) == 0;
}

// "<prefix>-<digits>-<hex>" between the prefix and the suffix.
bool isProgramName(string const& name, unsigned int at, unsigned int end) {
    if (at >= end || name[at] != '-')
        return false;
    unsigned int dash = name.find('-', at + 1);
    if (dash == string::npos || dash >= end)
        return false;
    return runOf(name, at + 1, dash, 10, isDigit) && runOf(name, dash + 1, end, 16, isHex);
}

string folderPart(string const& target) {
    unsigned int cut = 0;
    for (unsigned int i = 0; i < target.length(); ++i)
        if (target[i] == '/' || target[i] == '\\')
            cut = i + 1;
    return cut ? target.substr(0, cut) : string(CURRENT_FOLDER);
}

} // namespace

string makeTempFileBeside(string const& target) {
    return makeTempFileIn(folderPart(target), OWN_PREFIX);
}

string makeTempFileIn(string const& folder, char const* prefix) {
    string into = folder.empty() ? string(CURRENT_FOLDER) : folder;
    char last = into[into.length() - 1];
    if (last != '/' && last != '\\')
        into += CURRENT_FOLDER[1];
    for (unsigned int tries = 0; tries < TEMP_TRIES; ++tries) {
        char name[64];
        snprintf(name, sizeof name, "%s-%u-%08x%s", prefix, currentProcessId(), randomNamePart(),
                 SUFFIX);
        string path = into + name;
        HeldTemp held = {path, NO_FILE_HOLD};
        NewFileResult made = makeHeldNewFile(path, held.hold);
        if (made == NEW_FILE_MADE) {
            heldTemps().push_back(held);
            return path;
        }
        if (made != NEW_FILE_NAME_TAKEN)
            return string();
    }
    return string();
}

bool releaseTempFile(string const& path) {
    int at = findHeld(path);
    if (at < 0)
        return false;
    vector<HeldTemp>& held = heldTemps();
    releaseFileHold(held[at].hold);
    held.erase(held.begin() + at);
    return true;
}

void holdTempFile(string const& path) {
    if (findHeld(path) >= 0)
        return;
    HeldTemp held = {path, holdFile(path)};
    if (held.hold != NO_FILE_HOLD)
        heldTemps().push_back(held);
}

void removeTempFile(string const& path) {
    releaseTempFile(path);
    remove(path.c_str());
}

bool isTempFileName(string const& name) {
    string suffix(SUFFIX);
    if (name.length() <= suffix.length() || name.substr(name.length() - suffix.length()) != suffix)
        return false;
    unsigned int end = name.length() - suffix.length();
    for (char const* prefix : ALL_PREFIXES)
        if (startsWith(name, prefix) && isProgramName(name, string(prefix).length(), end))
            return true;
    for (char const* prefix : SYSTEM_NAME_PREFIXES) {
        unsigned int at = string(prefix).length();
        if (startsWith(name, prefix) && runOf(name, at, end, SYSTEM_NAME_DIGITS, isHex))
            return true;
    }
    return false;
}

unsigned int removeStaleTempFiles(string const& folder) {
    vector<string> names;
    if (!listFolder(folder.empty() ? string(".") : folder, names))
        return 0;
    unsigned int removed = 0;
    for (string const& name : names) {
        if (!isTempFileName(name))
            continue;
        string path = folder.empty() ? name : folder + "/" + name;
        // This process's own are held as well; they are not even tried.
        if (findHeld(path) >= 0)
            continue;
        if (removeUnheldFile(path))
            ++removed;
    }
    return removed;
}
