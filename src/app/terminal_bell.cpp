// The terminal bell's hook.
#include "app/terminal_bell.h"

namespace {

TerminalBellHook g_bellHook = nullptr;

} // namespace

void setTerminalBellHook(TerminalBellHook hook) {
    g_bellHook = hook;
}

TerminalBellHook getTerminalBellHook() {
    return g_bellHook;
}

void ringTerminalBell() {
    if (g_bellHook)
        g_bellHook(600, 50);
}
