// The Windows side of the terminal bell: the system's beep and tick count.
#include "app/terminal_bell.h"

#include <windows.h>

namespace {

void systemBeep(unsigned int frequency, unsigned int milliseconds) {
    Beep(frequency, milliseconds);
}

} // namespace

void connectTerminalBellToBeep() {
    setTerminalBellHook(systemBeep);
}

unsigned int readTerminalBellClock() {
    return GetTickCount();
}
