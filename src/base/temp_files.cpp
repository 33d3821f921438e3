// The names of the temporary files that a save writes beside its target
// before it moves them over it: "tlvx-<process id>-<n>.tmp". A save that is
// killed leaves its file behind; the process id tells a later start which
// of them belong to no running copy, so that it removes those and never a
// file another copy is writing just now.
#include "base/files.h"

#include <stdio.h>

namespace {

char const* const PREFIX = "tlvx-";
char const* const SUFFIX = ".tmp";
// How many names a new temporary file tries before it gives up.
unsigned int const TEMP_TRIES = 1000;
unsigned int g_tempCount = 0;

// Reads decimal digits at text[at...] up to stop; false when there are none,
// others, or too many for 32 bits.
bool readNumber(string const& text, unsigned int& at, char stop, unsigned int& value) {
    unsigned int start = at;
    unsigned long long number = 0;
    while (at < text.length() && text[at] >= '0' && text[at] <= '9') {
        number = number * 10 + static_cast<unsigned int>(text[at] - '0');
        if (number > 0xFFFFFFFFull)
            return false;
        ++at;
    }
    if (at == start || at >= text.length() || text[at] != stop)
        return false;
    value = static_cast<unsigned int>(number);
    return true;
}

// The process id in a temporary file's name; false for any other name.
bool processIdOf(string const& name, unsigned int& processId) {
    string prefix(PREFIX), suffix(SUFFIX);
    if (name.length() <= prefix.length() + suffix.length() || name.find(PREFIX) != 0 ||
        name.substr(name.length() - suffix.length()) != suffix)
        return false;
    unsigned int at = prefix.length();
    unsigned int n = 0;
    if (!readNumber(name, at, '-', processId))
        return false;
    ++at;
    return readNumber(name, at, '.', n) && at == name.length() - suffix.length();
}

} // namespace

string tempFileNameOf(unsigned int processId, unsigned int n) {
    char name[64];
    snprintf(name, sizeof name, "%s%u-%u%s", PREFIX, processId, n, SUFFIX);
    return name;
}

string makeTempFileBeside(string const& target) {
    unsigned int cut = 0;
    for (unsigned int i = 0; i < target.length(); ++i)
        if (target[i] == '/' || target[i] == '\\')
            cut = i + 1;
    string folder = cut ? target.substr(0, cut) : string(CURRENT_FOLDER);
    for (unsigned int tries = 0; tries < TEMP_TRIES; ++tries) {
        string name = folder + tempFileNameOf(currentProcessId(), g_tempCount++);
        NewFileResult made = makeNewFile(name);
        if (made != NEW_FILE_NAME_TAKEN)
            return made == NEW_FILE_MADE ? name : string();
    }
    return string();
}

bool isStaleTempFileName(string const& name) {
    unsigned int processId = 0;
    return processIdOf(name, processId) && processId != currentProcessId() &&
           !processRunning(processId);
}

unsigned int removeStaleTempFiles(string const& folder) {
    vector<string> names;
    if (!listFolder(folder.empty() ? string(".") : folder, names))
        return 0;
    unsigned int removed = 0;
    for (string const& name : names) {
        if (!isStaleTempFileName(name))
            continue;
        string path = folder.empty() ? name : folder + "/" + name;
        if (remove(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}
