// Text from another program's clipboard block is outside input: it is read
// up to the block's size and stops at the first NUL, so a block without a
// terminator is never read past its end.
#pragma once

#include "base/string.h"

string clipboardText(char const* block, unsigned long long blockSize);
