// The window event: how native controls and windows report WM_COMMAND,
// WM_NOTIFY and their destruction through the window notifier. Its value is
// the notification code (0 for destruction); listeners may leave a result.
#pragma once

#include "uik/event.h"

class IWindow;
struct tagNMHDR;

class IWindowEvent : public IBase {
public:
    virtual IWindow* getWindow() = 0;
    virtual int getCode() = 0;
    virtual unsigned int getCommandId() = 0;
    virtual tagNMHDR* getNotifyHeader() = 0;
    virtual LParam getResult() = 0;
    virtual void setNotifyHeader(tagNMHDR* header) = 0;
    virtual void setCommandId(unsigned int id) = 0;
    virtual void setResult(LParam result) = 0;
};

// The event holds one reference on the window.
IBase* createWindowEvent(IWindow* window, unsigned int msg, int value);

inline IWindowEvent* asWindowEvent(IBase* event) {
    return static_cast<IWindowEvent*>(event);
}
