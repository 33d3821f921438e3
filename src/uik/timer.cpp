// The exported timer functions over the process-wide manager.
#include "uik/timer_manager.h"

// The manager numbers timers from 1 and answers the number minus one, so the first id is 0 and no
// id is 0xFFFFFFFF.
unsigned int addTimer(unsigned int ms, EventListener* listener, void* tag, bool repeat) {
    return getTimerManager()->add(ms, listener, tag, repeat);
}

void removeTimer(EventListener* listener, void* tag) {
    getTimerManager()->remove(listener, tag);
}

void removeTimerByID(unsigned int id) {
    getTimerManager()->removeById(id);
}

bool hasTimer(EventListener* listener, void* tag) {
    return getTimerManager()->has(listener, tag);
}

// Answers 0 while the manager has no clock.
unsigned long long timerNow() {
    return getTimerManager()->now();
}
