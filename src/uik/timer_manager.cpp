// Timer bookkeeping and the manual clock.
#include "uik/timer_manager.h"

// setClock stores the clock and attaches this manager to it, so the clock can call fire back.
TimerManager::TimerManager(ITimerClock* clock) : m_clock(nullptr), m_counter(0) {
    setClock(clock);
}

void TimerManager::setClock(ITimerClock* clock) {
    m_clock = clock;
    if (clock)
        clock->attach(this);
}

// Binary search over m_timers, which add keeps sorted by number: it answers the first index whose
// number is not below the one asked, or the size if there is none. With {1, 3, 4}, asking for 3
// gives 1.
unsigned int TimerManager::lowerBound(unsigned int number) const {
    unsigned int lo = 0, hi = m_timers.size();
    while (lo < hi) {
        unsigned int mid = (lo + hi) / 2;
        if (m_timers[mid].number < number)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

TimerManager::Entry* TimerManager::find(unsigned int number) {
    unsigned int i = lowerBound(number);
    if (i < m_timers.size() && m_timers[i].number == number)
        return &m_timers[i];
    return nullptr;
}

// The counter steps past 0 (so no id is 0xFFFFFFFF) and, after a wrap, past
// numbers that are still live, so a new timer never takes over an old one.
unsigned int TimerManager::nextNumber() {
    // With n live numbers, n + 1 tries visit n + 1 distinct nonzero candidates, so at least one is
    // free. A counter at 0xFFFFFFFF steps to 0 and then to 1.
    for (unsigned int tries = 0; tries <= m_timers.size(); ++tries) {
        ++m_counter;
        if (m_counter == 0)
            m_counter = 1;
        if (!find(m_counter))
            break;
    }
    return m_counter;
}

unsigned int TimerManager::add(unsigned int ms, EventListener* listener, void* tag, bool repeat) {
    unsigned int number = nextNumber();
    Entry entry;
    entry.number = number;
    entry.listener = listener;
    entry.tag = tag;
    entry.repeat = repeat;
    // Inserting at the lower bound keeps the order. Without a clock the timer is recorded but
    // never fires.
    m_timers.insert(m_timers.begin() + lowerBound(number), entry);
    if (m_clock)
        m_clock->arm(number, ms);
    return number - 1;
}

void TimerManager::remove(EventListener* listener, void* tag) {
    // Numbers are gathered first because each removeById erases from m_timers and may re-enter
    // through a released listener.
    vector<unsigned int> doomed;
    for (unsigned int i = 0; i < m_timers.size(); ++i) {
        if (m_timers[i].listener.get() == listener && m_timers[i].tag == tag)
            doomed.push_back(m_timers[i].number);
    }
    for (unsigned int i = 0; i < doomed.size(); ++i)
        removeById(doomed[i] - 1);
}

void TimerManager::removeById(unsigned int id) {
    unsigned int number = id + 1;
    unsigned int i = lowerBound(number);
    if (i >= m_timers.size() || m_timers[i].number != number)
        return;
    if (m_clock)
        m_clock->disarm(number);
    // The listener is released last: its destructor may come back here.
    Reference<EventListener> listener(m_timers[i].listener);
    m_timers.erase(m_timers.begin() + i);
}

bool TimerManager::has(EventListener* listener, void* tag) const {
    for (unsigned int i = 0; i < m_timers.size(); ++i) {
        if (m_timers[i].listener.get() == listener && m_timers[i].tag == tag)
            return true;
    }
    return false;
}

void TimerManager::fire(unsigned int number) {
    Entry* entry = find(number);
    // A number with no entry is disarmed so the clock stops sending it.
    if (!entry) {
        if (m_clock)
            m_clock->disarm(number);
        return;
    }
    // Listener and tag are taken before a one-shot removal erases the entry. That removal leaves
    // entry dangling and drops the manager's reference on the listener.
    Reference<EventListener> listener(entry->listener);
    Reference<IBase> event(new TimerEvent(entry->tag));
    if (!entry->repeat)
        removeById(number - 1);
    if (listener)
        listener->onEvent(event);
}

void ManualTimerClock::arm(unsigned int number, unsigned int ms) {
    // Disarming first keeps one record per number, so re-arming replaces the due time. order
    // breaks ties between equal due times.
    disarm(number);
    Armed a;
    a.number = number;
    a.period = ms;
    a.due = m_now + ms;
    a.order = m_order++;
    m_armed.push_back(a);
}

void ManualTimerClock::disarm(unsigned int number) {
    for (unsigned int i = 0; i < m_armed.size(); ++i) {
        if (m_armed[i].number == number) {
            m_armed.erase(m_armed.begin() + i);
            return;
        }
    }
}

void ManualTimerClock::advance(unsigned int ms) {
    unsigned long long target = m_now + ms;
    for (;;) {
        int next = -1;
        for (unsigned int i = 0; i < m_armed.size(); ++i) {
            Armed const& a = m_armed[i];
            if (a.due > target)
                continue;
            if (next < 0 || a.due < m_armed[next].due ||
                (a.due == m_armed[next].due && a.order < m_armed[next].order))
                next = static_cast<int>(i);
        }
        if (next < 0)
            break;
        Armed& a = m_armed[next];
        if (a.due > m_now)
            m_now = a.due;
        // The number is copied because fire may arm or disarm and reallocate m_armed. With
        // repeating timers A at 10 and B at 25, advance(30) fires A at 10, A at 20, B at 25 and A
        // at 30, and leaves m_now at 30.
        unsigned int number = a.number;
        // Platform timers repeat until stopped; a period of 0 still waits a tick.
        a.due = m_now + (a.period ? a.period : 1);
        a.order = m_order++;
        if (m_manager)
            m_manager->fire(number);
    }
    m_now = target;
}
