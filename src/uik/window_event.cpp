// The window event.
#include "uik/window_event.h"

#include "uik/window.h"

namespace {

// Carries one notification from the window that raised it to the notifier's listeners. The command
// id, notify header and result start at zero or null and are filled through the setters after
// creation, so a listener may write the result that the caller then hands back to the platform.
class WindowEvent : public IWindowEvent {
public:
    // The message is not kept: listeners know it from their registration.
    WindowEvent(IWindow* window, int value)
        : m_window(window), m_value(value), m_commandId(0), m_header(nullptr), m_result(0) {}
    IWindow* getWindow() override { return m_window; }
    int getCode() override { return m_value; }
    unsigned int getCommandId() override { return m_commandId; }
    tagNMHDR* getNotifyHeader() override { return m_header; }
    LParam getResult() override { return m_result; }
    void setNotifyHeader(tagNMHDR* header) override { m_header = header; }
    void setCommandId(unsigned int id) override { m_commandId = id; }
    void setResult(LParam result) override { m_result = result; }

private:
    Reference<IWindow> m_window;
    int m_value;
    unsigned int m_commandId;
    // Not owned: it points into the lParam of the WM_NOTIFY being handled, so it is only
    // meaningful while that message is dispatched.
    tagNMHDR* m_header;
    LParam m_result;
};

} // namespace

// The message argument is dropped; only the window and the notification value reach the event.
IBase* createWindowEvent(IWindow* window, unsigned int, int value) {
    return new WindowEvent(window, value);
}
