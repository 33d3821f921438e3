// The timer manager's bookkeeping, apart from the platform clock that arms
// and stops the timers: a map from timer number to {listener, tag, repeat}.
// The Windows clock arms WM_TIMER timers on a hidden window; the manual
// clock advances a virtual time and serves tests and the native build.
#pragma once

#include "base/vector.h"
#include "uik/timer.h"

// Arms and stops platform timers by number. Armed timers repeat until they
// are disarmed; arming a live number re-arms it with the new period.
class ITimerClock {
public:
    virtual void attach(TimerManager*) {}
    virtual void arm(unsigned int number, unsigned int ms) = 0;
    virtual void disarm(unsigned int number) = 0;
    // Milliseconds on this clock, from any start; never goes back.
    virtual unsigned long long now() const = 0;

protected:
    ~ITimerClock() {}
};

class TimerManager {
public:
    explicit TimerManager(ITimerClock* clock);

    // Changes the clock for timers armed from now on (tests swap in a
    // manual clock); timers already armed stay with the old one.
    void setClock(ITimerClock* clock);
    ITimerClock* getClock() const { return m_clock; }

    unsigned int add(unsigned int ms, EventListener* listener, void* tag, bool repeat);
    void remove(EventListener* listener, void* tag);
    void removeById(unsigned int id);
    bool has(EventListener* listener, void* tag) const;
    unsigned int count() const { return m_timers.size(); }

    // A platform timer with that number went off.
    void fire(unsigned int number);
    // The clock's time in milliseconds (0 without a clock).
    unsigned long long now() const { return m_clock ? m_clock->now() : 0; }

    // Testing aid: the counter of the last number given out.
    void setCounter(unsigned int counter) { m_counter = counter; }

private:
    struct Entry {
        unsigned int number;
        Reference<EventListener> listener;
        void* tag;
        bool repeat;
    };

    unsigned int lowerBound(unsigned int number) const;
    Entry* find(unsigned int number);
    unsigned int nextNumber();

    ITimerClock* m_clock;
    unsigned int m_counter;
    vector<Entry> m_timers;
};

// A clock over a virtual time that moves only when told to: advance(ms)
// fires, in time order, every timer that comes due meanwhile.
class ManualTimerClock : public ITimerClock {
public:
    ManualTimerClock() : m_manager(nullptr), m_now(0) {}
    void attach(TimerManager* manager) override { m_manager = manager; }
    void arm(unsigned int number, unsigned int ms) override;
    void disarm(unsigned int number) override;

    void advance(unsigned int ms);
    unsigned long long now() const override { return m_now; }
    unsigned int armedCount() const { return m_armed.size(); }

private:
    struct Armed {
        unsigned int number;
        unsigned int period;
        unsigned long long due;
        unsigned long long order;
    };

    TimerManager* m_manager;
    unsigned long long m_now;
    unsigned long long m_order = 0;
    vector<Armed> m_armed;
};
