// Reading a clipboard block (see clipboard_text.h).
#include "widgets/clipboard_text.h"

string clipboardText(char const* block, unsigned long long blockSize) {
    if (!block)
        return string();
    unsigned long long n = 0;
    // The system's strings hold at most 2^32 - 1 bytes.
    unsigned long long limit = blockSize < 0xFFFFFFFFull ? blockSize : 0xFFFFFFFFull;
    while (n < limit && block[n])
        ++n;
    return string(block, static_cast<unsigned int>(n));
}
