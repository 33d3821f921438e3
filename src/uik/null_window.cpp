// The null window: a hidden native window that turns one window message into
// message events for a listener (socket notices, timers).
#include <windows.h>

#include "uik/window.h"

namespace {

// Turns one chosen message to its hidden window into message events for a single listener;
// messages other than that one are left to the window's default handling.
class NullWindow : public IWindow {
public:
    NullWindow(unsigned int msg, EventListener* listener) : m_msg(msg), m_listener(listener) {}

    void realize(IWindow* parent) override {
        // The window class is registered once per process; every later null window reuses it.
        static bool registered = false;
        if (!registered) {
            registered = true;
            createWindowClass("dalmarth_null", 0, nullptr, nullptr, 0, 0);
        }
        createWindow(parent, "dalmarth_null", 0, 0, nullptr);
    }

    // Answers only m_msg, with result 0; any other message returns false untouched.
    bool onMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result) override {
        if (msg != m_msg)
            return false;
        Reference<IBase> event(createMsgEvent(static_cast<IWindow*>(this), wParam, lParam));
        // A local reference keeps the listener alive for the length of its own onEvent call.
        Reference<EventListener> listener(m_listener);
        if (listener)
            listener->onEvent(event);
        *result = 0;
        return true;
    }

private:
    unsigned int m_msg;
    Reference<EventListener> m_listener;
};

} // namespace

IWindow* createNullWindow(unsigned int msg, EventListener* listener) {
    NullWindow* window = new NullWindow(msg, listener);
    // Hidden before creation, so the native window never appears.
    window->setVisible(false);
    window->create(nullptr);
    return window;
}
