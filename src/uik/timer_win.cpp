// The timer manager's platform clock: WM_TIMER timers on a hidden null window.
#include <windows.h>

#include "base/stream.h"
#include "uik/timer_manager.h"
#include "uik/window.h"

#include <stdlib.h>

namespace {

class WindowTimerClock : public ITimerClock {
public:
    // The hidden window is made once, on the first attach; a later attach only changes the
    // manager. Without the window no timer could fire, so failure aborts the process.
    void attach(TimerManager* manager) override {
        m_manager = manager;
        if (m_window)
            return;
        m_window =
            createNullWindow(WM_TIMER, createMemberListener(this, &WindowTimerClock::onTimer));
        if (!m_window || !m_window->isRealized()) {
            logStream << "ERROR: TimerManager could not create null window" << endl;
            abort();
        }
        m_window->addRef();
    }

    // The timer number serves as the Win32 timer id, and SetTimer with a live id replaces that
    // timer.
    void arm(unsigned int number, unsigned int ms) override {
        SetTimer(m_window->getHandle(), number, ms, nullptr);
    }

    void disarm(unsigned int number) override { KillTimer(m_window->getHandle(), number); }

    unsigned long long now() const override { return GetTickCount64(); }

    // WM_TIMER carries the timer id in wParam.
    void onTimer(IBase* event) {
        m_manager->fire(static_cast<unsigned int>(asMsgEvent(event)->getWParam()));
    }

private:
    TimerManager* m_manager = nullptr;
    IWindow* m_window = nullptr;
};

} // namespace

// Neither object is ever freed. The first call makes the window, and that window's thread receives
// the WM_TIMER messages.
TimerManager* getTimerManager() {
    static WindowTimerClock* clock = new WindowTimerClock;
    static TimerManager* manager = new TimerManager(clock);
    return manager;
}
