// The native build's clock for the terminal bell: the monotonic clock.
#include "app/terminal_bell.h"

#include <time.h>

unsigned int readTerminalBellClock() {
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0;
    return static_cast<unsigned int>(now.tv_sec) * 1000u +
           static_cast<unsigned int>(now.tv_nsec / 1000000);
}
