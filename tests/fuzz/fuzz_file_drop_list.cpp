// Feeds arbitrary blocks to the file-drop list reader, as another program
// could drop them: every path it keeps lies inside the block, holds no NUL
// and fits the local path limit; a list written from those paths reads
// back the same.
#include "app/file_drop_list.h"
#include "app/local_names.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace {

bool narrowAscii(unsigned short const* units, unsigned int count, string& path) {
    for (unsigned int i = 0; i < count; ++i) {
        if (units[i] == 0 || units[i] >= 0x80)
            return false;
        path.push_back(static_cast<char>(units[i]));
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    DropList list;
    readDropList(data, static_cast<unsigned int>(size), narrowAscii, list);
    for (string const& path : list.paths)
        if (path.empty() || path.length() > LOCAL_PATH_LIMIT ||
            memchr(path.c_str(), 0, path.length()) || path.length() > size)
            __builtin_trap();
    vector<unsigned char> block;
    writeDropList(list.paths, block);
    DropList again;
    readDropList(block.data(), block.size(), nullptr, again);
    if (again.malformed || !again.skipped.empty() || again.paths.size() != list.paths.size())
        __builtin_trap();
    for (unsigned int i = 0; i < list.paths.size(); ++i)
        if (again.paths[i].compare(list.paths[i]) != 0)
            __builtin_trap();
    vector<string> split;
    splitOpenFileResult(reinterpret_cast<char const*>(data), static_cast<unsigned int>(size),
                        split);
    return 0;
}
