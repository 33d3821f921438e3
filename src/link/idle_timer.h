// The idle timer of a session's keep-alive: it goes off once the link has
// been quiet for its whole delay since the last touch. Touching it on every
// sent message only notes the time; the platform timer is armed once and,
// when it goes off early, armed again for what is left. Re-arming it per
// message cost two round trips to the system for every message sent.
#pragma once

#include "base/reference.h"
#include "uik/event.h"

class IdleTimer {
public:
    // The listener is told (a null event) when the delay passed untouched;
    // the timer is stopped then until the next touch.
    IdleTimer(unsigned int delayMs, EventListener* onIdle);
    ~IdleTimer();

    // Activity now: the delay starts again.
    void touch();
    void stop();
    bool running() const { return m_timer != NO_IDLE_TIMER; }

private:
    static unsigned int const NO_IDLE_TIMER = 0xFFFFFFFFu;

    void onTimer(IBase* event);

    unsigned int m_delayMs;
    unsigned long long m_lastTouch;
    unsigned int m_timer;
    Reference<EventListener> m_onIdle;
    Reference<EventListener> m_timerListener;
};
