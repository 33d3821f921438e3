// The terminal bell's hook, and the spacing of its rings: a stream of BEL
// bytes rings once per 100 ms and drops the rest, so a binary printed to the
// terminal does not block the window in one system beep after another.
#include "app/terminal_bell.h"

namespace {

unsigned int const kBellFrequency = 600;
unsigned int const kBellMilliseconds = 50;
unsigned int const kBellSpacing = 100;

TerminalBellHook g_bellHook = nullptr;
TerminalBellClock g_bellClock = nullptr;
bool g_hasRung = false;
unsigned int g_lastRing = 0;

unsigned int now() {
    return g_bellClock ? g_bellClock() : readTerminalBellClock();
}

} // namespace

void setTerminalBellHook(TerminalBellHook hook) {
    g_bellHook = hook;
}

TerminalBellHook getTerminalBellHook() {
    return g_bellHook;
}

void setTerminalBellClock(TerminalBellClock clock) {
    g_bellClock = clock;
    g_hasRung = false;
}

void ringTerminalBell() {
    if (!g_bellHook)
        return;
    unsigned int t = now();
    // Unsigned difference: right across the clock's wrap.
    if (g_hasRung && t - g_lastRing < kBellSpacing)
        return;
    g_hasRung = true;
    g_lastRing = t;
    g_bellHook(kBellFrequency, kBellMilliseconds);
}
