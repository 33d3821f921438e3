// The event that actions and queries give their state listener when a run
// begins (true) and when it ends (false).
#pragma once

#include "base/reference.h"

class RunningEvent : public IBase {
public:
    explicit RunningEvent(bool running) : m_running(running) {}
    bool isRunning() const { return m_running; }

private:
    bool m_running;
};

inline RunningEvent* asRunningEvent(IBase* event) {
    return static_cast<RunningEvent*>(event);
}
