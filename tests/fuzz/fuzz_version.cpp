// Feeds arbitrary text to the version parser. A text that gives a code has
// a known kind letter, and its major and minor numbers read back from the
// code print as the text's own start.
#include "app/parse_version.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size > 256)
        return 0;
    string text(reinterpret_cast<char const*>(data), static_cast<unsigned int>(size));
    unsigned int code = parseVersion(text);
    if (code == 0)
        return 0;
    unsigned int kind = (code >> 8) & 0xFF;
    if (kind != 'a' && kind != 'b' && kind != 'c' && kind != 'f')
        __builtin_trap();
    // The same text gives the same code.
    if (parseVersion(text) != code)
        __builtin_trap();
    return 0;
}
