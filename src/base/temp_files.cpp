// The temporary files that saves and downloads write beside their targets
// (see files.h): their names, the holds this process keeps on its own, and
// the clean-up of what killed copies left. A leftover is told by its name
// being exactly one this version makes, with the writer's own prefix, and by
// nobody holding it: process ids repeat (under Wine every copy is process
// 32) and say nothing about a copy on another computer that writes into a
// shared folder, and the folders cleaned are often the user's own (a
// download's, the address list's), where a name of an older version's
// looser pattern may as well be the user's file.
#include "base/files.h"

#include <stdio.h>

char const* const SAVE_TEMP_PREFIX = "tlvx";

namespace {

char const* const SUFFIX = ".tmp";
// How many names a new temporary file tries before it gives up.
unsigned int const TEMP_TRIES = 100;
// The random part of a name: exactly so many lower-case hex digits.
unsigned int const RANDOM_DIGITS = 8;
// The most decimal digits of a process id (32 bits).
unsigned int const PROCESS_ID_DIGITS = 10;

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

bool isLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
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

// A process id as "%u" writes it: no leading zero, and within 32 bits.
bool isProcessId(string const& text, unsigned int from, unsigned int to) {
    if (!runOf(text, from, to, PROCESS_ID_DIGITS, isDigit) || (text[from] == '0' && to - from > 1))
        return false;
    unsigned long long value = 0;
    for (unsigned int i = from; i < to; ++i)
        value = value * 10 + static_cast<unsigned int>(text[i] - '0');
    return value <= 0xFFFFFFFFull;
}

bool endsWith(string const& text, char const* suffix) {
    string end(suffix);
    return text.length() > end.length() && text.substr(text.length() - end.length()) == end;
}

string folderPart(string const& target) {
    unsigned int cut = 0;
    for (unsigned int i = 0; i < target.length(); ++i)
        if (target[i] == '/' || target[i] == '\\')
            cut = i + 1;
    return cut ? target.substr(0, cut) : string(CURRENT_FOLDER);
}

// Tries fresh names of the prefix in the folder until the maker makes a
// file at one; empty when it fails for another reason than a name taken.
string makeNamedFile(string const& folder, char const* prefix, NewFileMaker make, void* context) {
    string into = folder.empty() ? string(CURRENT_FOLDER) : folder;
    char last = into[into.length() - 1];
    if (last != '/' && last != '\\')
        into += CURRENT_FOLDER[1];
    for (unsigned int tries = 0; tries < TEMP_TRIES; ++tries) {
        char name[64];
        snprintf(name, sizeof name, "%s-%u-%08x%s", prefix, currentProcessId(), randomNamePart(),
                 SUFFIX);
        string path = into + name;
        NewFileResult made = make(path, context);
        if (made == NEW_FILE_MADE)
            return path;
        if (made != NEW_FILE_NAME_TAKEN)
            return string();
    }
    return string();
}

NewFileResult makeHeldTemp(string const& path, void*) {
    HeldTemp held = {path, NO_FILE_HOLD};
    NewFileResult made = makeHeldNewFile(path, held.hold);
    if (made == NEW_FILE_MADE)
        heldTemps().push_back(held);
    return made;
}

} // namespace

string makeTempFileBeside(string const& target) {
    return makeTempFileIn(folderPart(target), SAVE_TEMP_PREFIX);
}

string makeTempFileIn(string const& folder, char const* prefix) {
    return makeNamedFile(folder, prefix, makeHeldTemp, nullptr);
}

string makeTempFileBesideWith(string const& target, NewFileMaker make, void* context) {
    return makeNamedFile(folderPart(target), SAVE_TEMP_PREFIX, make, context);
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

bool isOwnTempFileName(string const& name, char const* prefix) {
    string lead = string(prefix) + "-";
    if (name.find(lead) != 0 || !endsWith(name, SUFFIX))
        return false;
    unsigned int at = lead.length();
    unsigned int end = name.length() - string(SUFFIX).length();
    if (end < at + RANDOM_DIGITS + 2)
        return false;
    unsigned int random = end - RANDOM_DIGITS;
    return name[random - 1] == '-' && isProcessId(name, at, random - 1) &&
           runOf(name, random, end, RANDOM_DIGITS, isLowerHex);
}

unsigned int removeStaleTempFiles(string const& folder, char const* prefix) {
    vector<string> names;
    if (!listFolder(folder.empty() ? string(".") : folder, names))
        return 0;
    unsigned int removed = 0;
    for (string const& name : names) {
        if (!isOwnTempFileName(name, prefix))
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
