// The terminal's audible signal. The emulator rings it for BEL; the platform
// layer connects the hook (the Windows build to the system's beep), and while
// nothing is connected the bell is silent.
#pragma once

typedef void (*TerminalBellHook)(unsigned int frequency, unsigned int milliseconds);

// Replaces the hook; null disconnects it.
void setTerminalBellHook(TerminalBellHook hook);
TerminalBellHook getTerminalBellHook();

// 600 Hz for 50 ms through the hook, when one is connected.
void ringTerminalBell();

// Connects the hook to the system's beep. Defined only in the Windows build.
void connectTerminalBellToBeep();
