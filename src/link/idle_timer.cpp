// The keep-alive's idle timer (see idle_timer.h).
#include "link/idle_timer.h"

#include "uik/timer.h"

IdleTimer::IdleTimer(unsigned int delayMs, EventListener* onIdle)
    : m_delayMs(delayMs), m_lastTouch(0), m_timer(NO_IDLE_TIMER), m_onIdle(onIdle),
      m_timerListener(createMemberListener(this, &IdleTimer::onTimer)) {}

IdleTimer::~IdleTimer() {
    stop();
}

void IdleTimer::touch() {
    m_lastTouch = timerNow();
    // Touches made while the timer is armed only note the time; the timer is armed only when none
    // is pending.
    if (m_timer == NO_IDLE_TIMER)
        m_timer = addTimer(m_delayMs, m_timerListener, nullptr, false);
}

void IdleTimer::stop() {
    if (m_timer != NO_IDLE_TIMER)
        removeTimerByID(m_timer);
    m_timer = NO_IDLE_TIMER;
}

void IdleTimer::onTimer(IBase*) {
    // Cleared first, because this timer has gone off, and running() and touch() both check it.
    m_timer = NO_IDLE_TIMER;
    unsigned long long quiet = timerNow() - m_lastTouch;
    // With a delay of 20000 and the last touch 15000 ms after arming, the timer fires with quiet
    // 5000 and is re-armed for 15000.
    if (quiet < m_delayMs) {
        m_timer =
            addTimer(static_cast<unsigned int>(m_delayMs - quiet), m_timerListener, nullptr, false);
        return;
    }
    Reference<EventListener> listener(m_onIdle);
    listener->onEvent(nullptr);
}
