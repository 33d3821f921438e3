// The run state of actions and queries (see run_state.h).
#include "data/run_state.h"

#include "data/running_event.h"

void RunState::set(bool running) {
    bool was = m_running;
    m_running = running;
    if (running)
        m_watch.arm();
    else
        m_watch.disarm();
    if (was == running || !m_listener)
        return;
    Reference<EventListener> listener(m_listener);
    Reference<IBase> event(new RunningEvent(running));
    listener->onEvent(event);
}
