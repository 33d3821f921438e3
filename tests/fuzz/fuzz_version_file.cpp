// Feeds arbitrary version files to the updater's reading of them: the first
// line, then its version code. The line never holds a line feed, is a prefix
// of the body, and a code that is not 0 must be stable when the line is read
// again as a whole body of its own.
#include "app/parse_version.h"
#include "app/updater_rules.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size > 4096)
        return 0;
    string body(reinterpret_cast<char const*>(data), static_cast<unsigned int>(size));
    string line = versionFileLine(body);
    if (line.find('\n') != string::npos || line.size() > body.size() ||
        memcmp(line.data(), body.data(), line.size()) != 0)
        abort();
    unsigned int code = parseVersion(line);
    if (code != 0 && parseVersion(versionFileLine(line)) != code)
        abort();
    isNewerVersion(code);
    return 0;
}
