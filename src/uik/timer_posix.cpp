// The timer manager of the native build: a manual clock, driven by tests
// through getTimerManager()->getClock().
#include "uik/timer_manager.h"

#include <unistd.h>

TimerManager* getTimerManager() {
    static ManualTimerClock* clock = new ManualTimerClock;
    static TimerManager* manager = new TimerManager(clock);
    return manager;
}
