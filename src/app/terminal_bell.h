// The terminal's audible signal. The emulator rings it for BEL; the platform
// layer connects the hook (the Windows build to the system's beep), and while
// nothing is connected the bell is silent. A stream of BEL bytes (a binary
// printed to the terminal) rings it at most once per 100 ms and the rest are
// dropped, since the system's beep blocks the window while it sounds.
#pragma once

typedef void (*TerminalBellHook)(unsigned int frequency, unsigned int milliseconds);
// Milliseconds from any fixed start; wrapping around is allowed.
typedef unsigned int (*TerminalBellClock)();

// Replaces the hook; null disconnects it.
void setTerminalBellHook(TerminalBellHook hook);
TerminalBellHook getTerminalBellHook();
// Replaces the clock that spaces the rings (null: the platform's clock) and
// forgets the last ring.
void setTerminalBellClock(TerminalBellClock clock);

// 600 Hz for 50 ms through the hook, when one is connected and the last ring
// was at least 100 ms ago.
void ringTerminalBell();

// Connects the hook to the system's beep. Defined only in the Windows build.
void connectTerminalBellToBeep();

// Platform side (one file per build): the platform's millisecond clock.
unsigned int readTerminalBellClock();
