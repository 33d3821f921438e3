// The terminal echo latency measurement of the test host's terminal_bench
// case (tools/bench.sh runs it against the simulated device).
#pragma once

class IWindow;

// Types 1,000 characters into the terminal one at a time, each timed to the
// end of the paint of its echo, then times a bare Winsock 1-byte echo; prints
// the figures and ends the case.
void measureTerminalEcho(IWindow* terminal);
