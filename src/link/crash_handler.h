// The unhandled-exception reporter: on a fatal fault it writes the report to
// the log and, while a TCP link to a device is up, sends it to the device on
// channel 4 of that link's socket.
#pragma once

#include <stdint.h>

// Installs the process's unhandled-exception filter, and loads the symbol
// library it names frames with (from the system folder) now, never in a
// crash. Installs too, once, the handler that sees each fault first, so
// that a fault of the program's own ends the process with the report even
// where the window system would drop it (inside a handler it called).
void installCrashHandler();
// Whether the symbol library's functions were found at install.
bool crashReportSymbolsBound();
// The socket of the link that came up (or was taken over).
void setCrashReportSocket(uintptr_t socket);
// The link with that socket closed: the report no longer goes there.
void forgetCrashReportSocket(uintptr_t socket);
uintptr_t getCrashReportSocket();
