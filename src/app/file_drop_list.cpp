// The file-drop list's reader and writer (see file_drop_list.h).
#include "app/file_drop_list.h"

#include "app/local_names.h"

namespace {

// Byte offset of the wide-character flag: the last of the header's five 32-bit words, after the
// list offset, the two point words and the non-client flag.
unsigned int const WIDE_FLAG_AT = 16;
// Skipped paths are named in a box: a long one is cut.
unsigned int const SKIPPED_TEXT_LIMIT = 80;
// After a path the narrow form names as best it can.
char const* const NO_LOCAL_FORM_REASON =
    " (its name has characters that the system's code page cannot hold)";

// Reads four bytes as little-endian, so 14 00 00 00 gives 20. The top byte is widened first, so
// its shift into bit 31 stays unsigned.
unsigned int readU32(unsigned char const* at) {
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<unsigned int>(at[3]) << 24);
}

// Appends the value low byte first, the order readU32 reads back.
void putU32(vector<unsigned char>& block, unsigned int value) {
    for (int i = 0; i < 4; ++i)
        block.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The reason is added after the cut, so a 200-character path shows its first 80 characters, "..."
// and the whole reason.
void skip(DropList& list, string const& path, char const* why = "") {
    if (path.length() <= SKIPPED_TEXT_LIMIT)
        list.skipped.push_back(path + why);
    else
        list.skipped.push_back(string(path.c_str(), SKIPPED_TEXT_LIMIT) + "..." + why);
}

// A path over LOCAL_PATH_LIMIT is skipped with no reason text.
void take(DropList& list, string const& path) {
    if (path.length() > LOCAL_PATH_LIMIT)
        skip(list, path);
    else
        list.paths.push_back(path);
}

// Reads NUL-ended paths from at; an empty one (two NULs in a row) ends the list cleanly. Paths
// taken before a malformed end stay in the list.
void readNarrow(unsigned char const* bytes, unsigned int size, unsigned int at, DropList& list) {
    while (at < size) {
        unsigned int end = at;
        while (end < size && bytes[end] != 0)
            ++end;
        // No NUL before the block's end means the last path is cut off, so it is dropped.
        if (end == size) {
            list.malformed = true;
            return;
        }
        if (end == at)
            return;
        take(list, string(reinterpret_cast<char const*>(bytes) + at, end - at));
        at = end + 1;
    }
    // The block ended right after a path's NUL, with no final empty path.
    list.malformed = true;
}

// Walks the list like readNarrow, but over little-endian 16-bit units; a lone trailing byte is
// never read as half a unit.
void readWide(unsigned char const* bytes, unsigned int size, unsigned int at,
              WidePathToNarrow narrow, DropList& list) {
    vector<unsigned short> units;
    while (at + 1 < size) {
        units.clear();
        unsigned int end = at;
        for (; end + 1 < size; end += 2) {
            unsigned short unit = static_cast<unsigned short>(bytes[end] | (bytes[end + 1] << 8));
            if (unit == 0)
                break;
            units.push_back(unit);
        }
        // No NUL unit before the block's end, so the pending units are dropped.
        if (end + 1 >= size) {
            list.malformed = true;
            return;
        }
        if (units.empty())
            return;
        string path;
        // The converter may fail yet leave a nearest form, which is shown with the reason. With no
        // converter or no form at all, a fixed label is shown instead.
        if (narrow && narrow(units.data(), units.size(), path) && !path.empty())
            take(list, path);
        else if (!path.empty())
            skip(list, path, NO_LOCAL_FORM_REASON);
        else
            skip(list, "<a path without a local form>");
        // Steps past the two-byte NUL.
        at = end + 2;
    }
    list.malformed = true;
}

} // namespace

void readDropList(unsigned char const* bytes, unsigned int size, WidePathToNarrow narrow,
                  DropList& list) {
    // Resets the list first, so a failed read leaves no paths from an earlier call.
    list = DropList();
    if (!bytes || size < DROP_LIST_HEADER) {
        list.malformed = true;
        return;
    }
    unsigned int at = readU32(bytes);
    // The list may not start inside the header, or at or past the block's end. Because size is at
    // least 20 here, the flag read below stays inside the block.
    if (at < DROP_LIST_HEADER || at >= size) {
        list.malformed = true;
        return;
    }
    if (readU32(bytes + WIDE_FLAG_AT) != 0)
        readWide(bytes, size, at, narrow, list);
    else
        readNarrow(bytes, size, at, list);
}

void writeDropList(vector<string> const& paths, vector<unsigned char>& block) {
    block.clear();
    // The header holds the list offset 20, then four zero words for the point, the non-client flag
    // and the wide flag.
    putU32(block, DROP_LIST_HEADER);
    for (int i = 0; i < 4; ++i)
        putU32(block, 0);
    for (string const& path : paths) {
        // An empty path would end the list early.
        if (path.empty())
            continue;
        unsigned char const* chars = reinterpret_cast<unsigned char const*>(path.c_str());
        block.insert(block.end(), chars, chars + path.length());
        block.push_back(0);
    }
    // Adds the final NUL. For {"a", "bc"} the block is the 20 header bytes, then a 0 b c 0 0, 26
    // bytes in all.
    block.push_back(0);
}

// Parts end at an empty string or at size. Parts "C:\d", "x", "y" give C:\d\x and C:\d\y, and a
// folder "C:\" gets no second backslash. No parts add nothing, and paths is added to, not cleared.
void splitOpenFileResult(char const* buffer, unsigned int size, vector<string>& paths) {
    vector<string> parts;
    unsigned int at = 0;
    while (at < size && buffer[at] != 0) {
        unsigned int end = at;
        while (end < size && buffer[end] != 0)
            ++end;
        parts.push_back(string(buffer + at, end - at));
        at = end + 1;
    }
    if (parts.size() == 1) {
        paths.push_back(parts[0]);
        return;
    }
    for (unsigned int i = 1; i < parts.size(); ++i) {
        string const& folder = parts[0];
        bool separated = !folder.empty() && folder[folder.length() - 1] == '\\';
        paths.push_back(folder + (separated ? "" : "\\") + parts[i]);
    }
}
