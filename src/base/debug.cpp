// The process-wide debug flag.
#include "base/debug.h"

namespace {
bool g_debugging = false;
} // namespace

void enableDebug(bool on) {
    g_debugging = on;
}

bool isDebugging() {
    return g_debugging;
}
