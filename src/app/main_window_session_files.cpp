// The main window's session-file rules.
#include "app/main_window_session_files.h"

#include "uik/dpi.h"

namespace {
// Compared byte by byte, lowered, against the last four characters of a path; EXTENSION_LENGTH
// must equal this text's length without its NUL.
char const EXTENSION[] = ".zef";
unsigned int const EXTENSION_LENGTH = 4;
int const MAX_ZOOM_MOVES = 4;

// Lowers ASCII letters only, so ".ZEF", ".Zef" and ".zef" all match; every other byte passes
// unchanged.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The position of the last '/' or '\', or -1.
int lastSeparator(string const& path) {
    // Counting down from size() with the index one above the character keeps i unsigned without
    // wrapping. For "a/b\c" it returns 3.
    for (unsigned int i = path.size(); i > 0; --i)
        if (path[i - 1] == '/' || path[i - 1] == '\\')
            return static_cast<int>(i - 1);
    return -1;
}
} // namespace

string stripSessionExtension(string const& path) {
    unsigned int n = path.size();
    // A path that is exactly ".zef" or shorter stays whole, so stripping never leaves an empty
    // name.
    if (n <= EXTENSION_LENGTH)
        return path;
    for (unsigned int i = 0; i < EXTENSION_LENGTH; ++i)
        if (lower(path[n - EXTENSION_LENGTH + i]) != EXTENSION[i])
            return path;
    return path.substr(0, n - EXTENSION_LENGTH);
}

string sessionDisplayName(string const& sessionPath) {
    // With no separator lastSeparator gives -1, so the substring starts at 0 and the whole path
    // becomes the name.
    string name = sessionPath.substr(static_cast<unsigned int>(lastSeparator(sessionPath) + 1));
    for (unsigned int i = 0; i < name.size(); ++i)
        if (name[i] == '%')
            name[i] = ':';
    return name;
}

string sessionDialogFolder(string const& sessionPath, string const& dataFolder) {
    // Only a backslash counts here, unlike lastSeparator. "C:\s\a" gives "C:\s", while "a/b" falls
    // back to the data folder.
    int backslash = -1;
    for (unsigned int i = 0; i < sessionPath.size(); ++i)
        if (sessionPath[i] == '\\')
            backslash = static_cast<int>(i);
    if (backslash < 0)
        return dataFolder + "\\sessions";
    return sessionPath.substr(0, static_cast<unsigned int>(backslash));
}

// Walks current toward base one zoom step at a time and counts the moves. Equal values skip both
// loops and give 0.
int zoomStepsFrom(int base, int current) {
    int steps = 0;
    while (base < current) {
        // The guard makes each round lower current, so the walk stops where no lower step exists
        // instead of spinning, and it returns the count reached so far.
        int next = nextZoomDPI(current - 1);
        if (next >= current)
            break;
        current = next;
        ++steps;
    }
    while (base > current) {
        int next = nextZoomDPI(current + 1);
        if (next <= current)
            break;
        current = next;
        --steps;
    }
    return steps;
}

int zoomBySteps(int dpi, int steps) {
    // Five steps in all: four moves reach either end, and a count read from
    // a file must not spin for billions of rounds.
    if (steps > MAX_ZOOM_MOVES)
        steps = MAX_ZOOM_MOVES;
    if (steps < -MAX_ZOOM_MOVES)
        steps = -MAX_ZOOM_MOVES;
    // After clamping, at most four calls run in either direction. For example, a stored 7 becomes
    // four zoom-in moves.
    for (; steps > 0; --steps)
        dpi = nextZoomDPI(dpi + 1);
    for (; steps < 0; ++steps)
        dpi = nextZoomDPI(dpi - 1);
    return dpi;
}
