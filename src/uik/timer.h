// Timers of the toolkit: every delay in the system (time-outs, keep-alives,
// resends, polling, hover and repeat delays) goes through these functions
// over one process-wide timer manager. Timers fire only from the message
// loop, on the GUI thread.
#pragma once

#include "uik/event.h"

class TimerManager;

// The event a timer's listener receives; made for one call, released after.
class TimerEvent : public IBase {
public:
    explicit TimerEvent(void* tag) : m_tag(tag) {}
    virtual void* getTag() { return m_tag; }

private:
    void* m_tag;
};

inline TimerEvent* asTimerEvent(IBase* event) {
    return static_cast<TimerEvent*>(event);
}

// Starts a timer of ms milliseconds and returns its id: 0, 1, 2, ... in order
// of creation, never 0xFFFFFFFF (callers keep that for "no timer"). The
// manager holds one reference on the listener while the timer lives. A timer
// that does not repeat is removed before its listener runs. Every call arms a
// timer of its own, even with the same listener and tag.
unsigned int addTimer(unsigned int ms, EventListener* listener, void* tag, bool repeat);
// Stops every timer with exactly that listener and tag (null is a tag too).
void removeTimer(EventListener* listener, void* tag);
// Stops the timer with that id; an unknown id does nothing.
void removeTimerByID(unsigned int id);
bool hasTimer(EventListener* listener, void* tag);
// Milliseconds on the timers' clock, from any start: the time to compare
// with a timer's delay.
unsigned long long timerNow();

// The process-wide manager, made on first use and never destroyed.
TimerManager* getTimerManager();
