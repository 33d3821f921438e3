// The run state of an action or a query: whether a run is in progress, the
// connection watch that is armed for as long as one is, and the state
// listener that hears a RunningEvent when a run begins and when it ends.
#pragma once

#include "data/connection_watch.h"

class RunState {
public:
    // onLost: as the connection watch's.
    explicit RunState(EventListener* onLost) : m_running(false), m_watch(onLost) {}

    bool running() const { return m_running; }
    void setListener(EventListener* listener) { m_listener = listener; }
    void clearListener() { m_listener = nullptr; }
    // Arms or disarms the watch; the listener hears only of a change.
    void set(bool running);

private:
    Reference<EventListener> m_listener;
    bool m_running;
    ConnectionWatch m_watch;
};
